// Loadable intermediate code through the loader and the machine, one line
// per instruction, within an instruction and a memory budget. A handful of
// harmless built-ins and user-function entries give the call instructions
// something to reach.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>

#include "core/errors.h"
#include "core/exec.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

TAsmData Echo(TArgs a) { return a.empty() ? TAsmData() : a[0]; }
TAsmData Fail(TArgs) { throw EBasicError(QStringLiteral("refused")); }
TAsmData OutOfMemory(TArgs) { throw std::bad_alloc(); }

const TFunctionTable& Functions() {
  static const TFunctionTable table = [] {
    TFunctionTable t;
    for (const char* key : {"f@", "f@n", "f$@$", "f#@#", "f@n$#", "f$@nn"}) t.Add(key, Echo);
    t.Add("fail@n", Fail);
    t.Add("oom$@", OutOfMemory);
    // User functions whose head line is 0, 1 or 2.
    t.Set("u@", TLinkFunction{false, nullptr, 0});
    t.Set("u@n", TLinkFunction{false, nullptr, 1});
    t.Set("u$@$", TLinkFunction{false, nullptr, 2});
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzUI();
  TStringTokenList lines;
  for (const QString& line : FuzzLines(FuzzText(data, size)))
    lines.push_back(TStringToken{line, atkNone});

  // A machine is reused while a run leaves nothing behind that a new one
  // lacks; each load replaces the program and each run clears the globals.
  static std::unique_ptr<TExec> machine;
  if (!machine || !FuzzMachineReusable(*machine)) machine = TExec::Create();
  machine->ProgramFunctions = Functions();
  machine->TimeOut = 0;
  QString output;
  machine->PrintProc = [&output](const QString* text) {
    if (!text) output.clear();
    else if (output.size() < 4096) output += *text;
  };
  if (!machine->LoadSource(lines)) return 0;
  TFuzzBudget budget;
  machine->CallbackProc = budget.Hook(*machine);
  try {
    machine->ExecuteProgram();
  } catch (const std::exception&) {
    // ERR and failures escaping a handler are reported this way.
  }
  // A call from host code into the first function head, as events do.
  for (int k = 0; k < machine->TotalASMInst() && k < int(lines.size()); ++k) {
    if (lines[std::size_t(k)].Str.trimmed().startsWith(QLatin1String("INITFUNC"),
                                                       Qt::CaseInsensitive)) {
      const TAsmData args[2] = {TAsmData::Number(1), TAsmData::Text(QStringLiteral("a"))};
      const TExprKind kinds[2] = {ekNumber, ekString};
      TAsmData result;
      TFuzzBudget callBudget;
      machine->CallbackProc = callBudget.Hook(*machine);
      try {
        machine->ExecuteFunction(k, 2, kinds, args, ekNumber, result);
      } catch (const std::exception&) {
      }
      break;
    }
  }
  return 0;
}
