#include "core/compiler.h"

#include <algorithm>

#include "core/names.h"

namespace {

const QString kErr = QStringLiteral("ERR ");

bool IsVariableLine(TAsmToken t) {
  switch (t) {
    case atkForCycle: case atkPopStore: case atkPopStorePtr: case atkPopStoreS:
    case atkPush: case atkPushPtr: case atkPushS: case atkRead: case atkReadS:
      return true;
    default:
      return false;
  }
}

// Lines whose operand declares a global when outside function bodies.
bool DeclaresGlobal(TAsmToken t) {
  return t == atkPopStore || t == atkPopStorePtr || t == atkPopStoreS || t == atkRead || t == atkReadS;
}

QString Num(int v) { return QString::number(v); }

}  // namespace

QString CompResultMessage(TCompResult result) {
  switch (result) {
    case compOk: return QStringLiteral("Ok");
    case compLabel: return QStringLiteral("Invalid label");
    case compVariable: return QStringLiteral("Unknown variable");
    case compFunction: return QStringLiteral("There is no function with such arguments");
    case compDupFunction:
      return QStringLiteral("Duplicated function. Signature must change for overloading");
    case compDupVar: return QStringLiteral("Duplicated variable");
    case compFncParm: return QStringLiteral("Up to 256 params/local vars in function declaration");
    case compUnbalancedIfElse: return QStringLiteral("Unbalanced ELSEIFTEST/ELSEIFBODY");
    case compUnbalancedCases: return QStringLiteral("Unbalanced CASESTART/CASEEND");
    case compMispCaseElse: return QStringLiteral("Misplaced CASE ELSE");
    case compMispElse: return QStringLiteral("Misplaced ELSE");
    case compMispElseIf: return QStringLiteral("Misplaced ELSE IF");
    case compTooManyGlobals:
      return QStringLiteral("Too many global variables (at most %1)").arg(kGlobalCells - kReservedGlobals);
    case compJumpIntoFunction: return QStringLiteral("Jump into a function body");
    case compJumpOutOfFunction: return QStringLiteral("Jump out of a function body");
    case compJumpIntoSelect: return QStringLiteral("Jump into a SELECT block");
    case compMalformed: return QStringLiteral("Malformed intermediate code");
  }
  return QString();
}

// --- common mechanics ---------------------------------------------------

void TCompiler::MakeLine(int k, const QString& text, TAsmToken kind) {
  (*postfixCode)[k] = TStringToken{text, kind};
}

QString TCompiler::FirstWord(int k, TAsmToken* kind) {
  asmLexer.LoadLine((*postfixCode)[k].Str);
  QString text;
  int pos = 0;
  TAsmToken t;
  asmLexer.Advance(text, pos, t);
  if (kind) *kind = t;
  return text;
}

QString TCompiler::Operand(int k, TAsmToken* kind, int* pos) {
  FirstWord(k);
  QString text;
  int p = 0;
  TAsmToken t;
  asmLexer.Advance(text, p, t);
  if (kind) *kind = t;
  if (pos) *pos = p;
  return text;
}

bool TCompiler::IntOperand(int k, int& value) {
  TAsmToken kind;
  const QString text = Operand(k, &kind);
  bool ok = false;
  value = kind == atkInteger ? text.toInt(&ok) : 0;
  return ok;
}

void TCompiler::Fail(TCompResult result, int at, int line, const QString& message) {
  if (Count() > 0) MakeLine(std::clamp(at, 0, Count() - 1), kErr + AsmQuote(message), atkErr);
  compResult = result;
  errLine = line;
}

void TCompiler::FailMalformed(int at, const QString& what) {
  ErrDetail = CompResultMessage(compMalformed) + QStringLiteral(": ") + what;
  Fail(compMalformed, at, at, ErrDetail);
}

void TCompiler::ComputeRegions() {
  FRegion.assign(postfixCode->size(), -1);
  int current = -1;
  for (int k = 0; k < Count(); ++k) {
    if (Kind(k) == atkFunction) current = k;
    FRegion[k] = current;
    if (Kind(k) == atkEndFunction) current = -1;
  }
}

