#pragma once
// The paper-sketch effect family: a GUI object as a drawing on white paper.

#include "core/value.h"

void RegisterPaperSketchEffectLib(TFunctionTable& table);
