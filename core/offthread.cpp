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

#ifdef __linux__
// The CPUs the process may run on, as the first hand-over found them
// (before its waiter kept to one).
const cpu_set_t& ProcessCpus() {
  static const cpu_set_t cpus = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    return set;
  }();
  return cpus;
}
#endif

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

  // `cpu`: where the call is to run (-1: anywhere).
  void Post(std::shared_ptr<TJob> job, int cpu) {
    Place(cpu);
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
    const auto done = [&] { return job.done.load(std::memory_order_acquire); };
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(FLock);
        if (FDone.wait_for(lock, kWaitSlice, done)) return true;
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

  // Keeps the worker to one CPU, or (-1) lets it run on any the process may.
  void Place(int cpu) {
#ifdef __linux__
    const int tid = FThreadId.load();
    if (cpu == FPlaced || tid == 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    if (cpu >= 0) CPU_SET(cpu, &one);
    if (sched_setaffinity(tid, sizeof(cpu_set_t), cpu >= 0 ? &one : &ProcessCpus()) == 0) FPlaced = cpu;
#endif
  }

  // Left behind, the call yields to everything else until it ends.
  void LowerPriority() {
    Place(-1);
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
  int FPlaced = -1;  // the waiting side's only
};

// The waiting thread hands its own CPU over to the call, as it sleeps till
// the answer, and keeps to that CPU meanwhile: the call runs there at once
// and its answer wakes the waiter there, where on other CPUs each would
// wait for a CPU to wake (tens of microseconds) or for a busy process to
// make room, and the waiter would move to another CPU and the worker after
// it. Neither side spins: where one spins, the other cannot run on its CPU.
class TStayOnCpu {
public:
  TStayOnCpu() {
#ifdef __linux__
    static const bool several = UsableCpus() > 1;
    ProcessCpus();
    if (!several || sched_getaffinity(0, sizeof FSaved, &FSaved) != 0) return;
    FCpu = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    if (FCpu >= 0) CPU_SET(FCpu, &one);
    if (FCpu < 0 || sched_setaffinity(0, sizeof one, &one) != 0) FCpu = -1;
#endif
  }
  ~TStayOnCpu() {
#ifdef __linux__
    if (FCpu >= 0) sched_setaffinity(0, sizeof FSaved, &FSaved);
#endif
  }
  TStayOnCpu(const TStayOnCpu&) = delete;
  TStayOnCpu& operator=(const TStayOnCpu&) = delete;
  // The CPU the waiter keeps to; -1 where it may run on any.
  int Cpu() const { return FCpu; }

private:
  int FCpu = -1;
#ifdef __linux__
  cpu_set_t FSaved;
#endif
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
    worker->Post(job, stay.Cpu());
    answered = worker->Wait(*job);
  }
  if (!answered) return false;
  workers.Give(worker);
  if (job->error) std::rethrow_exception(job->error);
  return true;
}
