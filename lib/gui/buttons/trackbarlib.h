#pragma once
// Track bars of BASIC programs: native QSliders over a range of doubles kept
// in the model (minimum, maximum, value, step frequency, orientation),
// focus and tab order, and eighteen events. A change of the value, by the
// user or by a built-in, raises the tracking and the change event at once.

#include "core/handles.h"
#include "core/value.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kTrackBarKind;

void RegisterTrackBarLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
