// The engine facade: compiling, running with an output list, calling user
// functions back by key, globals, the time-out and the busy count.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "core/engine.h"
#include "core/errors.h"
#include "core/interrupt.h"
#include "core/ui.h"

namespace {

TBasicEngine* gEngine = nullptr;
TLineList* gOutput = nullptr;
int gSeenActive = -1;

// Test built-ins: one reports how many calls the engine has in progress,
// one hands back a text with an embedded NUL, one calls BASIC back.
TAsmData ActiveNow(TArgs) {
  gSeenActive = gEngine->ActiveCalls();
  return TAsmData::Number(gSeenActive);
}
TAsmData NulText(TArgs) { return TAsmData::Text(QStringLiteral("AB") + QChar(0) + QStringLiteral("C")); }
TAsmData LineFeed(TArgs) { return TAsmData::Text(QStringLiteral("\n")); }
QString gLongText;
TAsmData LongText(TArgs) { return TAsmData::Text(gLongText); }
TAsmData StopNow(TArgs) {
  RequestStop();
  return TAsmData::Number(0);
}
// Fails as a built-in that a stop cut short does (a read that ended early),
// or, given 0, as one that failed by itself.
TAsmData FailAfterStop(TArgs args) {
  if (args[0].n != 0) RequestStop();
  throw EBasicError(QStringLiteral("cut short"));
}
TAsmData CallBack(TArgs args) {
  TAsmData ret;
  TExprKind kind = ekNumber;
  const TAsmData arg = TAsmData::Number(args[1].n);
  gEngine->ExecuteUserFunction(gOutput, args[0].s, std::span<const TAsmData>(&arg, 1), kind, ret);
  return ret;
}

struct EngineTest : ::testing::Test {
  void SetUp() override {
    gEngine = &engine;
    gOutput = &out;
    engine.Functions().Add(QStringLiteral("active@"), &ActiveNow);
    engine.Functions().Add(QStringLiteral("nultext$@"), &NulText);
    engine.Functions().Add(QStringLiteral("lf$@"), &LineFeed);
    engine.Functions().Add(QStringLiteral("longtext$@"), &LongText);
    engine.Functions().Add(QStringLiteral("callback@$n"), &CallBack);
    engine.Functions().Add(QStringLiteral("stopnow@"), &StopNow);
    engine.Functions().Add(QStringLiteral("failafterstop@n"), &FailAfterStop);
  }
  void TearDown() override {
    gEngine = nullptr;
    gOutput = nullptr;
  }
  QStringList Run(const QString& source) {
    EXPECT_EQ(engine.Compile(source), 0) << engine.ErrorMessage().toStdString();
    engine.ExecuteProgram(&out);
    return out.Lines();
  }
  TBasicEngine engine;
  TLineList out;
};

}  // namespace

TEST_F(EngineTest, NewEngineAndFailedCompile) {
  EXPECT_EQ(engine.ScriptTimeOut(), 30);
  engine.SetScriptTimeOut(-5);
  EXPECT_EQ(engine.ScriptTimeOut(), 0);
  EXPECT_NE(engine.Compile(QStringLiteral("FUNCTION f(x)\nRETURN x\n")), 0);
  EXPECT_EQ(engine.ErrorMessage(), QStringLiteral("Function not completed by the end of the program"));
  EXPECT_FALSE(engine.UserFunctionExists(QStringLiteral("f@n")));
  TAsmData ret;
  ret.n = 7;
  TExprKind kind = ekPointer;
  engine.ExecuteUserFunction(&out, QStringLiteral("f@n"), {}, kind, ret);
  EXPECT_EQ(ret.n, 7);
  EXPECT_EQ(kind, ekPointer);
}

TEST_F(EngineTest, OutputContinuesLinesAndSplitsAtBreaks) {
  int hooks = 0;
  engine.OnPrintOutput = [&](TBasicEngine*, const QString&, bool clear) {
    EXPECT_FALSE(clear);
    ++hooks;
  };
  const QStringList lines = Run(QStringLiteral(
      "PRINT \"A\"\nPRINT \"B\" + lf$() + \"C\"\nPRINT nultext$()\nPRINT \"\"\n"
      "PRINT lf$()\n"));
  // A NUL is printed like any other character.
  EXPECT_EQ(lines, (QStringList{QStringLiteral("AB"),
                                QStringLiteral("CAB") + QChar(0) + QStringLiteral("C"), QString()}));
  EXPECT_EQ(hooks, 4);  // the empty text calls nothing
  out.Clear();
  Run(QStringLiteral("PRINT \"x\"\nCLS\n"));
  EXPECT_TRUE(out.Lines().isEmpty());
  EXPECT_EQ(hooks, 5);  // CLS does not call the hook
}

