#pragma once
// A call that no stop check can reach (one long call into a library that
// takes no callback) runs on a worker thread while the run's thread waits
// for it, polling for a stop as every wait does. A stop leaves the call
// behind: it finishes on its worker at the lowest priority with what it
// holds (the work owns copies of everything it reads), and its answer is
// dropped.
//
// Workers are kept for the next call. Handing a call over and back costs
// about a microsecond where both threads have a CPU of their own and calls
// follow one another closely (each side then spins for the other a
// little), and a wake-up of each side otherwise: some microseconds on one
// CPU, more where a sleeping CPU must wake.

#include <atomic>
#include <functional>

// The work sees `abandoned` become true once nobody waits for it, and may
// end early then. False when a stop came first; an exception out of the
// work is thrown again here.
bool RunOffThreadUnlessStopped(std::function<void(const std::atomic<bool>& abandoned)> work);
