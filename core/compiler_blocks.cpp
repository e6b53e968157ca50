// Lowering of IF, SELECT, BREAK, CONTINUE and the loops into jumps.
#include "core/compiler.h"

namespace {

QString Num(int v) { return QString::number(v); }

auto Is(TAsmToken kind) {
  return [kind](TAsmToken t) { return t == kind; };
}

bool IsLoopOpen(TAsmToken t) {
  return t == atkDoStart || t == atkDoUntil || t == atkDoWhile || t == atkRepeat || t == atkWhile;
}

bool IsLoopClose(TAsmToken t) {
  return t == atkEndWhile || t == atkLoopEnd || t == atkLoopUntil || t == atkLoopWhile || t == atkUntil;
}

bool IsDo(TAsmToken t) { return t == atkDoStart || t == atkDoUntil || t == atkDoWhile; }
bool IsLoop(TAsmToken t) { return t == atkLoopEnd || t == atkLoopUntil || t == atkLoopWhile; }
bool IsPushAux(TAsmToken t) { return t == atkPushAux || t == atkPushAuxS; }

bool Always(int) { return true; }

// The trailing blank is part of the text, since a line number is appended directly. A line made
// with this prefix is given the kind atkJump.
const QString kJump = QStringLiteral("JUMP ");
// This instruction pops a value and jumps when it is zero, so a true condition falls through to
// the next line.
const QString kPopnJump = QStringLiteral("POPNJUMP ");

}  // namespace

template <class IsOpen, class IsClose, class AtLevel>
int TCompiler::FindClosing(int open, IsOpen isOpen, IsClose isClose, AtLevel atLevel) {
  // Depth starts at 1 for the block already entered, so `open` need not be an opening line: from a
  // BREAK or CONTINUE the scan stops at the first closing line whose opening was not met on the
  // way.
  int depth = 1;
  for (int j = open + 1; j < Count(); ++j) {
    const TAsmToken t = Kind(j);
    if (isClose(t) && !DropsSelectorEarly(j) && --depth == 0) {
      if (FRegion[j] != FRegion[open]) {
        FailMalformed(open, QStringLiteral("block closed in another function body"));
        return -1;
      }
      return j;
    }
    // The closing line itself never gets here, but the opening and closing lines of directly
    // nested blocks do, because depth is raised after this call and lowered before it. A callback
    // must therefore ignore kinds it does not handle.
    if (depth == 1 && !atLevel(j)) return -1;
    if (isOpen(t)) ++depth;
  }
  FailMalformed(open, QStringLiteral("block without its closing line"));
  return -1;
}

// The operand tells the two apart: a POPAUX with one is an early drop, a bare one closes its
// block. Other kinds give false, so FindClosing can ask this of any closing line.
bool TCompiler::DropsSelectorEarly(int k) {
  return Kind(k) == atkPopAux && !Operand(k).isEmpty();
}

int TCompiler::FindLoopClosing(int from) { return FindClosing(from, IsLoopOpen, IsLoopClose, Always); }

// The range test must come before the FRegion lookup, which would otherwise index outside the
// table. The region test keeps a loop from jumping into another function's body.
bool TCompiler::LoopOperand(int k, int& target) {
  if (IntOperand(k, target) && target >= 0 && target < Count() && FRegion[target] == FRegion[k])
    return true;
  FailMalformed(k, QStringLiteral("line index expected"));
  return false;
}

// The insertion moves every line down by one, so FRegion and the jump targets already written no
// longer fit. Callers must return at once.
void TCompiler::FailUnbalanced(TCompResult result) {
  const QString message = CompResultMessage(result);
  postfixCode->insert(postfixCode->begin(),
                      TStringToken{QStringLiteral("ERR ") + AsmQuote(message), atkErr});
  compResult = result;
  errLine = 1;
}

// A one-line IF: a false condition goes on at the next statement marker.
void TCompiler::LowerLineIf() {
  for (int i = 0; i < Count(); ++i) {
    if (Kind(i) != atkPopnJump_CRLF) continue;
    int j = i + 1;
    while (j < Count() - 1 && Kind(j) != atkComma) ++j;
    // For an IF on the last line, i + 1 is already past the list; the clamp keeps the FRegion
    // lookup in range.
    j = std::min(j, Count() - 1);
    if (FRegion[j] != FRegion[i]) return FailMalformed(i, QStringLiteral("IF without a following statement"));
    MakeLine(i, kPopnJump + Num(j), atkPopnJump);
  }
}

// Blocks are lowered from the outside in. The ENDIF keeps its kind while the IF line loses its
// own, so an inner IF lowered first would leave an ENDIF that closes the outer block too early.
void TCompiler::LowerIfBlocks() {
  for (int i = 0; i < Count(); ++i) {
    if (Kind(i) != atkPopnJump_EndIf) continue;
    std::vector<int> tests, bodies;
    int elseAt = -1;
    const int e = FindClosing(i, Is(atkPopnJump_EndIf), Is(atkEndIf), [&](int j) {
      const TAsmToken t = Kind(j);
      if (t == atkElseIfTest || t == atkElseIfBody) {
        if (elseAt >= 0) {
          Fail(compMispElseIf, j, j, CompResultMessage(compMispElseIf));
          return false;
        }
        (t == atkElseIfTest ? tests : bodies).push_back(j);
      } else if (t == atkElse) {
        if (elseAt >= 0) {
          Fail(compMispElse, j, j, CompResultMessage(compMispElse));
          return false;
        }
        elseAt = j;
      }
      return true;
    });
    if (e < 0) return;
    if (tests.size() != bodies.size()) return FailUnbalanced(compUnbalancedIfElse);
    for (int t : tests) MakeLine(t, kJump + Num(e), atkJump);
    for (size_t k = 0; k + 1 < bodies.size(); ++k)
      MakeLine(bodies[k], kPopnJump + Num(tests[k + 1] + 1), atkPopnJump);
    const int falseTarget = elseAt >= 0 ? elseAt + 1 : e;
    if (!bodies.empty()) MakeLine(bodies.back(), kPopnJump + Num(falseTarget), atkPopnJump);
    if (elseAt >= 0) MakeLine(elseAt, kJump + Num(e), atkJump);
    MakeLine(i, kPopnJump + Num(tests.empty() ? falseTarget : tests.front() + 1), atkPopnJump);
  }
}

