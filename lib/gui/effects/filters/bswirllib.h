#pragma once
// The banded swirl effect family: rings about a centre turned one way and the other.

#include "core/value.h"

void RegisterBandedSwirlEffectLib(TFunctionTable& table);
