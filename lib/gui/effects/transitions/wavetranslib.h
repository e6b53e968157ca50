#pragma once
// The wave transition family: the rows sway in a travelling wave while the two pictures blend.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterWaveTransitionEffectLib(TFunctionTable& table);

namespace wavetrans {
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace wavetrans
