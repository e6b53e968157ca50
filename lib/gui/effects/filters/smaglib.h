#pragma once
// The smooth magnify effect family: a lens whose rim blends into the parent.

#include "core/value.h"

void RegisterSmoothMagnifyEffectLib(TFunctionTable& table);
