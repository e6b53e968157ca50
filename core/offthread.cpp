#include "core/offthread.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "core/cpus.h"
#include "core/interrupt.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr auto kWaitSlice = std::chrono::milliseconds(10);

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// How long one side of a hand-over spins before it sleeps. A spin saves
// the other side's wake-up of a sleeper (some microseconds to tens) only
// where that side runs meanwhile on a CPU of its own and answers soon, so
// a side spins only where the process has two CPUs to use, and for about
// as long as its last wait took: not at all once a wait outlasted `most`
// (long calls, or another process keeping the other side off its CPU).
class TSpin {
public:
  explicit TSpin(std::chrono::microseconds most) : FMost(most) {}

  // Spins until `ready` for the span learnt; true when ready. The caller
  // then sleeps until ready and tells Learn how long it waited in all.
  template <class F>
  bool Until(F ready) const {
    const auto span = std::chrono::nanoseconds(FSpanNs.load(std::memory_order_relaxed));
    if (span.count() == 0) return ready();
    const TClock::time_point end = TClock::now() + span;
    for (unsigned i = 0;; ++i) {
      if (ready()) return true;
      if ((i & 63) == 63 && TClock::now() >= end) return ready();
      Relax();
    }
  }

  void Learn(TClock::duration waited) {
    static const bool twoCpus = UsableCpus() > 1;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(waited);
    const bool pays = twoCpus && ns < FMost;
    FSpanNs.store(pays ? std::min<std::int64_t>(2 * ns.count() + 1000, FMost.count()) : 0,
                  std::memory_order_relaxed);
  }

private:
  const std::chrono::nanoseconds FMost;
  std::atomic<std::int64_t> FSpanNs{0};
};

// The waiting side spins for an answer, a worker for its next call.
TSpin gAnswerSpin(std::chrono::microseconds(50));
TSpin gWorkSpin(std::chrono::microseconds(50));

struct TJob {
  std::function<void(const std::atomic<bool>&)> work;
  std::atomic<bool> abandoned{false};
  std::atomic<bool> done{false};
  std::exception_ptr error;
};

// One thread and the call it runs. Only the waiting side posts, waits and
// abandons; the worker only runs. An abandoned worker ends with its call.
class TWorker {
public:
  TWorker() {
    std::thread([this] { Loop(); }).detach();
  }

  void Post(std::shared_ptr<TJob> job) {
    {
      std::lock_guard<std::mutex> g(FLock);
      FJob = std::move(job);
      FPosted.store(true, std::memory_order_release);
    }
    FWake.notify_one();
  }

  // True once the job is done; false when a stop came first, and the
  // worker is left to it.
  bool Wait(TJob& job) {
    const TClock::time_point began = TClock::now();
    const auto done = [&] { return job.done.load(std::memory_order_acquire); };
    if (gAnswerSpin.Until(done)) {
      gAnswerSpin.Learn(TClock::now() - began);
      return true;
    }
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(FLock);
        if (FDone.wait_for(lock, kWaitSlice, done)) {
          gAnswerSpin.Learn(TClock::now() - began);
          return true;
        }
      }
      if (!CutShortByStop()) continue;
      std::lock_guard<std::mutex> g(FLock);
      if (done()) return true;
      job.abandoned.store(true, std::memory_order_relaxed);
      LowerPriority();
      return false;
    }
  }

private:
  void Loop() {
#ifdef __linux__
    FThreadId.store(gettid());
#endif
    for (;;) {
      const TClock::time_point idle = TClock::now();
      const auto posted = [&] { return FPosted.load(std::memory_order_acquire); };
      gWorkSpin.Until(posted);
      std::shared_ptr<TJob> job;
      {
        std::unique_lock<std::mutex> lock(FLock);
        FWake.wait(lock, posted);
        FPosted.store(false, std::memory_order_relaxed);
        job = std::move(FJob);
      }
      gWorkSpin.Learn(TClock::now() - idle);
      try {
        job->work(job->abandoned);
      } catch (...) {
        job->error = std::current_exception();
      }
      bool abandoned;
      {
        std::lock_guard<std::mutex> g(FLock);
        job->done.store(true, std::memory_order_release);
        abandoned = job->abandoned.load(std::memory_order_relaxed);
      }
      FDone.notify_all();
      if (abandoned) break;
    }
    // Nobody holds an abandoned worker any more.
    delete this;
  }

  // Left behind, the call yields to everything else until it ends.
  void LowerPriority() {
#ifdef __linux__
    if (const int tid = FThreadId.load()) setpriority(PRIO_PROCESS, id_t(tid), 19);
#endif
  }

  std::mutex FLock;
  std::condition_variable FWake;
  std::condition_variable FDone;
  std::atomic<bool> FPosted{false};
  std::shared_ptr<TJob> FJob;
  std::atomic<int> FThreadId{0};
};

// Idle workers, reused. Leaked with the process: a worker may still run
// during static destruction.
class TWorkers {
public:
  static TWorkers& Instance() {
    static TWorkers* workers = new TWorkers;
    return *workers;
  }
  TWorker* Take() {
    std::lock_guard<std::mutex> g(FLock);
    if (FIdle.empty()) return new TWorker;
    TWorker* w = FIdle.back();
    FIdle.pop_back();
    return w;
  }
  void Give(TWorker* w) {
    std::lock_guard<std::mutex> g(FLock);
    FIdle.push_back(w);
  }

private:
  std::mutex FLock;
  std::vector<TWorker*> FIdle;
};

}  // namespace

bool RunOffThreadUnlessStopped(std::function<void(const std::atomic<bool>& abandoned)> work) {
  auto job = std::make_shared<TJob>();
  job->work = std::move(work);
  TWorkers& workers = TWorkers::Instance();
  TWorker* worker = workers.Take();
  worker->Post(job);
  if (!worker->Wait(*job)) return false;
  workers.Give(worker);
  if (job->error) std::rethrow_exception(job->error);
  return true;
}
