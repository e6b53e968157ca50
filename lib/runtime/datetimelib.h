#pragma once
// The date and time built-ins over the day-count values of core/datetime.h.

#include "core/datetime.h"
#include "core/value.h"

void RegisterDateTimeLib(TFunctionTable& table);
