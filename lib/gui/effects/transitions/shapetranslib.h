#pragma once
// The shape transition family: the target opens in diamonds that grow at moments of their own.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterShapeTransitionEffectLib(TFunctionTable& table);

namespace shapetrans {
enum { kSeed };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace shapetrans
