// Compiler passes: intermediate code in, loadable code out.
#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>
#include <map>
#include <random>

#include "core/compiler.h"

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Feeds intermediate code to TCompiler and checks the loadable code that replaces it, or the
// result, statement number and ERR line of a failure. Ir turns text into the token list, CompileIr
// compiles that list in place, and the text checks go by line index, counted from 0 over the
// non-empty lines. Where the effect counts more than the text, RunLowered executes the lowered
// lines on a tiny stack machine and the tests compare the printed numbers. Built-ins are needed
// here just as names; none is called, so their body does nothing.
TAsmData Dummy(TArgs) { return {}; }

// A key is the name, an @ and one letter for each argument. The tests call and redeclare abs@n;
// chr$@n shows that an unused built-in still ends up in the compiler's own table.
TFunctionTable Builtins() {
  TFunctionTable t;
  t.Add(QStringLiteral("abs@n"), Dummy);
  t.Add(QStringLiteral("chr$@n"), Dummy);
  return t;
}

// Intermediate code written one instruction per line. A line may start with
// "name:" to name its index; "{name}" in any line is replaced by that index.
// Lines get the three trailing blanks the parser writes.
TStringTokenList Ir(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& l : lines) l = l.trimmed();
  // Empty lines are dropped before an index is taken, so a placeholder filled with nothing leaves
  // no line behind.
  lines.removeAll(QString());
  std::map<QString, int> anchors;
  static const QRegularExpression anchor(QStringLiteral("^([a-z]\\w*):\\s*"));
  // The names are gathered in a first pass so that a line can refer to an index further down. The
  // pattern wants a small letter first, so a numeric label such as 100 stays as it is.
  for (int k = 0; k < lines.size(); ++k) {
    const auto m = anchor.match(lines[k]);
    if (!m.hasMatch()) continue;
    anchors[m.captured(1)] = k;
    lines[k].remove(0, m.capturedLength());
  }
  TStringTokenList out;
  for (QString l : lines) {
    for (const auto& [name, index] : anchors)
      l.replace(QLatin1Char('{') + name + QLatin1Char('}'), QString::number(index));
    // Each line goes in with token 0, so the tokens that the tests find afterwards were set by the
    // compiler.
    out.push_back(TStringToken{l + QStringLiteral("   "), TAsmToken(0)});
  }
  return out;
}

QStringList Texts(const TStringTokenList& lines) {
  QStringList r;
  for (const TStringToken& l : lines) r << l.Str;
  return r;
}

// Keeps the compiler along with its output, because the tests read its tables, errLine and
// ErrDetail after the compilation.
struct TCompiled {
  TCompiler compiler;
  TStringTokenList lines;
  TCompResult result;
};

std::unique_ptr<TCompiled> CompileIr(const QString& text) {
  auto c = std::make_unique<TCompiled>();
  c->lines = Ir(text);
  c->result = c->compiler.Compile(c->lines, Builtins());
  return c;
}

// A small stand-in for the machine, enough to follow the control flow of
// lowered code on numeric globals: PRINT pops its count and that many values.
struct TMiniRun {
  std::vector<double> printed;
  int auxDepth = 0;
  bool ok = true;
};

// Executes one line per step until the index runs past the list. An exception thrown on the way
// becomes a test failure, and what was printed before it is kept. Locals and calls are not
// supported.
TMiniRun RunLowered(const TStringTokenList& lines) {
  TMiniRun run;
  std::vector<double> globals(kGlobalCells), stack, aux;
  TAsmLexer lexer;
  auto pop = [&] {
    if (stack.empty()) throw std::runtime_error("stack underflow");
    const double v = stack.back();
    stack.pop_back();
    return v;
  };
  try {
    int ip = 0;
    for (int steps = 0; ip < int(lines.size()); ++steps, ++ip) {
      // A wrongly lowered loop could run for ever; 10000 steps is far more than the programs here
      // need.
      if (steps > 10000) throw std::runtime_error("no end");
      lexer.LoadLine(lines[ip].Str);
      QString op, arg;
      int pos;
      TAsmToken kind, argKind;
      lexer.Advance(op, pos, kind);
      lexer.Advance(arg, pos, argKind);
      const int a = arg.toInt();
      // The right operand was pushed last and comes off first: PUSHC 5, PUSHC 1, SUB gives 5 - 1 =
      // 4.
      auto binary = [&](auto f) { const double r = pop(), l = pop(); stack.push_back(f(l, r)); };
      switch (kind) {
        case atkComma: case atkComment: case atkInteger: case atkEndIf: case atkRepeat:
        case atkEndFunction: case atkNop:
          break;
        case atkPushC: stack.push_back(arg.toDouble()); break;
        case atkPush: stack.push_back(globals.at(a)); break;
        case atkPopStore: globals.at(a) = pop(); break;
        // Takes the step on top, adds it to the variable and leaves the new value in the step's
        // place. With 5 (limit) and 1 (step) on the stack and i at 0, i becomes 1 and the stack
        // holds 5, 1, ready for the GE that asks 5 >= 1.
        case atkForCycle: globals.at(a) += stack.back(); stack.back() = globals.at(a); break;
        case atkAdd: binary([](double l, double r) { return l + r; }); break;
        case atkSub: binary([](double l, double r) { return l - r; }); break;
        case atkOr: binary([](double l, double r) { return l + r; }); break;
        case atkEq: binary([](double l, double r) { return double(l == r); }); break;
        case atkNe: binary([](double l, double r) { return double(l != r); }); break;
        case atkLt: binary([](double l, double r) { return double(l < r); }); break;
        case atkGe: binary([](double l, double r) { return double(l >= r); }); break;
        case atkNot: stack.push_back(double(pop() == 0)); break;
        // The loop adds 1 after each step, so the target is set one lower: JUMP 5 stores 4 and
        // goes on at 5.
        case atkJump: ip = a - 1; break;
        case atkPopnJump: if (pop() == 0) ip = a - 1; break;
        case atkPushAux: aux.push_back(pop()); break;
        case atkPushAuxTOS: stack.push_back(aux.at(aux.size() - 1)); break;
        // Drops one value whatever the operand, so the program's POPAUX and the POPAUX 1 of a stub
        // run alike.
        case atkPopAux: aux.pop_back(); break;
        // The count lies on top and the last value right below it, so the values are filled in
        // from the back and print in the order they were pushed.
        case atkPrint: {
          const int n = int(pop());
          std::vector<double> values(n);
          for (int k = n - 1; k >= 0; --k) values[k] = pop();
          run.printed.insert(run.printed.end(), values.begin(), values.end());
          break;
        }
        // Leaves the loop, so stubs placed after END are reached by jumps alone.
        case atkEnd: ip = int(lines.size()); break;
        // Block instructions such as WHILE or CASESTART must have been replaced by now; one that
        // is left ends the run as a failure.
        default: throw std::runtime_error("not loadable: " + lines[ip].Str.toStdString());
      }
    }
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
    run.ok = false;
  }
  run.auxDepth = int(aux.size());
  return run;
}

