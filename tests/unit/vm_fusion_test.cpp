// Fused instruction sequences. Without a progress hook the machine runs
// frequent sequences as one step; with one it keeps to single steps. Every
// program here runs both ways and must end in the same state: the same
// error report (ASM index, frame, source line), output and trace, registers,
// globals and stack cells in use.
#include <gtest/gtest.h>

#include <random>

#include "core/errors.h"
#include "core/exec.h"
#include "core/parser.h"

namespace {

TAsmData BiAdd(TArgs a) { return TAsmData::Number(a[0].n + a[1].n); }
TAsmData BiChr(TArgs a) { return TAsmData::Text(QString(QChar(char16_t(a[0].n)))); }
TAsmData BiLen(TArgs a) { return TAsmData::Number(double(a[0].s.size())); }
// Any number of arguments: what each kind holds shows in the result.
TAsmData BiSum(TArgs a) {
  double v = 0;
  for (const TAsmData& c : a) v = v * 3 + c.n + double(c.p) + double(c.s.size());
  return TAsmData::Number(v);
}
TAsmData BiJoin(TArgs a) {
  QString t;
  for (const TAsmData& c : a) t += c.s + QString::number(c.n) + QLatin1Char('/');
  return TAsmData::Text(t);
}
TAsmData BiFail(TArgs) { throw EBasicError(QStringLiteral("bad")); }

struct TOutcome {
  QString error, thrown, out;
  int ip = 0, top = 0, bp = 0, line = 0;
  bool ended = false;
  QStringList globals, stack;
  bool operator==(const TOutcome&) const = default;
};

void PrintTo(const TOutcome& o, std::ostream* os) {
  *os << "\n  error: " << o.error.toStdString() << "\n  thrown: " << o.thrown.toStdString()
      << "\n  out: " << o.out.toStdString() << "\n  ip " << o.ip << " top " << o.top << " bp "
      << o.bp << " line " << o.line << " ended " << o.ended
      << "\n  globals: " << o.globals.join(QLatin1String(", ")).toStdString()
      << "\n  stack: " << o.stack.join(QLatin1String(", ")).toStdString();
}

QString Num(double v) { return QString::number(v, 'g', 17); }

// What a run left behind.
TOutcome Outcome(const TExec& vm, TOutcome r) {
  r.error = vm.ErrorMessage();
  r.ip = vm.IP();
  r.top = vm.StackTop();
  r.bp = vm.BaseP();
  r.line = vm.SourceLine();
  r.ended = vm.Ended();
  for (int g = 3; g < 12; ++g)
    r.globals << Num(vm.GetGlobalNum(g)) + QLatin1Char('|') + vm.GetGlobalStr(g);
  for (int k = 1; k <= r.top; ++k) {
    const TAsmData& c = vm.StackCell(k);
    r.stack << QStringLiteral("%1|%2|%3|%4")
                   .arg(Num(c.n))
                   .arg(c.p)
                   .arg(c.s)
                   .arg(int(vm.StackKind(k)));
  }
  return r;
}

TOutcome RunCode(const QString& code, bool fused) {
  auto vm = TExec::Create();
  TOutcome r;
  vm->TimeOut = 0;
  vm->PrintProc = [&r](const QString* t) { r.out += t ? *t : QStringLiteral("<CLS>"); };
  if (!fused) vm->CallbackProc = [] {};
  const TBuiltin builtins[] = {
      {"add@nn", BiAdd}, {"sum@nn", BiSum}, {"join$@$n", BiJoin}, {"fail@n", BiFail}};
  RegisterBuiltins(vm->ProgramFunctions, builtins);
  TStringTokenList lines;
  for (const QString& line : code.split(QLatin1Char('\n'))) {
    const QString t = line.trimmed();
    if (!t.isEmpty()) lines.push_back({t, atkNone});
  }
  if (!vm->LoadSource(lines)) {
    r.error = vm->ErrorMessage();
    return r;
  }
  try {
    vm->ExecuteProgram();
  } catch (const std::exception& e) {
    r.thrown = ExceptionMessage(e);
  }
  return Outcome(*vm, r);
}

// Runs the code both ways, checks that they agree and returns the outcome.
TOutcome Both(const QString& code) {
  const TOutcome fused = RunCode(code, true);
  EXPECT_EQ(fused, RunCode(code, false)) << code.toStdString();
  return fused;
}

TOutcome Both(const char* code) { return Both(QString::fromUtf8(code)); }

QString Report(int ip, int bp, int line, const char* msg) {
  return QStringLiteral("*** RUNTIME ERROR ***\r\nASM[%1] BP[%2] Source[%3] - \"%4\"")
      .arg(ip)
      .arg(bp)
      .arg(line)
      .arg(QString::fromUtf8(msg));
}

}  // namespace

