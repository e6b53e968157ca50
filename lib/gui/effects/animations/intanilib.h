#pragma once
// Integer animations of BASIC programs (prefix "intani"): a whole-number or
// floating-point property of a control, a shape or a window stepped from a
// start value to a stop value in whole numbers.

#include "core/handles.h"
#include "core/value.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kIntAnimationKind;

void RegisterIntAnimationLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
