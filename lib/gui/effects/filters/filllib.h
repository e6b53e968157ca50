#pragma once
// The fill and fill-RGB effect families: a GUI object's rectangle replaced by
// one colour (fill), or every drawn pixel in one colour with its alpha kept
// (fill RGB).

#include "core/value.h"

void RegisterFillRGBEffectLib(TFunctionTable& table);
void RegisterFillEffectLib(TFunctionTable& table);
