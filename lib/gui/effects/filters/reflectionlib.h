#pragma once
// The reflection effect family: the parent mirrored below itself, fading.

#include "core/value.h"

void RegisterReflectionEffectLib(TFunctionTable& table);
