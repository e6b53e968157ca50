#pragma once
// The crumple transition family: the picture crumples like paper while the target smooths out.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterCrumpleTransitionEffectLib(TFunctionTable& table);

namespace crumpletrans {
enum { kSeed };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace crumpletrans
