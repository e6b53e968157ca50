// The virtual machine: hand-written intermediate code through the loader
// and the machine; calls, output, input, tracing, breakpoints; the registry.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "core/compiler.h"
#include "core/errors.h"
#include "core/exec.h"
#include "core/formatsettings.h"
#include "core/handles.h"
#include "core/registry.h"
#include "core/ui.h"

namespace {

// Headless UI with a clock the program moves and a count of message pumps;
// `OnPump` runs first in every pump (an "event").
class TTestUI : public THeadlessUI {
public:
  std::uint32_t Now = 1000;
  int Pumps = 0;
  std::function<void()> OnPump;
  bool ThrowInPump = false;
  void ProcessMessages() override {
    ++Pumps;
    if (ThrowInPump) throw std::runtime_error("pump failed");
    if (OnPump) {
      auto f = std::move(OnPump);
      f();
    }
    THeadlessUI::ProcessMessages();
  }
  void Sleep(int) override {}
  std::uint32_t TickCount() override { return Now; }
};

TTestUI* gUI = nullptr;
TExec* gVm = nullptr;
QStringList gNotes;

TAsmData BiAdd(TArgs a) { return TAsmData::Number(a[0].n + a[1].n); }
TAsmData BiCat(TArgs a) { return TAsmData::Text(a[0].s + a[1].s); }
TAsmData BiBoom(TArgs) { throw EBasicError(QStringLiteral("bad thing")); }
TAsmData BiHandle(TArgs a) { return TAsmData::Handle(THandle(a[0].n)); }
TAsmData BiTick(TArgs a) {
  gUI->Now += std::uint32_t(a[0].n);
  return TAsmData();
}
TAsmData BiNote(TArgs a) {
  gNotes << (a[0].s.isEmpty() ? QString::number(a[0].n) : a[0].s);
  return TAsmData::Number(-1);
}
// Shows which fields of each argument arrived.
TAsmData BiFields(TArgs a) {
  QStringList parts;
  for (const TAsmData& c : a) parts << QStringLiteral("%1/%2/%3").arg(c.n).arg(c.p).arg(c.s);
  return TAsmData::Text(parts.join(QLatin1Char(' ')));
}
// Calls BASIC back (INITFUNC at the index given as second argument); reads
// its own argument again afterwards, so a clobbered argument shows.
TAsmData BiReenter(TArgs a) {
  const TExprKind kind = ekNumber;
  TAsmData ret;
  gVm->ExecuteFunction(int(a[1].n), 1, &kind, std::span<const TAsmData>(&a[0], 1), ekNumber, ret);
  return TAsmData::Number(a[0].n * 1000 + ret.n);
}

TStringTokenList Code(const char* text) {
  TStringTokenList list;
  for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
    const QString t = line.trimmed();
    if (!t.isEmpty()) list.push_back({t, atkNone});
  }
  return list;
}

class VmTest : public ::testing::Test {
protected:
  std::unique_ptr<TExec> vm = TExec::Create();
  TTestUI ui;
  QString out;

  void SetUp() override {
    gUI = &ui;
    gVm = vm.get();
    gNotes.clear();
    SetBasicUI(&ui);
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    vm->TimeOut = 0;
    vm->PrintProc = [this](const QString* t) { out += t ? *t : QStringLiteral("<CLS>"); };
    const TBuiltin builtins[] = {{"add@nn", BiAdd},         {"cat$@$$", BiCat},
                                 {"boom@", BiBoom},         {"handle#@n", BiHandle},
                                 {"tick@n", BiTick},        {"note@n", BiNote},
                                 {"note$@$", BiNote},       {"fields$@n$#", BiFields},
                                 {"reenter@nn", BiReenter}};
    RegisterBuiltins(vm->ProgramFunctions, builtins);
  }
  void TearDown() override {
    SetBasicUI(nullptr);
    TimerHooks() = TTimerHooks();
    gVm = nullptr;
  }

  void UserFunction(const char* key, int head) {
    TLinkFunction f;
    f.FarCall = false;
    f.EntryIndex = head;
    vm->ProgramFunctions.Set(QString::fromLatin1(key), f);
  }
  QString Run(const char* code) {
    EXPECT_TRUE(vm->LoadSource(Code(code))) << vm->ErrorMessage().toStdString();
    vm->ExecuteProgram();
    return out;
  }
  // Runs code that leaves one number on the stack; returns it.
  double Eval(const QString& code) {
    Run((code + QStringLiteral("\nPOPSTORE 3")).toUtf8().constData());
    EXPECT_EQ(vm->ErrorMessage(), QString()) << code.toStdString();
    return vm->GetGlobalNum(3);
  }
  QString EvalS(const QString& code) {
    Run((code + QStringLiteral("\nPOPSTORE$ 3")).toUtf8().constData());
    EXPECT_EQ(vm->ErrorMessage(), QString()) << code.toStdString();
    return vm->GetGlobalStr(3);
  }
  // The quoted message of the last runtime error.
  std::string Message() const {
    const QString& m = vm->ErrorMessage();
    const qsizetype q = m.indexOf(QLatin1Char('"'));
    if (q < 0) return m.toStdString();
    return m.mid(q + 1, m.lastIndexOf(QLatin1Char('"')) - q - 1).toStdString();
  }
};

QString Report(int ip, int bp, int line, const char* msg) {
  return QStringLiteral("*** RUNTIME ERROR ***\r\nASM[%1] BP[%2] Source[%3] - \"%4\"")
      .arg(ip).arg(bp).arg(line).arg(QString::fromUtf8(msg));
}

}  // namespace

TEST_F(VmTest, ArithmeticAndLogic) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case { const char* code; double want; };
  const Case cases[] = {
      {"PUSHC 2\nPUSHC 3\nADD", 5},        {"PUSHC 2\nPUSHC 3\nSUB", -1},
      {"PUSHC 2\nPUSHC 3\nMUL", 6},        {"PUSHC 7\nPUSHC 2\nDIV", 3.5},
      {"PUSHC 2\nPUSHC 10\nPOW", 1024},    {"PUSHC 2\nPUSHC 3\nMAX", 3},
      {"PUSHC 2\nPUSHC 3\nMIN", 2},        {"PUSHC 1\nPUSHC 1\nOR", 2},
      {"PUSHC -1\nPUSHC 1\nOR", 0},        {"PUSHC 3\nPUSHC 0\nAND", 0},
      {"PUSHC 2\nNOT", 0},                 {"PUSHC 0\nNOT", 1},
      {"PUSHC 4\nINV", -4},                {"PUSHC 1e999\nPUSHC -1e999\nMAX", inf},
      // tolerance of EQ/NE; the ordering comparisons are exact
      {"PUSHC 0.1\nPUSHC 0.2\nADD\nPUSHC 0.3\nEQ", 1},
      {"PUSHC 0.1\nPUSHC 0.2\nADD\nPUSHC 0.3\nNE", 0},
      {"PUSHC 0.1\nPUSHC 0.2\nADD\nPUSHC 0.3\nLE", 0},
      {"PUSHC 0.1\nPUSHC 0.2\nADD\nPUSHC 0.3\nGE", 1},
      {"PUSHC 1\nPUSHC 1.000001\nEQ", 0},  {"PUSHC 0\nPUSHC 1e-13\nEQ", 1},
      {"PUSHC 1e999\nPUSHC 1e999\nEQ", 1}, {"PUSHC 1e999\nPUSHC 1e999\nNE", 0},
      {"PUSHC 1e999\nPUSHC 1e308\nEQ", 0}, {"PUSHC 2\nPUSHC 3\nLT", 1},
      {"PUSHC 3\nPUSHC 3\nGT", 0},         {"PUSHC 3\nPUSHC 3\nGE", 1},
      // NaN: EQ and the orderings false, NE true, NOT gives 0
      {"PUSHC 1e999\nPUSHC 1e999\nSUB\nPUSHC 1\nEQ", 0},
      {"PUSHC 1e999\nPUSHC 1e999\nSUB\nPUSHC 1\nNE", 1},
      {"PUSHC 1e999\nPUSHC 1e999\nSUB\nPUSHC 1\nGT", 0},
      {"PUSHC 1e999\nPUSHC 1e999\nSUB\nNOT", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(QString::fromLatin1(c.code)), c.want) << c.code;

  // MOD is frac(l / r) * r: the sign follows the left operand, 7 MOD 3 is
  // only about 1.
  const double m = Eval(QStringLiteral("PUSHC 7\nPUSHC 3\nMOD"));
  EXPECT_EQ(m, (7.0 / 3 - std::trunc(7.0 / 3)) * 3);
  EXPECT_EQ(PrintNumberText(m), QStringLiteral("1"));
  EXPECT_EQ(PrintNumberText(Eval(QStringLiteral("PUSHC -7\nPUSHC 3\nMOD"))), QStringLiteral("-1"));
  EXPECT_TRUE(std::signbit(Eval(QStringLiteral("PUSHC 0\nINV"))));
}