void TCompiler::ComputeSelectorBlocks() {
  FSelBlock.assign(postfixCode->size(), -1);
  FSelDepth.assign(postfixCode->size(), 0);
  std::vector<int> open;
  for (int k = 0; k < Count(); ++k) {
    const TAsmToken t = Kind(k);
    // Blocks do not cross function bodies (the block passes refuse that).
    if (t == atkFunction || t == atkEndFunction) open.clear();
    if (t == atkPopAux && !open.empty() && !DropsSelectorEarly(k)) open.pop_back();
    FSelBlock[k] = open.empty() ? -1 : open.back();
    FSelDepth[k] = int(open.size());
    if (t == atkPushAux || t == atkPushAuxS) open.push_back(k);
  }
}

void TCompiler::SelectorBlocksCrossed(int from, int to, int& left, int& entered) const {
  int a = FSelBlock[from], b = FSelBlock[to];
  int da = FSelDepth[from], db = FSelDepth[to];
  left = entered = 0;
  for (; da > db; --da, ++left) a = FSelBlock[a];
  for (; db > da; --db, ++entered) b = FSelBlock[b];
  for (; a != b; ++left, ++entered) {
    a = FSelBlock[a];
    b = FSelBlock[b];
  }
}

// --- Compile ----------------------------------------------------------------

TCompResult TCompiler::Compile(TStringTokenList& source, const TFunctionTable& funcs) {
  postfixCode = &source;
  compResult = compOk;
  errLine = 0;
  ErrDetail.clear();
  FGlobalVars = {QStringLiteral("@0"), QStringLiteral("@1"), QStringLiteral("@2")};
  ProgramFunctions = funcs;
  UserFunctionsTable.clear();
  DataStmts.clear();
  FSelectorExits.clear();

  if (source.size() < 2) {
    source.assign(1, TStringToken{QStringLiteral("END"), atkEnd});
    return compResult;
  }

  TagLines();
  ComputeRegions();
  NumberLineMarkers();
  using TPass = void (TCompiler::*)();
  static constexpr TPass kPasses[] = {
      &TCompiler::AllocateSymbols,   &TCompiler::ResolveLabels,   &TCompiler::LowerLineIf,
      &TCompiler::LowerIfBlocks,     &TCompiler::LowerSelectBlocks, &TCompiler::LowerBreak,
      &TCompiler::LowerContinue,     &TCompiler::LowerRepeatLoops, &TCompiler::LowerWhileLoops,
      &TCompiler::LowerDoLoops,      &TCompiler::ResolveCalls,    &TCompiler::SkipFunctionBodies,
      &TCompiler::CollectData,       &TCompiler::AppendSelectorExits,
  };
  for (TPass pass : kPasses) {
    if (compResult != compOk) break;
    (this->*pass)();
  }
  if (compResult != compOk) MapErrorLine();
  return compResult;
}

void TCompiler::TagLines() {
  for (int k = 0; k < Count(); ++k) {
    TAsmToken kind;
    FirstWord(k, &kind);
    (*postfixCode)[k].Token = kind;
  }
}

void TCompiler::NumberLineMarkers() {
  errLine = 0;
  int marker = 0;
  for (int k = 0; k < Count(); ++k)
    if (Kind(k) == atkComma) MakeLine(k, QStringLiteral(", ") + Num(++marker), atkComma);
}

// --- symbols ----------------------------------------------------------------

