#include "core/stopsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <vector>

#include "core/longcall.h"

namespace {

// Written by the handler: a lock-free atomic and a descriptor, nothing else.
std::atomic<int> gSignal{0};
std::atomic<int> gNotifyFd{-1};
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gOldActions[std::size(kStopSignals)];

std::vector<void (*)()>& Completions() {
  static auto* list = new std::vector<void (*)()>;  // added to from static constructors
  return *list;
}

// Async-signal-safe. A running machine sees the request at the watchdog's
// next mark (core/interrupt.cpp reads it through StopSignalReceived); a
// long call is left at once.
extern "C" void OnStopSignal(int sig) {
  const int saved = errno;
  int none = 0;
  gSignal.compare_exchange_strong(none, sig);
  if (const int fd = gNotifyFd.load(); fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  NudgeLongCall();
  errno = saved;
}

}  // namespace

TStopSignals::TStopSignals() {
  if (::pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0) FPipe[0] = FPipe[1] = -1;
  gNotifyFd.store(FPipe[1]);
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // A second signal while the shutdown runs takes the default action.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    ::sigaction(kStopSignals[i], nullptr, &gOldActions[i]);
    // A signal ignored from the start (nohup, a shell's background job)
    // stays ignored.
    if (gOldActions[i].sa_handler != SIG_IGN) ::sigaction(kStopSignals[i], &action, nullptr);
  }
}

TStopSignals::~TStopSignals() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    ::sigaction(kStopSignals[i], &gOldActions[i], nullptr);
  gNotifyFd.store(-1);
  gSignal.store(0);
  for (int fd : FPipe)
    if (fd >= 0) ::close(fd);
}

void TStopSignals::Reraise() {
  const int sig = gSignal.load();
  if (sig == 0) return;
  for (auto it = Completions().rbegin(); it != Completions().rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
    }
  }
  std::fflush(nullptr);
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

void AddStopSignalCompletion(void (*complete)()) { Completions().push_back(complete); }

int StopSignalReceived() { return gSignal.load(std::memory_order_relaxed); }