// PUSHAUX and POPAUX lines stay as they are, so nesting can still be counted after this pass. A
// selector block without CASE lines, as in ON ... GOSUB, passes through unchanged.
void TCompiler::LowerSelectBlocks() {
  for (int i = 0; i < Count(); ++i) {
    if (!IsPushAux(Kind(i))) continue;
    std::vector<int> starts, ends;
    int caseElse = -1;
    const int p = FindClosing(i, IsPushAux, Is(atkPopAux), [&](int j) {
      switch (Kind(j)) {
        case atkCaseStart: starts.push_back(j); break;
        case atkCaseEnd: ends.push_back(j); break;
        case atkCaseElse: caseElse = j; break;
        default: break;
      }
      return true;
    });
    if (p < 0) return;
    if (starts.size() != ends.size()) return FailUnbalanced(compUnbalancedCases);
    // Each case body ends by jumping to the POPAUX, which drops the selector;
    // a failed test goes on to the next test.
    for (size_t k = 0; k < starts.size(); ++k) {
      if (k == 0) MakeLine(starts[k], QStringLiteral(";First CASE"), atkComment);
      else MakeLine(starts[k], kJump + Num(p), atkJump);
    }
    for (size_t k = 0; k + 1 < ends.size(); ++k)
      MakeLine(ends[k], kPopnJump + Num(starts[k + 1] + 1), atkPopnJump);
    if (!ends.empty()) {
      if (caseElse < 0) MakeLine(ends.back(), kPopnJump + Num(p), atkPopnJump);
      else MakeLine(ends.back(), QStringLiteral(";End CASEs"), atkComment);
    }
    if (caseElse >= 0) {
      if (!starts.empty() && starts.back() > caseElse)
        return Fail(compMispCaseElse, caseElse, caseElse, CompResultMessage(compMispCaseElse));
      MakeLine(caseElse, QStringLiteral(";Else CASE"), atkComment);
    }
  }
}

// Must run before the loop passes, as must LowerContinue: both find the loop by its closing kind,
// which those passes replace. IF and SELECT lines in between do not count, and e + 1 is the first
// line after the loop.
void TCompiler::LowerBreak() {
  for (int i = 0; i < Count(); ++i) {
    if (Kind(i) != atkBreak) continue;
    const int e = FindLoopClosing(i);
    if (e < 0) return;
    MakeLine(i, kJump + Num(e + 1), atkJump);
  }
}

// CONTINUE goes to the loop's closing condition: for a WHILE (and FOR) loop
// the ENDWHILE, which jumps back to the condition; otherwise the first line
// of the closing line's condition (a LOOP_END names itself).
void TCompiler::LowerContinue() {
  for (int i = 0; i < Count(); ++i) {
    if (Kind(i) != atkContinue) continue;
    const int e = FindLoopClosing(i);
    if (e < 0) return;
    // The preset serves ENDWHILE, whose own line is the target; for other closing lines
    // LoopOperand overwrites it.
    int target = e;
    if (Kind(e) != atkEndWhile && !LoopOperand(e, target)) return;
    MakeLine(i, kJump + Num(target), atkJump);
  }
}

void TCompiler::LowerRepeatLoops() {
  for (int r = 0; r < Count(); ++r) {
    if (Kind(r) != atkRepeat) continue;
    const int u = FindClosing(r, Is(atkRepeat), Is(atkUntil), Always);
    if (u < 0) return;
    MakeLine(u, kPopnJump + Num(r), atkPopnJump);
  }
}

void TCompiler::LowerWhileLoops() {
  for (int i = 0; i < Count(); ++i) {
    if (Kind(i) != atkWhile) continue;
    int condition;
    if (!LoopOperand(i, condition)) return;
    const int e = FindClosing(i, Is(atkWhile), Is(atkEndWhile), Always);
    if (e < 0) return;
    MakeLine(i, kPopnJump + Num(e + 1), atkPopnJump);
    MakeLine(e, kJump + Num(condition), atkJump);
  }
}

// The DO lines jump out when their value is zero, the LOOP lines jump back
// when theirs is; the parser puts a NOT before DO UNTIL and LOOP WHILE.
void TCompiler::LowerDoLoops() {
  for (int i = 0; i < Count(); ++i) {
    const TAsmToken doKind = Kind(i);
    if (!IsDo(doKind)) continue;
    int start;
    // The way back comes from the DO line's operand; the LOOP line's own operand serves only
    // CONTINUE.
    if (!LoopOperand(i, start)) return;
    const int e = FindClosing(i, IsDo, IsLoop, Always);
    if (e < 0) return;
    const TAsmToken loopKind = Kind(e);
    if (doKind == atkDoStart) MakeLine(i, QStringLiteral(";DO_START"), atkComment);
    else MakeLine(i, kPopnJump + Num(e + 1), atkPopnJump);
    if (loopKind == atkLoopEnd) MakeLine(e, kJump + Num(start), atkJump);
    else MakeLine(e, kPopnJump + Num(start), atkPopnJump);
  }
}
