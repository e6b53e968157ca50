#pragma once
// Check boxes of BASIC programs: native QCheckBoxes with a caption, a
// checked state whose every change raises the change event (a click, the
// keyboard or the program's setter), their own font settings, keyboard
// focus and seventeen events.

#include "core/handles.h"
#include "core/value.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kCheckBoxKind;

void RegisterCheckBoxLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
