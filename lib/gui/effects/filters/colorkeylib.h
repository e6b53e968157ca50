#pragma once
// The colour-key effect family: pixels near a key colour turn transparent.

#include "core/value.h"

void RegisterColorKeyAlphaEffectLib(TFunctionTable& table);
