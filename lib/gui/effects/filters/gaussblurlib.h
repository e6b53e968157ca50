#pragma once
// The Gaussian blur effect family.

#include "core/value.h"

void RegisterGaussianBlurEffectLib(TFunctionTable& table);
