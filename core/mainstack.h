#pragma once
// The main thread's stack. Qt paints overlapping sibling widgets by
// recursion, one frame per sibling, and deletes nested widgets by
// recursion too, so a window of many controls needs far more stack than
// the usual 8 MB. Linux grows the main thread's stack up to the soft limit
// in force when it grows, so the process raises that limit itself, first
// thing in main(), within the hard limit; threads keep the size they had
// (the C library reads the limit before main). What the stack can then hold
// bounds how many controls may live at once (see the GUI frame).

#include <cstddef>

// Raises the soft stack limit to `kWantedMainStack` where the hard limit
// allows.
void RaiseMainStackLimit();

// Bytes the main thread's stack may take in all: the soft limit, or less
// where another mapping lies closer below the stack. Raises the limit
// first (it may be raised twice: that changes nothing).
std::size_t MainStackRoom();

inline constexpr std::size_t kWantedMainStack = std::size_t(256) << 20;
