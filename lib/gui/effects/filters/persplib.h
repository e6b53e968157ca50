#pragma once
// The perspective transform effect family: the parent mapped onto four corners.

#include "core/value.h"

void RegisterPerspectiveTransformEffectLib(TFunctionTable& table);