TEST_F(VmTest, TextOperations) {
  struct Case { const char* code; const char* want; };
  const Case cases[] = {
      {"PUSHC$ \"ab\"\nPUSHC$ \"cd\"\nADD$", "abcd"},
      {"PUSHC$ \"ab\"\nPUSHC$ \"cd\"\nADDCRLF$", "ab\r\ncd"},
      {"PUSHC$ \"abc\"\nPUSHC 5\nSUB$", ""},
      {"PUSHC$ \"abc\"\nPUSHC -1\nSUB$", "abc"},
      {"PUSHC$ \"abcd\"\nPUSHC 1.5\nSUB$", "ab"},  // halves round to even
      {"PUSHC$ \"abcd\"\nPUSHC 2.5\nSUB$", "ab"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EvalS(QString::fromLatin1(c.code)).toStdString(), c.want) << c.code;

  struct Cmp { const char* op; const char* l; const char* r; double want; };
  const Cmp cmps[] = {{"EQ$", "a", "A", 0}, {"EQ$", "a", "a", 1}, {"NE$", "a", "A", 1},
                      {"LT$", "B", "a", 1}, {"GT$", "b", "a", 1}, {"GE$", "a", "a", 1},
                      {"LE$", "ab", "a", 0}, {"LT$", "", "a", 1}};
  for (const Cmp& c : cmps) {
    const QString code =
        QStringLiteral("PUSHC$ \"%1\"\nPUSHC$ \"%2\"\n%3").arg(c.l, c.r, QLatin1String(c.op));
    EXPECT_EQ(Eval(code), c.want) << c.op << " " << c.l << " " << c.r;
    EXPECT_EQ(vm->StackKind(1), ekNumber);
  }
}

TEST_F(VmTest, LoaderOperands) {
  struct Case { const char* code; double want; };
  const Case cases[] = {
      {"PUSHC .5", 0.5},           {"PUSHC 3000000000", 3e9},  {"PUSHC -3000000000", -3e9},
      {"PUSHC 1e-3", 0.001},       {"PUSHC 1ex", 0},           {"pushc 7", 7},
      {"  PuShC\t7#", 7},          {"PUSHC 2   ; comment", 2}, {"PUSHC name", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(QString::fromLatin1(c.code)), c.want) << c.code;

  struct TextCase { const char* code; QString want; };
  const TextCase texts[] = {
      {R"(PUSHC$ "a\tb")", QStringLiteral("a\tb")},
      {R"(PUSHC$ "a\qb")", QStringLiteral("a\\qb")},
      {R"(PUSHC$ "say \"hi\" \\")", QStringLiteral("say \"hi\" \\")},
      {R"(PUSHC$ "cut\0here")", QStringLiteral("cut")},
  };
  for (const TextCase& c : texts) EXPECT_EQ(EvalS(QString::fromLatin1(c.code)), c.want) << c.code;

  // Comments, integers and the no-op mnemonics run as no-ops; a marker sets the line.
  Run("; just a comment\n12\nNOP\nPAUSE\nREPEAT\nENDIF\nENDFUNCTION\n, 7\nEND\nPUSHC 1");
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->SourceLine(), 0);  // END resets it
  Run(", 7\nPOP");
  EXPECT_EQ(vm->SourceLine(), 7);
  EXPECT_TRUE(vm->ErrorMessage().contains(QStringLiteral("Source[7]")));
}

TEST_F(VmTest, EmptyProgramEndsAtTheSentinel) {
  ASSERT_TRUE(vm->LoadSource({}));
  vm->ExecuteProgram();
  EXPECT_TRUE(vm->Ended());
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->TotalASMInst(), 0);
}

TEST_F(VmTest, UnknownInstructionsAreReportedAtLoadAndSkipped) {
  TStringTokenList lines = Code("PUSHC 1\nWHILE\nPOPSTORE 3");
  EXPECT_TRUE(vm->LoadSource(lines));
  EXPECT_EQ(vm->ErrorMessage(), Report(1, 0, 0, "Unknown instruction") +
                                    QStringLiteral(" : unknown instruction:[122]"));
  EXPECT_EQ(out, vm->ErrorMessage());
  vm->ExecuteProgram();
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->GetGlobalNum(3), 1);

  // A blank line and a stray identifier or symbol have no handler either.
  const struct { QString line; int ordinal; } bad[] = {
      {QStringLiteral("   "), atkNull}, {QStringLiteral("foo"), atkIdentifier},
      {QStringLiteral("+"), atkSymbol}, {QStringLiteral("\"open"), atkUnknown}};
  for (const auto& b : bad) {
    EXPECT_TRUE(vm->LoadSource({{b.line, atkNone}}));
    EXPECT_TRUE(vm->ErrorMessage().endsWith(QStringLiteral(":[%1]").arg(b.ordinal)))
        << b.line.toStdString();
  }
}

TEST_F(VmTest, LoadRefusesBadAddressesAndTargets) {
  const struct { const char* code; const char* what; } cases[] = {
      {"PUSH 516", "Load error at ASM[0]: variable address 516 out of range"},
      {"PUSHC 1\nPOPSTORE$ -518", "Load error at ASM[1]: variable address -518 out of range"},
      {"READ 9999", "Load error at ASM[0]: variable address 9999 out of range"},
      {"JUMP 3", "Load error at ASM[0]: jump target 3 out of range"},
      {"PUSHC 0\nPOPNJUMP -1", "Load error at ASM[1]: jump target -1 out of range"},
      {"CALL 5", "Load error at ASM[0]: call target 5 out of range"},
      {"INITFUNC -2", "Load error at ASM[0]: frame size -2 out of range"},
  };
  for (const auto& c : cases) {
    out.clear();
    EXPECT_FALSE(vm->LoadSource(Code(c.code))) << c.code;
    EXPECT_EQ(vm->ErrorMessage().toStdString(), c.what);
    EXPECT_FALSE(vm->Loaded());
    vm->ExecuteProgram();  // refused: nothing of the program runs
    EXPECT_EQ(vm->ErrorMessage(),
              Report(0, 0, 0, (std::string("The program was not loaded: ") + c.what).c_str()));
    EXPECT_EQ(vm->StackTop(), 0);
  }
  // The edges are fine: the last global, the lowest frame cell, the sentinel.
  EXPECT_TRUE(vm->LoadSource(Code("PUSH 515\nPUSH -517\nJUMP 3")));
  vm->ExecuteProgram();
  EXPECT_FALSE(vm->LoadSource(Code("PUSH 516")));
  TAsmData r;
  vm->ExecuteFunction(0, 0, nullptr, {}, ekNumber, r);
  EXPECT_EQ(Message(), "Entry point is not a function address in function call by address.");
}

