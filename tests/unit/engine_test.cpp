// The engine facade: compiling, running with an output list, calling user
// functions back by key, globals, the time-out and the busy count.
#include <gtest/gtest.h>

#include <cmath>

#include "core/engine.h"
#include "core/errors.h"

namespace {

TBasicEngine* gEngine = nullptr;
int gSeenActive = -1;

// Test built-ins: one reports how many calls the engine has in progress,
// one hands back a text with an embedded NUL, one calls BASIC back.
TAsmData ActiveNow(TArgs) {
  gSeenActive = gEngine->ActiveCalls();
  return TAsmData::Number(gSeenActive);
}
TAsmData NulText(TArgs) { return TAsmData::Text(QStringLiteral("AB") + QChar(0) + QStringLiteral("C")); }
TAsmData LineFeed(TArgs) { return TAsmData::Text(QStringLiteral("\n")); }
TAsmData CallBack(TArgs args) {
  TAsmData ret;
  TExprKind kind = ekNumber;
  const TAsmData arg = TAsmData::Number(args[1].n);
  gEngine->ExecuteUserFunction(nullptr, args[0].s, std::span<const TAsmData>(&arg, 1), kind, ret);
  return ret;
}

struct EngineTest : ::testing::Test {
  void SetUp() override {
    gEngine = &engine;
    engine.Functions().Add(QStringLiteral("active@"), &ActiveNow);
    engine.Functions().Add(QStringLiteral("nultext$@"), &NulText);
    engine.Functions().Add(QStringLiteral("lf$@"), &LineFeed);
    engine.Functions().Add(QStringLiteral("callback@$n"), &CallBack);
  }
  void TearDown() override { gEngine = nullptr; }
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
  EXPECT_EQ(lines, (QStringList{QStringLiteral("AB"), QStringLiteral("CAB"), QString()}));
  EXPECT_EQ(hooks, 4);  // the empty text calls nothing
  out.Clear();
  Run(QStringLiteral("PRINT \"x\"\nCLS\n"));
  EXPECT_TRUE(out.Lines().isEmpty());
  EXPECT_EQ(hooks, 5);  // CLS does not call the hook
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
