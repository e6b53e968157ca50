/*
 * Turns an event into a call of a BASIC function and keeps a failure of that call away from the
 * event loop. The entry points build or take a finished key and end in Invoke, which decides
 * whether BASIC may be called now, looks the function up and runs it through the IEventEngine in
 * use. An exception from the function becomes console lines through Report and a zero cell for the
 * caller. The only state kept here is the replaceable engine adapter; the callback guard, window
 * polling and input muting are flags shared with the rest of the core.
 */
#include "core/eventbridge.h"

#include "core/engine.h"
#include "core/errors.h"
#include "core/exec.h"
#include "core/handles.h"
#include "core/interrupt.h"
#include "core/linelist.h"
#include "core/names.h"
#include "core/registry.h"
#include "core/ui.h"

#include <optional>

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

// Not owned: an installed object has to outlive its use here, until SetEventEngine replaces it.
IEventEngine* installed = nullptr;

IEventEngine& Calls() {
  static TEngineCalls engineCalls;
  return installed ? *installed : engineCalls;
}

void Report(TBasicEngine& engine, TLineList& console, TEventReport report, const QString& key,
            const QString& message) {
  // Adding lines can itself throw; the lines already written then stay and the rest of the report
  // is dropped.
  try {
    if (report.ThreeLines) {
      console.Add(report.Word.isEmpty() ? QStringLiteral("*** Event Callback Error ***")
                                        : QStringLiteral("*** ") + report.Word +
                                              QStringLiteral(" Event Callback Error ***"));
      console.Add(QStringLiteral("Function: ") + key);
      if (report.Position) {
        console.Add(QStringLiteral("IP: ") + QString::number(engine.Machine().IP()));
        console.Add(QStringLiteral("Line: ") + QString::number(engine.Machine().SourceLine()));
      }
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

namespace {

// The call itself; `key` is finished. Guarded calls are dropped while
// another guarded callback runs and hold the guard while they run.
TAsmData Invoke(const TEventTarget& target, THandleObject* source, const QString& key,
                std::span<const TAsmData> args, TEventReport report, bool guarded,
                bool* ran = nullptr) {
  TAsmData result;
  if (ran) *ran = false;
  // Nothing calls BASIC while a busy run only polls the windows, nor for
  // the rest of a press that the stop key cut short.
  if (key.isEmpty() || (guarded && CallbackRunning) || PollingUI() || MutedInput() ||
      !target.Engine || !target.Console)
    return result;
  // Taken before the call: the source may be freed by its own function.
  TBasicEngine& engine = *target.Engine;
  TLineList& console = *target.Console;
  try {
    IEventEngine& calls = Calls();
    if (!calls.UserFunctionExists(engine, key)) return result;
    std::optional<TCallbackGuard> guard;
    // Declared before the scope and therefore destroyed after it: whatever the scope does at its
    // end still happens under the guard.
    if (guarded) guard.emplace();
    TEventScope scope(source);
    // This inner try lies inside guard and scope, so the report is written while both are still
    // held.
    try {
      TExprKind retType = ekNumber;
      calls.ExecuteUserFunction(engine, &console, key, args, retType, result);
      if (ran) *ran = true;
    } catch (const std::exception& e) {
      // The call may have filled part of the cell before it threw; the caller gets a zero cell
      // instead.
      result = TAsmData();
      Report(engine, console, report, key, ExceptionMessage(e));
    } catch (...) {
      result = TAsmData();
      Report(engine, console, report, key, QStringLiteral("Unknown exception"));
    }
  } catch (...) {
    // Only allocation failures get here; the event is lost.
    result = TAsmData();
  }
  return result;
}

}  // namespace

TAsmData FireEvent(const TEventTarget& target, THandleObject* source, const QString& name,
                   QStringView argLetters, std::span<const TAsmData> args, TEventReport report) {
  // Invoke makes the same tests; making them here as well spares building a key for an event that
  // is dropped anyway.
  if (name.isEmpty() || CallbackRunning || PollingUI() || MutedInput()) return TAsmData();
  QString key;
  try {
    // Name "OnTick" with the letters "#" gives the key "ontick@#".
    key = EventKey(name, argLetters);
  } catch (...) {
    return TAsmData();
  }
  return Invoke(target, source, key, args, report, true);
}

TAsmData FireGuardedEvent(const TEventTarget& target, THandleObject* source, const QString& key,
                          std::span<const TAsmData> args, TEventReport report, bool* ran) {
  return Invoke(target, source, key, args, report, true, ran);
}

TAsmData FireDirectEvent(const TEventTarget& target, THandleObject* source, const QString& key,
                         std::span<const TAsmData> args, TEventReport report) {
  // Leaving out the guard lifts only that one test: Invoke still returns a zero cell while the
  // windows are polled or input is muted.
  return Invoke(target, source, key, args, report, false);
}

TAsmData FireEvent(const TEventTarget& target, THandleObject* source, const QString& name,
                   TEventReport report) {
  // The handle is read from the source here, so a null source has to be turned away first.
  if (name.isEmpty() || !source) return TAsmData();
  const TAsmData self = TAsmData::Handle(source->Handle());
  return FireEvent(target, source, name, u"#", std::span<const TAsmData>(&self, 1), report);
}
