// Calls handed to a worker thread: what they leave of the CPUs the process
// may use, and the priority of a call a stop leaves behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/cpus.h"
#include "core/interrupt.h"
#include "core/offthread.h"

namespace {

cpu_set_t CpusOf(pid_t tid) {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  sched_getaffinity(tid, sizeof cpus, &cpus);
  return cpus;
}

// The threads of the process.
std::vector<pid_t> Threads() {
  std::vector<pid_t> tids;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(dir))
      if (e->d_name[0] != '.') tids.push_back(pid_t(std::atoi(e->d_name)));
    closedir(dir);
  }
  return tids;
}

// What `taskset -a -p` does: every thread of the process to `cpus`.
void SetProcessCpus(const cpu_set_t& cpus) {
  for (const pid_t tid : Threads()) sched_setaffinity(tid, sizeof cpus, &cpus);
}

// The CPUs of the process changed from outside while a loop of short and
// long calls runs (as `taskset -a -p` does, thread by thread) stay changed
// for every thread, the workers' too: nothing the calls do moves a thread.
TEST(OffThreadTest, AnOutsideChangeOfTheCpusStandsForEveryThread) {
  if (UsableCpus() < 2) GTEST_SKIP() << "one usable CPU: nothing to change";
  const cpu_set_t saved = CpusOf(0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int c = CPU_SETSIZE - 1; c >= 0; --c)
    if (CPU_ISSET(c, &saved)) {
      CPU_SET(c, &one);
      break;
    }
  std::atomic<bool> changed{false};
  std::thread outside([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    SetProcessCpus(one);
    changed.store(true);
  });
  for (int i = 0; !changed.load() || i < 200; ++i)
    ASSERT_TRUE(RunOffThreadUnlessStopped([i](const std::atomic<bool>&) {
      if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }));
  outside.join();
  for (const pid_t tid : Threads()) {
    const cpu_set_t now = CpusOf(tid);
    EXPECT_TRUE(CPU_EQUAL(&now, &one)) << "thread " << tid << " on " << CPU_COUNT(&now) << " CPUs";
  }
  SetProcessCpus(saved);
}

// A stop leaves a call behind at the lowest priority.
TEST(OffThreadTest, AnAbandonedCallRunsAtTheLowestPriority) {
  struct TSeen {
    std::atomic<bool> done{false};
    int nice = 0;
  };
  auto seen = std::make_shared<TSeen>();
  std::atomic<std::uint8_t> halt{0};
  {
    TMachineRun run(halt, 0);
    std::thread stopper([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      RequestStop();
    });
    EXPECT_FALSE(RunOffThreadUnlessStopped([seen](const std::atomic<bool>& abandoned) {
      while (!abandoned.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // Lowered just after it is left behind.
      for (int i = 0; i < 2000 && getpriority(PRIO_PROCESS, id_t(gettid())) != 19; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      seen->nice = getpriority(PRIO_PROCESS, id_t(gettid()));
      seen->done.store(true);
    }));
    stopper.join();
  }
  for (int i = 0; i < 500 && !seen->done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(seen->done.load());
  EXPECT_EQ(seen->nice, 19);
}

}  // namespace
