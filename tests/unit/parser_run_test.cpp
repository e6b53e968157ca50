// BASIC programs compiled by the parser and the compiler passes and run on
// the parser's machine: what the emitted code does.
#include <gtest/gtest.h>

#include "core/engine.h"
#include "core/parser.h"
#include "core/ui.h"

namespace {

TAsmData Chr(TArgs a) { return TAsmData::Text(QString(QChar(char16_t(a[0].n)))); }

// The machine's output of a program, or the compile error.
std::string RunProgram(const QString& src) {
  TBasicParser p;
  TStringTokenList intCode, asmCode;
  TFunctionTable builtins;
  builtins.Add(QStringLiteral("chr$@n"), Chr);
  if (p.Compile(src, nullptr, intCode, asmCode, builtins) != 0)
    return "compile error: " + p.Error().toStdString();
  QString out;
  p.exec->PrintProc = [&out](const QString* t) {
    if (t) out += *t;
  };
  p.exec->GlobalVarNames = &p.GlobalVars();
  p.exec->TimeOut = 0;
  if (!p.exec->LoadSource(asmCode)) return "load error: " + p.exec->ErrorMessage().toStdString();
  p.exec->ExecuteProgram();
  out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return out.toStdString();
}

std::string RunProgram(const char* src) { return RunProgram(QString::fromUtf8(src)); }

}  // namespace

TEST(ParserRun, ControlFlow) {
  EXPECT_EQ(RunProgram("10 n = 0\n20 PRINT n; \" \"\nn = n + 1 : IF n < 3 THEN 20\n"
                       "GOSUB done\nEND\ndone: PRINTLN \"done\"\nRETURN\n"),
            "0 1 2 done\n");
  EXPECT_EQ(RunProgram("FOR v = -1 TO 2\nIF v < 0 THEN\nPRINT \"n\"\nELSE IF v = 0 THEN\n"
                       "PRINT \"z\"\nELSE\nPRINT \"p\"\nENDIF\nNEXT\n"
                       "IF v > 100 THEN PRINT \"no\" : PRINT \"yes\"\n"),
            "nzppyes");
  EXPECT_EQ(RunProgram("FOR k = 0 TO 4\nON k GOTO a, b\nPRINT \"-\" : GOTO c\na: PRINT \"a\" : GOTO c\n"
                       "b: PRINT \"b\"\nc: NEXT\n"),
            "-ab--");
}

// After a taken ON ... GOSUB or ON ... CALL target returns, no later target
// runs, even when the target reused the scratch cell; the result a called
// target leaves is dropped.
TEST(ParserRun, OnGosubAndCallRunOneTarget) {
  EXPECT_EQ(RunProgram("FOR k = 0 TO 3\nON k GOSUB s1, s2\nNEXT\nEND\n"
                       "s1: ON 2 GOTO x, y\nx: PRINT \"x\"\ny: PRINT \"1\" : RETURN\n"
                       "s2: PRINT \"2\" : RETURN\n"),
            "12");
  EXPECT_EQ(RunProgram("FOR k = 0 TO 3\nON k CALL f, g\nNEXT\nFOR i = 1 TO 20000\nON 1 CALL f0\nNEXT\n"
                       "PRINT \"ok\"\n"
                       "FUNCTION f(x)\nPRINT \"f\" : RETURN 1\nENDFUNCTION\n"
                       "FUNCTION g(x)\nPRINT \"g\" : RETURN 2\nENDFUNCTION\n"
                       "FUNCTION f0(x)\nRETURN x\nENDFUNCTION\n"),
            "fgok");
}

