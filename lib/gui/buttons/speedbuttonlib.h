#pragma once
// Speed buttons of BASIC programs: native tool buttons with a caption and
// font settings that never take the focus, can stay pressed (a click then
// toggles their pressed state), report and take that state, store a group
// index, and raise eleven events (no focus or key events).

#include "core/handles.h"
#include "core/value.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kSpeedButtonKind;

void RegisterSpeedButtonLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
