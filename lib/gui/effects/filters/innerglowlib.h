#pragma once
// The inner glow effect family: a coloured glow inside the parent's edges.

#include "core/value.h"

void RegisterInnerGlowEffectLib(TFunctionTable& table);