TEST_F(VmTest, RuntimeErrorReports) {
  // The 16,384th push fails; the report names the instruction, frame and line.
  Run(", 5\nPUSHC 1\nJUMP 1");
  EXPECT_EQ(vm->ErrorMessage(), Report(1, 0, 5, "Stack overflow"));
  EXPECT_EQ(vm->StackTop(), 16383);
  EXPECT_TRUE(out.endsWith(vm->ErrorMessage()));

  struct Case { const char* code; const char* msg; };
  const Case cases[] = {
      {"POP", "Stack underflow"},
      {"PUSHC 1\nADD", "Stack underflow"},
      {"PUSHC 1\nPUSHC 0\nDIV", "Division by zero"},
      {"PUSHC 7\nPUSHC 0\nMOD", "Division by zero"},
      {"PUSHC -8\nPUSHC 1\nPUSHC 3\nDIV\nPOW", "Invalid power operation"},
      {"PUSHC 0\nPUSHC -1\nPOW", "Invalid power operation"},
      {"PUSHC$ \"x\"\nPUSHAUX", "Type mismatch in auxiliary stack"},
      {"POPAUX", "Auxiliary stack underflow"},
      {"READ 3", "READ past DATA"},
      {"PUSHC$ \"x\"\nPOPNJUMP 0", "Stack type mismatch"},
      {"PUSH -300", "Index out of bounds"},  // a frame cell outside any frame
  };
  for (const Case& c : cases) {
    Run(c.code);
    EXPECT_EQ(Message(), c.msg) << c.code;
    EXPECT_TRUE(vm->Ended());
  }

  // A kind mismatch leaves the cell on the stack.
  Run(", 1\nPUSHC$ \"x\"\nPOPSTORE 3");
  EXPECT_EQ(vm->ErrorMessage().toStdString(), Report(2, 0, 1, "Stack type mismatch").toStdString());
  EXPECT_EQ(vm->StackTop(), 1);
  Run("PUSHC$ \"x\"\nPUSHC 1\nPUSHAUX$");
  EXPECT_EQ(Message(), "Type mismatch in auxiliary stack");
  EXPECT_EQ(vm->StackTop(), 2);
}

TEST_F(VmTest, JumpsLoopsAndTheAuxiliaryStack) {
  // s = 0: FOR i = 1 TO 10: s = s + i: NEXT, as the compiler lowers it:
  // i = 1 - step; the test adds the step (FORCYCLE) and checks 10 >= i.
  const char* loop = R"(
    PUSHC 0
    POPSTORE 3       ; s
    PUSHC 1
    PUSHC 1
    SUB
    POPSTORE 4       ; i
    PUSHC 10         ; 6
    PUSHC 1
    FORCYCLE 4
    GE
    POPNJUMP 16
    PUSH 3
    PUSH 4
    ADD
    POPSTORE 3
    JUMP 6
  )";
  Run(loop);
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->GetGlobalNum(3), 55);
  EXPECT_EQ(vm->GetGlobalNum(4), 11);
  EXPECT_EQ(vm->StackTop(), 0);

  // POPNJUMP jumps only on exactly 0; NaN counts as true.
  EXPECT_EQ(Eval(QStringLiteral("PUSHC 1e999\nPUSHC 1e999\nSUB\n"
                                "POPNJUMP 6\nPUSHC 1\nJUMP 7\nPUSHC 2")),
            1);
  EXPECT_EQ(Eval(QStringLiteral("PUSHC 0\nPOPNJUMP 4\nPUSHC 1\nJUMP 5\nPUSHC 2")), 2);

  // The auxiliary stack keeps values by kind; an empty one reads as 0.
  Run("PUSHAUXTOS\nPOPSTORE 3\nPUSHC 4\nPUSHAUX\nPUSHC$ \"t\"\nPUSHAUX$\nPUSHAUXTOS\nPOPSTORE$ 4\n"
      "POPAUX\nPUSHAUXTOS\nPOPSTORE 5\nPOPAUX");
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->GetGlobalNum(3), 0);
  EXPECT_EQ(vm->GetGlobalStr(4), QStringLiteral("t"));
  EXPECT_EQ(vm->GetGlobalNum(5), 4);
  EXPECT_EQ(vm->AuxStackIdx(), 0);
}

TEST_F(VmTest, DataReadAndRestore) {
  vm->DataStmts = {{'n', 1}, {'$', 2}};
  const char* code = "JUMP 3\nNOP 42\nNOP \"x\\0y\"\nREAD 3\nREAD$ 4\nRESTORE\nREAD 5\nREAD 6";
  Run(code);
  EXPECT_EQ(vm->GetGlobalNum(3), 42);
  EXPECT_EQ(vm->GetGlobalStr(4), QStringLiteral("x"));
  EXPECT_EQ(vm->GetGlobalNum(5), 42);
  EXPECT_EQ(Message(), "Invalid data type for READ instruction");
  EXPECT_EQ(vm->ReadIdx, 1);  // a failed READ leaves the index
  // Clear does not reset the index: a second run reads on.
  Run("READ$ 3\nREAD 4");
  EXPECT_EQ(vm->GetGlobalStr(3), QString());
  EXPECT_EQ(Message(), "READ past DATA");
}

// A compiled function "sub@nn" (a - b) and a caller, as the compiler lays
// them out: the head is a JUMP over the body, INITFUNC follows it.
const char* kSubProgram = R"(
  JUMP 6          ; 0: head of sub@nn
  INITFUNC 1      ; 1
  PUSH -263       ; a
  PUSH -262       ; b
  SUB
  RETFUNCTION     ; 5
  PUSHC 10        ; 6
  PUSHC 4
  PUSHC 2
  CALL 1
  POPSTORE 3
)";

