#include "core/interrupt.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/longcall.h"
#include "core/stopsignals.h"
#include "core/ui.h"

namespace {

using TClock = std::chrono::steady_clock;

std::atomic<int> gStop{int(TStopKind::None)};
std::atomic<int> gDepth{0};
std::thread::id gRunThread;
bool gPolling = false;
// The innermost level of the run waits for the user (UI thread only).
bool gWaiting = false;
TClock::time_point gLastPoll;

// Marks the halt bytes of the running machines every interval. It lives
// for the whole process (leaked, its thread detached) so that no machine
// that ends during static destruction finds it gone.
class TWatchdog {
public:
  static TWatchdog& Instance() {
    static TWatchdog* dog = new TWatchdog;
    return *dog;
  }

  void Arm(std::atomic<std::uint8_t>* halt, std::uint8_t bit) {
    std::lock_guard<std::mutex> g(FLock);
    FTargets.push_back({halt, bit});
    if (!FStarted) {
      FStarted = true;
      std::thread([this] { Run(); }).detach();
    }
    FWake.notify_all();
  }

  void Disarm(std::atomic<std::uint8_t>* halt, std::uint8_t bit) {
    std::lock_guard<std::mutex> g(FLock);
    auto it = std::find_if(FTargets.begin(), FTargets.end(),
                           [&](const TTarget& t) { return t.halt == halt && t.bit == bit; });
    if (it != FTargets.end()) FTargets.erase(it);
  }

  void MarkAll() {
    std::lock_guard<std::mutex> g(FLock);
    MarkLocked();
  }

private:
  struct TTarget {
    std::atomic<std::uint8_t>* halt;
    std::uint8_t bit;
  };

  void MarkLocked() {
    for (const TTarget& t : FTargets) t.halt->fetch_or(t.bit, std::memory_order_relaxed);
  }

  void Run() {
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
      if (FTargets.empty()) {
        FWake.wait(lock);
        continue;
      }
      FWake.wait_for(lock, std::chrono::milliseconds(kPollIntervalMs));
      MarkLocked();
      LongCallTick();
    }
  }

  std::mutex FLock;
  std::condition_variable FWake;
  std::vector<TTarget> FTargets;
  bool FStarted = false;
};

}  // namespace

bool OnRunThread() {
  return gDepth.load(std::memory_order_relaxed) > 0 && std::this_thread::get_id() == gRunThread;
}

void RequestStop(TStopKind kind) {
  int expected = int(TStopKind::None);
  if (!gStop.compare_exchange_strong(expected, int(kind)) && kind == TStopKind::Error)
    gStop.store(int(kind));
  // Running machines look at once rather than at the next mark, and a
  // long call is left at once.
  TWatchdog::Instance().MarkAll();
  NudgeLongCall();
}

TStopKind PendingStop() {
  const auto kind = TStopKind(gStop.load(std::memory_order_relaxed));
  // A stop signal's request holds for every later run as well.
  if (kind == TStopKind::None && StopSignalReceived() != 0) return TStopKind::User;
  return kind;
}

bool PollStopRequest() {
  if (StopRequested()) return true;
  if (!gPolling && OnRunThread()) {
    const TClock::time_point now = TClock::now();
    if (now - gLastPoll >= std::chrono::milliseconds(kPollIntervalMs / 2)) {
      gLastPoll = now;
      gPolling = true;
      struct TReset {
        ~TReset() { gPolling = false; }
      } reset;
      BasicUI().Poll();
    }
  }
  return StopRequested();
}

bool WaitUnlessStopped(qint64 ms) {
  const TClock::time_point end = TClock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (PollStopRequest()) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - TClock::now()).count();
    if (left <= 0) return true;
    BasicUI().Sleep(int(std::min<qint64>(left, kPollIntervalMs)));
  }
}

bool CutShortByStop() {
  if (RunningMachines() == 0 || !PollStopRequest()) return false;
  // The machine ends at its next instruction rather than at the watchdog's
  // next mark, so nothing runs on after the call that gave up: a stop
  // signal marks no machine itself.
  TWatchdog::Instance().MarkAll();
  return true;
}

int RunningMachines() { return gDepth.load(std::memory_order_relaxed); }

bool PollingUI() { return gPolling; }

bool ExecutingBasic() { return RunningMachines() > 0 && !gWaiting; }

TUserWait::TUserWait() : FSaved(gWaiting) { gWaiting = true; }

TUserWait::~TUserWait() { gWaiting = FSaved; }

TMachineRun::TMachineRun(std::atomic<std::uint8_t>& halt, std::uint8_t pollBit)
    : FHalt(halt), FBit(pollBit), FWaiting(gWaiting) {
  gWaiting = false;
  if (gDepth.load(std::memory_order_relaxed) == 0) {
    gStop.store(int(TStopKind::None));
    gRunThread = std::this_thread::get_id();
  }
  gDepth.fetch_add(1, std::memory_order_relaxed);
  TWatchdog::Instance().Arm(&FHalt, FBit);
}

TMachineRun::~TMachineRun() {
  gWaiting = FWaiting;
  TWatchdog::Instance().Disarm(&FHalt, FBit);
  if (gDepth.fetch_sub(1, std::memory_order_relaxed) == 1) gStop.store(int(TStopKind::None));
}
