#include "core/longcall.h"

#include <csetjmp>
#include <csignal>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "core/interrupt.h"

namespace {

// Ignored by default and used by nothing else here, so one that comes late
// (the call ended meanwhile) does nothing.
constexpr int kSignal = SIGURG;

// The long call of a thread, as its signal handler sees it: read there
// without a lock or an allocation (initial-exec TLS is an offset from the
// thread pointer).
struct TLongCall {
  sigjmp_buf* jump;
  volatile sig_atomic_t inside;
  volatile sig_atomic_t held;
  volatile sig_atomic_t pending;  // a signal came while held
  pid_t tid;
};
[[gnu::tls_model("initial-exec")]] constinit thread_local TLongCall tCall = {};

// The run thread's long calls, for the watchdog: odd while one runs, one
// more at every start and end.
std::atomic<std::uint64_t> gSeq{0};
std::atomic<pid_t> gTid{0};

void Interrupt() {
  if (const pid_t tid = gTid.load(std::memory_order_relaxed)) ::tgkill(::getpid(), tid, kSignal);
}

// Polls; leaves the call when a stop has come.
void Serve(TLongCall& call) {
  const int saved = errno;
  call.pending = 0;
  call.held = call.held + 1;  // a signal while the user interface is polled waits
  try {
    PollStopRequest();
  } catch (...) {
  }
  call.held = call.held - 1;
  errno = saved;
  if (StopRequested()) siglongjmp(*call.jump, 1);
}

extern "C" void OnLongCallSignal(int) {
  TLongCall& call = tCall;
  if (!call.inside) return;
  if (call.held) {
    call.pending = 1;
    return;
  }
  Serve(call);
}

void InstallHandler() {
  static const bool installed = [] {
    struct sigaction action = {};
    action.sa_handler = OnLongCallSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(kSignal, &action, nullptr) == 0;
  }();
  (void)installed;
}

void Enter(TLongCall& call) {
  if (!call.tid) call.tid = ::gettid();
  gTid.store(call.tid, std::memory_order_relaxed);
  gSeq.store(gSeq.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  call.inside = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void Leave(TLongCall& call) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  call.inside = 0;
  call.held = 0;
  call.pending = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gSeq.store(gSeq.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

}  // namespace

bool RunLongCall(void (*fn)(void*), void* data) {
  TLongCall& call = tCall;
  if (call.inside || !OnRunThread()) {
    fn(data);
    return true;
  }
  InstallHandler();
  sigjmp_buf jump;
  // The signal mask is not saved: a cut leaves the signal blocked, as in
  // its handler, and it is let through again here.
  if (sigsetjmp(jump, 0) != 0) {
    Leave(call);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, kSignal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return false;
  }
  call.jump = &jump;
  Enter(call);
  fn(data);
  Leave(call);
  return true;
}

void HoldLongCall() {
  TLongCall& call = tCall;
  if (call.inside) call.held = call.held + 1;
}

void ReleaseLongCall() {
  TLongCall& call = tCall;
  if (!call.inside) return;
  call.held = call.held - 1;
  if (call.held == 0 && call.pending) Serve(call);
}

void LongCallTick() {
  static std::uint64_t seen = 0;  // the watchdog's thread only
  const std::uint64_t seq = gSeq.load(std::memory_order_relaxed);
  if ((seq & 1) && (seq == seen || StopRequested())) Interrupt();
  seen = seq;
}

void NudgeLongCall() {
  if ((gSeq.load(std::memory_order_relaxed) & 1) && StopRequested()) Interrupt();
}

void InterruptLongCallForTests() {
  if (gSeq.load(std::memory_order_relaxed) & 1) Interrupt();
}