TEST_F(VmTest, UserFunctionsAndSubroutines) {
  UserFunction("sub@nn", 0);
  Run(kSubProgram);
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->GetGlobalNum(3), 6);
  EXPECT_EQ(vm->StackTop(), 0);
  EXPECT_EQ(vm->BaseP(), 0);

  // Recursion: fact(n) = IF n <= 1 THEN 1 ELSE n * fact(n - 1); then a
  // function without arguments: its result goes where the count was.
  const char* rec = R"(
    JUMP 16         ; 0
    INITFUNC 0      ; 1
    PUSH -262
    PUSHC 1
    LE
    POPNJUMP 8
    PUSHC 1
    RETFUNCTION     ; 7
    PUSH -262       ; 8
    PUSH -262
    PUSHC 1
    SUB
    PUSHC 1
    CALL 1
    MUL
    RETFUNCTION     ; 15
    PUSHC 10        ; 16
    PUSHC 1
    CALL 1
    POPSTORE 3
    JUMP 25         ; 20
    INITFUNC 0      ; 21
    PUSHC 99
    RETFUNCTION
    END
    PUSHC 0         ; 25
    CALL 21
    POPSTORE 4
  )";
  Run(rec);
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->GetGlobalNum(3), 3628800);
  EXPECT_EQ(vm->GetGlobalNum(4), 99);
  EXPECT_EQ(vm->StackTop(), 0);

  // GOSUB / RETURN and the ON..GOSUB form POPNCALL (calls on 0).
  Run("PUSHC 1\nPOPNCALL 6\nPUSHC 0\nPOPNCALL 6\nCALL 6\nEND\n"
      "PUSH 3\nPUSHC 1\nADD\nPOPSTORE 3\nRETURN");
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->GetGlobalNum(3), 2);

  // RETURN leaves the auxiliary stack as its CALL found it: it drops what
  // the subroutine pushed.
  Run("PUSHC 7\nPUSHAUX\nCALL 6\nPUSHAUXTOS\nPOPSTORE 3\nEND\n"
      "PUSHC 8\nPUSHAUX\nPUSHC$ \"t\"\nPUSHAUX$\nRETURN");
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->GetGlobalNum(3), 7);
  EXPECT_EQ(vm->AuxStackIdx(), 1);
  // The subroutine drops its own selector but none of its caller's, which
  // lie at or below the floor its CALL set; RETURN lowers the floor again,
  // so the caller's POPAUX lines drop theirs.
  Run(R"(
    PUSHC 7
    PUSHAUX
    PUSHC 8
    PUSHAUX
    CALL 10
    PUSHAUXTOS      ; 5
    POPSTORE 3
    POPAUX
    POPAUX
    END
    PUSHC 9         ; 10
    PUSHAUX
    POPAUX 1
    POPAUX 1
    POPAUX
    RETURN
  )");
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->GetGlobalNum(3), 8);
  EXPECT_EQ(vm->AuxStackIdx(), 0);
  // A subroutine called with an empty auxiliary stack: a jump's drop finds
  // nothing of its own and drops nothing; the block's own POPAUX still
  // reports the empty stack.
  Run("CALL 2\nEND\nPOPAUX 1\nRETURN");
  EXPECT_EQ(vm->ErrorMessage(), QString());
  Run("CALL 2\nEND\nPOPAUX\nRETURN");
  EXPECT_EQ(Message(), "Auxiliary stack underflow");
  // A pointer cell CALL did not push names no depth: the stack stays.
  Run("PUSHC 5\nPUSHAUX\nPUSHC 7\nPUSHC 1\nCALLEX# \"handle#@n\"\nRETURN\nEND\n"
      "PUSHAUXTOS\nPOPSTORE 3");
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->GetGlobalNum(3), 5);
  EXPECT_EQ(vm->AuxStackIdx(), 1);

  // A return address from the stack is checked before the jump.
  Run("PUSHC 100\nPUSHC 1\nCALLEX# \"handle#@n\"\nRETURN");
  EXPECT_EQ(Message(), "Invalid return address");
  EXPECT_TRUE(vm->ErrorMessage().contains(QStringLiteral("ASM[3]")));
}

TEST_F(VmTest, BuiltinCalls) {
  // Arguments pass in order, only the field of each cell's kind set.
  Run(R"(
    PUSHC 2
    PUSHC 3
    PUSHC 2
    CALLEX "add@nn"
    POPSTORE 3
    PUSHC 1.5
    PUSHC$ "t"
    PUSHC 7
    PUSHC 1
    CALLEX# "handle#@n"
    PUSHC 3
    CALLEX$ "fields$@n$#"
    POPSTORE$ 4
    PUSHC$ "a"
    PUSHC$ "b"
    PUSHC 2
    CALLEX$ "cat$@$$"
    POPSTORE$ 5
  )");
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->GetGlobalNum(3), 5);
  EXPECT_EQ(vm->GetGlobalStr(4), QStringLiteral("1.5/0/ 0/0/t 0/7/"));
  EXPECT_EQ(vm->GetGlobalStr(5), QStringLiteral("ab"));
  EXPECT_EQ(vm->StackTop(), 0);

  // A missing key fails only when the call runs.
  Run("END\nCALLEX \"nope@\"");
  EXPECT_EQ(vm->ErrorMessage(), QString());
  Run("PUSHC 0\nCALLEX \"nope@\"");
  EXPECT_EQ(Message(), "There is no function with such arguments.");
  // Keys are exact: another letter case is another key.
  Run("PUSHC 0\nCALLEX \"BOOM@\"");
  EXPECT_EQ(Message(), "There is no function with such arguments.");
  Run(", 3\nPUSHC 0\nCALLEX \"boom@\"");
  EXPECT_EQ(vm->ErrorMessage(), Report(2, 0, 3, "Far call error (boom@): bad thing"));
  Run("PUSHC 5\nCALLEX \"add@nn\"");
  EXPECT_EQ(Message(), "Stack underflow");
}

TEST_F(VmTest, IndirectCalls) {
  UserFunction("sub@nn", 0);
  // Key, arguments, count = arguments + 1. A user target runs through its frame.
  Run(R"(
    JUMP 6
    INITFUNC 1
    PUSH -263
    PUSH -262
    SUB
    RETFUNCTION
    PUSHC$ "sub@nn"
    PUSHC 10
    PUSHC 4
    PUSHC 3
    I_CALL
    POPSTORE 3
    PUSHC$ "add@nn"
    PUSHC 1
    PUSHC 2
    PUSHC 3
    I_CALL
    POPSTORE 4
    PUSHC$ "note$@$"
    PUSHC 12
    PUSHC 2
    I_CALL
    POPSTORE$ 5
  )");
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->GetGlobalNum(3), 6);
  EXPECT_EQ(vm->GetGlobalNum(4), 3);
  EXPECT_EQ(gNotes, QStringList{QStringLiteral("0")});  // "$" of a number: its empty text
  EXPECT_EQ(vm->StackTop(), 0);

  struct Case { const char* code; const char* msg; };
  const Case cases[] = {
      {"PUSHC$ \"add@nn\"\nPUSHC 1\nPUSHC 2\nI_CALL",
       "Total of arguments mismatch in ICALL instruction"},
      {"PUSHC$ \"nope@\"\nPUSHC 1\nI_CALL", "There is no function with such arguments."},
      {"PUSHC 0\nI_CALL", "Stack underflow"},
      {"PUSHC 1\nPUSHC 5\nPUSHC 2\nI_CALL", "Stack type mismatch"},
  };
  for (const Case& c : cases) {
    Run(c.code);
    EXPECT_EQ(Message(), c.msg) << c.code;
  }
}

