// BASIC source through the lexer, the parser, the compiler passes and the
// loader. Nothing runs: built-ins are only looked up by key.
#include <cstddef>
#include <cstdint>

#include "core/engine.h"
#include "lib/data/base64lib.h"
#include "lib/data/gziplib.h"
#include "lib/data/jsonlib.h"
#include "lib/data/ziplib.h"
#include "lib/runtime/stdlib.h"
#include "lib/runtime/strlib.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const TFunctionTable& Builtins() {
  static const TFunctionTable table = [] {
    TFunctionTable t;
    RegisterStdLib(t);
    RegisterStrLib(t);
    RegisterJsonLib(t);
    RegisterBase64Lib(t);
    RegisterGzipLib(t);
    RegisterZipLib(t);
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One engine for the process: making the machine's 1.3 MB of cells for
  // every input would cost far more than compiling. Nothing runs, so
  // nothing but the program loaded is left from one input to the next.
  static TBasicEngine engine;
  engine.Functions() = Builtins();
  const int rc = engine.Compile(FuzzText(data, size));
  // A success leaves a loaded machine; a failure says where and why.
  if (rc == 0 && !engine.Machine().Loaded()) __builtin_trap();
  if (rc != 0 && engine.ErrorMessage().isEmpty()) __builtin_trap();
  return 0;
}
