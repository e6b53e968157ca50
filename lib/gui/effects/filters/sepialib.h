#pragma once
// The sepia effect family: a GUI object toned sepia, by an amount.

#include "core/value.h"

void RegisterSepiaEffectLib(TFunctionTable& table);