std::vector<double> Printed(const QString& ir) {
  auto c = CompileIr(ir);
  EXPECT_EQ(c->result, compOk) << c->compiler.ErrDetail.toStdString();
  return RunLowered(c->lines).printed;
}

using V = std::vector<double>;

}  // namespace

TEST(Compiler, ProgramIsRewrittenInPlace) {
  auto c = CompileIr(QStringLiteral(R"(
    ,
    PUSHC 5
    POPSTORE @X
    ,
    PUSH @x
    PUSHC 1
    CALLEX "abs@n"
    POPSTORE$ @y$
    ,
    FUNCTION add@nn
    * 1 t  3 4 5 b a *
    ,
    PUSH @a
    PUSH @B
    ADD
    POPSTORE @t
    PUSH$ @y$
    RETFUNCTION
    ENDFUNCTION
    ,
    100
    PUSH @x
    PUSHC 2
    PUSHC 2
    CALLEX "add@nn"
    POPSTORE @x
    JUMP 100
    ,
    DATA -2.5
    DATA$ "a\tb\"c"
    READ @n
    READ$ @s$
    END
  )"));
  ASSERT_EQ(c->result, compOk) << c->compiler.ErrDetail.toStdString();
  // Untouched lines keep their three trailing blanks, rewritten ones lose them. The function head
  // becomes JUMP 18, which carries the main program past the body to ENDFUNCTION, and the
  // declaration becomes INITFUNC with the count of locals. CALL 10 enters at that INITFUNC, while
  // the call of a built-in stays CALLEX by name.
  const QStringList want = {
      ", 1", "PUSHC 5   ", "POPSTORE 3", ", 2", "PUSH 3", "PUSHC 1   ", "CALLEX \"abs@n\"",
      "POPSTORE$ 4",
      ", 3", "JUMP 18", "INITFUNC 1", ", 4", "PUSH -263", "PUSH -262", "ADD   ", "POPSTORE -258",
      "PUSH$ 4", "RETFUNCTION   ", "ENDFUNCTION   ",
      ", 5", "100   ", "PUSH 3", "PUSHC 2   ", "PUSHC 2   ", "CALL 10", "POPSTORE 3", "JUMP 20",
      ", 6", "NOP -2.5", "NOP \"a\\tb\\\"c\"", "READ 5", "READ$ 6", "END   "};
  EXPECT_EQ(Texts(c->lines), want);
  EXPECT_EQ(c->lines[9].Token, atkJump);
  EXPECT_EQ(c->lines[10].Token, atkInitFunc);
  EXPECT_EQ(c->lines[19].Token, atkComma);

  const TCompiler& k = c->compiler;
  // The first three cells are reserved, so the program's first variable gets 3. @X and @x are one
  // variable, kept in small letters, and the others follow in the order they appear in the text.
  EXPECT_EQ(k.FGlobalVars, QStringList({"@0", "@1", "@2", "@x", "@y$", "@n", "@s$"}));
  const TLinkFunction* add = k.ProgramFunctions.Find(QStringLiteral("add@nn"));
  ASSERT_NE(add, nullptr);
  EXPECT_FALSE(add->FarCall);
  // One function has two indexes: 9 is the line of its head, now a jump, and 10 (Entry below) is
  // the INITFUNC line where calls enter.
  EXPECT_EQ(add->EntryIndex, 9);
  EXPECT_TRUE(k.ProgramFunctions.Contains(QStringLiteral("chr$@n")));
  ASSERT_TRUE(k.UserFunctionsTable.contains(QStringLiteral("add@nn")));
  const TFunctionData& fd = k.UserFunctionsTable[QStringLiteral("add@nn")];
  EXPECT_EQ(fd.Entry, 10);
  EXPECT_EQ(fd.ArgCount, 2);
  // DATA lines turn into NOP with the value as operand; the table notes the kind and the line, 28
  // and 29 in the list above.
  ASSERT_EQ(k.DataStmts.size(), 2u);
  EXPECT_EQ(k.DataStmts[0].DataType, 'n');
  EXPECT_EQ(k.DataStmts[0].DataPos, 28);
  EXPECT_EQ(k.DataStmts[1].DataType, '$');
  EXPECT_EQ(k.DataStmts[1].DataPos, 29);
}

TEST(Compiler, FrameOffsetsAndScopes) {
  // f(p1, p2$, p3#) LOCAL a, b: locals above the frame base, parameters below
  // the three frame cells; a local hides the global of the same name.
  auto c = CompileIr(QStringLiteral(R"(
    ,
    PUSHC 1
    POPSTORE @a
    FUNCTION f@n$#
    * 2 b a  3 4 5 p3# p2$ p1 *
    PUSH @a
    PUSH @b
    PUSH @p1
    PUSH$ @p2$
    PUSH# @p3#
    PUSH @3
    PUSH @5
    ENDFUNCTION
    PUSH @a
    END
  )"));
  ASSERT_EQ(c->result, compOk) << c->compiler.ErrDetail.toStdString();
  // Read from left to right, the names of the declaration get falling addresses: b -257, a -258,
  // the frame cells 3, 4 and 5 at -259 to -261, then p3# -262, p2$ -263 and p1 -264. The names
  // stand in reverse, so the first local declared is at -258 and the last parameter at -262.
  const QStringList got = Texts(c->lines).mid(5, 7);
  EXPECT_EQ(got, QStringList({"PUSH -258", "PUSH -257", "PUSH -264", "PUSH$ -263", "PUSH# -262",
                              "PUSH -259", "PUSH -261"}));
  EXPECT_EQ(c->lines[13].Str, QStringLiteral("PUSH 3"));
  const TFunctionData& fd = c->compiler.UserFunctionsTable[QStringLiteral("f@n$#")];
  EXPECT_EQ(fd.ArgCount, 3);
  EXPECT_EQ(fd.ArgType[0], ekNumber);
  EXPECT_EQ(fd.ArgType[1], ekString);
  EXPECT_EQ(fd.ArgType[2], ekPointer);
}

TEST(Compiler, ShortListBecomesEnd) {
  // A list of no lines or one line is replaced by a lone END, so the unknown variable in the
  // second text raises no error.
  for (const char* text : {"", "PUSH @nothing"}) {
    auto c = CompileIr(QString::fromLatin1(text));
    EXPECT_EQ(c->result, compOk);
    ASSERT_EQ(c->lines.size(), 1u);
    EXPECT_EQ(c->lines[0].Str, QStringLiteral("END"));
    EXPECT_EQ(c->lines[0].Token, atkEnd);
  }
}

TEST(Compiler, RegisterFuncData) {
  struct Case { const char* key; bool ok; const char* sig; int count; };
  // The count is the number of letters after the @: f@n$#x has four, and the $ in the name Get$ is
  // not among them. The signature comes back in small letters, or empty when the key has no @. An
  // expected count of -1 is not checked.
  const Case cases[] = {
      {"F@", true, "f@", 0},       {"f@n$#x", true, "f@n$#x", 4}, {"x", false, "", -1},
      {"abc", false, "", 0},       {"Get$@$", true, "get$@$", 1},
  };
  for (const Case& k : cases) {
    QString sig = QStringLiteral("old");
    std::uint16_t count = 99;
    TArgTypes types;
    types.fill(ekPointer);
    EXPECT_EQ(TCompiler::RegisterFuncData(QString::fromLatin1(k.key), sig, count, types), k.ok) << k.key;
    EXPECT_EQ(sig, QString::fromLatin1(k.sig)) << k.key;
    if (k.count >= 0) {
      EXPECT_EQ(count, k.count) << k.key;
    }
  }
  // An unknown letter counts but keeps the kind it had.
  QString sig;
  std::uint16_t count = 0;
  TArgTypes types;
  types.fill(ekPointer);
  TCompiler::RegisterFuncData(QStringLiteral("f@n?$"), sig, count, types);
  EXPECT_EQ(types[0], ekNumber);
  EXPECT_EQ(types[1], ekPointer);
  EXPECT_EQ(types[2], ekString);
}

TEST(Compiler, TwoOneLetterFunctionsDoNotCollide) {
  auto c = CompileIr(QStringLiteral(R"(
    FUNCTION f@
    * 0  3 4 5 *
    ENDFUNCTION
    FUNCTION g@
    * 0  3 4 5 *
    ENDFUNCTION
    END
  )"));
  ASSERT_EQ(c->result, compOk);
  EXPECT_TRUE(c->compiler.UserFunctionsTable.contains(QStringLiteral("f@")));
  EXPECT_TRUE(c->compiler.UserFunctionsTable.contains(QStringLiteral("g@")));
}

TEST(Compiler, LabelsResolveToFirstDefinition) {
  auto c = CompileIr(QStringLiteral(R"(
    ,
    7
    ,
    7
    JUMP 7
    CALL 7
    PUSH @0
    ONGOTO 7
    ONGOSUB 7
    RETURN
  )"));
  ASSERT_EQ(c->result, compOk);
  // The second 7 is neither an error nor a target. ONGOTO and ONGOSUB become POPNJUMP and
  // POPNCALL, and @0 needs no assignment because its cell is reserved.
  EXPECT_EQ(Texts(c->lines).mid(4, 5),
            QStringList({"JUMP 1", "CALL 1", "PUSH 0", "POPNJUMP 1", "POPNCALL 1"}));
}

TEST(Compiler, FunctionLimits) {
  // 256 parameters and locals in all compile; 257 do not.
  auto declare = [](int params, int locals) -> QString {
    QString key = QStringLiteral("f@") + QString(params, QLatin1Char('n'));
    QString decl = QStringLiteral("* ") + QString::number(locals) + QLatin1Char(' ');
    // The names go in from last to first, as in the other declarations here, so l1 is the first
    // local and p1 the first parameter.
    for (int k = locals; k >= 1; --k) decl += QStringLiteral("l%1 ").arg(k);
    decl += QStringLiteral(" 3 4 5 ");
    for (int k = params; k >= 1; --k) decl += QStringLiteral("p%1 ").arg(k);
    return QStringLiteral(",\nFUNCTION ") + key + QLatin1Char('\n') + decl +
           QStringLiteral("*\nPUSH @l1\nPUSH @p1\nENDFUNCTION\nEND");
  };
  auto ok = CompileIr(declare(200, 56));
  ASSERT_EQ(ok->result, compOk) << ok->compiler.ErrDetail.toStdString();
  EXPECT_EQ(ok->lines[2].Str, QStringLiteral("INITFUNC 56"));
  EXPECT_EQ(ok->lines[3].Str, QStringLiteral("PUSH -258"));
  EXPECT_EQ(ok->lines[4].Str, QStringLiteral("PUSH -461"));  // -262 - (200 - 1)
  // 200 + 57 = 257 is one cell too many; the ERR line takes the place of the declaration at index
  // 2.
  auto over = CompileIr(declare(200, 57));
  EXPECT_EQ(over->result, compFncParm);
  EXPECT_EQ(over->lines[2].Str,
            QStringLiteral("ERR \"Overflow of parameters and local variables in a function declaration\""));
}

TEST(Compiler, GlobalLimit) {
  auto program = [](int globals) -> QString {
    QString text = QStringLiteral(",\n");
    for (int k = 0; k < globals; ++k) text += QStringLiteral("PUSHC 1\nPOPSTORE @v%1\n").arg(k);
    return text + QStringLiteral("PUSH @v0\nEND");
  };
  auto fits = CompileIr(program(kGlobalCells - kReservedGlobals));
  ASSERT_EQ(fits->result, compOk);
  EXPECT_EQ(fits->compiler.FGlobalVars.size(), kGlobalCells);
  // The reserved cells count towards the total, which leaves 513 for the program. The names start
  // at @v0, so @v513 is the 514th and the first to be refused.
  auto over = CompileIr(program(kGlobalCells - kReservedGlobals + 1));
  EXPECT_EQ(over->result, compTooManyGlobals);
  EXPECT_EQ(over->compiler.errLine, 1);
  EXPECT_TRUE(over->compiler.ErrDetail.endsWith(QStringLiteral("@v513")));
  EXPECT_EQ(CompResultMessage(compTooManyGlobals), QStringLiteral("Too many global variables (at most 513)"));
}

// Failures: result, statement number, ERR line and its index, ErrDetail.
TEST(Compiler, Failures) {
  struct Case {
    const char* name;
    const char* ir;
    TCompResult result;
    int statement;
    int errAt;  // index of the ERR line after compilation
    const char* err;
    const char* detail;
  };
  // Statement numbers count the commas up to the fault. For a missing label, the number in the
  // message is the index of the jump and not the label: JUMP 5 at index 1 gives "Label not found:
  // 1", and ERR replaces the line after it, index 2. Unbalanced blocks put ERR at index 0.
  const Case cases[] = {
      {"read before any assignment", ",\nPUSH @z\n,\nEND", compVariable, 1, 1, "Unknown variable: @z",
       "Unknown variable: @z"},
      {"assigned only in a function", ",\nFUNCTION f@\n* 0  3 4 5 *\nPUSHC 1\nPOPSTORE @q\nENDFUNCTION\n,\n"
       "PUSH @q\nEND", compVariable, 1, 4, "Unknown variable: @q", "Unknown variable: @q"},
      {"same key twice", ",\nFUNCTION f@n\n* 0  3 4 5 a *\nENDFUNCTION\n,\nFUNCTION f@n\n* 0  3 4 5 b *\n"
       "ENDFUNCTION\nEND", compDupFunction, 2, 6, "Function overloading must change arguments type", ""},
      {"key of a built-in", ",\n,\nFUNCTION abs@n\n* 0  3 4 5 a *\nENDFUNCTION\nEND", compDupFunction, 2, 3,
       "Function overloading must change arguments type", ""},
      {"parameter and local alike", ",\nFUNCTION f@n\n* 1 a  3 4 5 a *\nENDFUNCTION\nEND", compDupVar, 1, 2,
       "Duplicated variable", ""},
      {"missing label", ",\nJUMP 5\n,\nEND", compLabel, 1, 2, "Label not found: 1", ""},
      {"last missing label sets the line", ",\nJUMP 5\nPUSHC 1\n,\nCALL 6\nPUSHC 1\nEND", compLabel, 2, 5,
       "Label not found: 4", ""},
      {"missing function", ",\nPUSHC 0\nCALLEX \"nope$@n\"\nPOP\nEND", compFunction, 1, 2,
       "There is no function with such arguments: nope$",
       "There is no function with such arguments: nope$"},
      {"unbalanced ELSE IF", ",\nPUSHC 1\nPOPNJUMP_ENDIF\nELSEIFTEST\nPUSHC 1\nENDIF\nEND",
       compUnbalancedIfElse, 1, 0, "Unbalanced ELSEIFTEST/ELSEIFBODY", ""},
      {"second ELSE", ",\nPUSHC 1\nPOPNJUMP_ENDIF\n,\nELSE\n,\nELSE\n,\nENDIF\nEND", compMispElse, 3, 6,
       "Misplaced ELSE", ""},
      {"ELSE IF after ELSE", ",\nPUSHC 1\nPOPNJUMP_ENDIF\n,\nELSE\n,\nELSEIFTEST\nPUSHC 1\nELSEIFBODY\n,\n"
       "ENDIF\nEND", compMispElseIf, 3, 6, "Misplaced ELSE IF", ""},
      {"unbalanced CASE", ",\nPUSHC 1\nPUSHAUX\n,\nCASESTART\nPUSHC 1\n,\nPOPAUX\nEND", compUnbalancedCases,
       1, 0, "Unbalanced CASESTART/CASEEND", ""},
      {"CASE ELSE before a CASE", ",\nPUSHC 1\nPUSHAUX\n,\nCASESTART\nCASEELSE\nCASEEND\n,\nCASESTART\n"
       "PUSHC 1\nCASEEND\n,\nPOPAUX\nEND", compMispCaseElse, 2, 5, "Misplaced CASE ELSE", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = CompileIr(QString::fromLatin1(k.ir));
    EXPECT_EQ(c->result, k.result);
    EXPECT_EQ(c->compiler.errLine, k.statement);
    ASSERT_LT(k.errAt, int(c->lines.size()));
    EXPECT_EQ(c->lines[k.errAt].Str, QStringLiteral("ERR \"%1\"").arg(QString::fromLatin1(k.err)));
    EXPECT_EQ(c->lines[k.errAt].Token, atkErr);
    EXPECT_EQ(c->compiler.ErrDetail, QString::fromLatin1(k.detail));
  }
}

TEST(Compiler, CallOperandNotALiteralFailsOnlyAtRun) {
  // The operand lacks its quotes. The line becomes an ERR, yet the result stays compOk, so the
  // error shows when the line is executed.
  auto c = CompileIr(QStringLiteral(",\nCALLEX abs@n\n,\nEND"));
  EXPECT_EQ(c->result, compOk);
  EXPECT_EQ(c->lines[1].Str, QStringLiteral("ERR \"Syntax error in CALL\""));
}

// Jumps may enter or leave a function body only within that same body;
// a subroutine call may leave it, since it comes back.
TEST(Compiler, JumpsAcrossFunctionBodiesAreRefused) {
  // %1 and %2 lie in the bodies of f and g, %3 in the main program. Label 10 belongs to f and
  // label 20 to the main program. The three places are in statements 2, 4 and 6, which is where
  // the expected numbers come from.
  const QString function = QStringLiteral(
      ",\nFUNCTION f@\n* 0  3 4 5 *\n,\n10\n%1\nENDFUNCTION\n"
      ",\nFUNCTION g@\n* 0  3 4 5 *\n,\n%2\nENDFUNCTION\n,\n20\n,\n%3\nEND");
  struct Case { const char* inF; const char* inG; const char* inMain; TCompResult result; int statement; };
  const Case cases[] = {
      {"JUMP 10", "", "", compOk, 0},           // inside the same body
      {"", "", "JUMP 10", compJumpIntoFunction, 6},
      {"", "", "CALL 10", compJumpIntoFunction, 6},
      {"", "PUSH @0\nONGOTO 10", "", compJumpIntoFunction, 4},
      {"PUSH @0\nONGOSUB 20", "", "", compOk, 0},  // a body may call a main subroutine
      {"PUSH @0\nONGOTO 10", "", "", compOk, 0},
      {"PUSH @0\nONGOTO 20", "", "", compJumpOutOfFunction, 2},
      {"", "JUMP 20", "", compJumpOutOfFunction, 4},
      {"", "10\nPUSH @0\nONGOTO 10", "", compOk, 0},  // g's own 10, not f's
      // The main program's own 10, not f's earlier one.
      {"", "", "10\nJUMP 10", compOk, 0},
      {"", "", "10\nCALL 10", compOk, 0},
      {"", "", "10\nPUSH @0\nONGOTO 20\nPUSH @0\nONGOTO 10", compOk, 0},
      {"", "", "PUSH @0\nONGOSUB 10\n,\n10\nRETURN", compOk, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.inF) + "|" + k.inG + "|" + k.inMain);
    auto c = CompileIr(function.arg(QString::fromLatin1(k.inF), QString::fromLatin1(k.inG),
                                     QString::fromLatin1(k.inMain)));
    EXPECT_EQ(c->result, k.result);
    if (k.result != compOk) {
      EXPECT_EQ(c->compiler.errLine, k.statement);
      EXPECT_EQ(c->compiler.ErrDetail, QString());
    }
  }
}

// Text that the parser never writes still ends in a result, inside the list.
TEST(Compiler, MalformedInputStaysInsideTheList) {
  const char* cases[] = {
      ",\nFUNCTION f@n",                                 // head on the last line
      ",\nFUNCTION f@n\nPUSHC 1\nEND",                   // no declaration line
      ",\nFUNCTION f@n\n* 0  3 4 5 a",                   // declaration without its "*"
      ",\nFUNCTION f@n\n* 0  3 4 5 *\nENDFUNCTION\nEND",  // key and parameters differ
      ",\nFUNCTION f@\n* 2 a  3 4 5 *\nENDFUNCTION\nEND",  // local count wrong
      ",\nFUNCTION f\n* 0  3 4 5 *\nENDFUNCTION\nEND",     // key without "@"
      ",\nFUNCTION f@\n* 0  3 4 5 *\nFUNCTION g@\n* 0  3 4 5 *\nENDFUNCTION\nEND",
      ",\nPUSHC 1\nWHILE 0\nPUSHC 1",                    // no ENDWHILE
      ",\nPUSHC 1\nWHILE 99\nENDWHILE\nEND",              // condition index outside
      ",\nPUSHC 1\nWHILE abc\nENDWHILE\nEND",
      ",\nREPEAT\nEND",
      ",\nDO_START 1\nCONTINUE\n,\nLOOP_END 1000\nEND",  // CONTINUE target outside
      ",\nBREAK\nEND",
      ",\nPUSHC 1\nPOPNJUMP_ENDIF\nEND",
      ",\nPUSHC 1\nPUSHAUX\nEND",
      ",\nDATA$ 12\nEND",
      ",\nDATA abc\nEND",
      ",\nPUSHC 1\nWHILE 1\nFUNCTION f@\n* 0  3 4 5 *\nENDWHILE\nENDFUNCTION\nEND",
      ",\nJUMP 9",                                       // failing jump on the last line
      ",\nCALLEX \"zz@n\"",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    auto c = CompileIr(QString::fromLatin1(text));
    EXPECT_NE(c->result, compOk);
    // The texts have at most two statements, hence the upper bound. The ERR line has to fit into
    // the existing list even when the failing line is the last and has none after it.
    EXPECT_GE(c->compiler.errLine, 1);
    EXPECT_LE(c->compiler.errLine, 2);
    bool hasErr = false;
    for (const TStringToken& l : c->lines) hasErr = hasErr || l.Token == atkErr;
    EXPECT_TRUE(hasErr);
  }
}

TEST(Compiler, NamesIgnoreTheLocale) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
  auto c = CompileIr(QStringLiteral(",\nPUSHC 1\nPOPSTORE @I\nPUSH @i\nEND"));
  // Restored before the first assertion, which may leave the test early.
  QLocale::setDefault(saved);
  ASSERT_EQ(c->result, compOk);
  EXPECT_EQ(c->lines[3].Str, QStringLiteral("PUSH 3"));
}

// Random lines from the parser's vocabulary, in any order: every compilation
// ends in a result, and loadable output jumps only to lines of the list (or
// the end sentinel just past it).
TEST(Compiler, RandomInputEndsInAResult) {
  const char* vocabulary[] = {
      ",", "PUSHC 1", "POPSTORE @a", "PUSH @a", "PUSH @b", "JUMP 7", "7", "CALL 7", "ONGOTO 7",
      "ONGOSUB 7", "FUNCTION f@n", "* 0  3 4 5 p *", "* 1 x  3 4 5 p *", "* 9", "ENDFUNCTION",
      "WHILE 0", "WHILE 3", "ENDWHILE", "REPEAT", "UNTIL 2", "DO_START 1", "DO_WHILE 2", "DO_UNTIL 40",
      "LOOP_END 4", "LOOP_UNTIL 3", "LOOP_WHILE 0", "BREAK", "CONTINUE", "POPNJUMP_ENDIF", "ELSEIFTEST",
      "ELSEIFBODY", "ELSE", "ENDIF", "PUSHAUX", "PUSHAUX$", "CASESTART", "CASEEND", "CASEELSE", "POPAUX",
      "POPNJUMP_CRLF", "CALLEX \"f@n\"", "CALLEX$ \"abs@n\"", "CALLEX", "DATA 1", "DATA$ \"x\"",
      "READ @a", "END", "", "\"open", "FUNCTION", "*", "FORCYCLE @p"};
  // The fixed seed repeats the same programs on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> length(0, 16), word(0, int(std::size(vocabulary)) - 1);
  for (int round = 0; round < 3000; ++round) {
    TStringTokenList lines;
    for (int n = length(random); n > 0; --n)
      lines.push_back(TStringToken{QString::fromLatin1(vocabulary[word(random)]), TAsmToken(0)});
    QStringList before = Texts(lines);
    TCompiler compiler;
    const TCompResult result = compiler.Compile(lines, Builtins());
    SCOPED_TRACE(before.join(QLatin1Char('|')).toStdString());
    if (result != compOk) {
      // 0 is allowed because a random text may fail before its first comma.
      EXPECT_GE(compiler.errLine, 0);
      EXPECT_LE(compiler.errLine, int(lines.size()));
      continue;
    }
    TAsmLexer lexer;
    for (const TStringToken& l : lines) {
      if (l.Token != atkJump && l.Token != atkPopnJump && l.Token != atkCallNear && l.Token != atkPopnCall)
        continue;
      bool ok = false;
      const int target = lexer.SecondArg(l.Str).toInt(&ok);
      // toInt fails on an operand that is missing or was left as a name; an index equal to the
      // list's size just ends the run.
      EXPECT_TRUE(ok && target >= 0 && target <= int(lines.size())) << l.Str.toStdString();
    }
  }
}

// --- blocks and loops -----------------------------------------------------------

TEST(CompilerBlocks, IfElseIfChainText) {
  // @x is read at index 1 and assigned at 17; the assignment further down is enough to make it
  // known.
  auto c = CompileIr(QStringLiteral(R"(
    ,
    PUSH @x
    POPNJUMP_ENDIF
    ,
    t1: ELSEIFTEST
    PUSH @x
    b1: ELSEIFBODY
    ,
    t2: ELSEIFTEST
    PUSH @x
    b2: ELSEIFBODY
    ,
    s: ELSE
    ,
    e: ENDIF
    ,
    PUSHC 0
    POPSTORE @x
    END
  )"));
  ASSERT_EQ(c->result, compOk);
  // An ELSEIFTEST ends the branch above it, so it becomes the jump to ENDIF at 14. A false
  // condition must land behind that jump: POPNJUMP 5 passes index 4 and starts the next test. The
  // last test goes to 13, just past the ELSE.
  EXPECT_EQ(Texts(c->lines).mid(2, 13),
            QStringList({"POPNJUMP 5", ", 2", "JUMP 14", "PUSH 3", "POPNJUMP 9", ", 3", "JUMP 14", "PUSH 3",
                         "POPNJUMP 13", ", 4", "JUMP 14", ", 5", "ENDIF   "}));
}

// x selects one branch of an IF / ELSE IF / ELSE chain, with an IF nested in
// the ELSE branch.
TEST(CompilerBlocks, IfChainsRunTheRightBranch) {
  const QString program = QStringLiteral(R"(
    ,
    PUSHC %1
    POPSTORE @x
    ,
    PUSH @x
    PUSHC 1
    EQ
    POPNJUMP_ENDIF
    PUSHC 10
    PUSHC 1
    PRINT
    ,
    ELSEIFTEST
    PUSH @x
    PUSHC 2
    EQ
    ELSEIFBODY
    PUSHC 20
    PUSHC 1
    PRINT
    ,
    ELSEIFTEST
    PUSH @x
    PUSHC 3
    EQ
    ELSEIFBODY
    PUSHC 30
    PUSHC 1
    PRINT
    ,
    ELSE
    ,
    PUSH @x
    PUSHC 5
    EQ
    POPNJUMP_ENDIF
    PUSHC 50
    PUSHC 1
    PRINT
    ,
    ENDIF
    PUSHC 40
    PUSHC 1
    PRINT
    ,
    ENDIF
    ,
    PUSHC 99
    PUSHC 1
    PRINT
    END
  )");
  // With 5 the outer ELSE runs and its nested IF too, giving 50 and then 40; with 4 the nested IF
  // is skipped. The 99 shows that the paths meet again after the outer ENDIF.
  const std::pair<int, V> cases[] = {{1, {10, 99}}, {2, {20, 99}}, {3, {30, 99}}, {4, {40, 99}},
                                     {5, {50, 40, 99}}};
  for (const auto& [x, want] : cases) EXPECT_EQ(Printed(program.arg(x)), want) << "x = " << x;
}

TEST(CompilerBlocks, IfWithoutElseIfs) {
  // %2 is either a plain statement mark or ELSE. As a mark it leaves both prints in the IF branch;
  // as ELSE it splits them.
  const QString program = QStringLiteral(R"(
    ,
    PUSHC %1
    POPNJUMP_ENDIF
    PUSHC 1
    PUSHC 1
    PRINT
    %2
    PUSHC 2
    PUSHC 1
    PRINT
    ,
    ENDIF
    PUSHC 3
    PUSHC 1
    PRINT
    END
  )");
  EXPECT_EQ(Printed(program.arg(1).arg(QStringLiteral(","))), V({1, 2, 3}));
  EXPECT_EQ(Printed(program.arg(0).arg(QStringLiteral(","))), V({3}));
  EXPECT_EQ(Printed(program.arg(1).arg(QStringLiteral("ELSE"))), V({1, 3}));
  EXPECT_EQ(Printed(program.arg(0).arg(QStringLiteral("ELSE"))), V({2, 3}));
}

TEST(CompilerBlocks, LineIfSkipsToTheNextStatement) {
  const QString program = QStringLiteral(
      ",\nPUSHC %1\nPOPNJUMP_CRLF\nPUSHC 1\nPUSHC 1\nPRINT\n,\nPUSHC 2\nPUSHC 1\nPRINT\nEND");
  EXPECT_EQ(Printed(program.arg(1)), V({1, 2}));
  EXPECT_EQ(Printed(program.arg(0)), V({2}));
  // Without a later statement marker the jump lands on the last line.
  auto c = CompileIr(QStringLiteral(",\nPUSHC 0\nPOPNJUMP_CRLF\nPUSHC 1\nEND"));
  EXPECT_EQ(c->lines[2].Str, QStringLiteral("POPNJUMP 4"));
}

TEST(CompilerBlocks, SelectWithCaseElse) {
  // SELECT x: CASE 1 / CASE 2, 3 / CASE ELSE / END SELECT, with a nested SELECT.
  const QString program = QStringLiteral(R"(
    ,
    PUSHC %1
    PUSHAUX
    ,
    CASESTART
    PUSHC 1
    PUSHAUXTOS
    EQ
    CASEEND
    ,
    PUSHC 10
    PUSHC 1
    PRINT
    ,
    CASESTART
    PUSHC 2
    PUSHAUXTOS
    EQ
    PUSHC 3
    PUSHAUXTOS
    EQ
    OR
    CASEEND
    ,
    PUSHC 7
    PUSHAUX
    ,
    CASESTART
    PUSHC 7
    PUSHAUXTOS
    EQ
    CASEEND
    PUSHC 77
    PUSHC 1
    PRINT
    ,
    POPAUX
    PUSHC 20
    PUSHC 1
    PRINT
    ,
    CASESTART
    CASEELSE
    CASEEND
    ,
    PUSHC 40
    PUSHC 1
    PRINT
    ,
    POPAUX
    ,
    PUSHC 99
    PUSHC 1
    PRINT
    END
  )");
  // 2 and 3 take the same branch through the OR. Its nested SELECT pushes 7, prints 77 and pops
  // the 7 again before 20 is printed.
  const std::pair<int, V> cases[] = {{1, {10, 99}}, {2, {77, 20, 99}}, {3, {77, 20, 99}}, {4, {40, 99}}};
  for (const auto& [x, want] : cases) {
    auto c = CompileIr(program.arg(x));
    ASSERT_EQ(c->result, compOk);
    const TMiniRun run = RunLowered(c->lines);
    EXPECT_EQ(run.printed, want) << "x = " << x;
    // Whichever branch ran, its way out must pass the POPAUX, or the selector would stay behind.
    EXPECT_EQ(run.auxDepth, 0) << "x = " << x;
  }
  auto c = CompileIr(program.arg(1));
  // The first CASESTART has no branch before it to leave, so it becomes a comment line.
  EXPECT_EQ(c->lines[4].Str, QStringLiteral(";First CASE"));
  EXPECT_EQ(c->lines[4].Token, atkComment);
}

// Each loop counts i up to 5 (a FOR from 1 to 5); the body CONTINUEs at 5
// and BREAKs at 7. A CONTINUE that skipped the exit condition would go on to
// 6 and 7; a loop without a condition ends only by the BREAK.
TEST(CompilerBlocks, BreakAndContinueInEveryLoop) {
  const QString counted = QStringLiteral("PUSH @i\nPUSHC 1\nADD\nPOPSTORE @i\n");
  const QString body = QStringLiteral(R"(
    ,
    PUSH @i
    PUSHC 5
    EQ
    POPNJUMP_ENDIF
    ,
    CONTINUE
    ,
    ENDIF
    ,
    PUSH @i
    PUSHC 7
    EQ
    POPNJUMP_ENDIF
    ,
    BREAK
    ,
    ENDIF
    ,
    PUSH @i
    PUSHC 1
    PRINT
  )");
  const QString below5 = QStringLiteral("c: PUSH @i\nPUSHC 5\nLT\n");
  const QString from5 = QStringLiteral("c: PUSH @i\nPUSHC 5\nGE\n");
  struct Case { const char* name; QString head, tail; V want; };
  // At 5 the CONTINUE goes to the condition, which ends the loop, so 4 is the last number before
  // 99. DO LOOP has no condition to ask: 5 is skipped, 6 is printed, and 7 reaches the BREAK.
  const V upTo4 = {1, 2, 3, 4, 99}, pastContinue = {1, 2, 3, 4, 6, 99};
  // FOR starts i one step low, 1 - 1 = 0, because FORCYCLE adds the step before each test; after
  // the CONTINUE at 5 it makes i 6, and 5 >= 6 fails. DO UNTIL and LOOP WHILE take their condition
  // through a NOT.
  const Case cases[] = {
      {"WHILE", below5 + "WHILE {c}\n" + counted, ",\nENDWHILE", upTo4},
      {"FOR", "PUSHC 1\nPUSHC 1\nSUB\nPOPSTORE @i\nc: PUSHC 5\nPUSHC 1\nFORCYCLE @i\nGE\nWHILE {c}\n", ",\nENDWHILE",
       upTo4},
      {"REPEAT", "REPEAT\n" + counted, ",\n" + from5 + "UNTIL {c}", upTo4},
      {"DO LOOP", "d: DO_START {d}\n" + counted, ",\nl: LOOP_END {l}", pastContinue},
      {"DO WHILE", below5 + "DO_WHILE {c}\n" + counted, ",\nl: LOOP_END {l}", upTo4},
      {"DO UNTIL", from5 + "NOT\nDO_UNTIL {c}\n" + counted, ",\nl: LOOP_END {l}", upTo4},
      {"LOOP UNTIL", "d: DO_START {d}\n" + counted, ",\n" + from5 + "LOOP_UNTIL {c}", upTo4},
      {"LOOP WHILE", "d: DO_START {d}\n" + counted, ",\n" + below5 + "NOT\nLOOP_WHILE {c}", upTo4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const QString program = QStringLiteral(",\n") + k.head + body + k.tail +
                            QStringLiteral("\n,\nPUSHC 99\nPUSHC 1\nPRINT\nEND");
    EXPECT_EQ(Printed(program), k.want);
  }
}

TEST(CompilerBlocks, BreakLeavesOnlyTheInnermostLoop) {
  // REPEAT (outer, twice) around WHILE 1 (inner, left by BREAK at once).
  auto c = CompileIr(QStringLiteral(R"(
    ,
    REPEAT
    PUSH @n
    PUSHC 1
    ADD
    POPSTORE @n
    ,
    c: PUSHC 1
    WHILE {c}
    ,
    PUSH @n
    PUSHC 1
    PRINT
    ,
    BREAK
    ,
    ENDWHILE
    ,
    u: PUSH @n
    PUSHC 2
    GE
    UNTIL {u}
    END
  )"));
  ASSERT_EQ(c->result, compOk);
  // The 2 proves that the outer REPEAT went round again after the inner BREAK.
  EXPECT_EQ(RunLowered(c->lines).printed, V({1, 2}));
  EXPECT_EQ(c->lines[14].Str, QStringLiteral("JUMP 17"));  // the line after ENDWHILE
}

// SELECT 1 around SELECT 2; ON x GOTO picks a label after the outer block
// (two selectors left), in it (one) or in the inner one (none).
TEST(CompilerBlocks, JumpsOutOfSelectDropTheirSelectors) {
  // ONGOTO jumps when the popped value is zero, so the tests use NE: with x = 1, 1 NE 1 is 0 and
  // label 10 is taken. With 5 none of them jumps.
  const QString program = QStringLiteral(R"(
    ,
    PUSHC 1
    PUSHAUX
    ,
    CASESTART
    PUSHC 1
    PUSHAUXTOS
    EQ
    CASEEND
    ,
    PUSHC 2
    PUSHAUX
    ,
    CASESTART
    PUSHC 2
    PUSHAUXTOS
    EQ
    CASEEND
    ,
    PUSHC %1
    POPSTORE @0
    PUSH @0
    PUSHC 1
    NE
    ONGOTO 10
    PUSH @0
    PUSHC 2
    NE
    ONGOTO 20
    PUSH @0
    PUSHC 3
    NE
    ONGOTO 30
    ,
    PUSHC 4
    PUSHC 1
    PRINT
    ,
    30
    PUSHC 3
    PUSHC 1
    PRINT
    ,
    POPAUX
    ,
    20
    PUSHC 2
    PUSHC 1
    PRINT
    ,
    POPAUX
    ,
    10
    PUSHC 1
    PUSHC 1
    PRINT
    END
  )");
  const std::pair<int, V> cases[] = {{1, {1}}, {2, {2, 1}}, {3, {3, 2, 1}}, {5, {4, 3, 2, 1}}};
  for (const auto& [x, want] : cases) {
    auto c = CompileIr(program.arg(x));
    ASSERT_EQ(c->result, compOk);
    const TMiniRun run = RunLowered(c->lines);
    EXPECT_EQ(run.printed, want) << "x = " << x;
    EXPECT_EQ(run.auxDepth, 0) << "x = " << x;
  }
  // The jumps that leave blocks go through stubs after the last line; the one
  // that stays in its block goes straight to its label.
  auto c = CompileIr(program.arg(1));
  ASSERT_EQ(c->result, compOk);
  const QStringList lines = Texts(c->lines);
  const int end = int(lines.indexOf(QRegularExpression(QStringLiteral("^END\\s*$"))));
  ASSERT_GT(end, 0);
  // The stub for label 10 (index 52) drops two selectors and begins right after END; the one for
  // label 20 (index 45) drops one and begins three lines later. That is why the two jumps below go
  // to end + 1 and end + 4.
  EXPECT_EQ(lines.mid(end + 1), QStringList({"POPAUX 1", "POPAUX 1", "JUMP 52", "POPAUX 1", "JUMP 45"}));
  EXPECT_EQ(lines[24], QStringLiteral("POPNJUMP %1").arg(end + 1));
  EXPECT_EQ(lines[28], QStringLiteral("POPNJUMP %1").arg(end + 4));
  EXPECT_EQ(lines[32], QStringLiteral("POPNJUMP 38"));
}

// Jumps that leave the same blocks for the same label share a stub; code
// that does not end with END gets one before the stubs.
TEST(CompilerBlocks, SelectorStubsAreShared) {
  auto c = CompileIr(QStringLiteral(R"(
    ,
    PUSHC 1
    PUSHAUX
    ,
    JUMP 10
    ,
    JUMP 10
    ,
    POPAUX
    ,
    10
    PUSHC 7
    PUSHC 1
    PRINT
  )"));
  ASSERT_EQ(c->result, compOk);
  const QStringList lines = Texts(c->lines);
  // Without the END added at 14 the run would fall from PRINT into the stub at 15. The stub's JUMP
  // 10 names the index of the label line, which here equals the label's number.
  EXPECT_EQ(lines.mid(14), QStringList({"END", "POPAUX 1", "JUMP 10"}));
  EXPECT_EQ(lines[4], QStringLiteral("JUMP 15"));
  EXPECT_EQ(lines[6], QStringLiteral("JUMP 15"));
  const TMiniRun run = RunLowered(c->lines);
  EXPECT_EQ(run.printed, V({7}));
  EXPECT_EQ(run.auxDepth, 0);
}

// A jump may not enter more SELECT blocks than it leaves (block A holds
// label 20 and block B with label 10; block C beside A holds label 30); a
// subroutine call may, as before. A jump within its block, or into a block
// beside it, needs no stub.
TEST(CompilerBlocks, JumpsIntoSelectBlocks) {
  const QString program = QStringLiteral(
      ",\n%1\n,\nPUSHC 1\nPUSHAUX\n,\n%2\n20\n,\nPUSHC 3\nPUSHAUX\n,\n10\n,\n%3\n,\nPOPAUX\n,\n"
      "POPAUX\n,\nPUSHC 2\nPUSHAUX\n,\n30\n%4\n,\nPOPAUX\nEND");
  struct Case {
    const char* before; const char* inA; const char* inB; const char* inC;
    TCompResult result;
    // The statement number of a refused jump, or the number of POPAUX lines expected in the stubs
    // of an accepted one.
    int statementOrPops;
  };
  // JUMP 20 from C leaves one block and enters one, so the selector count fits without a pop. JUMP
  // 10 from C would need two selectors and has one. JUMP 30 from B leaves two blocks and enters
  // one, so one selector is dropped.
  const Case cases[] = {
      {"JUMP 10", "", "", "", compJumpIntoSelect, 1},
      {"PUSH @0\nONGOTO 10", "", "", "", compJumpIntoSelect, 1},
      {"", "JUMP 10", "", "", compJumpIntoSelect, 3},
      {"", "", "", "JUMP 10", compJumpIntoSelect, 10},
      {"CALL 10", "", "", "", compOk, 0},
      {"", "", "JUMP 10", "", compOk, 0},
      {"", "", "", "JUMP 20", compOk, 0},
      {"", "", "JUMP 30", "", compOk, 1},  // leaves B and A, enters C
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.before) + "|" + k.inA + "|" + k.inB + "|" + k.inC);
    auto c = CompileIr(program.arg(QString::fromLatin1(k.before), QString::fromLatin1(k.inA),
                                   QString::fromLatin1(k.inB), QString::fromLatin1(k.inC)));
    EXPECT_EQ(c->result, k.result);
    if (k.result != compOk) {
      EXPECT_EQ(c->compiler.errLine, k.statementOrPops);
      EXPECT_EQ(c->compiler.ErrDetail, QString());
      continue;
    }
    const QStringList lines = Texts(c->lines);
    const int end = int(lines.indexOf(QRegularExpression(QStringLiteral("^END\\s*$"))));
    EXPECT_EQ(lines.mid(end + 1).count(QStringLiteral("POPAUX 1")), k.statementOrPops);
  }
}

TEST(Compiler, QuotedTextReadsBack) {
  // Covers the quote and the backslash, control characters, and a backslash before a letter that
  // forms no escape.
  const QString texts[] = {QStringLiteral("plain"), QStringLiteral("a\"b\\c"), QStringLiteral("\t\r\n\a\b\f\v"),
                           QStringLiteral("x\\qy")};
  TAsmLexer lexer;
  for (const QString& t : texts) {
    const QString line = QStringLiteral("ERR ") + AsmQuote(t);
    TAsmToken kind;
    QString text;
    int pos;
    lexer.LoadLine(line);
    lexer.Advance(text, pos, kind);
    lexer.Advance(text, pos, kind);
    EXPECT_EQ(kind, atkString);
    EXPECT_EQ(text, t);
    EXPECT_EQ(lexer.Position(), line.size());
  }
}
