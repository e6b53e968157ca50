// Puts a fuzz target in the sandbox (fuzz_sandbox.h) before its first input:
// part of every target that tovik_fuzz_target builds with SANDBOX.
#include "tests/fuzz/fuzz_sandbox.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  EnterFuzzSandbox(argc, argv);
  return 0;
}
