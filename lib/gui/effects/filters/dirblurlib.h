#pragma once
// The directional blur effect family: a blur along one direction.

#include "core/value.h"

void RegisterDirectionalBlurEffectLib(TFunctionTable& table);
