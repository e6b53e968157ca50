#pragma once
// The radial blur effect family: a zoom blur about a centre.

#include "core/value.h"

void RegisterRadialBlurEffectLib(TFunctionTable& table);
