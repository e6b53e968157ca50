#pragma once
// The registration routines in their fixed order (routines.def), with the
// base routines callable and the extension's named.

#include "core/extension.h"

struct TRoutineRow {
  const char* Name;
  TRegisterRoutine Base;  // nullptr: the extension's routine of that name
};

extern const TRoutineRow kRoutineRows[];
extern const int kRoutineRowCount;
