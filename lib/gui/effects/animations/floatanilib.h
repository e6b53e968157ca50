#pragma once
// Floating-point animations of BASIC programs (prefix "floatani"): a float
// property of a control, a shape or a window (position, size, opacity,
// rotation) animated from a start value to a stop value.

#include "core/handles.h"
#include "core/value.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kFloatAnimationKind;

void RegisterFloatAnimationLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
