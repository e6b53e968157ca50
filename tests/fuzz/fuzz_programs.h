#pragma once
// The engine of the targets that run BASIC programs, with the families of
// their scope (fuzz_families.h), held to the instruction and memory budgets.

#include <QString>
#include <functional>
#include <memory>

#include "core/linelist.h"
#include "tests/fuzz/fuzz_families.h"

class TBasicEngine;

class TFuzzProgramRunner {
public:
  explicit TFuzzProgramRunner(TFuzzScope scope);
  ~TFuzzProgramRunner();

  // Compiles the program; true when it loaded. The engine is kept from one
  // input to the next while its machine can be reused (making its cells
  // costs more than most runs), else made anew with the families
  // registered to it.
  bool Compile(const QString& source);
  // The compiled program asks for INPUT or BREAKPOINT dialogs.
  bool AsksDialogs() const;
  // Runs the program, then `after` (the events of the program's objects),
  // within one budget; failures escaping the machine end only the part
  // they happen in.
  void Run(const std::function<void()>& after = nullptr);

  TBasicEngine& Engine() { return *FEngine; }
  TLineList& Console() { return FConsole; }

private:
  TFuzzScope FScope;
  std::unique_ptr<TBasicEngine> FEngine;
  // The engine keeps writing to the last run's line list (load reports,
  // late event calls), so it lives as long as the engine, as the console does.
  TLineList FConsole;
};

// Runs `body`, catching what escapes the machine (ERR, failures out of a
// handler), as the host reports it.
void FuzzCatching(const std::function<void()>& body);