TEST(ParserRun, LoopsAndSelect) {
  EXPECT_EQ(RunProgram("i = 0\nWHILE i < 4\ni = i + 1\nIF i = 2 THEN CONTINUE\nPRINT i\nWEND\n"
                       "REPEAT\ni = i - 1\nUNTIL i < 2\nPRINT i\n"
                       "DO UNTIL i > 3\ni = i + 1\nLOOP\nPRINT i\n"
                       "DO\ni = i * 2\nLOOP WHILE i < 20\nPRINT i\n"
                       "FOR x = 1 TO 0 STEP -.5\nPRINT \",\"; x\nNEXT\n"),
            "1341432,1,0.5,0");
  EXPECT_EQ(RunProgram("FOR i = 1 TO 4\nSELECT CASE i\nCASE 1, 3\nPRINT \"odd\"\nCASE 2\n"
                       "PRINT \"two\"\nCASE ELSE\nPRINT \"else\"\nEND SELECT\nNEXT\n"
                       "SELECT \"b\" + \"\"\nCASE \"a\"\nPRINT 1\nCASE \"b\"\nPRINT 2\nENDSELECT\n"),
            "oddtwooddelse2");
}

// BREAK, CONTINUE and RETURN out of a SELECT drop its selector, so rounds
// beyond the auxiliary stack's depth run.
TEST(ParserRun, LeavingSelectDropsTheSelector) {
  EXPECT_EQ(RunProgram("n = 0\nFOR r = 1 TO 20000\nWHILE r > 0\nSELECT r\nCASE ELSE\nn = n + 1\n"
                       "BREAK\nEND SELECT\nWEND\nSELECT r\nCASE ELSE\nCONTINUE\nEND SELECT\nNEXT\n"
                       "FOR r = 1 TO 20000\nn = n + f(r)\nNEXT\nPRINT n\n"
                       "FUNCTION f(v)\nSELECT v\nCASE ELSE\nRETURN 1\nEND SELECT\nENDFUNCTION\n"),
            "40000");
}

TEST(ParserRun, FunctionsAndDefaults) {
  EXPECT_EQ(RunProgram("PRINT fact(10); \" \"; greet$(\"Bo\"); \"[\"; quiet$(); \"]\"; zero()\n"
                       "h# = nothing#() : h# = same#(h#) : PRINT \" ok\"\n"
                       "FUNCTION fact(n)\nIF n <= 1 THEN RETURN 1\nRETURN n * fact(n - 1)\nENDFUNCTION\n"
                       "FUNCTION greet$(n$) LOCAL t$\nt$ = \"hi \" + n$\nRETURN t$\nENDFUNCTION\n"
                       "FUNCTION quiet$()\nENDFUNCTION\nFUNCTION zero()\nENDFUNCTION\n"
                       "FUNCTION nothing#()\nENDFUNCTION\nFUNCTION same#(p#)\nRETURN p#\nENDFUNCTION\n"),
            "3628800 hi Bo[]0 ok");
}

// A handle function without RETURN hands back a nil handle of handle kind,
// also to a caller that asks for a handle result.
TEST(ParserRun, HandleFunctionDefaultsToNil) {
  TBasicParser p;
  TStringTokenList intCode, asmCode;
  ASSERT_EQ(p.Compile(QStringLiteral("FUNCTION h#(x)\nENDFUNCTION\n"), nullptr, intCode, asmCode,
                      TFunctionTable()),
            0);
  ASSERT_TRUE(p.exec->LoadSource(asmCode));
  QString out;
  p.exec->PrintProc = [&out](const QString* t) {
    if (t) out += *t;
  };
  TAsmData ret;
  ret.p = 77;
  const TFunctionData& f = p.UserFunctionsTable.value(QStringLiteral("h#@n"));
  const TAsmData arg = TAsmData::Number(1);
  p.exec->ExecuteFunction(f.Entry, f.ArgCount, f.ArgType.data(), std::span(&arg, 1), ekPointer, ret);
  EXPECT_TRUE(out.isEmpty()) << out.toStdString();
  EXPECT_EQ(ret.p, 0u);
}

// Numbers keep their value through the intermediate code.
TEST(ParserRun, NumbersKeepTheirValue) {
  EXPECT_EQ(RunProgram("PRINT 12345678901234567 - 12345678901234560\n"
                       "DATA -.5, 12345678901234567, \"a\\tb\"\nREAD a, b, s$\n"
                       "PRINT \" \"; a; \" \"; b - 12345678901234560; \" \"; s$; \" \"; -2^2\n"),
            "8 -0.5 8 a\tb 4");
}

