#pragma once
// The swirl effect family: the parent turned into a spiral about a centre.

#include "core/value.h"

void RegisterSwirlEffectLib(TFunctionTable& table);
