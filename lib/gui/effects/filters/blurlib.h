#pragma once
// The blur effect family: a preset blur effect on any GUI object.

#include "core/value.h"

void RegisterBlurEffectLib(TFunctionTable& table);
