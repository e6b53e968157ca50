// Timers and the event bridge: the timer built-ins through a function table,
// ticks through the Qt event loop into a stand-in engine that records the
// calls, freeing inside a timer's own event, the callback guard, the error
// lines of failing event functions, and BREAKPOINT's pause and resume.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "core/eventbridge.h"
#include "core/linelist.h"
#include "core/registry.h"
#include "core/ui.h"
#include "lib/registration.h"
#include "lib/runtime/timerlib.h"

namespace {

// Stands in for the engine: the program "defines" the keys in Functions and
// each call runs Body.
class TStubEngine : public IEventEngine {
public:
  // Keys as the bridge asks for them: the lower-cased name, an @ and the parameter signature.
  // "MyTick" with one handle argument is looked up as "mytick@#", so a test that adds "MyTick"
  // here would see no call.
  QSet<QString> Functions;
  // When this is empty, a call is still recorded and the caller's return value is left as it was.
  std::function<TAsmData(std::span<const TAsmData>)> Body;
  QStringList Keys;
  std::vector<TAsmData> LastArgs;
  TLineList* LastOutput = nullptr;
  bool GuardedDuringCall = false;

  // Lookups leave no trace in Keys, so an empty Keys means that nothing was executed, even if the
  // bridge asked.
  bool UserFunctionExists(TBasicEngine&, const QString& key) override {
    return Functions.contains(key);
  }
  void ExecuteUserFunction(TBasicEngine&, TLineList* output, const QString& key,
                           std::span<const TAsmData> args, TExprKind&,
                           TAsmData& retValue) override {
    // Recorded before Body runs, so a Body that throws still leaves its key. A Body that causes a
    // nested call would find LastArgs overwritten by the inner one.
    Keys << key;
    // Copied, because the span only views storage of the caller that may be gone when the test
    // looks at it.
    LastArgs.assign(args.begin(), args.end());
    LastOutput = output;
    GuardedDuringCall = CallbackRunning && InEventCallback;
    if (Body) retValue = Body(args);
  }
};

// A second kind gives the tests a live handle that is not a timer's, a different case from zero
// and from a freed timer.
const THandleKind kOtherKind{"other"};
struct TOther : THandleObject {};

class TimersTest : public ::testing::Test {
protected:
  TBasicEngine engine;
  TLineList console;
  TFunctionTable table;
  TStubEngine stub;

  void SetUp() override {
    // The library keeps working with these two pointers after registration: ticks report to this
    // console. Both are fixture members and so outlive the timers, which TearDown frees.
    RegisterTimerLib(table, &engine, &console);
    SetEventEngine(&stub);
  }
  void TearDown() override {
    // The timer list is shared by the whole process. A timer left over would spoil the list sizes
    // the next test expects and could still tick, so the timers go before the stub is unhooked.
    FreeAllTimers();
    SetEventEngine(nullptr);
  }

  // Calls a built-in through its table key, which is the name, an @ and the parameter types. An
  // unknown key fails the test but yields an empty value, so the lines after it still run instead
  // of calling through a null pointer.
  TAsmData Call(const char* key, std::vector<TAsmData> args = {}) {
    const TLinkFunction* f = table.Find(QLatin1String(key));
    EXPECT_NE(f, nullptr) << key;
    return f ? f->Entry(TArgs(args)) : TAsmData();
  }
  THandle NewTimer() { return Call("timer#@").p; }
  TAsmData H(THandle h) { return TAsmData::Handle(h); }
  TAsmData N(double v) { return TAsmData::Number(v); }
  // Reading the code must not clear the error, as the tests read the code and then the message of
  // the same failure.
  int Error() { return int(Call("timer_error@").n); }
  QString ErrorMsg() { return Call("timer_error$@").s; }
  // Gives the C++ object behind a handle, so a test can call HandleTimer itself and get a tick at
  // an exact moment without the event loop.
  TBasTimer* Timer(THandle h) { return ResolveHandle<TBasTimer>(h, kTimerKind); }