void TCompiler::AllocateSymbols() {
  // Globals: first assignment or READ outside function bodies, in line order.
  QHash<QString, int> globals;
  for (int g = 0; g < FGlobalVars.size(); ++g) globals.insert(FGlobalVars[g], g);
  bool inFunction = false;
  for (int k = 0; k < Count(); ++k) {
    const TAsmToken t = Kind(k);
    if (t == atkFunction) {
      inFunction = true;
    } else if (t == atkEndFunction) {
      inFunction = false;
    } else if (!inFunction && DeclaresGlobal(t)) {
      const QString name = LowerName(Operand(k));
      if (globals.contains(name)) continue;
      globals.insert(name, int(FGlobalVars.size()));
      FGlobalVars.append(name);
      if (FGlobalVars.size() > kGlobalCells) {
        ErrDetail = CompResultMessage(compTooManyGlobals) + QStringLiteral(": ") + name;
        Fail(compTooManyGlobals, k, k, ErrDetail);
        return;
      }
    }
  }

  // Variable operands: the current function's names first, then the globals.
  QHash<QString, int> names;
  int locals = 0;
  bool inBody = false;
  for (int i = 0; i < Count(); ++i) {
    const TAsmToken t = Kind(i);
    if (t == atkEndFunction) {
      names.clear();
      locals = 0;
      inBody = false;
    } else if (t == atkFunction) {
      if (inBody) return FailMalformed(i, QStringLiteral("function inside a function"));
      inBody = true;
      if (!DeclareFunction(i, names, locals)) return;
    } else if (IsVariableLine(t)) {
      const QString written = Operand(i);
      const QString name = LowerName(written);
      int address;
      if (auto it = names.constFind(name); it != names.constEnd()) {
        address = locals - it.value() - 259;
      } else if (auto g = globals.constFind(name); g != globals.constEnd()) {
        address = g.value();
      } else {
        ErrDetail = QStringLiteral("Unknown variable: ") + written;
        return Fail(compVariable, i, i, ErrDetail);
      }
      MakeLine(i, AsmMnemonic(t) + QLatin1Char(' ') + Num(address), t);
    }
  }
}

bool TCompiler::DeclareFunction(int head, QHash<QString, int>& names, int& locals) {
  const int decl = head + 1;
  const QString key = Operand(head);
  if (ProgramFunctions.Contains(key) || UserFunctionsTable.contains(LowerName(key))) {
    Fail(compDupFunction, decl, decl, QStringLiteral("Function overloading must change arguments type"));
    return false;
  }
  TFunctionData data;
  if (!RegisterFuncData(key, data.funcSignature, data.ArgCount, data.ArgType)) {
    FailMalformed(head, QStringLiteral("invalid function key ") + key);
    return false;
  }
  data.Entry = decl;

  // "* L locals... 3 4 5 params... *"
  if (decl >= Count() || Kind(decl) != atkSymbol || FirstWord(decl) != QLatin1String("*")) {
    FailMalformed(head, QStringLiteral("declaration line expected after ") + key);
    return false;
  }
  QString text;
  int pos = 0;
  TAsmToken kind;
  asmLexer.Advance(text, pos, kind);
  bool ok = kind == atkInteger;
  locals = ok ? text.toInt(&ok) : 0;
  if (!ok || locals < 0) {
    FailMalformed(decl, QStringLiteral("local count expected"));
    return false;
  }
  names.clear();
  bool duplicate = false;
  for (;;) {
    asmLexer.Advance(text, pos, kind);
    if (kind == atkSymbol && text == QLatin1String("*")) break;
    if (kind == atkNull) {
      FailMalformed(decl, QStringLiteral("unterminated declaration"));
      return false;
    }
    const QString name = QLatin1Char('@') + LowerName(text);
    if (names.contains(name)) {
      duplicate = true;
      break;
    }
    names.insert(name, int(names.size()));
    if (names.size() > kMaxFrameNames + 3) {
      Fail(compFncParm, decl, decl,
           QStringLiteral("Overflow of parameters and local variables in a function declaration"));
      return false;
    }
  }
  if (duplicate) {
    Fail(compDupVar, decl, decl, QStringLiteral("Duplicated variable"));
    return false;
  }
  // The frame words must sit right after the locals, and the parameters must
  // match the key, or the offsets would miss the frame.
  if (names.value(QStringLiteral("@3"), -1) != locals || names.value(QStringLiteral("@4"), -1) != locals + 1 ||
      names.value(QStringLiteral("@5"), -1) != locals + 2 ||
      names.size() - locals - 3 != data.ArgCount) {
    FailMalformed(decl, QStringLiteral("declaration does not match ") + key);
    return false;
  }
  UserFunctionsTable.insert(data.funcSignature, data);
  ProgramFunctions.Set(key, TLinkFunction{false, nullptr, head});
  MakeLine(decl, QStringLiteral("INITFUNC ") + Num(locals), atkInitFunc);
  return true;
}