// A long text prints in slices of 2^20 characters, the list changing once a
// slice rather than once a line: a CR LF across the first slice's end, a
// surrogate pair across the second's and a line across the third's print
// as in one piece. A stop ends the print after the slice it came in.
TEST_F(EngineTest, ALongTextPrintsInSlicesThatEndAtAStop) {
  constexpr qsizetype slice = qsizetype(1) << 20;
  gLongText = QString(slice - 1, u'a') + u"\r\n";
  gLongText += QString(2 * slice - gLongText.size(), u'b') + QString::fromUtf16(u"\U0001F600") +
               QString(slice, u'c') + u"\n";
  for (int i = 0; i < 5000; ++i) gLongText += u"line\r";
  QStringList want = QString(gLongText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').split(u'\n');
  want.first().prepend(u"before");
  int changes = 0;
  out.OnChanged = [&] { ++changes; };
  EXPECT_EQ(Run(QStringLiteral("PRINT \"before\"\nPRINT longtext$()\n")), want);
  EXPECT_LE(changes, 8);

  out.Clear();
  changes = 0;
  out.OnChanged = [&] {
    if (++changes == 1) RequestStop();
  };
  Run(QStringLiteral("PRINT longtext$()\nPRINT \"after\"\n"));
  EXPECT_TRUE(engine.Stopped());
  EXPECT_EQ(out.Lines(), QStringList{want.first().mid(6)});
  gLongText.clear();
}

TEST_F(EngineTest, UserFunctionsByKeyNestAndShareGlobals) {
  Run(QStringLiteral(
      "FUNCTION twice(x)\n  calls = calls + 1\n  RETURN x * 2\nENDFUNCTION\n"
      "FUNCTION outer(x)\n  RETURN callback(\"twice@n\", x) + 1\nENDFUNCTION\n"
      "FUNCTION name$(x)\n  RETURN \"n\" + \"5\"\nENDFUNCTION\n"
      "calls = 0\ns$ = \"kept\"\n"));
  ASSERT_TRUE(engine.UserFunctionExists(QStringLiteral("outer@n")));
  EXPECT_FALSE(engine.UserFunctionExists(QStringLiteral("OUTER@n")));
  const TAsmData five = TAsmData::Number(5);
  TAsmData ret;
  TExprKind kind = ekString;
  engine.ExecuteUserFunction(&out, QStringLiteral("outer@n"), std::span<const TAsmData>(&five, 1),
                             kind, ret);
  EXPECT_EQ(kind, ekNumber);
  EXPECT_EQ(ret.n, 11);
  int index = 0;
  EXPECT_EQ(engine.GetGlobalNum(QStringLiteral("@calls"), index), 1);
  EXPECT_GE(index, 3);
  EXPECT_EQ(engine.GetGlobalStr(QStringLiteral("@s"), index), QStringLiteral("kept"));
  EXPECT_EQ(engine.GetGlobalStr(QStringLiteral("@s$"), index), QStringLiteral("kept"));
  EXPECT_TRUE(std::isnan(engine.GetGlobalNum(QStringLiteral("@nothing"), index)));
  EXPECT_EQ(index, -1);
  engine.ExecuteUserFunction(&out, QStringLiteral("name$@n"), std::span<const TAsmData>(&five, 1),
                             kind, ret);
  EXPECT_EQ(kind, ekString);
  EXPECT_EQ(ret.s, QStringLiteral("n5"));
}

TEST_F(EngineTest, BusyCountAndLiveness) {
  Run(QStringLiteral("FUNCTION f(x)\n  RETURN active()\nENDFUNCTION\na = active()\n"));
  EXPECT_EQ(gSeenActive, 1);
  EXPECT_EQ(engine.ActiveCalls(), 0);
  const TAsmData one = TAsmData::Number(1);
  TAsmData ret;
  TExprKind kind = ekNumber;
  engine.ExecuteUserFunction(&out, QStringLiteral("f@n"), std::span<const TAsmData>(&one, 1), kind, ret);
  EXPECT_EQ(ret.n, 1);
  std::weak_ptr<const void> token;
  {
    TBasicEngine other;
    token = other.LivenessToken();
    EXPECT_FALSE(token.expired());
  }
  EXPECT_TRUE(token.expired());
}

TEST_F(EngineTest, ScriptTimeoutEndsTheRunAndIsNotCompletion) {
  engine.SetScriptTimeOut(1);
  ASSERT_EQ(engine.Compile(QStringLiteral("WHILE 1 = 1\nWEND\n")), 0);
  try {
    engine.ExecuteProgram(&out);
    FAIL() << "expected a time-out";
  } catch (const EBasicError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Script timeout"));
  }
  EXPECT_FALSE(engine.Machine().ErrorMessage().isEmpty());
  EXPECT_EQ(engine.ActiveCalls(), 0);
}

namespace {
// Counts the polls of a busy run.
struct TPollCounter : THeadlessUI {
  void Poll() override { ++Polls; }
  int Polls = 0;
};

// Requests a stop from another thread after `ms`, as the stop key would.
std::thread StopAfter(int ms) {
  return std::thread([ms] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    RequestStop();
  });
}
}  // namespace

