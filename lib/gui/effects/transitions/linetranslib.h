#pragma once
// The line transition family: a straight edge sweeps away from an origin, the target behind it.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterLineTransitionEffectLib(TFunctionTable& table);

namespace linetrans {
enum { kFuzzy, kOriginX, kOriginY };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace linetrans
