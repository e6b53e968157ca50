// The parser's driver and the statements that shape the program: the
// statement loop with its markers and labels, jumps and subroutines, IF
// blocks, the loops, SELECT blocks and user functions.
#include "core/parser.h"

#include <algorithm>

#include "core/compiler.h"
#include "core/names.h"
#include "core/numtext.h"
#include "core/utils.h"

namespace {

constexpr TBasTokenSet kLineEnd{btkCRLF, btkColon};
constexpr TBasTokenSet kStrSelector{btkCharArray, btkStrArray, btkStrFunction, btkStrIdentifier,
                                    btkString};
constexpr TBasTokenSet kNumSelector{btkFloat, btkIdentifier, btkInteger, btkNumFunction};
constexpr TBasTokenSet kFunctionName{btkNumFunction, btkPointerFunction, btkStrFunction};
constexpr TBasTokenSet kVariableName{btkIdentifier, btkStrIdentifier, btkPointerIdentifier};

}  // namespace

TBasicParser::TBasicParser() : exec(TExec::Create()) { ResetState(); }

TBasicParser::~TBasicParser() = default;

void TBasicParser::ResetState() {
  FBlocks.clear();
  inFunction = false;
  status = BasReady;
  lastErr.clear();
  fError = 0;
  errPos = 0;
  FDoubleCloseConsumed = false;
  FInLineIf = false;
  FStmtEnd = TStmtEnd::Plain;
  FDepth = 0;
  FStatementPos.clear();
}

// ---------------------------------------------------------------- driver

int TBasicParser::Compile(const QString& input, QStringList* debug, TStringTokenList& INTOutput,
                          TStringTokenList& ASMOutput, const TFunctionTable& libFuncs) {
  ResetState();
  lexer.LoadProg(input);
  TMPOutput.clear();
  if (lexer.Error()) {
    lastErr = lexer.ErrorMessage();
    fError = 1;
    errPos = 0;
    errLine = 1;
    status = BasTerminated;
    return -1;
  }
  try {
    if (lexer.TotalTokens() >= TBasicLexer::kMaxTokens) Fail(QStringLiteral("Source code too big"));
    PrepareParens();
    do {
      ParseNextStatement();
    } while (status != BasTerminated);
  } catch (const TParseStop&) {
    errLine = TUtils::FindLine(input, errPos);
    return -errLine;
  }
  const QString unfinished = UnfinishedBlockMessage();
  if (!unfinished.isEmpty()) {
    lastErr = unfinished;
    ++fError;
    errPos = lexer.CurrPos();
    errLine = TUtils::FindLine(input, errPos);
    return -1;
  }
  INTOutput = TMPOutput;
  return BackEnd(libFuncs, true, debug, ASMOutput);
}

int TBasicParser::ProcessPostfixCode(const TStringTokenList& postFix, TStringTokenList& ASMOutput,
                                     const TFunctionTable& libFuncs, QStringList* debug) {
  ResetState();
  TMPOutput = postFix;
  return BackEnd(libFuncs, false, debug, ASMOutput);
}

// The statement marker; the source position of the statement it starts is
// kept to place errors of the compiler passes, which name statements.
void TBasicParser::EmitMarker() {
  FStatementPos.push_back(lexer.TokenInfo(lexer.CurrIP() + 1).pos);
  Emit(u",    ");
}

// Runs the compiler passes on TMPOutput and takes over their results, also
// after a failure. 0 on success, else the failing statement number (at least 1).
int TBasicParser::BackEnd(const TFunctionTable& libFuncs, bool fromSource, QStringList* debug,
                          TStringTokenList& ASMOutput) {
  TCompiler compiler;
  const TCompResult result = compiler.Compile(TMPOutput, libFuncs);
  int rc = 0;
  if (result != compOk) {
    rc = std::max(compiler.errLine, 1);
    errLine = rc;
    lastErr = fromSource && !compiler.ErrDetail.isEmpty() ? compiler.ErrDetail
                                                          : CompResultMessage(result);
    if (fromSource && std::size_t(rc) <= FStatementPos.size()) errPos = FStatementPos[rc - 1];
    status = BasTerminated;
  }
  ASMOutput = TMPOutput;
  if (debug) {
    debug->clear();
    for (const TStringToken& line : TMPOutput) debug->append(line.Str);
  }
  // A failed compilation leaves the loaded program's tables as they were.
  if (result == compOk) {
    exec->ReadIdx = 0;
    exec->DataStmts = std::move(compiler.DataStmts);
    exec->ProgramFunctions = std::move(compiler.ProgramFunctions);
    UserFunctionsTable = std::move(compiler.UserFunctionsTable);
    FGlobalVars = std::move(compiler.FGlobalVars);
  }
  return rc;
}