bool TCompiler::RegisterFuncData(const QString& source, QString& Signature, std::uint16_t& ParamCount,
                                 TArgTypes& ParamType) {
  if (source.size() < 2) {
    Signature.clear();
    return false;
  }
  const qsizetype at = source.indexOf(QLatin1Char('@'));
  if (at < 0) {
    Signature.clear();
    ParamCount = 0;
    ParamType.fill(ekNumber);
    return false;
  }
  Signature = LowerName(source);
  if (at == source.size() - 1) {
    ParamCount = 0;
    ParamType.fill(ekNumber);
    return true;
  }
  const qsizetype count = source.size() - at - 1;
  ParamCount = std::uint16_t(std::min<qsizetype>(count, 0xFFFF));
  for (qsizetype k = 0; k < count && k < kMaxArgTypes; ++k) {
    switch (source[at + 1 + k].unicode()) {
      case '#': ParamType[k] = ekPointer; break;
      case '$': ParamType[k] = ekString; break;
      case 'n': ParamType[k] = ekNumber; break;
      default: break;
    }
  }
  return true;
}

// --- labels -----------------------------------------------------------------

void TCompiler::ResolveLabels() {
  // A label's first definition, and its first one in each region (a
  // function body, or the main program): a jump goes to a label of its own
  // region first, so functions and the main program can each have a label of
  // the same name. So does a subroutine call from the main program; one from
  // a body takes the first definition.
  QHash<int, int> labels;
  QHash<std::pair<int, int>, int> regionLabels;
  for (int k = 0; k < Count(); ++k) {
    if (Kind(k) != atkInteger) continue;
    bool ok = false;
    const int label = FirstWord(k).toInt(&ok);
    if (!ok || label <= 0) continue;
    if (!labels.contains(label)) labels.insert(label, k);
    if (!regionLabels.contains({FRegion[k], label})) regionLabels.insert({FRegion[k], label}, k);
  }
  ComputeSelectorBlocks();
  for (int i = 0; i < Count(); ++i) {
    TAsmToken to;
    switch (Kind(i)) {
      case atkJump: to = atkJump; break;
      case atkCallNear: to = atkCallNear; break;
      case atkOnGoto: to = atkPopnJump; break;
      case atkOnGosub: to = atkPopnCall; break;
      default: continue;
    }
    int label = 0;
    if (!IntOperand(i, label) || !labels.contains(label)) {
      // Reported on the line after the jump; the scan goes on, so the last
      // missing label sets the position.
      Fail(compLabel, i + 1, i + 1, QStringLiteral("Label not found: ") + Num(i));
      continue;
    }
    const bool jump = to == atkJump || to == atkPopnJump;
    const auto own = jump || FRegion[i] < 0 ? regionLabels.constFind({FRegion[i], label})
                                            : regionLabels.constEnd();
    const int target = own != regionLabels.constEnd() ? own.value() : labels.value(label);
    // Only code of the same body may enter a function body's labels; the
    // frame would be missing or another function's. A jump may not leave a
    // body either: its frame would stay on the stack. A subroutine call may,
    // since the subroutine's RETURN comes back into the body.
    if (FRegion[target] != FRegion[i]) {
      const bool into = FRegion[target] >= 0;
      if (into || jump) {
        if (compResult != compOk) continue;
        const TCompResult why = into ? compJumpIntoFunction : compJumpOutOfFunction;
        return Fail(why, i, i, CompResultMessage(why));
      }
    }
    // A jump drops the selectors of the SELECT blocks it leaves. The blocks
    // it enters find none of their own, and their ends drop one each: the
    // selectors of blocks left stand in for them (a jump from one block into
    // a block beside it drops nothing), and a jump that enters more blocks
    // than it leaves is refused, since their ends would drop selectors of
    // blocks still open. A subroutine call keeps every selector, for its
    // RETURN comes back into the blocks; and inside a subroutine the machine
    // drops none its caller pushed (the auxiliary floor).
    if (jump) {
      int left = 0, entered = 0;
      SelectorBlocksCrossed(i, target, left, entered);
      if (entered > left) {
        if (compResult != compOk) continue;
        return Fail(compJumpIntoSelect, i, i, CompResultMessage(compJumpIntoSelect));
      }
      if (left > entered) FSelectorExits.push_back(TSelectorExit{i, left - entered, target});
    }
    MakeLine(i, AsmMnemonic(to) + QLatin1Char(' ') + Num(target), to);
  }
}

// --- calls, function bodies, DATA ---------------------------------------------

