#pragma once
// Standard built-ins: class names, pauses, handle/number conversion, NaN and
// empty tests, sign, the process format settings and message processing.

#include "core/value.h"

void RegisterStdLib(TFunctionTable& table);