TEST_F(VmTest, OnCallLeavesOneCellPerTarget) {
  // ON sel CALL t1, t2, t3 with sel = 2, run twice in a loop: only t2 runs
  // and, with a POP after each ONCALLEX, the stack ends empty.
  const char* code = R"(
    JUMP 24
    INITFUNC 0         ; 1: t1
    PUSHC$ "t1 "
    PUSHC 1
    PRINT
    PUSHC 1
    RETFUNCTION
    ENDFUNCTION
    JUMP 24            ; 8
    INITFUNC 0         ; 9: t2
    PUSHC$ "t2 "
    PUSHC 1
    PRINT
    PUSH -262
    RETFUNCTION
    ENDFUNCTION
    JUMP 24            ; 16
    INITFUNC 0         ; 17: t3
    PUSHC$ "t3 "
    PUSHC 1
    PRINT
    PUSHC 3
    RETFUNCTION
    ENDFUNCTION
    PUSHC 2            ; 24
    POPSTORE 0
    PUSHC 2
    POPSTORE 3         ; loop counter
    PUSH 0             ; 28
    PUSHC 1
    NE
    PUSH 0
    PUSHC$ "t1@n"
    PUSHC 2
    ONCALLEX
    POP
    PUSH 0
    PUSHC 2
    NE
    PUSH 0
    PUSHC$ "t2@n"
    PUSHC 2
    ONCALLEX
    POPSTORE 4
    PUSH 0
    PUSHC 3
    NE
    PUSH 0
    PUSHC$ "t3@n"
    PUSHC 2
    ONCALLEX
    POP
    PUSH 3
    PUSHC 1
    SUB
    POPSTORE 3
    PUSH 3
    POPNJUMP 59
    JUMP 28
    PUSHC 0           ; 59: built-in targets, wanted and not
    PUSHC 5
    PUSHC$ "note@n"
    PUSHC 2
    ONCALLEX
    POPSTORE 5
    PUSHC 1
    PUSHC 6
    PUSHC$ "note@n"
    PUSHC 2
    ONCALLEX
    POPSTORE 6
  )";
  UserFunction("t1@n", 0);
  UserFunction("t2@n", 8);
  UserFunction("t3@n", 16);
  Run(code);
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(out, QStringLiteral("t2 t2 "));
  EXPECT_EQ(vm->GetGlobalNum(4), 2);  // t2 received the selector
  EXPECT_EQ(vm->StackTop(), 0);
  EXPECT_EQ(gNotes, QStringList{QStringLiteral("5")});
  EXPECT_EQ(vm->GetGlobalNum(5), -1);
  EXPECT_EQ(vm->GetGlobalNum(6), 0);

  ASSERT_TRUE(vm->LoadSource({{QStringLiteral("PUSHC 1"), atkNone}}));
  for (TAsmToken t : {atkOnCallFarP, atkOnCallFarS}) {
    vm->ExecuteProgram();
    TInstr ins;
    TExec::GetHandler(t)(*vm, ins);
    EXPECT_TRUE(vm->ErrorMessage().contains(QStringLiteral("functions is not yet implemented")));
  }
}

TEST_F(VmTest, ExecuteFunctionNestsAndRestoresRegisters) {
  // twice@n(a) = add(a, a); ev@n(a) = I_CALL twice(a) + 1.
  const char* code = R"(
    JUMP 8
    INITFUNC 0       ; 1: twice@n
    PUSH -262
    PUSH -262
    PUSHC 2
    CALLEX "add@nn"
    RETFUNCTION
    ENDFUNCTION
    JUMP 17          ; 8
    INITFUNC 0       ; 9: ev@n
    PUSHC$ "twice@n"
    PUSH -262
    PUSHC 2
    I_CALL
    PUSHC 1
    ADD
    RETFUNCTION
    PUSHC 7          ; 17: the main program calls BASIC back through a built-in
    PUSHC 9
    PUSHC 2
    CALLEX "reenter@nn"
    POPSTORE 3
    PUSHC 1
  )";
  UserFunction("twice@n", 0);
  UserFunction("ev@n", 8);
  Run(code);
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->GetGlobalNum(3), 7015);  // outer argument intact, ev(7) = 15
  EXPECT_EQ(vm->StackTop(), 1);
  EXPECT_TRUE(vm->Ended());

  // After the end: runs, keeps the end flag, leaves the stack as it was.
  const TExprKind num = ekNumber;
  TAsmData arg = TAsmData::Number(20), ret;
  ret.s = QStringLiteral("old");
  vm->ExecuteFunction(9, 1, &num, std::span<const TAsmData>(&arg, 1), ekNumber, ret);
  EXPECT_EQ(ret.n, 41);
  EXPECT_EQ(ret.s, QString());
  EXPECT_TRUE(vm->Ended());
  EXPECT_EQ(vm->StackTop(), 1);
  EXPECT_EQ(vm->IP(), 24);

  // Missing parameters arrive as cleared cells.
  ret = TAsmData();
  vm->ExecuteFunction(9, 1, &num, {}, ekNumber, ret);
  EXPECT_EQ(ret.n, 1);

  // A wrong result kind is a runtime error and yields nothing.
  ret = TAsmData();
  ret.n = -5;
  vm->ExecuteFunction(9, 1, &num, std::span<const TAsmData>(&arg, 1), ekString, ret);
  EXPECT_EQ(Message(), "Stack type mismatch");
  EXPECT_EQ(ret.n, -5);
  EXPECT_EQ(vm->StackTop(), 1);

  // An entry that is no INITFUNC, or outside the program.
  for (int entry : {0, 17, -1, 1000}) {
    out.clear();
    vm->ExecuteFunction(entry, 0, nullptr, {}, ekNumber, ret);
    EXPECT_EQ(Message(), "Entry point is not a function address in function call by address.");
    EXPECT_EQ(vm->StackTop(), 1);
    EXPECT_EQ(vm->IP(), 24);
  }
}

TEST_F(VmTest, ExecuteFunctionEndsAndFailuresStayInside) {
  // f: END ends only the function; g: a runtime error; h: ERR propagates.
  const char* code = R"(
    JUMP 14
    INITFUNC 0   ; 1: f
    END
    ENDFUNCTION
    JUMP 14      ; 4
    INITFUNC 0   ; 5: g
    POP
    POP
    POP
    POP
    ENDFUNCTION
    JUMP 14      ; 11
    INITFUNC 0   ; 12: h
    ERR "gone"
    PUSHC 1      ; 14
    POPSTORE 3
  )";
  Run(code);
  TAsmData ret;
  ret.n = 8;
  vm->ExecuteFunction(1, 0, nullptr, {}, ekNumber, ret);
  EXPECT_EQ(ret.n, 8);
  EXPECT_EQ(vm->StackTop(), 0);
  EXPECT_EQ(vm->ErrorMessage(), QString());
  vm->ExecuteFunction(5, 0, nullptr, {}, ekNumber, ret);
  EXPECT_EQ(Message(), "Stack underflow");
  EXPECT_TRUE(vm->Ended());  // the program had ended before
  try {
    vm->ExecuteFunction(12, 0, nullptr, {}, ekNumber, ret);
    FAIL() << "ERR must throw";
  } catch (const EBasicError& e) {
    EXPECT_TRUE(e.Message().endsWith(QStringLiteral("RUNTIME ERROR: gone")));
  }
  EXPECT_EQ(vm->StackTop(), 0);
  EXPECT_EQ(vm->BaseP(), 0);
  EXPECT_EQ(vm->IP(), 17);
}

TEST_F(VmTest, ErrAndEscapingExceptions) {
  ASSERT_TRUE(vm->LoadSource(Code(", 4\nERR \"Syntax error in CALL\"")));
  try {
    vm->ExecuteProgram();
    FAIL() << "ERR must throw";
  } catch (const EBasicError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("RUNTIME ERROR: Syntax error in CALL"));
  }
  EXPECT_EQ(vm->ErrorMessage(), QStringLiteral("RUNTIME ERROR: Syntax error in CALL"));
  EXPECT_TRUE(vm->Ended());

  // A failure escaping a handler (here the message pump after PRINT).
  ui.ThrowInPump = true;
  ASSERT_TRUE(vm->LoadSource(Code(", 2\nPUSHC 1\nPUSHC 1\nPRINT")));
  EXPECT_THROW(vm->ExecuteProgram(), std::runtime_error);
  EXPECT_EQ(vm->ErrorMessage().toStdString(), "Unexpected error at ASM[3] Source[2]: pump failed");
}

