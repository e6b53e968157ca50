#pragma once
// The sharpen effect family: an unsharp mask over a GUI object.

#include "core/value.h"

void RegisterSharpenEffectLib(TFunctionTable& table);
