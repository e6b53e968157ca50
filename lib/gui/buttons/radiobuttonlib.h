#pragma once
// Radio buttons of BASIC programs: native QRadioButtons with a caption, a
// checked state, a group name, their own font settings, keyboard focus and
// seventeen events. The radio buttons of one window whose group names are
// equal without regard to case exclude one another (the empty name is a
// group too); every change of a state raises that button's change event.

#include "core/handles.h"
#include "core/value.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kRadioButtonKind;

void RegisterRadioButtonLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
