#pragma once
// The ripple transition family: rings run out from the middle while the two pictures blend.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterRippleTransitionEffectLib(TFunctionTable& table);

namespace rippletrans {
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace rippletrans
