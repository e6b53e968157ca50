#pragma once
// A long call into a library that takes no callback and offers no way to
// stop it (a regular-expression match) runs on the run's thread as it is.
// While it runs, the watchdog interrupts it every poll interval with a
// signal whose handler polls the user interface as the machine does
// between instructions (repaint and the stop key only, core/interrupt.h)
// and returns to the call; once a stop has come (the stop key, a stop
// signal, RequestStop from any thread) the handler leaves the call for the
// point where it began, at once.
//
// So only code that takes no lock, allocates nothing and leaves nothing
// behind but what the caller drops after a cut may run as a long call:
// PCRE2's JIT code, and its interpreter between allocations. A part of a
// long call that must not be interrupted (an allocation) is held: a poll
// or a cut that falls in it waits for its end.
//
// Off the run's thread, or outside a run, a long call is a plain call.

// Runs fn(data) as a long call; false when a stop cut it short, whatever
// it had done then being lost. fn must not throw.
bool RunLongCall(void (*fn)(void* data), void* data);

template <class F>
bool RunLongCall(const F& f) {
  return RunLongCall([](void* p) { (*static_cast<const F*>(p))(); }, const_cast<F*>(&f));
}

// Around a part of a long call that must not be interrupted; they nest.
// ReleaseLongCall does not return when a stop came meanwhile: the long
// call is cut there.
void HoldLongCall();
void ReleaseLongCall();

// The watchdog's, every poll interval: interrupts a long call that has
// run since the interval before, and any once a stop has come.
void LongCallTick();
// Interrupts a long call at once where a stop has come. Any thread;
// async-signal-safe.
void NudgeLongCall();
// Tests: interrupts a long call in progress as the watchdog does.
void InterruptLongCallForTests();
