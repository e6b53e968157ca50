#pragma once
// The wrap effect family: each row of the parent stretched between two curves.

#include "core/value.h"

void RegisterWrapEffectLib(TFunctionTable& table);