TEST(ParserRun, PrintAndStringOperators) {
  EXPECT_EQ(RunProgram("PRINT \"A\", \"B\",\nPRINTLN \"|\"\nPRINT \"a\" + \"b\" / \"c\"; \"abcdef\" - 2\n"),
            "A    B    |\nab\ncabcd");
}

TEST(EngineCompile, LoadsTheMachineOrReportsTheFailure) {
  TBasicEngine engine;
  engine.Functions().Add(QStringLiteral("chr$@n"), Chr);
  ASSERT_EQ(engine.Compile(QStringList{QStringLiteral("FUNCTION Foo(x)"), QStringLiteral("RETURN x"),
                                       QStringLiteral("ENDFUNCTION"), QStringLiteral("PRINTLN 1")}),
            0);
  EXPECT_TRUE(engine.ErrorMessage().isEmpty());
  EXPECT_EQ(engine.ErrorLine(), 0);
  EXPECT_TRUE(engine.UserFunctionExists(QStringLiteral("foo@n")));
  EXPECT_FALSE(engine.UserFunctionExists(QStringLiteral("FOO@n")));
  EXPECT_TRUE(engine.Parser().exec->Loaded());
  EXPECT_EQ(engine.INTCode().size(), engine.ASMCode().size());
  EXPECT_EQ(engine.TotalTokens(), 14u);

  // A parse error: line and position from the parser; the functions stay.
  EXPECT_EQ(engine.Compile(QStringList{QStringLiteral("x = 1"), QStringLiteral("y = (2")}), -2);
  EXPECT_EQ(engine.ErrorMessage(), QStringLiteral(") expected"));
  EXPECT_EQ(engine.ErrorLine(), 2);
  EXPECT_EQ(engine.ErrorPos(), 13);
  EXPECT_TRUE(engine.UserFunctionExists(QStringLiteral("foo@n")));
  // A failure of the compiler passes names the statement.
  EXPECT_EQ(engine.Compile(QStringLiteral("x = 1 : PRINT y")), 2);
  EXPECT_EQ(engine.ErrorMessage(), QStringLiteral("Unknown variable: @y"));
  EXPECT_EQ(engine.ErrorLine(), 2);

  EXPECT_EQ(engine.LoadIntermediate({QStringLiteral(","), QStringLiteral("PUSH @q"), QStringLiteral("END")}), 1);
  EXPECT_EQ(engine.ErrorMessage(), QStringLiteral("Unknown variable"));
  EXPECT_EQ(engine.LoadIntermediate({QStringLiteral(","), QStringLiteral("PUSHC 1"),
                                     QStringLiteral("POPSTORE @q"), QStringLiteral("END")}),
            0);
  EXPECT_TRUE(engine.ErrorMessage().isEmpty());
}

// INPUT hands the answer to the named function: a text to name$, a number
// to a plain name.
TEST(ParserRun, InputCallsItsHandler) {
  THeadlessUI ui;
  ui.InputAnswers = {QStringLiteral("Ann"), QStringLiteral("41")};
  SetBasicUI(&ui);
  const std::string out = RunProgram(
      "INPUT \"Who\", \"Name:\", \"x\", OnName$\nINPUT \"Age\", \"Years:\", 7, OnAge\n"
      "REFRESHRATE 0\nPRINT \"a\"\nPRINT \"b\"\n"
      "FUNCTION OnName$(n$)\nPRINT \" name=\"; n$\nENDFUNCTION\n"
      "FUNCTION onage(v)\nPRINT \" age=\"; v + 1\nENDFUNCTION\n");
  SetBasicUI(nullptr);
  EXPECT_EQ(out, "a name=Ann age=42b");
  EXPECT_EQ(ui.Asked, QStringList({QStringLiteral("Who|Name:|x"), QStringLiteral("Age|Years:|7")}));
}
