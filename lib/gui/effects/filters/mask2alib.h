#pragma once
// The mask-to-alpha effect family: a GUI object's grey levels become its opacity.

#include "core/value.h"

void RegisterMaskToAlphaEffectLib(TFunctionTable& table);
