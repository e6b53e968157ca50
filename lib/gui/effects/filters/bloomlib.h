#pragma once
// The bloom and gloom effect families: the bright (bloom) or dark (gloom) regions of a
// GUI object spread and mixed with its picture by intensity and saturation.

#include "core/value.h"

void RegisterBloomEffectLib(TFunctionTable& table);
void RegisterGloomEffectLib(TFunctionTable& table);
