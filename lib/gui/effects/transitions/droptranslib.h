#pragma once
// The drop transition family: the target falls on the picture in drops that grow until they cover it.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterDropTransitionEffectLib(TFunctionTable& table);

namespace droptrans {
enum { kSeed };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace droptrans