// Message for blocks still open, empty when none is: of the kinds open, the
// last in the order FOR, IF, WHILE, REPEAT, SELECT, DO.
QString TBasicParser::UnfinishedBlockMessage() const {
  bool open[6] = {};
  for (const TBlockEntry& b : FBlocks) open[int(b.kind)] = true;
  static const char* const messages[6] = {
      "Unfinished FOR command",    "Unfinished IF command",
      "Unfinished WHILE command (missing ENDWHILE/WEND)", "Unfinished REPEAT command",
      "Unfinished SELECT command", "Unfinished DO command"};
  for (int k = 5; k >= 0; --k)
    if (open[k]) return QString::fromLatin1(messages[k]);
  return QString();
}

void TBasicParser::ParseNextStatement() {
  ParseStatement();
  switch (Cur()) {
    case btkCRLF:
    case btkColon:
    case btkNull: return;
    case btkThen:
      if (FStmtEnd == TStmtEnd::Then) return;
      break;
    case btkInteger:
    case btkLabel:
      if (FStmtEnd == TStmtEnd::Label) return;
      break;
    default: break;
  }
  Fail(QStringLiteral("Syntax error"));
}

void TBasicParser::ParseStatement() {
  status = BasRunning;
  FStmtEnd = TStmtEnd::Plain;
  const TBasToken before = Cur();
  if (kLineEnd.Has(before)) {
    EmitMarker();
    FInLineIf = false;
  }
  Next();
  TBasToken t = Cur();
  if (t == btkFloat) Fail(QStringLiteral("Only integer type labels are allowed."));
  if (t == btkInteger && before == btkCRLF) {
    Emit(QString::number(qint64(lexer.CurrN())));  // line number: a label
    Next();
    t = Cur();
  }
  switch (t) {
    case btkCRLF:
    case btkColon: return;
    case btkNull:
      status = BasTerminated;
      if (inFunction) Fail(QStringLiteral("Function not completed by the end of the program"));
      Emit(u"END");
      return;
    case btkInteger:
    case btkLabel: ParseLabel(); return;
    case btkGoto: ParseJump(false); return;
    case btkGosub: ParseJump(true); return;
    case btkOn: ParseOn(); return;
    case btkReturn: ParseReturn(); return;
    case btkIf: ParseIf(); return;
    case btkElse: ParseElse(); return;
    case btkEndIf: ParseEndIf(); return;
    case btkWhile: ParseWhile(); return;
    case btkEndWhile: ParseEndWhile(); return;
    case btkDo: ParseDo(); return;
    case btkLoop: ParseLoop(); return;
    case btkRepeat: ParseRepeat(); return;
    case btkUntil: ParseUntil(); return;
    case btkFor: ParseFor(); return;
    case btkNext:
    case btkEndFor: ParseNext(); return;
    case btkSelect: ParseSelect(); return;
    case btkCase: ParseCase(); return;
    case btkEndSelect: ParseEndSelect(); return;
    case btkBreak: ParseLoopExit(true); return;
    case btkContinue: ParseLoopExit(false); return;
    case btkFunction: ParseFunction(); return;
    case btkEndFunction: ParseEndFunction(); return;
    case btkEnd: ParseEnd(); return;
    case btkIdentifier:
    case btkStrIdentifier:
    case btkStrArray:
    case btkCharArray:
    case btkPointerIdentifier:
    case btkPointerArray:
    case btkPointerArrayPtr:
    case btkPointerArrayStr:
    case btkLet: ParseAssignment(); return;
    case btkNumFunction:
    case btkStrFunction:
    case btkPointerFunction: ParseCallStatement(); return;
    case btkPrint: ParsePrint(false); return;
    case btkPrintLn: ParsePrint(true); return;
    case btkInput: ParseInput(); return;
    case btkData: ParseData(); return;
    case btkRead: ParseRead(); return;
    case btkRestore:
      Emit(u"RESTORE");
      Next();
      return;
    case btkCls:
      Emit(u"CLS");
      Next();
      return;
    case btkDump: ParseDump(); return;
    case btkTrace: ParseTrace(); return;
    case btkTraceOn:
      Emit(u"TRACE 1");
      Next();
      return;
    case btkTraceOff:
      Emit(u"TRACE 0");
      Next();
      return;
    case btkWatch: ParseWatch(false); return;
    case btkUnwatch: ParseWatch(true); return;
    case btkBreakPoint: ParseBreakpoint(); return;
    case btkRefreshRate: ParseRefreshRate(); return;
    case btkAssert: ParseAssert(); return;
    default:
      Fail(QStringLiteral("Invalid instruction: \"") % lexer.CurrView() % QLatin1Char('"'));
  }
}

