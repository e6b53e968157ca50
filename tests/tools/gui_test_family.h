#pragma once
// Three small GUI families that exist only in the test suite: they use every
// feature of the GUI frame's tables, so the frame is tested without any real
// family. "tstwin" makes windows, "tst" a painted control with the old
// conventions (checks clear the error, setters return their handle,
// truncation, three console lines, every align number), "tstn" a native
// push button with the new ones (success clears, nil from failed setters,
// half-to-even rounding, recorded failures, the align subset, one line).

#include "core/value.h"

class TBasicEngine;
class TLineList;

void RegisterGuiTestFamilies(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
