#pragma once
// The water transition family: both pictures are seen through moving water while they blend.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterWaterTransitionEffectLib(TFunctionTable& table);

namespace watertrans {
enum { kSeed };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace watertrans
