#pragma once
// Path animations of BASIC programs (prefix "pathani"): the parent control
// moved along a path given as SVG path data, from where it stood when the
// run began, and, when asked, turned to face along the way.

#include "core/handles.h"
#include "core/value.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kPathAnimationKind;

void RegisterPathAnimationLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
