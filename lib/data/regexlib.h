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

// Unit tests: how searches run. Usual: short ones first on the run's
// thread, within a match limit, the rest on a worker; OnWorker: all on a
// worker; LimitOfOne: all first on the run's thread within a match limit
// of one, so that most run again on a worker.
enum class TRegexSearchForTests { Usual, OnWorker, LimitOfOne };
void SetRegexSearchForTests(TRegexSearchForTests way);