// ---------------------------------------------------------------- labels and jumps

// Label number of the current token: a line number is its value; a name is
// hashed upper-cased with its colon, so GOTO Loop and loop: agree.
std::int32_t TBasicParser::LabelNumber() const {
  switch (Cur()) {
    case btkInteger: return std::int32_t(lexer.CurrN());
    case btkIdentifier: return TUtils::GPTStrHash(QString(UpperName(lexer.CurrView()) % u":"));
    default: return TUtils::GPTStrHash(UpperName(lexer.CurrView()));
  }
}

// An integer or a name: with a colon where a statement begins is a label
// definition; directly after THEN, a jump. The cursor stays on the label.
void TBasicParser::ParseLabel() {
  const std::int32_t n = LabelNumber();
  if (lexer.PrevTok() == btkThen) {
    if (n == 0) Fail(QStringLiteral("Unknown label"));
    EmitOp(u"JUMP", QString::number(n));
  } else {
    Emit(QString::number(n));
  }
  FStmtEnd = TStmtEnd::Label;
}

void TBasicParser::ParseJump(bool gosub) {
  if (inFunction)
    Fail(gosub ? QStringLiteral("GOSUB inside a function") : QStringLiteral("GOTO inside a function"));
  Next();
  if (Cur() != btkInteger && Cur() != btkIdentifier) Fail(QStringLiteral("Label expected"));
  const std::int32_t n = LabelNumber();
  if (n == 0) Fail(QStringLiteral("Unknown label"));
  EmitOp(gosub ? u"CALL" : u"JUMP", QString::number(n));
  Next();
}

