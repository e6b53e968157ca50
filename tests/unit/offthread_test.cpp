// Calls handed to a worker thread: where they run while the run's thread
// waits, and what they leave of the CPUs the process may use.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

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

void SetCpus(pid_t tid, const cpu_set_t& cpus) { ASSERT_EQ(sched_setaffinity(tid, sizeof cpus, &cpus), 0); }

// One CPU of `from` other than `but`.
cpu_set_t OtherCpu(const cpu_set_t& from, int but) {
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &from) && c != but) {
      CPU_SET(c, &one);
      break;
    }
  return one;
}

// Puts the test thread's CPUs back as they were.
class OffThreadTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (UsableCpus() < 2) GTEST_SKIP() << "one usable CPU: nothing is placed";
    FSaved = CpusOf(0);
  }
  void TearDown() override {
    if (UsableCpus() >= 2) SetCpus(0, FSaved);
  }
  cpu_set_t FSaved;
};

// A short call runs on the waiting thread's CPU; one still running after a
// while runs on any CPU the process may use, and the waiter does too.
TEST_F(OffThreadTest, ACallStillRunningAfterAWhileIsNotKeptToOneCpu) {
  const pid_t waiter = gettid();
  cpu_set_t atStart, worker, waiting;
  ASSERT_TRUE(RunOffThreadUnlessStopped([&](const std::atomic<bool>&) {
    atStart = CpusOf(0);
    // A millisecond and then some, on a loaded machine more.
    for (int i = 0; i < 2000 && CPU_COUNT(&(worker = CpusOf(0))) == 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    waiting = CpusOf(waiter);
  }));
  EXPECT_EQ(CPU_COUNT(&atStart), 1);
  EXPECT_TRUE(CPU_EQUAL(&worker, &FSaved)) << CPU_COUNT(&worker) << " CPUs of " << CPU_COUNT(&FSaved);
  EXPECT_TRUE(CPU_EQUAL(&waiting, &FSaved)) << CPU_COUNT(&waiting) << " CPUs of " << CPU_COUNT(&FSaved);
  const cpu_set_t after = CpusOf(0);
  EXPECT_TRUE(CPU_EQUAL(&after, &FSaved));
}

// The process's CPUs changed from outside during a call (taskset -a -p)
// stay changed after it, whether the call was short or long.
TEST_F(OffThreadTest, AnOutsideChangeOfTheCpusOutlivesACall) {
  const pid_t waiter = gettid();
  for (const int waitMs : {0, 5}) {
    // The waiter keeps to its one CPU, and the change is to another.
    const cpu_set_t own = OtherCpu(FSaved, -1);
    SetCpus(0, own);
    const cpu_set_t changed = OtherCpu(FSaved, sched_getcpu());
    ASSERT_TRUE(RunOffThreadUnlessStopped([&](const std::atomic<bool>&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
      SetCpus(waiter, changed);
      SetCpus(0, changed);
    }));
    const cpu_set_t after = CpusOf(0);
    EXPECT_TRUE(CPU_EQUAL(&after, &changed)) << "a call of " << waitMs << " ms";
  }
}

// A stop leaves a call behind at the lowest priority, on the CPUs the
// process may use then.
TEST_F(OffThreadTest, AnAbandonedCallRunsOnTheCpusOfThatMoment) {
  const pid_t waiter = gettid();
  const cpu_set_t changed = OtherCpu(FSaved, -1);
  struct TSeen {
    std::atomic<bool> done{false};
    cpu_set_t cpus;
    int nice = 0;
  };
  auto seen = std::make_shared<TSeen>();
  std::atomic<std::uint8_t> halt{0};
  {
    TMachineRun run(halt, 0);
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      SetCpus(waiter, changed);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      RequestStop();
    });
    EXPECT_FALSE(RunOffThreadUnlessStopped([seen](const std::atomic<bool>& abandoned) {
      while (!abandoned.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // Placed just after it is left behind.
      for (int i = 0; i < 2000 && getpriority(PRIO_PROCESS, id_t(gettid())) != 19; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      seen->cpus = CpusOf(0);
      seen->nice = getpriority(PRIO_PROCESS, id_t(gettid()));
      seen->done.store(true);
    }));
    stopper.join();
  }
  for (int i = 0; i < 500 && !seen->done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(seen->done.load());
  EXPECT_TRUE(CPU_EQUAL(&seen->cpus, &changed));
  EXPECT_EQ(seen->nice, 19);
}

}  // namespace
