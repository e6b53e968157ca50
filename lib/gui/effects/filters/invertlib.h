#pragma once
// The invert effect family: a GUI object drawn in inverted colours.

#include "core/value.h"

void RegisterInvertEffectLib(TFunctionTable& table);
