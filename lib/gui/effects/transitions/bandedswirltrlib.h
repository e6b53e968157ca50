#pragma once
// The banded swirl transition family: the picture twists in bands around a centre while it blends into the target.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterBandedSwirlTransitionEffectLib(TFunctionTable& table);

namespace bandedswirltr {
enum { kStrength, kFrequency, kCenterX, kCenterY };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace bandedswirltr
