#pragma once
// The magnify effect family: a round lens over the parent.

#include "core/value.h"

void RegisterMagnifyEffectLib(TFunctionTable& table);
