#pragma once
// The monochrome effect family: a GUI object drawn in greys.

#include "core/value.h"

void RegisterMonochromeEffectLib(TFunctionTable& table);