  // A started timer of 1 ms that calls MyTick.
  THandle TickingTimer() {
    // Starting comes last, when the interval, the name and the function are all in place. No tick
    // arrives until a test runs the event loop, so a caller may still store the handle or stop the
    // timer first.
    const THandle t = NewTimer();
    Call("timer_interval#@#n", {H(t), N(1)});
    Call("timer_ontimer#@#$", {H(t), TAsmData::Text(QStringLiteral("MyTick"))});
    stub.Functions << QStringLiteral("mytick@#");
    Call("timer_start#@#", {H(t)});
    return t;
  }

  // Runs the event loop until `done`, with a generous limit for slow machines.
  static bool RunUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    // One pass may deliver several ticks. Waiting for an exact count such as calls == 3 works only
    // because the event function stops the timer at that count.
    while (!done() && clock.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more after the loop, so a condition met in the very last pass counts as success.
    return done();
  }
  // A few passes of the event loop, long enough for a 1 ms timer to tick.
  static void Spin() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
};

TEST_F(TimersTest, NewTimerIsStoppedWithDefaults) {
  const THandle t = NewTimer();
  ASSERT_NE(t, 0u);
  EXPECT_EQ(Call("timer_enabled@#", {H(t)}).n, 0);
  EXPECT_EQ(Call("timer_interval@#", {H(t)}).n, 1000);
  EXPECT_EQ(Call("timer_tag@#", {H(t)}).n, 0);
  EXPECT_EQ(Call("timer_ontimer$@#", {H(t)}).s, QString());
  EXPECT_EQ(Error(), 0);
  // ResolveAny finds the object without being told a kind, so this checks the class name the
  // object itself reports.
  EXPECT_EQ(THandleTable::ResolveAny(t)->ClassName(), QStringLiteral("TBasTimer"));
  ASSERT_EQ(TimerList().size(), 1);

  // A fresh table, since the fixture's holds the timer functions already and could not show that
  // the full registration brings them too.
  TFunctionTable all;
  RegisterAllLibraries(all, &engine, &console);
  EXPECT_TRUE(all.Contains(QStringLiteral("timer_restart#@#")));
}

TEST_F(TimersTest, SettersAndTheirValues) {
  const THandle t = NewTimer();
  struct Row {
    double value;
    double interval;  // afterwards
    int err;
  };
  // The rows depend on their order: a refused value must leave the interval set by the last
  // accepted one. The fraction is cut before the range check, so 0.9 becomes 0 and is refused
  // while 1.9 becomes 1. 4294967301 is 2^32 + 5 and leaves 5, which the NaN row must then keep.
  const Row rows[] = {
      {250, 250, 0}, {0, 250, 2},     {-5, 250, 2},
      {0.9, 250, 2}, {1.9, 1, 0},     {4294967301.0, 5, 0},  // low 32 bits
      {std::nan(""), 5, 2},
  };
  for (const Row& r : rows) {
    // The setter hands back the timer's handle even when it refuses the value; the failure shows
    // only in the error code.
    EXPECT_EQ(Call("timer_interval#@#n", {H(t), N(r.value)}).p, t) << r.value;
    EXPECT_EQ(Error(), r.err) << r.value;
    EXPECT_EQ(ErrorMsg(), r.err ? QStringLiteral("timer_interval#: Interval must be >= 1")
                                : QString());
    EXPECT_EQ(Call("timer_interval@#", {H(t)}).n, r.interval) << r.value;
  }

  // Cut toward zero: -3.7 gives -3, where rounding down would give -4.
  Call("timer_tag#@#n", {H(t), N(-3.7)});
  EXPECT_EQ(Call("timer_tag@#", {H(t)}).n, -3);

  Call("timer_ontimer#@#$", {H(t), TAsmData::Text(QStringLiteral("MyTick"))});
  EXPECT_EQ(Call("timer_ontimer$@#", {H(t)}).s, QStringLiteral("MyTick"));

  Call("timer_enabled#@#n", {H(t), N(std::nan(""))});  // NaN counts as on
  EXPECT_EQ(Call("timer_enabled@#", {H(t)}).n, 1);
  Call("timer_stop#@#", {H(t)});
  EXPECT_EQ(Call("timer_enabled@#", {H(t)}).n, 0);
  // Restart also starts a timer that is stopped, not just one that is running.
  Call("timer_restart#@#", {H(t)});
  EXPECT_EQ(Call("timer_enabled@#", {H(t)}).n, 1);
  Call("timer_enabled#@#n", {H(t), N(0)});
  EXPECT_EQ(Call("timer_enabled@#", {H(t)}).n, 0);
  EXPECT_EQ(Error(), 0);
}

TEST_F(TimersTest, BadHandlesAreRejectedWithCodeOne) {
  const THandle freed = NewTimer();
  EXPECT_EQ(Call("timer_free#@#", {H(freed)}).n, 1);
  TOther other;
  const THandle otherHandle = RegisterHandle(&other, kOtherKind)->Handle();
  const THandle good = NewTimer();

  // What a function returns for a bad handle. Same means the handle passed in comes back
  // unchanged, even a bad one; the other three are all checked as an empty value.
  enum class Result { Zero, Same, Free, Text };
  struct Row {
    const char* key;
    const char* name;
    Result result;
  };
  const Row rows[] = {
      {"timer_free#@#", "timer_free#", Result::Free},
      {"timer_enabled@#", "timer_enabled", Result::Zero},
      {"timer_enabled#@#n", "timer_enabled#", Result::Same},
      {"timer_interval@#", "timer_interval", Result::Zero},
      {"timer_interval#@#n", "timer_interval#", Result::Same},
      {"timer_tag@#", "timer_tag", Result::Zero},
      {"timer_tag#@#n", "timer_tag#", Result::Same},
      {"timer_ontimer#@#$", "timer_ontimer#", Result::Same},
      {"timer_ontimer$@#", "timer_ontimer$", Result::Text},
      {"timer_start#@#", "timer_start#", Result::Same},
      {"timer_stop#@#", "timer_stop#", Result::Same},
      {"timer_restart#@#", "timer_restart#", Result::Same},
  };
  const std::pair<THandle, const char*> bad[] = {
      {0, ": Nil pointer"},
      {otherHandle, ": Invalid object"},
      {freed, ": Timer not in managed list"},
  };
  for (const Row& r : rows) {
    for (const auto& [h, why] : bad) {
      // The 5 is a spare for functions that take one argument. It also goes to the one expecting
      // text, which must reject the handle before it looks at the value.
      const TAsmData res = Call(r.key, {H(h), N(5)});
      const QString where = QLatin1String(r.key) + QLatin1Char(' ') + QLatin1String(why);
      EXPECT_EQ(Error(), 1) << where.toStdString();
      // Messages name the function without its parameter signature: the key "timer_stop#@#"
      // reports as "timer_stop#".
      EXPECT_EQ(ErrorMsg(), QLatin1String(r.name) + QLatin1String(why)) << where.toStdString();
      EXPECT_EQ(res.p, r.result == Result::Same ? h : 0u) << where.toStdString();
      EXPECT_EQ(res.n, 0) << where.toStdString();
      EXPECT_EQ(res.s, QString()) << where.toStdString();
    }
  }
  // The next successful call clears the error; the good timer was untouched.
  EXPECT_EQ(Call("timer_interval@#", {H(good)}).n, 1000);
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(ErrorMsg(), QString());
  EXPECT_EQ(TimerList().size(), 1);
}

TEST_F(TimersTest, TicksCallTheFunctionUntilItStopsItsTimer) {
  int calls = 0;
  THandle t = 0;
  // Captures t by reference because the handle does not exist yet; it is assigned below, before
  // the event loop can deliver a tick.
  stub.Body = [&](std::span<const TAsmData>) {
    if (++calls == 3) Call("timer_stop#@#", {H(t)});
    return TAsmData();
  };
  t = TickingTimer();
  ASSERT_TRUE(RunUntil([&] { return calls == 3; }));
  // Gives a fourth tick time to arrive, which would show that stopping from inside the event had
  // not worked.
  Spin();
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Call("timer_enabled@#", {H(t)}).n, 0);
  ASSERT_EQ(stub.Keys.size(), 3);
  EXPECT_EQ(stub.Keys.front(), QStringLiteral("mytick@#"));
  ASSERT_EQ(stub.LastArgs.size(), 1u);
  EXPECT_EQ(stub.LastArgs[0].p, t);
  EXPECT_EQ(stub.LastArgs[0].n, 0);
  EXPECT_EQ(stub.LastArgs[0].s, QString());
  EXPECT_EQ(stub.LastOutput, &console);
  EXPECT_TRUE(stub.GuardedDuringCall);
  EXPECT_FALSE(CallbackRunning);
  EXPECT_FALSE(InEventCallback);
}

