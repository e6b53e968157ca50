#pragma once
// Rectangle animations of BASIC programs (prefix "rectani"): a control moved
// and resized in one run from a start rectangle to a stop rectangle. The
// animation keeps its settings itself and drives four floating-point
// animations of the target ("Position.X", "Position.Y", "Width", "Height"),
// handing them the settings at each start; the X animation's steps and end
// are its events.

#include "core/handles.h"
#include "core/value.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kRectAnimationKind;

void RegisterRectAnimationLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
