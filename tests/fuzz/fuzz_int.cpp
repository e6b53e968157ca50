// The parser's form of the intermediate code through the compiler passes,
// the loader and the machine, within an instruction and a memory budget;
// then every user function is called from host code, as events do.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "core/engine.h"
#include "core/errors.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

TAsmData Echo(TArgs a) { return a.empty() ? TAsmData() : a[0]; }
TAsmData Fail(TArgs) { throw EBasicError(QStringLiteral("refused")); }

const TFunctionTable& Builtins() {
  static const TFunctionTable table = [] {
    TFunctionTable t;
    for (const char* key : {"f@", "f@n", "f$@$", "f#@#", "f@n$#", "f$@nn"}) t.Add(key, Echo);
    t.Add("fail@n", Fail);
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzUI();
  // An engine is reused while its machine is (see FuzzMachineReusable).
  static std::unique_ptr<TBasicEngine> held;
  if (!held || !FuzzMachineReusable(held->Machine())) held = std::make_unique<TBasicEngine>();
  TBasicEngine& engine = *held;
  engine.Functions() = Builtins();
  engine.SetScriptTimeOut(0);
  // The engine keeps writing to the last run's line list (load reports,
  // late event calls), so it lives as long as the engine, as the console does.
  static TLineList console;
  console.Clear();
  if (engine.LoadIntermediate(FuzzLines(FuzzText(data, size))) != 0) return 0;
  auto run = [&](const std::function<void()>& body) {
    TFuzzBudget budget;
    const std::function<void()> hook = budget.Hook(engine.Machine());
    engine.OnProgress = [&hook](TBasicEngine*) { hook(); };
    try {
      body();
    } catch (const std::exception&) {
      // ERR and failures escaping a handler are reported this way.
    }
    if (console.Count() > 100) console.Clear();
  };
  run([&] { engine.ExecuteProgram(&console); });
  QStringList keys = engine.UserFunctions().keys();
  keys.sort();
  for (const QString& key : keys.mid(0, 4)) {
    const TAsmData params[3] = {TAsmData::Number(2), TAsmData::Text(QStringLiteral("b")),
                                TAsmData::Handle(0)};
    TExprKind kind = ekNumber;
    TAsmData result;
    run([&] { engine.ExecuteUserFunction(&console, key, params, kind, result); });
  }
  return 0;
}
