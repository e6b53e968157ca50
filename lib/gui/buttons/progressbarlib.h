#pragma once
// Progress bars of BASIC programs: native QProgressBars showing a range of
// doubles kept in the model (minimum, maximum, value, orientation), with
// twelve mouse, size and drag events. They take no focus and no keys.

#include "core/handles.h"
#include "core/value.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kProgressBarKind;

void RegisterProgressBarLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
