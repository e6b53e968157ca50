#include "core/eventbridge.h"

#include "core/engine.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/linelist.h"
#include "core/names.h"
#include "core/registry.h"

namespace {

class TEngineCalls final : public IEventEngine {
public:
  bool UserFunctionExists(TBasicEngine& engine, const QString& key) override {
    return engine.UserFunctionExists(key);
  }
  void ExecuteUserFunction(TBasicEngine& engine, TLineList* output, const QString& key,
                           std::span<const TAsmData> args, TExprKind& retType,
                           TAsmData& retValue) override {
    engine.ExecuteUserFunction(output, key, args, retType, retValue);
  }
};

IEventEngine* installed = nullptr;

IEventEngine& Calls() {
  static TEngineCalls engineCalls;
  return installed ? *installed : engineCalls;
}

void Report(TLineList& console, TEventReport report, const QString& key, const QString& message) {
  try {
    if (report.ThreeLines) {
      console.Add(QStringLiteral("*** ") + report.Word +
                  QStringLiteral(" Event Callback Error ***"));
      console.Add(QStringLiteral("Function: ") + key);
      console.Add(QStringLiteral("Error: ") + message);
    } else {
      console.Add(QStringLiteral("*** ") + report.Word + QStringLiteral(" Callback Error: ") +
                  message);
    }
  } catch (...) {
  }
}

}  // namespace

void SetEventEngine(IEventEngine* calls) { installed = calls; }

IEventEngine& EventEngineCalls() { return Calls(); }

TAsmData FireEvent(const TEventTarget& target, THandleObject* source, const QString& name,
                   QStringView argLetters, std::span<const TAsmData> args, TEventReport report) {
  TAsmData result;
  if (name.isEmpty() || CallbackRunning || !target.Engine || !target.Console) return result;
  // Taken before the call: the source may be freed by its own function.
  TBasicEngine& engine = *target.Engine;
  TLineList& console = *target.Console;
  QString key;
  try {
    key = EventKey(name, argLetters);
    IEventEngine& calls = Calls();
    if (!calls.UserFunctionExists(engine, key)) return result;
    TCallbackGuard guard;
    TEventScope scope(source);
    try {
      TExprKind retType = ekNumber;
      calls.ExecuteUserFunction(engine, &console, key, args, retType, result);
    } catch (const std::exception& e) {
      result = TAsmData();
      Report(console, report, key, ExceptionMessage(e));
    } catch (...) {
      result = TAsmData();
      Report(console, report, key, QStringLiteral("Unknown exception"));
    }
  } catch (...) {
    // Only allocation failures get here; the event is lost.
    result = TAsmData();
  }
  return result;
}

TAsmData FireEvent(const TEventTarget& target, THandleObject* source, const QString& name,
                   TEventReport report) {
  if (name.isEmpty() || !source) return TAsmData();
  const TAsmData self = TAsmData::Handle(source->Handle());
  return FireEvent(target, source, name, u"#", std::span<const TAsmData>(&self, 1), report);
}
