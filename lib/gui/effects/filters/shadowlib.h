#pragma once
// The shadow effect family: a preset shadow effect on any GUI object.

#include "core/value.h"

void RegisterShadowEffectLib(TFunctionTable& table);