TEST(VmFusion, NumberSequencesGiveTheSameValues) {
  // Every fused shape with globals, constants and frame cells: a function
  // with one argument (-262) and three locals (-258..-256).
  const TOutcome r = Both(R"(
    PUSHC 7
    PUSHC 1
    CALL 5
    POPSTORE 11
    END
    INITFUNC 3
    PUSH -262
    POPSTORE 3
    PUSHC 2
    POPSTORE -258
    PUSH 3
    PUSH -258
    MOD
    PUSH -262
    PUSHC 3
    SUB
    POPSTORE 4
    PUSH 4
    MUL
    PUSHC 10
    MAX
    POPSTORE 5
    PUSH -262
    PUSH 3
    MIN
    PUSHC 2
    DIV
    PUSHC 0.5
    ADD
    PUSH -258
    PUSHC 4
    EQ
    PUSH -262
    PUSHC 7.0000000000001
    NE
    OR
    POPSTORE 6
    PUSH -258
    PUSHC 3
    GE
    POPNJUMP 43
    PUSHC 99
    POPSTORE 7
    PUSHC 2
    PUSH -258
    LE
    POPNJUMP 49
    PUSHC 98
    POPSTORE 8
    PUSH -262
    PUSHC 1
    SUB
    POPSTORE -257
    PUSH -257
    PUSH 4
    MUL
    POPSTORE -256
    PUSH -256
    RETFUNCTION
  )");
  EXPECT_EQ(r.error, QString());
  EXPECT_EQ(r.globals.mid(0, 6),
            QStringList({QStringLiteral("7|"), QStringLiteral("4|"), QStringLiteral("10|"),
                         QStringLiteral("0|"), QStringLiteral("0|"), QStringLiteral("98|")}));
  EXPECT_EQ(r.globals[8], QStringLiteral("24|"));  // (7 - 1) * 4
  EXPECT_EQ(r.top, 0);
}

TEST(VmFusion, LoopsAndCallsGiveTheSameValues) {
  // FOR i = 10 TO limit STEP -1: s = s + fib(i), then a text function that
  // builds its local in a FOR loop over a frame variable.
  const TOutcome r = Both(R"(
    PUSHC 1
    POPSTORE 9
    PUSHC 10
    PUSHC -1
    SUB
    POPSTORE 4
    PUSH 9
    PUSHC -1
    FORCYCLE 4
    LE
    POPNJUMP 19
    PUSH 3
    PUSH 4
    PUSHC 1
    CALL 24
    ADD
    POPSTORE 3
    , 1
    JUMP 6
    PUSHC 0
    CALL 43
    POPSTORE$ 5
    END
    END
    INITFUNC 0
    PUSH -262
    PUSHC 2
    LT
    POPNJUMP 31
    PUSH -262
    RETFUNCTION
    PUSH -262
    PUSHC 1
    SUB
    PUSHC 1
    CALL 24
    PUSH -262
    PUSHC 2
    SUB
    PUSHC 1
    CALL 24
    ADD
    RETFUNCTION
    INITFUNC 2
    PUSHC 0
    POPSTORE -257
    PUSHC 3
    PUSHC 1
    FORCYCLE -257
    GE
    POPNJUMP 58
    PUSH$ -258
    PUSHC$ "ab"
    ADD$
    PUSH$ 6
    ADD$
    POPSTORE$ -258
    JUMP 46
    PUSH$ -258
    RETFUNCTION
  )");
  EXPECT_EQ(r.error, QString());
  EXPECT_EQ(r.globals.mid(0, 3), QStringList({QStringLiteral("143|"), QStringLiteral("0|"),
                                              QStringLiteral("0|ababab")}));
  EXPECT_EQ(r.top, 0);
}

