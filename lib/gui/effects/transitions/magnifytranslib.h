#pragma once
// The magnify transition family: the picture is magnified about a centre while the target shrinks back to its size.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterMagnifyTransitionEffectLib(TFunctionTable& table);

namespace magnifytrans {
enum { kCenterX, kCenterY };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace magnifytrans
