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

// Unit tests: how searches run. Usual: first on the run's thread as a
// trial that sizes its calls from their time, on a worker from where it
// hands over; OnWorker: all on a worker; LimitOfOne: trials with a match
// limit of one at each start, so that most hand over part of the way;
// SmallWindows: trials whose every call that keeps to some starts tries
// one to five units' starts, and that never hand over for their time;
// EarlyHandOver: the same, handing over at their second to fourth window.
enum class TRegexSearchForTests { Usual, OnWorker, LimitOfOne, SmallWindows, EarlyHandOver };
void SetRegexSearchForTests(TRegexSearchForTests way);
// How many searches handed over to a worker so far, process-wide.
int RegexHandOversForTests();