TEST(VmFusion, TextSequencesKeepCopiesApart) {
  const TOutcome r = Both(R"(
    PUSHC$ "a"
    POPSTORE$ 6
    PUSH$ 6
    POPSTORE$ 7
    PUSH$ 6
    PUSHC$ "b"
    ADD$
    PUSH$ 7
    ADD$
    PUSHC$ "c"
    ADD$
    POPSTORE$ 6
    PUSH$ 6
    PUSH$ 6
    ADD$
    POPSTORE$ 6
    PUSH$ 6
    PUSH$ 7
    GT$
    POPNJUMP 0
    PUSH$ 7
    PUSHC$ "a"
    NE$
    POPNJUMP 26
    PUSHC 1
    POPSTORE 3
    PUSH$ 7
    PUSHC$ "-"
    ADD$
    PUSH$ 7
    ADD$
    POPSTORE$ 7
  )");
  EXPECT_EQ(r.error, QString());
  EXPECT_EQ(r.globals[3], QStringLiteral("0|abacabac"));
  EXPECT_EQ(r.globals[4], QStringLiteral("0|a-a"));  // the copy taken before stays "a"
  EXPECT_EQ(r.globals[0], QStringLiteral("0|"));   // "a" NE "a" is false: jumped
}

TEST(VmFusion, JumpsIntoTheMiddleOfASequence) {
  struct Case {
    const char* code;
    int global;
    const char* value;
  };
  const Case cases[] = {
      // The top cell (10) is the left operand of the rest of PUSH PUSHC ADD POPSTORE.
      {"PUSHC 10\nJUMP 3\nPUSH 3\nPUSHC 5\nADD\nPOPSTORE 4", 4, "15|"},
      // The first round enters a FOR head after its limit (3, pushed by hand).
      {"PUSHC 3\nJUMP 3\nPUSHC 3\nPUSHC 1\nFORCYCLE 3\nGE\nPOPNJUMP 9\n, 1\nJUMP 2\nEND", 3,
       "4|"},
      // Appending to a text that is already on the stack.
      {"PUSHC$ \"x\"\nJUMP 3\nPUSH$ 6\nPUSHC$ \"ab\"\nADD$\nPOPSTORE$ 6", 6, "0|xab"},
      // Onto the CALLEX of PUSHC CALLEX: one argument, not two.
      {"PUSHC 4\nPUSHC 1\nJUMP 5\nPUSHC 2\nPUSHC 2\nCALLEX \"sum@nn\"\nPOPSTORE 3", 3, "4|"},
      // Onto the second comparison of a two-comparison condition.
      {"PUSHC 1\nJUMP 5\nPUSHC 9\nPUSHC 8\nEQ\nPUSHC 2\nPUSHC 3\nLT\nAND\nPOPNJUMP 12\n"
       "PUSHC 7\nPOPSTORE 3\nEND",
       3, "7|"},
      // Into the middle of PUSHC CALL: the count is already there.
      {"PUSHC 0\nJUMP 3\nPUSHC 0\nCALL 5\nEND\nINITFUNC 0\nPUSHC 8\nRETFUNCTION", -1, nullptr},
  };
  for (const Case& c : cases) {
    const TOutcome r = Both(c.code);
    EXPECT_EQ(r.error, QString()) << c.code;
    if (c.global >= 0) {
      EXPECT_EQ(r.globals[c.global - 3], QString::fromUtf8(c.value)) << c.code;
    }
  }
  EXPECT_EQ(Both("PUSHC 0\nJUMP 3\nPUSHC 0\nCALL 5\nEND\nINITFUNC 0\nPUSHC 8\nRETFUNCTION").stack,
            QStringList({QStringLiteral("8|0||0")}));
}

