#pragma once
// The wiggle transition family: rows and columns wiggle by amounts of their own while the two pictures blend.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterWiggleTransitionEffectLib(TFunctionTable& table);

namespace wiggletrans {
enum { kSeed };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace wiggletrans
