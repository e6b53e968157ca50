#pragma once
// The blind transition family: the target shows in horizontal strips that widen with the progress.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterBlindTransitionEffectLib(TFunctionTable& table);

namespace blindtrans {
enum { kNumBlinds };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace blindtrans
