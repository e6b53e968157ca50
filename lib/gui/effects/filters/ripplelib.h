#pragma once
// The ripple effect family: rings of waves about a centre.

#include "core/value.h"

void RegisterRippleEffectLib(TFunctionTable& table);
