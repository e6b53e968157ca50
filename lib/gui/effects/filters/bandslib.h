#pragma once
// The bands effect family: horizontal light and dark bands over a GUI object.

#include "core/value.h"

void RegisterBandsEffectLib(TFunctionTable& table);
