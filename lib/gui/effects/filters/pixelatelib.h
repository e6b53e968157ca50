#pragma once
// The pixelate effect family: a GUI object in square blocks.

#include "core/value.h"

void RegisterPixelateEffectLib(TFunctionTable& table);
