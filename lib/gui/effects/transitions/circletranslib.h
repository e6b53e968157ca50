#pragma once
// The circle transition family: the target shows inside a circle that grows from a centre, its rim blended.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterCircleTransitionEffectLib(TFunctionTable& table);

namespace circletrans {
enum { kFuzzy, kSize, kCenterX, kCenterY };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace circletrans
