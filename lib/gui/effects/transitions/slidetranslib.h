#pragma once
// The slide transition family: the picture moves away by an amount times the progress, uncovering the target.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterSlideTransitionEffectLib(TFunctionTable& table);

namespace slidetrans {
enum { kAmountX, kAmountY };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace slidetrans
