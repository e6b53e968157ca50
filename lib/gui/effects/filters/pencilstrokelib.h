#pragma once
// The pencil-stroke effect family: a GUI object's edges as pencil strokes.

#include "core/value.h"

void RegisterPencilStrokeEffectLib(TFunctionTable& table);
