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

#include "core/interrupt.h"

namespace {

constexpr auto kWaitSlice = std::chrono::milliseconds(10);
// How long a call left behind keeps its priority. A process that ends
// meanwhile (basic-run, after a stop) ends at once: each of its threads
// must run once to end, which at the lowest priority beside a busy process
// takes up to a second.
constexpr auto kLowerAfter = std::chrono::seconds(1);

struct TJob {
  std::function<void(const std::atomic<bool>&)> work;
  std::atomic<bool> abandoned{false};
  std::atomic<bool> done{false};
  std::exception_ptr error;
};

// Lowers the priority of the threads of calls left behind, each
// kLowerAfter after it was left, unless its call has ended by then (its
// thread id may be another thread's then). One thread serves them all,
// made at the first.
class TLowering {
public:
  static void Later(std::shared_ptr<const TJob> job, int tid) {
    static TLowering* lowering = new TLowering;  // leaked: it may run during static destruction
    {
      std::lock_guard<std::mutex> g(lowering->FLock);
      lowering->FDue.push_back({std::move(job), tid, std::chrono::steady_clock::now() + kLowerAfter});
    }
    lowering->FWake.notify_one();
  }

private:
  struct TDue {
    std::shared_ptr<const TJob> job;
    int tid;
    std::chrono::steady_clock::time_point at;
  };

  TLowering() {
    std::thread([this] { Loop(); }).detach();
  }

  void Loop() {
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
      FWake.wait(lock, [&] { return !FDue.empty(); });
      const TDue due = FDue.front();
      FWake.wait_until(lock, due.at, [] { return false; });
      FDue.erase(FDue.begin());
#ifdef __linux__
      if (!due.job->done.load(std::memory_order_acquire)) setpriority(PRIO_PROCESS, id_t(due.tid), 19);
#endif
    }
  }

  std::mutex FLock;
  std::condition_variable FWake;
  std::vector<TDue> FDue;  // in the order they fall due
};

// One thread and the call it runs. Only the waiting side posts, waits and
// abandons; the worker only runs. An abandoned worker ends with its call.
class TWorker {
public:
  TWorker() {
    std::thread([this] { Loop(); }).detach();
#ifdef __linux__
    // Its thread id lowers the priority of a call left behind.
    std::unique_lock<std::mutex> lock(FLock);
    FDone.wait(lock, [&] { return FThreadId.load() != 0; });
#endif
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
  bool Wait(const std::shared_ptr<TJob>& job) {
    const auto done = [&] { return job->done.load(std::memory_order_acquire); };
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(FLock);
        if (FDone.wait_for(lock, kWaitSlice, done)) return true;
      }
      if (!CutShortByStop()) continue;
      std::lock_guard<std::mutex> g(FLock);
      if (done()) return true;
      job->abandoned.store(true, std::memory_order_relaxed);
      if (const int tid = FThreadId.load()) TLowering::Later(job, tid);
      return false;
    }
  }

private:
  void Loop() {
#ifdef __linux__
    {
      std::lock_guard<std::mutex> g(FLock);
      FThreadId.store(gettid());
    }
    FDone.notify_all();
#endif
    for (;;) {
      std::shared_ptr<TJob> job;
      {
        std::unique_lock<std::mutex> lock(FLock);
        FWake.wait(lock, [&] { return FPosted.load(std::memory_order_relaxed); });
        FPosted.store(false, std::memory_order_relaxed);
        job = std::move(FJob);
      }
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
  if (!worker->Wait(job)) return false;
  workers.Give(worker);
  if (job->error) std::rethrow_exception(job->error);
  return true;
}