TEST_F(VmTest, TimeoutAndProgressHook) {
  // A loop of 70,000 instructions ends normally while the clock stands still...
  const char* code = R"(
    PUSHC 10000
    POPSTORE 3
    PUSH 3
    PUSHC 1
    SUB
    POPSTORE 3
    PUSH 3
    POPNJUMP 9
    JUMP 2
  )";
  vm->TimeOut = 1;
  int steps = 0;
  vm->CallbackProc = [&steps] { ++steps; };
  Run(code);
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(steps, 2 + 10000 * 7 - 1 + 1);  // the last JUMP is skipped, the sentinel counts
  // ...and fails with "Script timeout" within 10,000 instructions once a second passed.
  vm->CallbackProc = nullptr;
  ASSERT_TRUE(vm->LoadSource(Code("PUSHC 1001\nPUSHC 1\nCALLEX \"tick@n\"\nPOP\nJUMP 4")));
  try {
    vm->ExecuteProgram();
    FAIL() << "expected a timeout";
  } catch (const EBasicError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Script timeout"));
  }
  EXPECT_TRUE(vm->Ended());
  // Recorded, so that the host never reports the run as completed.
  EXPECT_EQ(vm->ErrorMessage(), QStringLiteral("Script timeout"));
  EXPECT_EQ(vm->IP(), 4);  // the 10,000th instruction was a JUMP to 4

  // An event function checks after every instruction and ends silently.
  const char* fn = "JUMP 5\nINITFUNC 0\nPUSHC 2000\nPUSHC 1\nCALLEX \"tick@n\"\nJUMP 2";
  ASSERT_TRUE(vm->LoadSource(Code(fn)));
  vm->Clear();
  TAsmData ret;
  ret.n = 3;
  vm->ExecuteFunction(1, 0, nullptr, {}, ekNumber, ret);
  EXPECT_EQ(ret.n, 3);
  EXPECT_EQ(vm->ErrorMessage(), QString());
}

TEST_F(VmTest, PrintFormatting) {
  struct Case { const char* items; QString want; };
  const Case cases[] = {
      {"PUSHC 1\nPUSHC 3\nDIV\nPUSHC 1", QStringLiteral("0.3333333333333")},
      {"PUSHC 1e20\nPUSHC 1", QStringLiteral("1E20")},
      {"PUSHC 0.00001\nPUSHC 1", QStringLiteral("1E-5")},
      {"PUSHC 0.0001\nPUSHC 1", QStringLiteral("0.0001")},
      {"PUSHC 2\nPUSHC 1", QStringLiteral("2")},
      {"PUSHC 0\nINV\nPUSHC 1", QStringLiteral("0")},
      {"PUSHC 0.1\nPUSHC 0.2\nADD\nPUSHC 1", QStringLiteral("0.3")},
      {"PUSHC$ \"A\"\nPUSHC$ \",\"\nPUSHC$ \"B\"\nPUSHC$ \",\"\nPUSHC 4",
       QStringLiteral("A    B    ")},
      {"PUSHC$ \"A\"\nPUSHC$ \";\"\nPUSHC$ \"B\"\nPUSHC 3", QStringLiteral("AB")},
      {"PUSHC$ \"12345\"\nPUSHC$ \",\"\nPUSHC 2", QStringLiteral("12345")},
      {"PUSHC$ \"\"\nPUSHC$ \",\"\nPUSHC$ \"x\"\nPUSHC 3", QStringLiteral("     x")},
      {"PUSHC$ \"1234567\"\nPUSHC$ \",\"\nPUSHC 12\nPUSHC 3", QStringLiteral("1234567   12")},
      // a handle prints its n
      {"PUSHC 7\nPUSHC 1\nCALLEX# \"handle#@n\"\nPUSHC 1", QStringLiteral("0")},
      {"PUSHC 0", QString()},
  };
  for (const Case& c : cases) {
    out.clear();
    Run(QByteArray(c.items).append("\nPRINT").constData());
    EXPECT_EQ(vm->ErrorMessage(), QString()) << c.items;
    EXPECT_EQ(out, c.want) << c.items;
    EXPECT_EQ(vm->StackTop(), 0);
  }
  out.clear();
  Run("PUSHC$ \"A\"\nPUSHC$ \":\"\nPUSHC$ \"B\"\nPUSHC 3\nPRINT");
  EXPECT_EQ(Message(), "PRINT syntax mismatch");
  EXPECT_FALSE(out.startsWith(QLatin1Char('A')));
  Run("PUSHC 1\nPUSHC 3\nPRINT");
  EXPECT_EQ(Message(), "Print stack overflow");

  out.clear();
  Run("PUSHC$ \"x\"\nPUSHC 1\nPRINT\nCLS");
  EXPECT_EQ(out, QStringLiteral("x<CLS>"));

  // The process decimal separator applies.
  FormatSettings().DecimalSeparator = QLatin1Char(',');
  out.clear();
  Run("PUSHC 2.5\nPUSHC 1\nPRINT");
  FormatSettings().DecimalSeparator = QLatin1Char('.');
  EXPECT_EQ(out, QStringLiteral("2,5"));
}

TEST_F(VmTest, MessagePumpAfterPrint) {
  // Interval 50 ms: pumps at t=0 (first PRINT), not at +30, again at +60;
  // the tick is stored only when a pump happened.
  const char* code2 = R"(
    PUSHC$ "a"
    PUSHC 1
    PRINT
    PUSHC 30
    PUSHC 1
    CALLEX "tick@n"
    PUSHC 1
    PRINT
    PUSHC 30
    PUSHC 1
    CALLEX "tick@n"
    PUSHC 1
    PRINT
  )";
  Run(code2);
  EXPECT_EQ(ui.Pumps, 2);

  ui.Pumps = 0;
  Run("REFRESHRATE 0\nPUSHC 1\nPUSHC 1\nPRINT\nPUSHC 1\nPUSHC 1\nPRINT");
  EXPECT_EQ(ui.Pumps, 2);
  {
    TCallbackGuard guard;  // inside a guarded event callback no PRINT pumps
    ui.Pumps = 0;
    Run("REFRESHRATE 0\nPUSHC 1\nPUSHC 1\nPRINT");
    EXPECT_EQ(ui.Pumps, 0);
  }
  // Stop during a pump ends the run after the instruction that pumped.
  ui.OnPump = [this] { vm->Stop(); };
  Run("REFRESHRATE 0\nPUSHC 1\nPUSHC 1\nPRINT\nPUSHC 5\nPOPSTORE 3");
  EXPECT_EQ(vm->GetGlobalNum(3), 0);
  EXPECT_EQ(vm->IP(), 4);
}

TEST_F(VmTest, InputCallsTheNamedFunctionLater) {
  // got@n(a): stores a into global 3.
  const char* code = R"(
    JUMP 6
    INITFUNC 0
    PUSH -262
    POPSTORE 3
    PUSHC 0
    RETFUNCTION
    PUSHC 7          ; 6
    POPSTORE 3
    PUSHC$ "Cap"
    PUSHC$ "Prompt"
    PUSHC 2.5
    PUSHC$ "got@n"
    INPUT
    PUSH 3
    POPSTORE 4       ; the program runs on before the answer
    REFRESHRATE 0
    PUSHC 0
    PUSHC 1
    PRINT            ; the pump delivers the answer
  )";
  UserFunction("got@n", 0);
  ui.InputAnswers = {QStringLiteral(" 42.5 ")};
  Run(code);
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(ui.Asked, QStringList{QStringLiteral("Cap|Prompt|2.5")});
  EXPECT_EQ(vm->GetGlobalNum(4), 7);
  EXPECT_EQ(vm->GetGlobalNum(3), 42.5);

  // Not a number: 0; Cancel: nothing is called.
  ui.InputAnswers = {QStringLiteral("abc")};
  Run(code);
  EXPECT_EQ(vm->GetGlobalNum(3), 0);
  ui.InputAnswers = {std::nullopt};
  Run(code);
  EXPECT_EQ(vm->GetGlobalNum(3), 7);

  // INPUT$ into a built-in; a missing key is a runtime error.
  ui.InputAnswers = {QStringLiteral("hello")};
  Run("PUSHC$ \"c\"\nPUSHC$ \"p\"\nPUSHC$ \"d\"\nPUSHC$ \"note$@$\"\nINPUT$");
  ui.ProcessMessages();
  EXPECT_EQ(gNotes, QStringList{QStringLiteral("hello")});
  Run("PUSHC$ \"c\"\nPUSHC$ \"p\"\nPUSHC 0\nPUSHC$ \"none@n\"\nINPUT");
  EXPECT_EQ(Message(), "There is no function with such arguments.");
}

