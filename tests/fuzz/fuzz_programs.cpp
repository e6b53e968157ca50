/*
 * Compiles a BASIC program and runs it on a kept engine. Compile comes first, since it makes the
 * engine that the other methods use unchecked; a std::exception from the program still lets the
 * follow-up start.
 */
#include "tests/fuzz/fuzz_programs.h"

#include <cstdio>
#include <exception>

#include "core/engine.h"
#include "tests/fuzz/fuzz_support.h"

TFuzzProgramRunner::TFuzzProgramRunner(TFuzzScope scope) : FScope(scope) {}

// Defined here because deleting the engine needs the complete type, which the header only
// forward-declares.
TFuzzProgramRunner::~TFuzzProgramRunner() = default;

bool TFuzzProgramRunner::Compile(const QString& source) {
  if (!FEngine || !FuzzMachineReusable(FEngine->Machine())) {
    FEngine = std::make_unique<TBasicEngine>();
    FuzzRegister(*FEngine, FConsole, FScope);
    FEngine->SetScriptTimeOut(0);
  }
  FConsole.Clear();
  const bool ok = FEngine->Compile(source) == 0;
  if (!ok && FuzzTracing())
    std::fprintf(stderr, "compile error, line %d: %s\n", FEngine->ErrorLine(),
                 qPrintable(FEngine->ErrorMessage()));
  return ok;
}

bool TFuzzProgramRunner::AsksDialogs() const {
  // One such token anywhere counts, even in a branch that would never run.
  for (const TStringToken& t : FEngine->ASMCode())
    if (t.Token == atkInput || t.Token == atkInputS || t.Token == atkBreakpoint) return true;
  return false;
}

void TFuzzProgramRunner::Run(const std::function<void()>& after) {
  TFuzzBudget budget;
  const std::function<void()> hook = budget.Hook(FEngine->Machine());
  FEngine->OnProgress = [&hook](TBasicEngine*) { hook(); };
  FuzzCatching([&] { FEngine->ExecuteProgram(&FConsole); });
  if (after) FuzzCatching(after);
  // The callback refers to a local of this call and the engine outlives it, so it is detached
  // before returning.
  FEngine->OnProgress = nullptr;
  if (FuzzTracing()) std::fprintf(stderr, "%s\n", qPrintable(FConsole.Text()));
  if (FConsole.Count() > 100) FConsole.Clear();
}

void FuzzCatching(const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception&) {
  }
}
