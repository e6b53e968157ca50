#pragma once
// The emboss effect family: a GUI object as a grey relief.

#include "core/value.h"

void RegisterEmbossEffectLib(TFunctionTable& table);