TEST(VmFusion, ConditionsOfTwoComparisons) {
  // In a function (argument -262, local -258): for i = -1 .. 4 each
  // condition that holds adds its bit to global 4; the total goes to 5.
  const TOutcome r = Both(R"(
    PUSHC 2
    PUSHC 1
    CALL 5
    POPSTORE 5
    END
    INITFUNC 1
    PUSHC -1
    POPSTORE 3
    PUSH 3
    PUSHC 0
    GT
    PUSH 3
    PUSHC 3
    LE
    AND
    POPNJUMP 20
    PUSH 4
    PUSHC 1
    ADD
    POPSTORE 4
    PUSH 3
    PUSH -262
    EQ
    PUSHC -1
    PUSH 3
    GE
    OR
    POPNJUMP 32
    PUSH 4
    PUSHC 10
    ADD
    POPSTORE 4
    PUSH -258
    PUSH 3
    NE
    PUSH -262
    PUSH -258
    LT
    AND
    POPNJUMP 44
    PUSH 4
    PUSHC 100
    ADD
    POPSTORE 4
    PUSH 3
    PUSHC 1
    ADD
    POPSTORE 3
    PUSH 3
    PUSHC 5
    LT
    POPNJUMP 53
    JUMP 8
    PUSH 4
    RETFUNCTION
  )");
  EXPECT_EQ(r.error, QString());
  // i > 0 AND i <= 3: 1, 2, 3. i = 2 OR -1 >= i: -1, 2. 0 <> i AND 2 < 0: never.
  EXPECT_EQ(r.globals[2], QStringLiteral("23|"));
}

TEST(VmFusion, FrameSlotAboveTheTopReadsWhatThePushWrote) {
  // A frame without locals: -258 names the cell just above the top, which
  // the PUSHC before it writes.
  const TOutcome r = Both("PUSHC 0\nCALL 3\nEND\nINITFUNC 0\nPUSHC 5\nPUSH -258\nADD\nPOPSTORE 3");
  EXPECT_EQ(r.globals[0], QStringLiteral("10|"));
}

TEST(VmFusion, ErrorsNameTheInstructionThatFailed) {
  struct Case {
    const char* code;
    QString report;
    int top;
  };
  const Case cases[] = {
      {"PUSHC 1\nPUSHC 0\nDIV\nPOPSTORE 3", Report(2, 0, 0, "Division by zero"), 2},
      {"PUSH 3\nPUSHC 0\nMOD", Report(2, 0, 0, "Division by zero"), 2},
      {", 4\nPUSHC 1\nADD\nPOPSTORE 3", Report(2, 0, 4, "Stack underflow"), 1},
      {"PUSHC$ \"x\"\nPUSHC 1\nADD\nPOPSTORE 3", Report(3, 0, 0, "Stack type mismatch"), 1},
      {"PUSHC$ \"x\"\nPUSHC 1\nLT\nPOPNJUMP 0", Report(3, 0, 0, "Stack type mismatch"), 1},
      {"PUSHC$ \"x\"\nPUSHC 1\nPUSHC 2\nLT\nAND\nPOPNJUMP 0",
       Report(5, 0, 0, "Stack type mismatch"), 1},
      {"PUSH -300\nPUSHC 1\nADD", Report(0, 0, 0, "Index out of bounds"), 0},
      {"PUSHC 1\nPUSHC 2\nFORCYCLE -300\nGE\nPOPNJUMP 0", Report(2, 0, 0, "Index out of bounds"),
       2},
      {"PUSHC 1\nRETFUNCTION", Report(1, 0, 0, "Stack underflow"), 0},
      {"PUSHC 2\nPUSHC 1\nCALL 4\nEND\nINITFUNC 16383", Report(4, 4, 0, "Stack overflow"), 4},
      // Built-in calls: too few cells, no such built-in, a built-in that throws.
      {"PUSHC 1\nPUSHC 2\nCALLEX \"add@nn\"", Report(2, 0, 0, "Stack underflow"), 1},
      {", 3\nPUSHC 0\nCALLEX \"nothing@\"",
       Report(2, 0, 3, "There is no function with such arguments."), 1},
      {"PUSHC 1\nPUSHC 1\nCALLEX \"fail@n\"\nPOPSTORE 3",
       Report(2, 0, 0, "Far call error (fail@n): bad"), 0},
      // RETFUNCTION's own checks, with a count cell changed to -1 and to 0.5.
      {"PUSHC 1\nPUSHC 1\nCALL 4\nEND\nINITFUNC 0\nPUSHC -1\nPOPSTORE -261\nPUSHC 5\n"
       "RETFUNCTION",
       Report(8, 0, 0, "Stack underflow"), 1},
      {"PUSHC 1\nPUSHC 1\nCALL 4\nEND\nINITFUNC 0\nPUSHC 0.5\nPOPSTORE -261\nPUSHC 5\n"
       "RETFUNCTION",
       QString(), 2},
  };
  for (const Case& c : cases) {
    const TOutcome r = Both(c.code);
    EXPECT_EQ(r.error, c.report) << c.code;
    EXPECT_EQ(r.top, c.top) << c.code;
  }
}