void TCompiler::ResolveCalls() {
  for (int i = 0; i < Count(); ++i) {
    const TAsmToken t = Kind(i);
    if (t != atkCallFar && t != atkCallFarP && t != atkCallFarS) continue;
    TAsmToken kind;
    const QString key = Operand(i, &kind);
    if (kind != atkString) {
      // Left for the machine to raise; compilation goes on.
      MakeLine(i, kErr + AsmQuote(QStringLiteral("Syntax error in CALL")), atkErr);
      errLine = i + 1;
      continue;
    }
    const TLinkFunction* f = ProgramFunctions.Find(key);
    if (!f) {
      ErrDetail = QStringLiteral("There is no function with such arguments: ") +
                  key.left(key.indexOf(QLatin1Char('@')));
      return Fail(compFunction, i, i + 1, ErrDetail);
    }
    if (f->FarCall) {
      MakeLine(i, AsmMnemonic(t) + QLatin1Char(' ') + AsmQuote(key), t);
      continue;
    }
    const int entry = f->EntryIndex + 1;
    if (entry <= 0 || entry >= Count() || Kind(entry) != atkInitFunc)
      return FailMalformed(i, QStringLiteral("no function body for ") + key);
    MakeLine(i, QStringLiteral("CALL ") + Num(entry), atkCallNear);
  }
}

void TCompiler::SkipFunctionBodies() {
  int end = -1;  // next ENDFUNCTION at or after the current head
  for (int i = 0; i < Count(); ++i) {
    if (Kind(i) != atkFunction) continue;
    if (end <= i) {
      end = i + 1;
      while (end < Count() - 1 && Kind(end) != atkEndFunction) ++end;
    }
    MakeLine(i, QStringLiteral("JUMP ") + Num(std::min(end, Count() - 1)), atkJump);
  }
}

void TCompiler::CollectData() {
  for (int i = 0; i < Count(); ++i) {
    const TAsmToken t = Kind(i);
    if (t != atkData && t != atkDataS) continue;
    TAsmToken kind;
    int pos = 0;
    const QString text = Operand(i, &kind, &pos);
    if (t == atkData) {
      if (kind != atkInteger && kind != atkFloat)
        return FailMalformed(i, QStringLiteral("number expected in DATA"));
      MakeLine(i, QStringLiteral("NOP ") + text, atkNop);
      DataStmts.push_back(TDataItem{'n', i});
    } else {
      if (kind != atkString) return FailMalformed(i, QStringLiteral("string literal expected in DATA$"));
      // The literal as written, quotes and escapes included.
      const QString raw = (*postfixCode)[i].Str.mid(pos - 1, asmLexer.Position() - (pos - 1));
      MakeLine(i, QStringLiteral("NOP ") + raw, atkNop);
      DataStmts.push_back(TDataItem{'$', i});
    }
  }
}

// The stubs of jumps that leave SELECT blocks, after the last line (behind
// an END, should the code not end with one): "POPAUX 1" per selector, then
// the jump to the label. Jumps that leave the same blocks for the same label
// share a stub.
void TCompiler::AppendSelectorExits() {
  if (FSelectorExits.empty()) return;
  if (Kind(Count() - 1) != atkEnd) postfixCode->push_back(TStringToken{QStringLiteral("END"), atkEnd});
  QHash<std::pair<int, int>, int> stubs;
  for (const TSelectorExit& exit : FSelectorExits) {
    auto stub = stubs.constFind({exit.pops, exit.target});
    if (stub == stubs.constEnd()) {
      stub = stubs.insert({exit.pops, exit.target}, Count());
      for (int k = 0; k < exit.pops; ++k)
        postfixCode->push_back(TStringToken{QStringLiteral("POPAUX 1"), atkPopAux});
      postfixCode->push_back(TStringToken{QStringLiteral("JUMP ") + Num(exit.target), atkJump});
    }
    const TAsmToken t = Kind(exit.line);
    MakeLine(exit.line, AsmMnemonic(t) + QLatin1Char(' ') + Num(stub.value()), t);
  }
  FRegion.resize(postfixCode->size(), -1);
}

void TCompiler::MapErrorLine() {
  const int last = std::min(errLine, Count() - 1);
  int statement = 0;
  for (int k = 0; k <= last; ++k)
    if (Kind(k) == atkComma) ++statement;
  errLine = statement;
}
