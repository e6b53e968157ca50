#pragma once
// The affine transform effect family: the parent turned and scaled about a centre.

#include "core/value.h"

void RegisterAffineTransformEffectLib(TFunctionTable& table);