TEST(VmFusion, StackOverflowInsideASequence) {
  // A frame of 16,379 locals leaves the stack one cell short of full (or
  // full with one local more), so the sequence after INITFUNC fails at its
  // second (or first) push, or just fits.
  struct Case {
    int locals;
    const char* tail;
    int failsAt;  // -1: no error
  };
  const Case cases[] = {
      {16379, "PUSH 3\nPUSHC 1\nADD\nPOPSTORE 4", 5},
      {16379, "PUSH -258\nPUSHC 1\nSUB", 5},
      {16379, "PUSHC 1\nPOPSTORE -258\nPUSHC 1\nPOPSTORE 3", -1},
      {16379, "PUSHC 9\nPUSHC 1\nFORCYCLE -258\nGE\nPOPNJUMP 2", 5},
      {16379, "PUSHC 0\nCALL 3", 5},
      {16379, "PUSH$ 6\nPUSHC$ \"a\"\nADD$\nPOPSTORE$ 6", 5},
      {16379, "PUSH$ 6\nPUSH$ 7\nEQ$\nPOPNJUMP 2", 5},
      {16379, "PUSH -258\nRETFUNCTION", -1},
      {16380, "PUSH -258\nRETFUNCTION", 4},
      {16380, "PUSHC 1\nPOPSTORE 3", 4},
      // A condition of two comparisons holds three cells at its deepest.
      {16378, "PUSHC 1\nPUSHC 2\nLT\nPUSH 3\nPUSH -258\nGT\nOR\nPOPNJUMP 2", 8},
      {16377, "PUSHC 1\nPUSHC 2\nLT\nPUSH 3\nPUSH -258\nGT\nOR\nPOPNJUMP 2", -1},
      {16380, "PUSHC 1\nADD", 4},
  };
  for (const Case& c : cases) {
    const QString code = QStringLiteral("PUSHC 0\nCALL 3\nEND\nINITFUNC %1\n%2")
                             .arg(c.locals)
                             .arg(QString::fromUtf8(c.tail));
    const TOutcome r = Both(code);
    if (c.failsAt < 0)
      EXPECT_EQ(r.error, QString()) << c.tail;
    else
      EXPECT_EQ(r.error, Report(c.failsAt, 3, 0, "Stack overflow")) << c.tail;
  }
}

TEST(VmFusion, TraceAndLineNumbers) {
  const TOutcome r = Both(R"(
    , 1
    PUSHC 1
    POPSTORE 3
    TRACEON
    , 2
    PUSH 3
    PUSHC 2
    ADD
    POPSTORE 3
    , 3
    JUMP 11
    , 4
    TRACE 0
    , 5
    PUSH 3
    PUSHC 3
    LT
    POPNJUMP 19
    , 6
    TRACE 1
    , 7
    PUSHC 1
    PUSHC 0
    DIV
  )");
  EXPECT_EQ(r.out.toStdString(),
            "[TRACE] Trace mode enabled (level 1)\r\n[TRACE] Line 2\r\n[TRACE] Line 3\r\n"
            "[TRACE] Line 4\r\n[TRACE] Trace disabled\r\n[TRACE] Trace level 1 (basic)\r\n"
            "[TRACE] Line 7\r\n" +
                Report(23, 0, 7, "Division by zero").toStdString());
}

