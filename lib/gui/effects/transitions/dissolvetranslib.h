#pragma once
// The dissolve transition family: pixel by pixel, in an order of noise shifted by a seed, the target replaces the picture.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterDissolveTransitionEffectLib(TFunctionTable& table);

namespace dissolvetrans {
enum { kSeed };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace dissolvetrans
