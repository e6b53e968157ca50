#pragma once
// The registration routines of every library family, called in one fixed
// order on every engine rebuild.

#include "core/value.h"

class TBasicEngine;
class TLineList;

// Calls every registration routine in order with the engine's function
// table; the routines whose objects call back also receive the engine and
// the console line list. A duplicate key throws and ends the rebuild.
void RegisterAllLibraries(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