TEST_F(VmTest, InputAnswerFailuresAndLateAnswers) {
  // bad@n raises ERR: reported on the console, not thrown into the UI loop.
  const char* code = R"(
    JUMP 4
    INITFUNC 0
    ERR "nope"
    RETFUNCTION
    PUSHC$ "c"      ; 4
    PUSHC$ "p"
    PUSHC 1
    PUSHC$ "bad@n"
    INPUT
  )";
  UserFunction("bad@n", 0);
  ui.InputAnswers = {QStringLiteral("1")};
  Run(code);
  out.clear();
  EXPECT_NO_THROW(ui.ProcessMessages());
  EXPECT_EQ(out, QStringLiteral("*** Exception catched ***\r\nInstruction Pointer: [10]\r\n"
                                "Function entry: [0]\r\nLine: 0\r\n"
                                "Exception: \"RUNTIME ERROR: nope\""));
  // A built-in target that throws is reported the same way.
  ui.InputAnswers = {QStringLiteral("1")};
  Run("PUSHC$ \"c\"\nPUSHC$ \"p\"\nPUSHC$ \"\"\nPUSHC$ \"boom@\"\nINPUT$");
  out.clear();
  EXPECT_NO_THROW(ui.ProcessMessages());
  EXPECT_TRUE(out.contains(QStringLiteral("Exception: \"bad thing\"")));

  // An answer arriving after the machine is gone is dropped.
  ui.InputAnswers = {QStringLiteral("5")};
  Run(code);
  vm.reset();
  gVm = nullptr;
  EXPECT_NO_THROW(ui.ProcessMessages());
}

TEST_F(VmTest, TraceWatchDumpAndAssert) {
  QStringList names = {QStringLiteral("@0"), QStringLiteral("@1"), QStringLiteral("@2"),
                       QStringLiteral("@x"), QStringLiteral("@s$"), QStringLiteral("@h#")};
  vm->GlobalVarNames = &names;
  const char* code = R"(
    TRACEON
    , 1
    PUSHC 1.5
    POPSTORE 3
    PUSHC$ "hi"
    POPSTORE$ 4
    PUSHC$ "x"
    PUSHC$ "S$"
    PUSHC$ "nope"
    WATCH 3
    TRACE 3
    , 2
    PUSHC$ "nope"
    UNWATCH 1
    , 3
    PUSHC$ "here"
    DUMP
    PUSHC$ ""
    DUMP
    TRACE 5
    , 4
    UNWATCH 0
    TRACEOFF
    , 5
    PUSHC 0
    PUSHC$ "quiet"
    ASSERT
    TRACE 2
    PUSHC 0
    PUSHC$ "x must be set"
    ASSERT
    PUSHC 1
    POPSTORE 5
  )";
  Run(code);
  EXPECT_EQ(out.toStdString(),
            "[TRACE] Trace mode enabled (level 1)\r\n"
            "[TRACE] Line 1\r\n"
            "[WATCH] Added 3 variable(s) to watch list\r\n"
            "[TRACE] Trace level 3 (verbose)\r\n"
            "[TRACE] Line 2 | x=1.5, S$=\"hi\", nope=(not found)\r\n"
            "[UNWATCH] Removed 1 variable(s) from watch list\r\n"
            "[TRACE] Line 3 | x=1.5, S$=\"hi\"\r\n"
            "[DUMP] here (Line 3)\r\n"
            "  x = 1.5\r\n"
            "  s$ = \"hi\"\r\n"
            "  h# = nil\r\n"
            "[DUMP] Line 3\r\n"
            "  x = 1.5\r\n"
            "  s$ = \"hi\"\r\n"
            "  h# = nil\r\n"
            "[TRACE] Line 4\r\n"
            "[UNWATCH] Cleared all watched variables\r\n"
            "[TRACE] Trace mode disabled\r\n"
            "[TRACE] Trace level 2 (standard)\r\n"
            "[ASSERT FAILED] Line 5: x must be set\r\n");
  EXPECT_TRUE(vm->Ended());
  EXPECT_EQ(vm->GetGlobalNum(5), 0);
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->TraceLevel(), 2);
  EXPECT_EQ(vm->WatchValue(QStringLiteral("X")), QStringLiteral("1.5"));

  // Without a name list.
  vm->GlobalVarNames = nullptr;
  out.clear();
  Run("TRACE 1\nPUSHC$ \"\"\nDUMP");
  EXPECT_EQ(out.toStdString(), "[TRACE] Trace level 1 (basic)\r\n[DUMP] Line 5\r\n"
                               "  (GlobalVarNames not available)\r\n");
  EXPECT_EQ(vm->WatchValue(QStringLiteral("x")), QStringLiteral("?"));
}

TEST_F(VmTest, RunsWhatTheCompilerWrites) {
  // FOR i = 1 TO 4: s = s + twice(i): NEXT, twice() with a local and a
  // built-in call, DATA/READ and PRINT s, d, in the parser's form.
  TStringTokenList lines = Code(R"(
    ,
    PUSHC 0
    POPSTORE @s
    ,
    PUSHC 1
    PUSHC 1
    SUB
    POPSTORE @i
    PUSHC 4
    PUSHC 1
    FORCYCLE @i
    GE
    WHILE 8
    ,
    PUSH @s
    PUSH @i
    PUSHC 1
    CALLEX "twice@n"
    ADD
    POPSTORE @s
    ENDWHILE
    ,
    FUNCTION twice@n
    * 1 t  3 4 5 a *
    ,
    PUSH @a
    PUSH @a
    PUSHC 2
    CALLEX "add@nn"
    POPSTORE @t
    PUSH @t
    RETFUNCTION
    PUSHC 0
    RETFUNCTION
    ENDFUNCTION
    ,
    DATA 7
    READ @d
    ,
    PUSH @s
    PUSHC$ ","
    PUSH @d
    PUSHC 3
    PRINT
    END
  )");
  TCompiler compiler;
  ASSERT_EQ(compiler.Compile(lines, vm->ProgramFunctions), compOk)
      << compiler.ErrDetail.toStdString();
  vm->ProgramFunctions = compiler.ProgramFunctions;
  vm->DataStmts = compiler.DataStmts;
  vm->GlobalVarNames = &compiler.FGlobalVars;
  ASSERT_TRUE(vm->LoadSource(lines)) << vm->ErrorMessage().toStdString();
  vm->ExecuteProgram();
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(out, QStringLiteral("20   7"));
  EXPECT_EQ(vm->WatchValue(QStringLiteral("i")), QStringLiteral("5"));
  EXPECT_EQ(vm->StackTop(), 0);
}

// Timer pauses counted as the timer unit counts them: the timers stop at the
// first pause and run again when the last one ends with a resume.
struct TPauseProbe {
  int depth = 0;
  bool running = true;
  QStringList log;
  TPauseProbe() {
    TimerHooks().PauseAll = [this] {
      log << QStringLiteral("pause");
      if (depth++ == 0) running = false;
    };
    TimerHooks().ResumeAll = [this] {
      if (depth > 0 && --depth == 0) running = true;
      log << (running ? QStringLiteral("resume:running") : QStringLiteral("resume:stopped"));
    };
    TimerHooks().ReleasePause = [this] {
      if (depth > 0) --depth;
      log << QStringLiteral("release");
    };
  }
};

