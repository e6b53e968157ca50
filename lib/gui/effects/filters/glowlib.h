#pragma once
// The glow effect family: a preset glow effect on any GUI object.

#include "core/value.h"

void RegisterGlowEffectLib(TFunctionTable& table);