// ON n GOTO/GOSUB l1, l2, ... and ON n CALL f1, f2, ...: target k runs when
// n equals k. For GOSUB and CALL the selector waits on the auxiliary stack,
// which a target leaves as it found it, so after a target returns no later
// test can match again.
void TBasicParser::ParseOn() {
  Next();
  ParseNumExpr();
  const TBasToken kind = Cur();
  if (kind != btkGoto && kind != btkGosub && kind != btkCall)
    Fail(QStringLiteral("GOTO, GOSUB or CALL expected"));
  // ON ... GOTO may pick among labels of the same function (the compiler
  // refuses a target outside it). ON ... GOSUB may not: RETURN inside a
  // function ends the function, leaving the subroutine's return address.
  if (inFunction && kind == btkGosub) Fail(QStringLiteral("GOSUB inside a function"));
  Emit(kind == btkGoto ? u"POPSTORE @0" : u"PUSHAUX");
  const char16_t* selector = kind == btkGoto ? u"PUSH @0" : u"PUSHAUXTOS";
  int k = 0;
  do {
    Next();
    ++k;
    if (kind == btkCall) {
      if (Cur() != btkIdentifier) Fail(QStringLiteral("Function name expected"));
      Emit(selector);
      EmitNumber(k);
      Emit(u"NE");
      Emit(selector);
      EmitText(QString(LowerName(lexer.CurrView()) % u"@n"));
      EmitNumber(2);
      Emit(u"ONCALLEX");
    } else {
      if (Cur() != btkInteger && Cur() != btkIdentifier) Fail(QStringLiteral("Label expected"));
      const std::int32_t n = LabelNumber();
      if (n == 0) Fail(QStringLiteral("Invalid label"));
      Emit(selector);
      EmitNumber(k);
      Emit(u"NE");
      EmitOp(kind == btkGoto ? u"ONGOTO" : u"ONGOSUB", QString::number(n));
    }
    Next();
  } while (Cur() == btkComma);
  if (kind == btkGosub) Emit(u"POPAUX");
  if (kind == btkCall) {
    // A taken target left its result: drop it. Nothing was left when the
    // selector matched no target; then skip to the next statement.
    for (int j = 1; j <= k; ++j) {
      Emit(u"PUSHAUXTOS");
      EmitNumber(j);
      Emit(u"EQ");
      if (j > 1) Emit(u"OR");
    }
    Emit(u"POPAUX");
    Emit(u"POPNJUMP_CRLF");
    Emit(u"POP");
  }
}

void TBasicParser::ParseReturn() {
  Next();
  if (!inFunction) {
    // No selector pops: which SELECT blocks a RETURN leaves depends on its
    // GOSUB (a subroutine may stand in blocks its caller entered), so the
    // machine drops the selectors pushed since the call.
    Emit(u"RETURN");
    return;
  }
  if (kLineEnd.Has(Cur())) Fail(QStringLiteral("Return value expected"));
  switch (lastFunc) {
    case btkStrFunction: ParseStrExpr(); break;
    case btkPointerFunction: ParsePtrExpr(); break;
    default: ParseNumExpr(); break;
  }
  EmitSelectorPops(0);
  Emit(u"RETFUNCTION");
}

// ---------------------------------------------------------------- blocks

void TBasicParser::OpenBlock(TBlock kind, TExprKind selType) {
  if (FBlocks.size() >= kMaxBlockDepth) Fail(QStringLiteral("Blocks nested too deeply"));
  TBlockEntry entry;
  entry.kind = kind;
  entry.selType = selType;
  FBlocks.push_back(std::move(entry));
}

bool TBasicParser::InnermostIs(TBlock kind) const {
  return !FBlocks.empty() && FBlocks.back().kind == kind;
}

// Blocks cannot open or close inside the conditional part of a one-line IF.
void TBasicParser::RefuseInLineIf() {
  if (FInLineIf) Fail(QStringLiteral("Block statement not allowed after THEN"));
}

// A statement that leaves SELECT blocks drops their selectors.
void TBasicParser::EmitSelectorPops(std::size_t fromDepth) {
  for (std::size_t i = fromDepth; i < FBlocks.size(); ++i)
    if (FBlocks[i].kind == TBlock::Select) Emit(u"POPAUX 1");
}

void TBasicParser::ParseIf() {
  Next();
  ParseCondition();
  if (Cur() != btkThen) Fail(QStringLiteral("THEN expected"));
  if (kLineEnd.Has(lexer.NextTok())) {
    RefuseInLineIf();
    OpenBlock(TBlock::If);
    Emit(u"POPNJUMP_ENDIF");
    Next();
  } else {
    // One-line IF: the rest of the line up to the next statement is conditional.
    Emit(u"POPNJUMP_CRLF");
    FInLineIf = true;
    FStmtEnd = TStmtEnd::Then;
  }
}

void TBasicParser::ParseElse() {
  RefuseInLineIf();
  if (!InnermostIs(TBlock::If)) Fail(QStringLiteral("Misplaced ELSE"));
  Next();
  if (Cur() != btkIf) {
    Emit(u"ELSE");
    return;
  }
  Emit(u"ELSEIFTEST");
  Next();
  ParseCondition();
  Emit(u"ELSEIFBODY");
  if (Cur() != btkThen) Fail(QStringLiteral("THEN expected"));
  FStmtEnd = TStmtEnd::Then;
}

