#pragma once
// The bevel effect family: the parent's edges lit from one side.

#include "core/value.h"

void RegisterBevelEffectLib(TFunctionTable& table);
