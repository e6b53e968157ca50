#pragma once
// The rotate-crumple transition family: the picture turns and crumples while the target turns back and smooths out.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterRotateCrumpleTransitionEffectLib(TFunctionTable& table);

namespace rotcrumpletrans {
enum { kSeed };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace rotcrumpletrans
