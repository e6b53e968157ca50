#include "core/offthread.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "core/cpus.h"
#include "core/interrupt.h"

namespace {

constexpr auto kWaitSlice = std::chrono::milliseconds(10);
// How long a call may keep to the waiting thread's CPU: what that saves is
// the wake-up of a short call, some microseconds; a longer call runs where
// the scheduler puts it, beside busy processes too.
constexpr auto kKeptToCpu = std::chrono::milliseconds(1);

#ifdef __linux__
using TCpus = cpu_set_t;
#else
using TCpus = int;
#endif

// The CPUs the calling thread may run on.
TCpus OwnCpus() {
  TCpus cpus{};
#ifdef __linux__
  CPU_ZERO(&cpus);
  sched_getaffinity(0, sizeof cpus, &cpus);
#endif
  return cpus;
}

// The waiting thread hands its own CPU over to the call, as it sleeps till
// the answer, and keeps to that CPU meanwhile: the call runs there at once
// and its answer wakes the waiter there, where on other CPUs each would
// wait for a CPU to wake (tens of microseconds) or for a busy process to
// make room, and the waiter would move to another CPU and the worker after
// it. Neither side spins: where one spins, the other cannot run on its CPU.
// Both keep to the CPU for a short call only (kKeptToCpu).
class TStayOnCpu {
public:
  TStayOnCpu() {
#ifdef __linux__
    static const bool several = UsableCpus() > 1;
    if (!several || sched_getaffinity(0, sizeof FSaved, &FSaved) != 0) return;
    FCpu = sched_getcpu();
    CPU_ZERO(&FKept);
    if (FCpu >= 0) CPU_SET(FCpu, &FKept);
    if (FCpu < 0 || sched_setaffinity(0, sizeof FKept, &FKept) != 0) FCpu = -1;
#endif
  }
  ~TStayOnCpu() {
    if (FCpu >= 0) LetGo();
  }
  TStayOnCpu(const TStayOnCpu&) = delete;
  TStayOnCpu& operator=(const TStayOnCpu&) = delete;
  // The CPU the waiter keeps to; -1 where it may run on any.
  int Cpu() const { return FCpu; }
  // The waiter may run on the CPUs it had again, unless they were changed
  // from outside meanwhile (taskset): that change stands. Gives the CPUs
  // the process may run on now, which are the waiter's.
  TCpus LetGo() {
#ifdef __linux__
    if (FCpu >= 0) {
      FCpu = -1;
      const TCpus now = OwnCpus();
      if (!CPU_EQUAL(&now, &FKept)) return now;
      sched_setaffinity(0, sizeof FSaved, &FSaved);
    }
#endif
    return OwnCpus();
  }

private:
  int FCpu = -1;
#ifdef __linux__
  cpu_set_t FSaved;
  cpu_set_t FKept;
#endif
};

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
#ifdef __linux__
    // Its thread id places its first call.
    std::unique_lock<std::mutex> lock(FLock);
    FDone.wait(lock, [&] { return FThreadId.load() != 0; });
#endif
  }

  // Posted by a waiter that `stay`s on a CPU, the call runs there.
  void Post(std::shared_ptr<TJob> job, const TStayOnCpu& stay) {
    if (stay.Cpu() >= 0)
      Place(stay.Cpu());
    else if (FPlaced >= 0)
      Free(OwnCpus());
    {
      std::lock_guard<std::mutex> g(FLock);
      FJob = std::move(job);
      FPosted.store(true, std::memory_order_release);
    }
    FWake.notify_one();
  }

  // True once the job is done; false when a stop came first, and the
  // worker is left to it.
  bool Wait(TJob& job, TStayOnCpu& stay) {
    const auto done = [&] { return job.done.load(std::memory_order_acquire); };
    bool kept = stay.Cpu() >= 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(FLock);
        if (FDone.wait_for(lock, kept ? kKeptToCpu : kWaitSlice, done)) return true;
      }
      if (kept) {
        kept = false;
        Free(stay.LetGo());
      }
      if (!CutShortByStop()) continue;
      std::lock_guard<std::mutex> g(FLock);
      if (done()) return true;
      job.abandoned.store(true, std::memory_order_relaxed);
      LowerPriority(stay.LetGo());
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

  // Keeps the worker to one CPU.
  void Place(int cpu) {
#ifdef __linux__
    const int tid = FThreadId.load();
    if (cpu == FPlaced || tid == 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    FPlaced = sched_setaffinity(tid, sizeof one, &one) == 0 ? cpu : -1;
#endif
  }

  // Lets the worker run on any of `cpus`.
  void Free(const TCpus& cpus) {
#ifdef __linux__
    const int tid = FThreadId.load();
    if (tid == 0) return;
    sched_setaffinity(tid, sizeof cpus, &cpus);
    FPlaced = -1;
#else
    (void)cpus;
#endif
  }

  // Left behind, the call yields to everything else until it ends, on any
  // of the process's `cpus`.
  void LowerPriority(const TCpus& cpus) {
    Free(cpus);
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
  int FPlaced = -1;  // the CPU it keeps to, or -1; the waiting side's only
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
  bool answered;
  {
    TStayOnCpu stay;
    worker->Post(job, stay);
    answered = worker->Wait(*job, stay);
  }
  if (!answered) return false;
  workers.Give(worker);
  if (job->error) std::rethrow_exception(job->error);
  return true;
}