void TBasicParser::ParseEndIf() {
  RefuseInLineIf();
  if (!InnermostIs(TBlock::If)) Fail(QStringLiteral("Misplaced ENDIF"));
  FBlocks.pop_back();
  Emit(u"ENDIF");
  Next();
}

void TBasicParser::ParseWhile() {
  RefuseInLineIf();
  OpenBlock(TBlock::While);
  const auto m = TMPOutput.size();
  Next();
  ParseCondition();
  EmitOp(u"WHILE", QString::number(m));
}

void TBasicParser::ParseEndWhile() {
  RefuseInLineIf();
  if (!InnermostIs(TBlock::While)) Fail(QStringLiteral("Misplaced ENDWHILE/WEND"));
  FBlocks.pop_back();
  Emit(u"ENDWHILE");
  Next();
}

void TBasicParser::ParseRepeat() {
  RefuseInLineIf();
  OpenBlock(TBlock::Repeat);
  Emit(u"REPEAT");
  Next();
}

void TBasicParser::ParseUntil() {
  RefuseInLineIf();
  if (!InnermostIs(TBlock::Repeat)) Fail(QStringLiteral("Misplaced UNTIL"));
  FBlocks.pop_back();
  Next();
  const auto m = TMPOutput.size();
  ParseCondition();
  EmitOp(u"UNTIL", QString::number(m));
}

// DO / DO WHILE c / DO UNTIL c. Every DO line receives "go on looping".
void TBasicParser::ParseDo() {
  RefuseInLineIf();
  OpenBlock(TBlock::Do);
  Next();
  const auto m = TMPOutput.size();
  switch (Cur()) {
    case btkCRLF:
    case btkColon: EmitOp(u"DO_START", QString::number(m)); return;
    case btkWhile:
      Next();
      ParseCondition();
      EmitOp(u"DO_WHILE", QString::number(m));
      return;
    case btkUntil:
      Next();
      ParseCondition();
      Emit(u"NOT");
      EmitOp(u"DO_UNTIL", QString::number(m));
      return;
    default: Fail(QStringLiteral("Syntax error in DO"));
  }
}

// LOOP / LOOP UNTIL c / LOOP WHILE c. Every LOOP line receives "leave".
void TBasicParser::ParseLoop() {
  RefuseInLineIf();
  if (!InnermostIs(TBlock::Do)) Fail(QStringLiteral("LOOP without DO"));
  FBlocks.pop_back();
  Next();
  const auto m = TMPOutput.size();
  switch (Cur()) {
    case btkCRLF:
    case btkColon: EmitOp(u"LOOP_END", QString::number(m)); return;
    case btkUntil:
      Next();
      ParseCondition();
      EmitOp(u"LOOP_UNTIL", QString::number(m));
      return;
    case btkWhile:
      Next();
      ParseCondition();
      Emit(u"NOT");
      EmitOp(u"LOOP_WHILE", QString::number(m));
      return;
    default: Fail(QStringLiteral("Syntax error in LOOP"));
  }
}

