#pragma once
// The blood transition family: the picture runs down in drips of uneven length, uncovering the target.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterBloodTransitionEffectLib(TFunctionTable& table);

namespace bloodtrans {
enum { kSeed };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace bloodtrans
