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

// Unit tests: how searches run. Usual: first on the run's thread within a
// trial's bounds, on a worker from the first call the trial cannot settle;
// OnWorker: all on a worker; LimitOfOne: trials with a match limit of one
// at each start, so that most move to a worker part of the way; FewStarts:
// trials whose every call that may take an offset limit tries a few starts
// only (two to six).
enum class TRegexSearchForTests { Usual, OnWorker, LimitOfOne, FewStarts };
void SetRegexSearchForTests(TRegexSearchForTests way);
