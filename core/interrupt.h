#pragma once
// Stopping a run from outside it, and keeping the user interface alive while
// the machine runs without processing messages.
//
// The stop request is process-wide. The host's stop key sets it; every
// running machine ends at its next check, event functions nested in the run
// included, and the waits inside built-ins (pause, HTTP, SQLite busy) end
// early. A watchdog thread sets a poll bit in the halt byte of each running
// machine every kPollIntervalMs, so the machine's hot loop tests nothing it
// did not test before; at that bit the machine polls the user interface
// (IBasicUI::Poll: repaint and the stop key only) and tests the request.

#include <QtGlobal>
#include <atomic>
#include <cstdint>

enum class TStopKind : int {
  None = 0,
  User = 1,   // the stop key, or the window closing: the run ends quietly
  Error = 2,  // a failure already reported: the outer levels end as well
};

inline constexpr int kPollIntervalMs = 50;

// Any thread. The request holds until the outermost run ends; a user stop
// does not replace an error.
void RequestStop(TStopKind kind = TStopKind::User);
TStopKind PendingStop();
inline bool StopRequested() { return PendingStop() != TStopKind::None; }

// Inside a run, on its thread: polls the user interface (at most once per
// half interval) unless a stop is requested already; true when one is.
// Elsewhere it only reads the request.
bool PollStopRequest();
// Sleeps `ms` milliseconds in slices, polling between them; false when a
// stop request cut the wait short.
bool WaitUnlessStopped(qint64 ms);

// Asked every so often by a built-in whose one call can run long on big
// input (a query, a scoring pass, a copy): true when the run it serves is
// being stopped, and the call should give up with its family's failure.
// Polls as PollStopRequest does, so the stop key is seen. Outside a run
// nothing is cut short: the work of a shutdown completes.
bool CutShortByStop();

// The same for a loop of many short steps: asks once every `stride` calls,
// and once it has said yes keeps saying it.
class TStopPoll {
public:
  explicit TStopPoll(unsigned stride) : FStride(stride) {}
  bool operator()() {
    if (FStopped || ++FSteps < FStride) return FStopped;
    FSteps = 0;
    return FStopped = CutShortByStop();
  }
  bool Stopped() const { return FStopped; }

private:
  unsigned FStride;
  unsigned FSteps = 0;
  bool FStopped = false;
};

// Machine runs in progress, process-wide, nested ones counted.
int RunningMachines();
// Whether the calling thread is the one a run is in progress on.
bool OnRunThread();
// True while the user interface is being polled: nothing may call BASIC then.
bool PollingUI();
// BASIC code is executing: a run is in progress and its innermost level is
// not waiting for the user (TUserWait). A function called from such a wait
// executes again.
bool ExecutingBasic();

// Held while a run waits for the user for as long as the user takes (a
// modal window, a breakpoint's question): the run is in progress but no
// BASIC code executes, so the program's windows keep their keys.
class TUserWait {
public:
  TUserWait();
  ~TUserWait();
  TUserWait(const TUserWait&) = delete;
  TUserWait& operator=(const TUserWait&) = delete;

private:
  bool FSaved;
};

// One run of a machine (a program or a function call), for its duration.
// The outermost run of the process starts and ends with no stop request;
// `halt` receives `pollBit` from the watchdog while the run lasts.
class TMachineRun {
public:
  TMachineRun(std::atomic<std::uint8_t>& halt, std::uint8_t pollBit);
  ~TMachineRun();
  TMachineRun(const TMachineRun&) = delete;
  TMachineRun& operator=(const TMachineRun&) = delete;

private:
  std::atomic<std::uint8_t>& FHalt;
  std::uint8_t FBit;
  bool FWaiting;
};
