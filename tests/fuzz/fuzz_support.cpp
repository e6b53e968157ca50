#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "core/exec.h"
#include "core/interrupt.h"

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

// A single allocation above 128 MB fails (Qt then throws std::bad_alloc,
// which the machine reports) instead of growing the process without bound.
// A failing operator new is reported, though: families that take memory by
// size check what the system has, and the sandbox says it has less than
// this (fuzz_sandbox.cpp).
extern "C" const char* __asan_default_options() {
  // A smaller quarantine and memory kept from the system make the many
  // short runs of a fuzzer several times faster.
  return "allocator_may_return_null=1:max_allocation_size_mb=128:"
         "quarantine_size_mb=64:allocator_release_to_os_interval_ms=-1";
}

// Memory that system libraries keep for the process on purpose (the font
// configuration the window families load once).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

QString FuzzText(const std::uint8_t* data, std::size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

TAsmData FuzzCall(const TFunctionTable& table, const char* key, std::initializer_list<TAsmData> args) {
  const TLinkFunction* f = table.Find(QLatin1String(key));
  if (!f) __builtin_trap();
  std::vector<TAsmData> cells(args);
  return f->Entry(TArgs(cells));
}

namespace {
// Read before any sandbox replaces the environment.
const bool gTracing = qEnvironmentVariableIsSet("TOVIK_FUZZ_TRACE");
}  // namespace

bool FuzzTracing() { return gTracing; }

QString FuzzQuoted(const QString& text) {
  QString out = QStringLiteral("\"");
  for (qsizetype i = 0; i < text.size() && i < 60; ++i) {
    const char16_t c = text[i].unicode();
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
      out += QChar(c);
    else
      out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
  }
  if (text.size() > 60) out += QStringLiteral("...(%1)").arg(text.size());
  return out + QLatin1Char('"');
}

QString FuzzUtf16(QByteArrayView bytes) {
  QString s(bytes.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < s.size(); ++i)
    s[i] = QChar(char16_t(std::uint8_t(bytes[2 * i]) | std::uint8_t(bytes[2 * i + 1]) << 8));
  return s;
}

std::uint8_t TFuzzReader::Byte() {
  if (!FLeft) return 0;
  --FLeft;
  return *FData++;
}

std::uint16_t TFuzzReader::U16() {
  const std::uint16_t lo = Byte();
  return std::uint16_t(lo | Byte() << 8);
}

std::uint32_t TFuzzReader::U32() {
  const std::uint32_t lo = U16();
  return lo | std::uint32_t(U16()) << 16;
}

std::uint64_t TFuzzReader::U64() {
  const std::uint64_t lo = U32();
  return lo | std::uint64_t(U32()) << 32;
}

double TFuzzReader::Double() {
  const std::uint64_t bits = U64();
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

QByteArrayView TFuzzReader::Bytes(std::size_t n) {
  n = std::min(n, FLeft);
  const QByteArrayView v(FData, qsizetype(n));
  FData += n;
  FLeft -= n;
  return v;
}

QByteArrayView TFuzzReader::Part(QByteArrayView marker) {
  const QByteArrayView rest(FData, qsizetype(FLeft));
  const qsizetype at = rest.indexOf(marker);
  if (at < 0) return Rest();
  const QByteArrayView part = Bytes(std::size_t(at));
  Bytes(std::size_t(marker.size()));
  return part;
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
  StopOnWait = false;
  Events = nullptr;
}

void TFuzzUI::ProcessMessages() {
  std::deque<std::function<void()>> now;
  now.swap(FPending);
  for (auto& f : now) f();
  if (Events) Events();
}

void TFuzzUI::Sleep(int) {
  if (StopOnWait) RequestStop();
}

void TFuzzUI::InputQuery(const QString&, const QString&, const QString&, TInputDone done) {
  const bool ok = FAnswersLeft > 0;
  if (ok) --FAnswersLeft;
  FPending.push_back([done = std::move(done), ok] { done(ok, QStringLiteral("1")); });
}

void TFuzzUI::ConfirmYesNo(const QString&, TConfirmDone done) {
  FPending.push_back([done = std::move(done)] { done(true); });
}

TFuzzUI& UseFuzzUI() {
  static TFuzzUI ui;
  ui.Reset();
  SetBasicUI(&ui);
  return ui;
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
