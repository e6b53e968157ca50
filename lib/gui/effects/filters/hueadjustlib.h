#pragma once
// The hue-adjust effect family: the hues of a GUI object's picture turned by an offset.

#include "core/value.h"

void RegisterHueAdjustEffectLib(TFunctionTable& table);
