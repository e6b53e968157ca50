// BASIC source compiled and run within the instruction and memory budgets,
// with every registered family but the built-ins that wait or run events
// (fuzz_families.cpp); programs that ask for INPUT or BREAKPOINT dialogs
// are only compiled. The windows a program made are then rendered once,
// under a time bound: a paint that never ends is a finding too. Programs reach files, folders and the environment:
// the target runs in the sandbox (fuzz_sandbox.h).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "core/engine.h"
#include "tests/fuzz/fuzz_families.h"
#include "tests/fuzz/fuzz_programs.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzFamiliesInit();
  TFuzzUI& ui = FuzzBeginInput();
  ui.StopOnWait = true;
  static TFuzzProgramRunner runner(fsProgram);
  if (runner.Compile(FuzzText(data, size)) && !runner.AsksDialogs()) runner.Run([] { FuzzRenderWindows(); });
  FuzzEndInput();
  return 0;
}