TEST(VmFusion, RandomProgramsAgree) {
  // Straight code with forward jumps from a small pool, run inside a
  // function frame (arguments -263 and -262, locals -258 and -257) above
  // enough cells that it never pops into the frame: most programs stop at
  // some stack or kind error, which must be the same one.
  const char* const pool[] = {
      "PUSH 3",         "PUSH 4",      "PUSH -262",     "PUSH -258",    "PUSHC 0",
      "PUSHC 2",        "PUSHC -1.5",  "PUSH$ 6",       "PUSH$ -257",   "PUSHC$ \"ab\"",
      "ADD",            "SUB",         "MUL",           "DIV",          "MOD",
      "MAX",            "MIN",         "EQ",            "NE",           "GT",
      "GE",             "LT",          "LE",            "AND",          "OR",
      "POPSTORE 3",     "POPSTORE 4",  "POPSTORE -258", "POPSTORE$ 6",  "POPSTORE$ -257",
      "POPSTORE -263",  "ADD$",        "GT$",           "EQ$",          "POP",
      "FORCYCLE 4",     "FORCYCLE -258", "RETFUNCTION", ", 9",          "NOT",
      "PUSH$ -263",     "INV",         "CALLEX \"sum@nn\"", "CALLEX$ \"join$@$n\"",
  };
  const char* const guards[] = {"PUSHC 2", "PUSHC$ \"g\"", "PUSH -262", "PUSHC 0"};
  std::mt19937 rng(20240611);
  for (int round = 0; round < 400; ++round) {
    QStringList lines = {QStringLiteral("PUSHC 3"), QStringLiteral("PUSHC 4"),
                         QStringLiteral("PUSHC 2"), QStringLiteral("CALL 5"),
                         QStringLiteral("END"),     QStringLiteral("INITFUNC 2")};
    const int length = 12 + int(rng() % 30);
    for (int k = 0; k < length + 2; ++k) lines << QString::fromUtf8(guards[rng() % 4]);
    const int first = int(lines.size());
    for (int k = 0; k < length; ++k) {
      if (rng() % 9 == 0) {
        const int target = first + k + 1 + int(rng() % std::uint32_t(length - k));
        lines << QStringLiteral("%1 %2").arg(rng() % 2 ? "POPNJUMP" : "JUMP").arg(target);
      } else {
        lines << QString::fromUtf8(pool[rng() % std::size(pool)]);
      }
    }
    Both(lines.join(QLatin1Char('\n')));
    if (HasFailure()) break;
  }
}

TEST(VmFusion, CompiledProgramsAgree) {
  const char* source = R"(
FUNCTION fib(n)
  IF n < 2 THEN RETURN n
  RETURN fib(n - 1) + fib(n - 2)
ENDFUNCTION
FUNCTION rep$(t$, k) LOCAL out$, i
  FOR i = 1 TO k
    out$ = out$ + t$ + "."
  NEXT
  RETURN out$
ENDFUNCTION
s = 0
FOR i = 1 TO 40
  FOR j = 10 TO 1 STEP -3
    k = i * j + i - j
    IF k > 30 AND k < 200 THEN s = s + 1
    IF i = j OR k MOD 7 = 0 THEN s = s + 2
  NEXT
NEXT
t$ = ""
WHILE LEN(t$) < 12
  t$ = t$ + "ab"
WEND
c = 0
IF t$ > "aa" THEN c = 1
PRINTLN s; " "; fib(15); " "; rep$("x", 3); " "; t$; " "; c
)";
  TBasicParser p;
  TStringTokenList intCode, asmCode;
  TFunctionTable builtins;
  builtins.Add(QStringLiteral("chr$@n"), BiChr);
  builtins.Add(QStringLiteral("len@$"), BiLen);
  ASSERT_EQ(p.Compile(QString::fromUtf8(source), nullptr, intCode, asmCode, builtins), 0)
      << p.Error().toStdString();
  TExec& vm = *p.exec;
  QString out;
  vm.PrintProc = [&out](const QString* t) {
    if (t) out += *t;
  };
  vm.TimeOut = 0;
  ASSERT_TRUE(vm.LoadSource(asmCode));
  vm.ExecuteProgram();
  TOutcome first;
  first.out = out;
  const TOutcome fused = Outcome(vm, first);
  out.clear();
  vm.CallbackProc = [] {};
  vm.ExecuteProgram();
  TOutcome second;
  second.out = out;
  EXPECT_EQ(fused, Outcome(vm, second));
  EXPECT_EQ(fused.out.toStdString(), "146 610 x.x.x. abababababab 1\r\n");
}
