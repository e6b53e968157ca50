// Appends to a text variable ("s$ = s$ + ...") grow the variable in place
// whatever is added, so a loop of n appends moves the text about log n
// times; joining a fresh copy would move it at every step.
#include <gtest/gtest.h>

#include "core/exec.h"
#include "core/parser.h"

namespace {

const QChar* gLastText = nullptr;
int gMoves = 0;

TAsmData BiStr(TArgs a) { return TAsmData::Text(QString::number(a[0].n)); }
TAsmData BiChr(TArgs a) { return TAsmData::Text(QString(QChar(char16_t(a[0].n)))); }
// Counts the calls whose text lies elsewhere than the last one's.
TAsmData BiMoved(TArgs a) {
  if (a[0].s.constData() != gLastText) ++gMoves;
  gLastText = a[0].s.constData();
  return TAsmData::Number(0);
}

// Runs `append` n times on a global and on a local, beside a reference that
// adds `added` through a variable; prints 3 when both texts equal it.
QString Program(const QString& append, const QString& added) {
  return QStringLiteral(R"(
FUNCTION twice$(x$)
  RETURN x$ + x$
ENDFUNCTION
FUNCTION build$(n) LOCAL s$, i
  FOR i = 1 TO n
    %1
    m = moved(s$)
  NEXT
  RETURN s$
ENDFUNCTION
n = 3000
s$ = "start"
ref$ = "start"
FOR i = 1 TO n
  %1
  m = moved(s$)
  p$ = %2
  ref$ = ref$ + p$
NEXT
ok = 0
IF s$ = ref$ THEN ok = 1
IF build$(n) = mid$(ref$, 5) THEN ok = ok + 2
PRINT ok
)")
      .arg(append, added);
}

TAsmData BiMid(TArgs a) { return TAsmData::Text(a[0].s.mid(qsizetype(a[1].n))); }

struct TRun {
  QString out;
  int moves = 0;
};

TRun RunAppends(const QString& source, bool hooks) {
  TBasicParser p;
  TStringTokenList intCode, asmCode;
  TFunctionTable builtins;
  builtins.Add(QStringLiteral("str$@n"), BiStr);
  builtins.Add(QStringLiteral("chr$@n"), BiChr);
  builtins.Add(QStringLiteral("mid$@$n"), BiMid);
  builtins.Add(QStringLiteral("moved@$"), BiMoved);
  TRun r;
  EXPECT_EQ(p.Compile(source, nullptr, intCode, asmCode, builtins), 0) << p.Error().toStdString();
  TExec& vm = *p.exec;
  vm.PrintProc = [&r](const QString* t) {
    if (t) r.out += *t;
  };
  vm.TimeOut = 0;
  if (hooks) vm.CallbackProc = [] {};
  EXPECT_TRUE(vm.LoadSource(asmCode));
  gMoves = 0;
  gLastText = nullptr;
  vm.ExecuteProgram();
  r.moves = gMoves;
  return r;
}

}  // namespace

TEST(VmAppend, AppendsGrowTheVariableInPlace) {
  const struct {
    const char* append;
    const char* added;
  } cases[] = {
      {"s$ = s$ + str$(i)", "str$(i)"},
      {"s$ = s$ + \"line \" + str$(i) + chr$(13)", "\"line \" + str$(i) + chr$(13)"},
      {"s$ = s$ + (\"<\" + str$(i) + \">\")", "\"<\" + str$(i) + \">\""},
      {"s$ = s$ / str$(i) + \";\"", "chr$(13) + chr$(10) + str$(i) + \";\""},
      {"s$ = s$ + twice$(str$(i))", "twice$(str$(i))"},
  };
  for (const auto& c : cases) {
    for (const bool hooks : {false, true}) {
      const TRun r = RunAppends(Program(QString::fromUtf8(c.append), QString::fromUtf8(c.added)), hooks);
      EXPECT_EQ(r.out, QStringLiteral("3")) << c.append << (hooks ? " (hooks)" : "");
      // 2 x 3000 appends: a text that grows by doubling moves some 30 times.
      EXPECT_LT(r.moves, 100) << c.append << (hooks ? " (hooks)" : "");
    }
  }
}
