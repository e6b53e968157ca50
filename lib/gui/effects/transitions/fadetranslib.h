#pragma once
// The fade transition family: the parent's picture cross-fades into the target.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterFadeTransitionEffectLib(TFunctionTable& table);

namespace fadetrans {
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace fadetrans