TEST_F(TimersTest, NothingIsCalledWithoutTheFunctionOrAName) {
  const THandle t = TickingTimer();
  stub.Functions.clear();  // the program has no MyTick
  // Ticks by hand. The timer is running, but this test never enters the event loop, so these two
  // calls are the only ticks.
  Timer(t)->HandleTimer();
  Call("timer_ontimer#@#$", {H(t), TAsmData::Text(QString())});
  stub.Functions << QStringLiteral("mytick@#");
  Timer(t)->HandleTimer();
  EXPECT_TRUE(stub.Keys.isEmpty());
  EXPECT_TRUE(console.Lines().isEmpty());
}

TEST_F(TimersTest, TimerFreedInsideItsOwnEventIsDeletedAfterIt) {
  // Freed by the program, or by a rebuild that frees every timer.
  const std::function<void(THandle)> frees[] = {
      [this](THandle h) { EXPECT_EQ(Call("timer_free#@#", {H(h)}).n, 1); },
      [](THandle) { FreeAllTimers(); },
  };
  // Each way of freeing gets its own timer and flags. The handle must be dead at once, while the
  // object has to survive until its event function has returned, because HandleTimer is still on
  // the stack.
  for (const auto& freeIt : frees) {
    int calls = 0;
    bool destroyed = false;
    THandle t = 0;
    stub.Body = [&](std::span<const TAsmData>) {
      ++calls;
      freeIt(t);
      EXPECT_FALSE(destroyed);  // still alive inside its own event
      EXPECT_TRUE(TimerList().isEmpty());
      EXPECT_EQ(Call("timer_enabled@#", {H(t)}).n, 0);
      EXPECT_EQ(ErrorMsg(), QStringLiteral("timer_enabled: Timer not in managed list"));
      return TAsmData();
    };
    t = TickingTimer();
    // Watches the Qt timer inside the object, whose destroyed signal shows when the deletion
    // really happens.
    QObject::connect(&Timer(t)->Timer(), &QObject::destroyed, [&] { destroyed = true; });
    ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
    // The deletion must be done by the time the event loop pass returns, not at some later point.
    EXPECT_TRUE(destroyed);
    Spin();
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(TimersTest, FailingFunctionWritesOneLineAndTheTimerGoesOn) {
  const THandle t = TickingTimer();
  // Stopped so that the two failures below come from direct calls, in a known order. Neither
  // exception may leave HandleTimer, or it would end this test.
  Call("timer_stop#@#", {H(t)});
  stub.Body = [](std::span<const TAsmData>) -> TAsmData {
    throw EBasicError(QStringLiteral("boom"));
  };
  Timer(t)->HandleTimer();
  stub.Body = [](std::span<const TAsmData>) -> TAsmData { throw 42; };
  Timer(t)->HandleTimer();
  EXPECT_EQ(console.Lines(),
            QStringList({QStringLiteral("*** Timer Callback Error: boom"),
                         QStringLiteral("*** Timer Callback Error: Unknown exception")}));
  EXPECT_FALSE(CallbackRunning);
  EXPECT_FALSE(InEventCallback);

  int calls = 0;
  stub.Body = [&](std::span<const TAsmData>) -> TAsmData {
    // The first tick throws and the second stops the timer, so reaching 2 proves that a failure
    // does not switch the timer off.
    if (++calls == 1) throw EBasicError(QStringLiteral("again"));
    Call("timer_stop#@#", {H(t)});
    return TAsmData();
  };
  Call("timer_start#@#", {H(t)});
  ASSERT_TRUE(RunUntil([&] { return calls == 2; }));
  EXPECT_EQ(console.Lines().last(), QStringLiteral("*** Timer Callback Error: again"));
}

TEST_F(TimersTest, TickDuringAnotherGuardedCallbackIsDropped) {
  const THandle a = TickingTimer();
  const THandle b = TickingTimer();
  Call("timer_stop#@#", {H(a)});
  Call("timer_stop#@#", {H(b)});
  {
    TCallbackGuard windowEvent;  // a window's event function runs
    Timer(a)->HandleTimer();
    // The dropped tick must leave the flag set, as it belongs to the outer guard, which is still
    // open.
    EXPECT_TRUE(CallbackRunning);
  }
  EXPECT_TRUE(stub.Keys.isEmpty());

  stub.Body = [&](std::span<const TAsmData> args) {
    // If the inner tick got through, Keys would hold two entries and LastArgs would name b.
    if (args[0].p == a) Timer(b)->HandleTimer();  // b ticks while a's function runs
    return TAsmData();
  };
  Timer(a)->HandleTimer();
  ASSERT_EQ(stub.Keys.size(), 1);
  EXPECT_EQ(stub.LastArgs[0].p, a);
}

TEST_F(TimersTest, BridgeResultsAndThreeLineReports) {
  const THandle t = NewTimer();
  TBasTimer* source = Timer(t);
  const TEventTarget target{&engine, &console};
  const TAsmData args[] = {H(t), N(3), TAsmData::Text(QStringLiteral("L"))};
  // With this report a failure writes a heading, the function key and the error text, where a
  // timer's failure writes a single line.
  const TEventReport form{u"Form", true};
  stub.Functions << QStringLiteral("onclick@#n$");

  stub.Body = [](std::span<const TAsmData> a) { return TAsmData::Number(a[1].n + 4); };
  // The body adds 4 to the second argument, 3, so the 7 shows that arguments go in and the result
  // comes back.
  EXPECT_EQ(FireEvent(target, source, QStringLiteral("OnClick"), u"#n$", args, form).n, 7);
  EXPECT_EQ(FireEvent(TEventTarget{&engine, nullptr}, source, QStringLiteral("OnClick"), u"#n$",
                      args, form).n,
            0);  // no console: dropped

  stub.Body = [](std::span<const TAsmData>) -> TAsmData {
    throw EBasicError(QStringLiteral("bad"));
  };
  EXPECT_EQ(FireEvent(target, source, QStringLiteral("OnClick"), u"#n$", args, form).n, 0);
  EXPECT_EQ(console.Lines(), QStringList({QStringLiteral("*** Form Event Callback Error ***"),
                                          QStringLiteral("Function: onclick@#n$"),
                                          QStringLiteral("Error: bad")}));
  // Three events were fired but two ran: the one without a console never reached the function,
  // while the one that threw did.
  EXPECT_EQ(stub.Keys.size(), 2);
}

TEST_F(TimersTest, PauseAndResumeRestoreWhatRan) {
  const THandle a = NewTimer(), b = NewTimer();
  Call("timer_start#@#", {H(a)});
  // Resuming must restart what this call stopped and nothing else, so b, which was never started,
  // has to stay off.
  PauseAllTimers();
  EXPECT_EQ(Call("timer_enabled@#", {H(a)}).n, 0);
  const THandle c = NewTimer();  // made during the pause, started by itself
  Call("timer_start#@#", {H(c)});
  ResumeAllTimers();
  EXPECT_EQ(Call("timer_enabled@#", {H(a)}).n, 1);
  EXPECT_EQ(Call("timer_enabled@#", {H(b)}).n, 0);
  EXPECT_EQ(Call("timer_enabled@#", {H(c)}).n, 1);

  // A timer freed during a pause is forgotten.
  PauseAllTimers();
  Call("timer_free#@#", {H(a)});
  ResumeAllTimers();
  // Leaves b and c; resuming must not reach for the freed a.
  EXPECT_EQ(TimerList().size(), 2);
}

TEST_F(TimersTest, BreakpointPausesNestAndEndWithTheLast) {
  TTimerHooks& hooks = TimerHooks();
  // Checked before use, because calling a hook that is not set would end the test here.
  ASSERT_TRUE(hooks.PauseAll && hooks.ResumeAll && hooks.ReleasePause);
  const THandle a = NewTimer(), b = NewTimer();
  Call("timer_start#@#", {H(a)});
  auto enabled = [&](THandle h) { return Call("timer_enabled@#", {H(h)}).n == 1; };

  hooks.PauseAll();                  // the main program's dialog
  Call("timer_start#@#", {H(b)});    // an event function starts b ...
  // Two pauses are now open. The first stopped a and this one stopped b; both are remembered until
  // the last pause ends.
  hooks.PauseAll();                  // ... and reaches a breakpoint itself
  EXPECT_FALSE(enabled(a));
  EXPECT_FALSE(enabled(b));
  hooks.ResumeAll();                 // the inner dialog: Yes
  EXPECT_FALSE(enabled(a));
  EXPECT_FALSE(enabled(b));
  hooks.ResumeAll();                 // the last dialog: Yes
  EXPECT_TRUE(enabled(a));
  EXPECT_TRUE(enabled(b));

  hooks.PauseAll();
  // Ends the pause without starting anything and forgets what was remembered. That is why b stays
  // off below: the later pause finds only a running.
  hooks.ReleasePause();              // No: the timers stay stopped
  EXPECT_FALSE(enabled(a));
  EXPECT_FALSE(enabled(b));
  Call("timer_start#@#", {H(a)});
  hooks.PauseAll();                  // a later dialog pauses and resumes again
  EXPECT_FALSE(enabled(a));
  hooks.ResumeAll();
  EXPECT_TRUE(enabled(a));
  EXPECT_FALSE(enabled(b));
}

TEST_F(TimersTest, ActiveTimersAndFreeingThemAll) {
  const THandle ticking = TickingTimer();
  const THandle unhooked = NewTimer();
  Call("timer_start#@#", {H(unhooked)});
  NewTimer();
  // Only the first counts: the second runs but has no event function, and the third was never
  // started.
  EXPECT_EQ(ActiveTimerCount(), 1);
  PauseAllTimers();
  EXPECT_EQ(ActiveTimerCount(), 0);
  ResumeAllTimers();
  EXPECT_EQ(ActiveTimerCount(), 1);

  FreeAllTimers();
  EXPECT_TRUE(TimerList().isEmpty());
  EXPECT_EQ(ActiveTimerCount(), 0);
  Call("timer_enabled@#", {H(ticking)});
  EXPECT_EQ(ErrorMsg(), QStringLiteral("timer_enabled: Timer not in managed list"));
  // Time for a tick from the freed timer, which was running until then with a 1 ms interval.
  Spin();
  EXPECT_TRUE(stub.Keys.isEmpty());
}

}  // namespace
