#pragma once
// Regular expressions on PCRE2 with UTF-16 code units: validity, matching,
// finding, counting, replacing, splitting, groups and escaping. Results with
// several texts are string lists registered under "BASIC_REGEX".

#include <QtGlobal>
#include <cstdint>

#include "core/value.h"

class TStrList;

// Compile options from the flags argument: 1 ignore case, 2 multi-line,
// 4 single-line, 8 explicit capture (rounded half to even, other bits ignored).
std::uint32_t RegexOptionsFromFlags(double flags);
// A new empty string list registered under "BASIC_REGEX".
TStrList* NewRegexResultList();

void RegisterRegexLib(TFunctionTable& table);

// Unit tests: called whenever a search's match data is given or gives back
// memory, where no cut may fall (nullptr: nothing).
void SetRegexMemoryHookForTests(void (*hook)());
