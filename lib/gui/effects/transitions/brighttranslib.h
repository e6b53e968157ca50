#pragma once
// The bright transition family: the two pictures blend through a flash of light.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterBrightTransitionEffectLib(TFunctionTable& table);

namespace brighttrans {
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace brighttrans
