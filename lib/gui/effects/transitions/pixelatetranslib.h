#pragma once
// The pixelate transition family: both pictures turn into growing and shrinking blocks while they blend.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterPixelateTransitionEffectLib(TFunctionTable& table);

namespace pixelatetrans {
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace pixelatetrans
