#pragma once
// The pinch effect family: the parent drawn in toward a centre.

#include "core/value.h"

void RegisterPinchEffectLib(TFunctionTable& table);
