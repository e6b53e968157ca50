#pragma once
// The toon effect family: a GUI object's colours reduced to a few levels.

#include "core/value.h"

void RegisterToonEffectLib(TFunctionTable& table);
