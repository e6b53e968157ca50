#pragma once
// A call that no stop check can reach (one long call into a library that
// takes no callback) runs on a worker thread while the run's thread waits
// for it, polling for a stop as every wait does. A stop leaves the call
// behind: it finishes on its worker at the lowest priority with what it
// holds (the work owns copies of everything it reads), and its answer is
// dropped.
//
// Workers are kept for the next call. A short call runs on the waiting
// thread's own CPU, which the wait leaves idle, and the waiting thread
// keeps to it till the answer, so handing a call over and back costs two
// switches of that CPU and, with several usable CPUs, two changes of the
// waiter's affinity: 6 to 16 microseconds here, with one usable CPU or
// many, beside busy processes too. A call still running after a
// millisecond runs where the scheduler puts it, on the CPUs the process
// may use then, and the waiter keeps to its CPUs no more (unless they were
// changed from outside meanwhile: that change stands). Nothing spins.

#include <atomic>
#include <functional>

// The work sees `abandoned` become true once nobody waits for it, and may
// end early then. False when a stop came first; an exception out of the
// work is thrown again here.
bool RunOffThreadUnlessStopped(std::function<void(const std::atomic<bool>& abandoned)> work);
