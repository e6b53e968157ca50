#include "tests/fuzz/fuzz_support.h"

#include <atomic>

#include "core/exec.h"

// The sanitizer allocator's count of bytes in use, and its allocation
// hooks; absent without one.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, std::size_t),
    void (*free_hook)(const volatile void*)) __attribute__((weak));

namespace {
std::size_t AllocatedBytes() {
  return __sanitizer_get_current_allocated_bytes ? __sanitizer_get_current_allocated_bytes() : 0;
}

// Bytes allocated since the process started, freed or not.
std::atomic<std::size_t> gAllocatedTotal{0};
void CountAllocation(const volatile void*, std::size_t size) {
  gAllocatedTotal.fetch_add(size, std::memory_order_relaxed);
}
void IgnoreFree(const volatile void*) {}
// Installed before main, while the process has one thread.
const bool gCountingAllocations =
    __sanitizer_install_malloc_and_free_hooks &&
    __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) != 0;
}  // namespace

// A single allocation above 32 MB fails (Qt then throws std::bad_alloc, which
// the machine reports) instead of growing the process without bound.
extern "C" const char* __asan_default_options() {
  // A smaller quarantine and memory kept from the system make the many
  // short runs of a fuzzer several times faster.
  return "allocator_may_return_null=1:max_allocation_size_mb=32:"
         "quarantine_size_mb=64:allocator_release_to_os_interval_ms=-1";
}

QString FuzzText(const std::uint8_t* data, std::size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

QStringList FuzzLines(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  return lines;
}

void TFuzzUI::Reset() {
  FPending.clear();
  FAnswersLeft = kAnswers;
  FTick = 0;
}

void TFuzzUI::ProcessMessages() {
  std::deque<std::function<void()>> now;
  now.swap(FPending);
  for (auto& f : now) f();
}

void TFuzzUI::InputQuery(const QString&, const QString&, const QString&, TInputDone done) {
  const bool ok = FAnswersLeft > 0;
  if (ok) --FAnswersLeft;
  FPending.push_back([done = std::move(done), ok] { done(ok, QStringLiteral("1")); });
}

void TFuzzUI::ConfirmYesNo(const QString&, TConfirmDone done) {
  FPending.push_back([done = std::move(done)] { done(true); });
}

void UseFuzzUI() {
  static TFuzzUI ui;
  ui.Reset();
  SetBasicUI(&ui);
}

bool FuzzMachineReusable(TExec& machine) {
  if (machine.ExecStatus() != esRun) return false;
  machine.SetTraceLevel(0);
  machine.UIRefreshInterval = 50;
  if (!machine.WatchList().isEmpty()) {
    // The one way to empty the list is the instruction that does.
    const std::function<void()> hook = std::move(machine.CallbackProc);
    machine.CallbackProc = nullptr;
    if (!machine.LoadSource({TStringToken{QStringLiteral("UNWATCH 0"), atkUnwatch}})) return false;
    machine.ExecuteProgram();
    machine.CallbackProc = hook;
  }
  return machine.WatchList().isEmpty();
}

TFuzzBudget::TFuzzBudget()
    : FBaseBytes(AllocatedBytes()), FBaseTotal(gAllocatedTotal.load(std::memory_order_relaxed)) {}

std::function<void()> TFuzzBudget::Hook(TExec& machine) {
  return [this, &machine] {
    if (!FSpent) {
      // A verbose trace formats every watched name at each step.
      FCount += 1 + (machine.TraceLevel() == 3 ? int(machine.WatchList().size()) : 0);
      // The allocator's totals are cheap enough to read every 8 instructions.
      if (FCount > kFuzzInstructionBudget ||
          ((++FSteps & 7) == 0 &&
           (AllocatedBytes() > FBaseBytes + kFuzzMemoryBudget ||
            gAllocatedTotal.load(std::memory_order_relaxed) > FBaseTotal + kFuzzAllocationBudget)))
        FSpent = true;
    }
    if (FSpent) machine.Stop();
  };
}
