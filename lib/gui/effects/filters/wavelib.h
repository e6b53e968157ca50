#pragma once
// The wave effect family: the parent's rows shifted along a sine wave.

#include "core/value.h"

void RegisterWaveEffectLib(TFunctionTable& table);
