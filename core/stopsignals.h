#pragma once
// The stop signals of a process: SIGINT, SIGTERM and SIGHUP (the terminal,
// `kill`, `timeout`, service managers). While a TStopSignals lives, each of
// them asks the run in progress and every later one to stop, as the stop
// key does (core/interrupt.h), and makes NotifyFd() readable so that an
// event loop can close down. The process then ends its own way, with the
// objects whose freeing leaves a trace freed (configurations written) and
// the rest of its data left to the system, and calls Reraise. The
// same signal once more ends the process at once; a signal ignored when the
// process started stays ignored. One instance at a time.

class TStopSignals {
public:
  TStopSignals();
  ~TStopSignals();  // the previous handlers back, the request dropped
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

  int NotifyFd() const { return FPipe[0]; }
  // Ends the process by the signal that came, by its default action, so
  // that the parent sees how it ended (128 + the number in a shell), once
  // the completions are made and standard output flushed, with no
  // destructor run; returns when none came.
  static void Reraise();

private:
  int FPipe[2] = {-1, -1};
};

// The stop signal that came, 0 when none. Any thread.
int StopSignalReceived();

// Work that the normal end of the process does in its static destructors
// (completing the archives still being written, say) and that an end by a
// stop signal must not skip: Reraise runs each, last added first, before
// the signal ends the process. Main thread.
void AddStopSignalCompletion(void (*complete)());
