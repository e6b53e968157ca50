#pragma once
// The normal-blend effect family: a copy of an image control's picture drawn over a GUI object.

#include "core/value.h"

void RegisterNormalBlendEffectLib(TFunctionTable& table);