// FOR v = a TO b [STEP [-]s] is a WHILE loop: v := a - s before it; the
// condition adds s to v and tests b >= v (b <= v for a negative step).
void TBasicParser::ParseFor() {
  RefuseInLineIf();
  OpenBlock(TBlock::For);
  Next();
  switch (Cur()) {
    case btkIdentifier: break;
    case btkStrIdentifier: Fail(QStringLiteral("FOR loop variable cannot be a string"));
    case btkPointerIdentifier: Fail(QStringLiteral("FOR loop variable cannot be a pointer"));
    default: Fail(QStringLiteral("Numeric variable expected in FOR loop"));
  }
  const QStringView var = lexer.CurrView();
  FBlocks.back().forVar = LowerName(var);
  Next();
  if (Cur() != btkEqual) Fail(QStringLiteral("= expected after FOR variable"));
  Next();
  ParseNumExpr();
  const std::size_t placeholder = TMPOutput.size();
  EmitNumber(1);
  Emit(u"SUB");
  EmitVar(u"POPSTORE", var);
  const std::size_t m = TMPOutput.size();
  if (Cur() != btkTo) Fail(QStringLiteral("TO expected in FOR loop"));
  Next();
  ParseNumExpr();
  double step = 1;
  if (Cur() == btkStep) {
    Next();
    const bool negative = Cur() == btkMinus;
    if (negative) Next();
    if (Cur() != btkInteger && Cur() != btkFloat) Fail(QStringLiteral("Numeric STEP value expected"));
    step = negative ? -lexer.CurrN() : lexer.CurrN();
    if (step == 0) Fail(QStringLiteral("STEP value cannot be zero"));
    Next();
  }
  EmitNumber(step);
  TMPOutput[placeholder] = TMPOutput.back();
  EmitVar(u"FORCYCLE", var);
  Emit(step > 0 ? u"GE" : u"LE");
  EmitOp(u"WHILE", QString::number(m));
}

void TBasicParser::ParseNext() {
  RefuseInLineIf();
  if (!InnermostIs(TBlock::For)) Fail(QStringLiteral("NEXT/ENDFOR without FOR"));
  const QString var = FBlocks.back().forVar;
  FBlocks.pop_back();
  Next();
  if (Cur() == btkIdentifier) {
    if (!SameNameIgnoringCase(lexer.CurrView(), var))
      Fail(QStringLiteral("NEXT variable does not match FOR variable"));
    Next();
  }
  if (!kLineEnd.Has(Cur())) Fail(QStringLiteral("Syntax error in NEXT/ENDFOR"));
  Emit(u"ENDWHILE    ");
}

void TBasicParser::ParseLoopExit(bool isBreak) {
  std::size_t i = FBlocks.size();
  while (i > 0) {
    const TBlock k = FBlocks[i - 1].kind;
    if (k != TBlock::If && k != TBlock::Select) break;
    --i;
  }
  if (i == 0) Fail(isBreak ? QStringLiteral("Misplaced BREAK") : QStringLiteral("Misplaced CONTINUE"));
  EmitSelectorPops(i);
  Emit(isBreak ? u"BREAK" : u"CONTINUE");
  Next();
}

// SELECT [CASE] selector: the selector waits on the auxiliary stack; each
// CASE compares it with its values.
void TBasicParser::ParseSelect() {
  RefuseInLineIf();
  Next();
  if (Cur() == btkCase) Next();
  TExprKind kind = ekNumber;
  if (kStrSelector.Has(Cur())) {
    kind = ekString;
    ParseStrExpr();
    Emit(u"PUSHAUX$");
  } else if (kNumSelector.Has(Cur())) {
    ParseNumExpr();
    Emit(u"PUSHAUX");
  } else {
    Fail(QStringLiteral("Syntax error in SELECT"));
  }
  if (!kLineEnd.Has(Cur())) Fail(QStringLiteral("Syntax error in SELECT"));
  OpenBlock(TBlock::Select, kind);
  const bool atLineStart = Cur() == btkCRLF;
  Next();
  if (atLineStart && Cur() == btkInteger) {
    // The first CASE carries a line number: its marker and label go here.
    lexer.PutBack();
    EmitMarker();
    Next();
    Emit(QString::number(qint64(lexer.CurrN())));
    Next();
    FStmtEnd = TStmtEnd::Label;
  }
  if (Cur() != btkCase) Fail(QStringLiteral("Expected a CASE"));
  lexer.PutBack();
}

