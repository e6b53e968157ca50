#pragma once
// A call that no stop check can reach (one long call into a library that
// takes no callback) runs on a worker thread while the run's thread waits
// for it, polling for a stop as every wait does. A stop leaves the call
// behind: it finishes on its worker with what it holds (the work owns
// copies of everything it reads), at the lowest priority from a second
// after the stop on, and its answer is dropped.
//
// Workers are kept for the next call. Neither side spins, and neither is
// kept to a CPU: a call runs where the scheduler puts it, on the CPUs the
// process may use, so a change of them from outside (taskset) stands for
// every thread. Handing a call over and back costs some tens of
// microseconds, which callers spend only on calls that take far longer.

#include <atomic>
#include <functional>

// The work sees `abandoned` become true once nobody waits for it, and may
// end early then. False when a stop came first; an exception out of the
// work is thrown again here.
bool RunOffThreadUnlessStopped(std::function<void(const std::atomic<bool>& abandoned)> work);
