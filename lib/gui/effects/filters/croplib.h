#pragma once
// The crop effect family: only a rectangle of the parent is drawn.

#include "core/value.h"

void RegisterCropEffectLib(TFunctionTable& table);
