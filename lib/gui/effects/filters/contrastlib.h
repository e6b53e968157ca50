#pragma once
// The contrast effect family: contrast and brightness of a GUI object's picture.

#include "core/value.h"

void RegisterContrastEffectLib(TFunctionTable& table);
