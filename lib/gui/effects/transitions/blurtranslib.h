#pragma once
// The blur transition family: the picture blurs outward from its middle while it blends into the sharpening target.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterBlurTransitionEffectLib(TFunctionTable& table);

namespace blurtrans {
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace blurtrans