TEST_F(EngineTest, StopRequestEndsLoopsThatNeverProcessMessages) {
  TPollCounter ui;
  SetBasicUI(&ui);
  const char* loop = "x = 0\nWHILE x = 0\n  x = 0\nWEND\nPRINT \"never\"\n";
  // The hot loop, the loop with a time-out counter and the loop with a
  // progress hook all end, quietly, as stopped.
  for (int variant = 0; variant < 3; ++variant) {
    engine.SetScriptTimeOut(variant == 1 ? 1000 : 0);
    if (variant == 2) engine.OnProgress = [](TBasicEngine*) {};
    out.Clear();
    ui.Polls = 0;
    std::thread stopper = StopAfter(200);
    Run(QString::fromLatin1(loop));
    stopper.join();
    EXPECT_TRUE(engine.Stopped()) << variant;
    EXPECT_TRUE(engine.Machine().ErrorMessage().isEmpty());
    EXPECT_FALSE(out.Lines().contains(QStringLiteral("never")));
    EXPECT_GE(ui.Polls, 1) << "the window was not polled meanwhile";
  }
  engine.OnProgress = nullptr;
  engine.SetScriptTimeOut(0);
  // The next run starts without the old request and completes.
  out.Clear();
  Run(QStringLiteral("PRINT \"done\"\n"));
  EXPECT_FALSE(engine.Stopped());
  EXPECT_EQ(out.Lines().value(0), QStringLiteral("done"));
  EXPECT_FALSE(StopRequested());
  SetBasicUI(nullptr);
}

TEST_F(EngineTest, StopInsideAnEventFunctionEndsTheWholeRun) {
  // Main program -> built-in -> user function that stops: nothing after the
  // stop runs, at any level.
  Run(QStringLiteral("FUNCTION spin(x)\n  a = stopnow()\n  PRINT \"inner\"\n  RETURN 1\nENDFUNCTION\n"
                     "a = 0\nr = callback(\"spin@n\", 1)\nPRINT \"outer\"\n"));
  EXPECT_TRUE(engine.Stopped());
  EXPECT_TRUE(out.Lines().join(QString()).isEmpty());
  // A call from outside any run (an event after the program) reports the
  // stop through the engine's hook, once.
  int stopped = 0;
  engine.OnCallStopped = [&](TBasicEngine* e) {
    EXPECT_EQ(e, &engine);
    ++stopped;
  };
  const TAsmData one = TAsmData::Number(1);
  TAsmData ret;
  TExprKind kind = ekNumber;
  engine.ExecuteUserFunction(&out, QStringLiteral("spin@n"), std::span<const TAsmData>(&one, 1),
                             kind, ret);
  EXPECT_EQ(stopped, 1);
  EXPECT_TRUE(engine.Stopped());
  EXPECT_EQ(ret.n, 0);
  EXPECT_FALSE(StopRequested());
}

TEST_F(EngineTest, ABuiltInFailingAtAStopEndsTheRunQuietly) {
  Run(QStringLiteral("a = failafterstop(1)\nPRINT \"after\"\n"));
  EXPECT_TRUE(engine.Stopped());
  EXPECT_TRUE(engine.Machine().ErrorMessage().isEmpty());
  EXPECT_TRUE(out.Lines().join(QString()).isEmpty());
  // Without a stop its failure is a runtime error, as before.
  out.Clear();
  Run(QStringLiteral("a = failafterstop(0)\nPRINT \"after\"\n"));
  EXPECT_FALSE(engine.Stopped());
  EXPECT_TRUE(engine.Machine().ErrorMessage().contains(QStringLiteral("cut short")));
}

TEST_F(EngineTest, NestedCallsEndAtTheCapWithAnError) {
  // A function that calls itself back through a built-in, as a string-list
  // change event that changes its list does: the cap ends every level.
  Run(QStringLiteral("FUNCTION deeper(n)\n  depth = n\n  r = callback(\"deeper@n\", n + 1)\n"
                     "  r = callback(\"deeper@n\", n + 1)\n  RETURN 0\nENDFUNCTION\n"
                     "depth = 0\nr = deeper(0)\nPRINT \"after\"\n"));
  int index = 0;
  EXPECT_EQ(engine.GetGlobalNum(QStringLiteral("@depth"), index), TExec::kMaxNestedCalls);
  const QString text = out.Lines().join(QStringLiteral("\n"));
  EXPECT_EQ(text.count(QStringLiteral("Too many nested event calls (more than 128)")), 1) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("after")));
  EXPECT_FALSE(engine.Stopped());
  EXPECT_FALSE(engine.Machine().ErrorMessage().isEmpty());
  // The next run nests again from zero.
  out.Clear();
  Run(QStringLiteral("FUNCTION f(n)\n  RETURN n + 1\nENDFUNCTION\nPRINT callback(\"f@n\", 1)\n"));
  EXPECT_EQ(out.Lines().value(0), QStringLiteral("2"));
}
