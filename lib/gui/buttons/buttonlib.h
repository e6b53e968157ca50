#pragma once
// Push buttons of BASIC programs: native QPushButtons with a caption, font
// settings, a modal result that a click hands to the button's window, the
// default and cancel roles (Enter and Escape in the window click them),
// keyboard focus and fifteen events.

#include "core/handles.h"
#include "core/value.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kButtonKind;

void RegisterButtonLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
