#pragma once
// The tiler effect family: a GUI object repeated in a grid of smaller tiles.

#include "core/value.h"

void RegisterTilerEffectLib(TFunctionTable& table);
