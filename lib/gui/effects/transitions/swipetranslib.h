#pragma once
// The swipe transition family: the picture folds like a page whose corner is drawn to the mouse point, uncovering the target.

#include <QImage>

#include "core/value.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterSwipeTransitionEffectLib(TFunctionTable& table);

namespace swipetrans {
enum { kMouseX, kMouseY, kDeep, kCornerX, kCornerY };
QImage Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
             const TEffectContext& where);
}  // namespace swipetrans
