#pragma once
// On/off switches of BASIC programs: a two-state control that paints itself
// (a track with a thumb), toggled by a click, by Space while it has the
// focus, or by the program; every change of its state raises its switch
// event at once, also one a built-in makes. Seventeen events.

#include "core/handles.h"
#include "core/value.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kSwitchKind;

void RegisterSwitchLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
