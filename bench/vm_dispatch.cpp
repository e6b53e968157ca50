// Runs hand-written intermediate-code loops on the virtual machine and
// prints the time and the instructions per second of each; exits 1 when a
// loop ends with a wrong result.
//   vm-dispatch-bench [ITERATIONS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>

#include "core/exec.h"

namespace {

TAsmData Add(TArgs a) { return TAsmData::Number(a[0].n + a[1].n); }

TStringTokenList Lines(const QString& text) {
  TStringTokenList list;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    list.push_back({line.trimmed(), atkNone});
  return list;
}

struct TWorkload {
  const char* name;
  const char* code;     // %1: the iteration count
  qint64 perIteration;  // instructions of one iteration
  qint64 fixed;         // instructions outside the loop
};

// Counter loop: i = i + 1 while i < N.
const TWorkload kLoop = {"arithmetic loop", R"(
  PUSHC 0
  POPSTORE 3
  PUSH 3
  PUSHC 1
  ADD
  POPSTORE 3
  PUSH 3
  PUSHC %1
  LT
  POPNJUMP 11
  JUMP 2
)",
                         9, 2};

// The same loop through a built-in: i = add(i, 1).
const TWorkload kBuiltin = {"built-in call loop", R"(
  PUSHC 0
  POPSTORE 3
  PUSH 3
  PUSHC 1
  PUSHC 2
  CALLEX "add@nn"
  POPSTORE 3
  PUSH 3
  PUSHC %1
  LT
  POPNJUMP 12
  JUMP 2
)",
                            10, 2};

// The same loop through a user function: i = f(i), f(a) = a + 1.
const TWorkload kUser = {"user function loop", R"(
  JUMP 6
  INITFUNC 0
  PUSH -262
  PUSHC 1
  ADD
  RETFUNCTION
  PUSHC 0
  POPSTORE 3
  PUSH 3
  PUSHC 1
  CALL 1
  POPSTORE 3
  PUSH 3
  PUSHC %1
  LT
  POPNJUMP 17
  JUMP 8
)",
                         14, 3};

bool Run(const TWorkload& w, qint64 iterations) {
  auto vm = TExec::Create();
  vm->TimeOut = 0;
  vm->ProgramFunctions.Add(QStringLiteral("add@nn"), &Add);
  if (!vm->LoadSource(Lines(QString::fromLatin1(w.code).arg(iterations)))) {
    std::printf("%s: %s\n", w.name, qPrintable(vm->ErrorMessage()));
    return false;
  }
  QElapsedTimer clock;
  clock.start();
  vm->ExecuteProgram();
  const qint64 ns = clock.nsecsElapsed();
  if (!vm->ErrorMessage().isEmpty() || vm->GetGlobalNum(3) != double(iterations)) {
    std::printf("%s: wrong result\n", w.name);
    return false;
  }
  // The last iteration skips its JUMP; the end sentinel runs once.
  const qint64 instructions = w.perIteration * iterations + w.fixed;
  const double seconds = double(ns) / 1e9;
  std::printf("%-20s %11lld instructions %8.3f s %9.1f M instructions/s\n", w.name,
              static_cast<long long>(instructions), seconds, double(instructions) / seconds / 1e6);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // BENCH_SMOKE: a thousand iterations, for the smoke test.
  qint64 scale = qEnvironmentVariableIsEmpty("BENCH_SMOKE") ? 2000000 : 1000;
  if (argc > 1) scale = std::atoll(argv[1]);
  std::printf("VM dispatch (%lld iterations per loop)\n", static_cast<long long>(scale));
  bool ok = Run(kLoop, scale);
  ok = Run(kBuiltin, scale) && ok;
  ok = Run(kUser, scale) && ok;
  return ok ? 0 : 1;
}
