#pragma once
// The stop signals of a process: SIGINT, SIGTERM and SIGHUP (the terminal,
// `kill`, `timeout`, service managers). While a TStopSignals lives, each of
// them asks the run in progress and every later one to stop, as the stop
// key does (core/interrupt.h), and makes NotifyFd() readable so that an
// event loop can close down. The process then ends its own way, with the
// registry freed and so the configurations written, and calls Reraise. The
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
  // that the parent sees how it ended (128 + the number in a shell);
  // returns when none came.
  static void Reraise();

private:
  int FPipe[2] = {-1, -1};
};

// The stop signal that came, 0 when none. Any thread.
int StopSignalReceived();