void TBasicParser::ParseCase() {
  RefuseInLineIf();
  if (!InnermostIs(TBlock::Select) || FBlocks.back().caseElse)
    Fail(QStringLiteral("Misplaced CASE"));
  const TExprKind selType = FBlocks.back().selType;
  Emit(u"CASESTART");
  Next();
  if (Cur() == btkElse) {
    FBlocks.back().caseElse = true;
    Emit(u"CASEELSE");
    Next();
  } else {
    for (bool first = true;; first = false) {
      const TExprKind kind = kStrSelector.Has(Cur()) ? ekString : ekNumber;
      if (kind != selType) Fail(QStringLiteral("Invalid expression type"));
      ParseExpr(kind);
      Emit(u"PUSHAUXTOS");
      Emit(kind == ekString ? u"EQ$" : u"EQ");
      if (!first) Emit(u"OR");
      if (Cur() != btkComma) break;
      Next();
    }
  }
  Emit(u"CASEEND");
  if (!kLineEnd.Has(Cur())) Fail(QStringLiteral("Syntax error in CASE"));
}

void TBasicParser::ParseEndSelect() {
  RefuseInLineIf();
  if (!InnermostIs(TBlock::Select)) Fail(QStringLiteral("Misplaced ENDSELECT"));
  FBlocks.pop_back();
  Emit(u"POPAUX");
  Next();
}

// ---------------------------------------------------------------- functions

// FUNCTION name(params) [LOCAL names]: the head line with the signature key,
// then the declaration line the compiler builds the frame from.
void TBasicParser::ParseFunction() {
  RefuseInLineIf();
  if (inFunction) Fail(QStringLiteral("Nested functions not allowed"));
  const QString unfinished = UnfinishedBlockMessage();
  if (!unfinished.isEmpty()) Fail(unfinished);
  inFunction = true;
  Next();
  if (!kFunctionName.Has(Cur())) Fail(QStringLiteral("Error in function declaration"));
  lastFunc = Cur();
  QString key = LowerName(lexer.CurrView()) % QLatin1Char('@');
  Next();
  QStringList params;
  if (Cur() == btkRoundClose) {
    Next();
  } else {
    do {
      if (!kVariableName.Has(Cur())) Fail(QStringLiteral("Error in function parameters declaration"));
      key.append(KindLetter(VariableKind(Cur())));
      params.append(LowerName(lexer.CurrView()));
      Next();
    } while (MoreInParens());
  }
  EmitOp(u"FUNCTION", key);
  QStringList locals;
  if (Cur() == btkLocal) {
    for (;;) {
      Next();
      if (!kVariableName.Has(Cur())) Fail(QStringLiteral("Expected a variable"));
      locals.append(lexer.CurrS());
      Next();
      if (Cur() != btkComma) break;
    }
  }
  QString decl = QStringLiteral("* ") % QString::number(locals.size()) % QLatin1Char(' ');
  for (auto it = locals.crbegin(); it != locals.crend(); ++it) decl += *it % QLatin1Char(' ');
  decl += QStringLiteral(" 3 4 5 ");
  for (auto it = params.crbegin(); it != params.crend(); ++it) decl += *it % QLatin1Char(' ');
  decl += QLatin1Char('*');
  Emit(decl);
}

void TBasicParser::ParseEndFunction() {
  RefuseInLineIf();
  if (!inFunction) Fail(QStringLiteral("Misplaced ENDFUNCTION"));
  const QString unfinished = UnfinishedBlockMessage();
  if (!unfinished.isEmpty()) Fail(unfinished);
  // The default result; a handle function returns nil: global cell 1 is
  // reserved and never written, so it holds a nil handle.
  switch (lastFunc) {
    case btkStrFunction: EmitText(u""); break;
    case btkPointerFunction: Emit(u"PUSH# @1"); break;
    default: EmitNumber(0); break;
  }
  Emit(u"RETFUNCTION");
  Emit(u"ENDFUNCTION");
  inFunction = false;
  Next();
}

void TBasicParser::ParseEnd() {
  Next();
  switch (Cur()) {
    case btkCRLF:
    case btkColon: Emit(u"END"); return;
    case btkFor: ParseNext(); return;
    case btkFunction: ParseEndFunction(); return;
    case btkIf: ParseEndIf(); return;
    case btkSelect: ParseEndSelect(); return;
    case btkWhile: ParseEndWhile(); return;
    default: Fail(QStringLiteral("Syntax error in END"));
  }
}
