#pragma once
// The swirl transition family: the picture swirls about its middle while the target swirls back to rest.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterSwirlTransitionEffectLib(TFunctionTable& table);

namespace swirltrans {
enum { kStrength };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace swirltrans
