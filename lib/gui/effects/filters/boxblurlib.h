#pragma once
// The box blur effect family.

#include "core/value.h"

void RegisterBoxBlurEffectLib(TFunctionTable& table);