TEST_F(VmTest, Breakpoints) {
  TPauseProbe timers;
  const QByteArray code = R"(
    , 9
    PUSHC$ "check"
    PUSHC$ "a"
    PUSHC 1.25
    PUSHC$ "s$"
    PUSHC$ "t"
    PUSHC$ "h#"
    PUSHC 26
    PUSHC 1
    CALLEX# "handle#@n"
    BREAKPOINT 3
    PUSHC 1
    POPSTORE 3
  )";
  // Trace off: the operands go, nothing else happens.
  Run(code.constData());
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->StackTop(), 0);
  EXPECT_EQ(vm->GetGlobalNum(3), 1);
  EXPECT_TRUE(ui.Asked.isEmpty());
  EXPECT_TRUE(timers.log.isEmpty());

  // Trace on, answered Yes: the run waits for the answer, then goes on.
  ui.ConfirmAnswers = {true};
  out.clear();
  const QByteArray traced = QByteArray("TRACEON\n").append(code);
  Run(traced.constData());
  EXPECT_EQ(vm->ErrorMessage(), QString());
  EXPECT_EQ(vm->GetGlobalNum(3), 1);
  ASSERT_EQ(ui.Asked.size(), 1);
  EXPECT_EQ(ui.Asked[0].toStdString(),
            "BREAKPOINT at Line 9\r\n\r\nMessage: check\r\n\r\nVariables:\r\n"
            "  a = 1.25\r\n  s$ = \"t\"\r\n  h# = $0000001A\r\n"
            "\r\nPress YES to continue, NO to stop execution.");
  EXPECT_TRUE(out.contains(
      QStringLiteral("[BREAKPOINT] check (Line 9)\r\n[BREAKPOINT] Execution resumed\r\n")));
  EXPECT_EQ(timers.log.join(QLatin1Char(' ')), QStringLiteral("pause resume:running"));
  EXPECT_EQ(vm->ExecStatus(), esRun);

  // Answered No: the run ends there and the timers stay stopped.
  ui.Asked.clear();
  timers.log.clear();
  ui.ConfirmAnswers = {false};
  out.clear();
  Run("TRACEON\nPUSHC$ \"\"\nBREAKPOINT 0\nPUSHC 1\nPOPSTORE 3");
  EXPECT_EQ(vm->GetGlobalNum(3), 0);
  ASSERT_EQ(ui.Asked.size(), 1);
  EXPECT_EQ(ui.Asked[0],
            QStringLiteral("BREAKPOINT at Line 0\r\n\r\n"
                           "Press YES to continue, NO to stop execution."));
  EXPECT_TRUE(out.endsWith(QStringLiteral("[BREAKPOINT] Execution stopped by user\r\n")));
  EXPECT_EQ(timers.log.join(QLatin1Char(' ')), QStringLiteral("pause release"));
  EXPECT_FALSE(timers.running);
  EXPECT_EQ(timers.depth, 0);
}

TEST_F(VmTest, NestedBreakpointsKeepTheProgramWaiting) {
  TPauseProbe timers;
  // An event function with its own breakpoint runs while the main program
  // waits at one: the program waits until both dialogs are closed and the
  // timers run again only after the last.
  const char* code = R"(
    JUMP 6
    INITFUNC 0        ; 1: ev@n
    PUSHC$ "inner"
    BREAKPOINT 0
    PUSHC 0
    RETFUNCTION
    TRACEON           ; 6
    PUSHC$ "outer"
    BREAKPOINT 0
    PUSHC 1
    POPSTORE 3
  )";
  ui.ConfirmAnswers = {true, true};
  ui.OnPump = [this] {
    TAsmData ret;
    vm->ExecuteFunction(1, 0, nullptr, {}, ekNumber, ret);
  };
  Run(code);
  EXPECT_EQ(vm->GetGlobalNum(3), 1);
  EXPECT_EQ(ui.Asked.size(), 2);
  EXPECT_EQ(timers.log.join(QLatin1Char(' ')),
            QStringLiteral("pause pause resume:stopped resume:running"));
  EXPECT_EQ(vm->ExecStatus(), esRun);

  // A late answer to a machine that is gone touches nothing.
  ASSERT_TRUE(vm->LoadSource(
      Code("JUMP 6\nINITFUNC 0\nPUSHC$ \"\"\nBREAKPOINT 0\nPUSHC 0\nRETFUNCTION")));
  vm->SetTraceLevel(1);
  TAsmData ret;
  timers.log.clear();
  vm->ExecuteFunction(1, 0, nullptr, {}, ekNumber, ret);
  EXPECT_EQ(vm->ExecStatus(), esIdle);
  vm.reset();
  gVm = nullptr;
  EXPECT_NO_THROW(ui.ProcessMessages());
  EXPECT_EQ(timers.log, QStringList{QStringLiteral("pause")});
}

namespace {
const THandleKind kVmProbe{"vm-probe"};
struct TProbe : THandleObject {
  explicit TProbe(int* deaths) : deaths(deaths) {}
  ~TProbe() override { ++*deaths; }
  int* deaths;
};
}  // namespace

TEST(VmRegistry, TagsStaleHandlesAndSafety) {
  int deaths = 0;
  TGarbageCollector gc;
  TGarbageCollector* const previous = GarbageCollector;
  GarbageCollector = &gc;
  auto* a = gc.Add(RegisterHandle(new TProbe(&deaths), kVmProbe), QStringLiteral("BASIC_DICT"));
  gc.Add(RegisterHandle(new TProbe(&deaths), kVmProbe), QStringLiteral("BASIC_DICT"));
  auto* c = gc.Add(RegisterHandle(new TProbe(&deaths), kVmProbe));
  const THandle ida = a->Handle();
  EXPECT_EQ(ResolveHandle<TProbe>(ida, kVmProbe), a);
  EXPECT_EQ(gc.CountByTag(QStringLiteral("BASIC_DICT")), 2);
  EXPECT_TRUE(gc.ContainsTag(kDefaultGcTag));
  gc.Collect(QStringLiteral("BASIC_DICT"));
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(ResolveHandle<TProbe>(ida, kVmProbe), nullptr);  // stale after free
  EXPECT_EQ(gc.Count(), 1);

  // A plain pointer and nil are refused; a disabled registry takes anything unregistered.
  int plain = 0;
  const auto message = [&](auto&& add) {
    try {
      add();
    } catch (const EBasicError& e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_EQ(message([&] { gc.Add(&plain); }),
            QStringLiteral("TGarbageCollector.Add: not an Object"));
  EXPECT_EQ(message([&] { gc.Add(static_cast<TProbe*>(nullptr)); }),
            QStringLiteral("TGarbageCollector.Add: cannot add nil object"));
  gc.SetEnabled(false);
  EXPECT_EQ(gc.Add(&plain), &plain);
  EXPECT_EQ(gc.Add(static_cast<TProbe*>(nullptr)), nullptr);
  gc.SetEnabled(true);
  EXPECT_EQ(gc.Count(), 1);

  // An object freed behind the registry's back leaves it, so it is never freed twice.
  FreeHandleObject(c);
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(gc.Count(), 0);
  gc.Add(RegisterHandle(new TProbe(&deaths), kVmProbe));
  gc.CollectAll();
  EXPECT_EQ(deaths, 4);
  GarbageCollector = previous;
}
