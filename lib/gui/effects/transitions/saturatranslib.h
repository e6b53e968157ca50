#pragma once
// The saturate transition family: the two pictures blend while their colours burn to full saturation and back.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterSaturateTransitionEffectLib(TFunctionTable& table);

namespace saturatrans {
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace saturatrans
