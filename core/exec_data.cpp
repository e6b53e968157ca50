// Data instructions: variables, constants, arithmetic, comparisons, text
// operations, jumps, the auxiliary stack and DATA reading.

#include <cmath>

#include "core/exec_ops.h"
#include "core/numtext.h"
#include "core/utils.h"

namespace {

const QString kNoData = QStringLiteral("READ past DATA");
const QString kBadDataType = QStringLiteral("Invalid data type for READ instruction");
const QString kBadPower = QStringLiteral("Invalid power operation");

double AddF(double l, double r) { return l + r; }
double SubF(double l, double r) { return l - r; }
double MulF(double l, double r) { return l * r; }
double MaxF(double l, double r) { return ExecMax(l, r); }
double MinF(double l, double r) { return ExecMin(l, r); }
double EqF(double l, double r) { return ExecNearlyEqual(l, r) ? 1 : 0; }
double NeF(double l, double r) { return ExecNearlyEqual(l, r) ? 0 : 1; }
double GtF(double l, double r) { return l > r ? 1 : 0; }
double GeF(double l, double r) { return l >= r ? 1 : 0; }
double LtF(double l, double r) { return l < r ? 1 : 0; }
double LeF(double l, double r) { return l <= r ? 1 : 0; }

bool EqS(const QString& l, const QString& r) { return l == r; }
bool NeS(const QString& l, const QString& r) { return l != r; }
bool GtS(const QString& l, const QString& r) { return l > r; }
bool GeS(const QString& l, const QString& r) { return l >= r; }
bool LtS(const QString& l, const QString& r) { return l < r; }
bool LeS(const QString& l, const QString& r) { return l <= r; }

}  // namespace

struct TExecData {
  using E = TExec;

  // The cell a variable address names: a global (checked at load) or a
  // cell of the current frame (checked here, since BASEP moves).
  template <bool Frame>
  static TAsmData* Cell(E& e, int a) {
    if constexpr (!Frame) {
      return &e.FHeap[a];
    } else {
      const int idx = e.FBP + E::kFrameOffset + a;
      if (unsigned(idx) >= unsigned(E::kStackCells)) {
        e.RTError(rteDimIndexBound);
        return nullptr;
      }
      return &e.FStack[idx];
    }
  }

  template <bool Frame, TExprKind K>
  static const TInstr* Push(E& e, const TInstr& ins) {
    const TAsmData* c = Cell<Frame>(e, ins.i);
    if (!c) return &ins + 1;
    const int sp = e.FSP + 1;
    if (sp > E::kStackLimit) {
      e.RTError(rteStackOverflow);
      return &ins + 1;
    }
    TAsmData& d = e.FStack[sp];
    d.n = c->n;
    d.p = c->p;
    e.FTypes[sp] = K;
    e.FSP = sp;
    if (c->s.isNull() && d.s.isNull()) return &ins + 1;
    return ExecCopyText(d.s, c->s, &ins + 1);
  }

  static const TInstr* PushC(E& e, const TInstr& ins) {
    const int sp = e.FSP + 1;
    if (sp > E::kStackLimit) {
      e.RTError(rteStackOverflow);
      return &ins + 1;
    }
    TAsmData& c = e.FStack[sp];
    c.n = ins.n;
    c.p = 0;
    e.FTypes[sp] = ekNumber;
    e.FSP = sp;
    if (c.s.isNull()) return &ins + 1;
    return ExecClearText(c.s, &ins + 1);
  }

  static const TInstr* PushCS(E& e, const TInstr& ins) {
    TAsmData c;
    c.s = ins.s;
    e.Push(std::move(c), ekString);
    return &ins + 1;
  }

  static const TInstr* PushTag(E& e, const TInstr& ins) {
    e.Push(TAsmData::Handle(e.TagObject), ekPointer);
    return &ins + 1;
  }

  template <bool Frame, TExprKind K>
  static const TInstr* PopStore(E& e, const TInstr& ins) {
    if (!e.TopIs(K)) return &ins + 1;
    TAsmData* c = Cell<Frame>(e, ins.i);
    if (!c) return &ins + 1;
    TAsmData& top = e.FStack[e.FSP];
    if constexpr (K == ekNumber) {
      c->n = top.n;
    } else if constexpr (K == ekPointer) {
      c->p = top.p;
    } else if (c != &top) {
      c->s = std::move(top.s);
      top.s = QString();
    }
    --e.FSP;
    return &ins + 1;
  }

  static const TInstr* Pop(E& e, const TInstr& ins) {
    e.Drop();
    return &ins + 1;
  }

  template <bool Frame>
  static const TInstr* ForCycle(E& e, const TInstr& ins) {
    if (e.FSP <= 0) {
      e.RTError(rteStackUnderflow);
      return &ins + 1;
    }
    TAsmData* c = Cell<Frame>(e, ins.i);
    if (!c) return &ins + 1;
    c->n += e.FStack[e.FSP].n;
    e.FStack[e.FSP].n = c->n;
    return &ins + 1;
  }

  // Two-operand number instruction: the result replaces the left operand.
  template <double (*F)(double, double)>
  static const TInstr* Binary(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    if (sp < 2) {
      e.RTError(rteStackUnderflow);
      return &ins + 1;
    }
    double& l = e.FStack[sp - 1].n;
    l = F(l, e.FStack[sp].n);
    e.FSP = sp - 1;
    return &ins + 1;
  }

  static const TInstr* Div(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    if (sp < 2) {
      e.RTError(rteStackUnderflow);
      return &ins + 1;
    }
    const double r = e.FStack[sp].n;
    if (r == 0) {
      e.RTError(rteDivisionByZero);
      return &ins + 1;
    }
    e.FStack[sp - 1].n /= r;
    e.FSP = sp - 1;
    return &ins + 1;
  }

  static const TInstr* Mod(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    if (sp < 2) {
      e.RTError(rteStackUnderflow);
      return &ins + 1;
    }
    const double r = e.FStack[sp].n;
    if (r == 0) {
      e.RTError(rteDivisionByZero);
      return &ins + 1;
    }
    double& l = e.FStack[sp - 1].n;
    l = ExecMod(l, r);
    e.FSP = sp - 1;
    return &ins + 1;
  }

  static const TInstr* Pow(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    if (sp < 2) {
      e.RTError(rteStackUnderflow);
      return &ins + 1;
    }
    const double v = std::pow(e.FStack[sp - 1].n, e.FStack[sp].n);
    if (!std::isfinite(v)) {
      e.RTError(rteUserMessage, atkNone, kBadPower);
      return &ins + 1;
    }
    e.FStack[sp - 1].n = v;
    e.FSP = sp - 1;
    return &ins + 1;
  }

  static const TInstr* Inv(E& e, const TInstr& ins) {
    if (e.FSP <= 0) {
      e.RTError(rteStackUnderflow);
      return &ins + 1;
    }
    double& v = e.FStack[e.FSP].n;
    v = -v;
    return &ins + 1;
  }

  static const TInstr* Not(E& e, const TInstr& ins) {
    if (e.FSP <= 0) {
      e.RTError(rteStackUnderflow);
      return &ins + 1;
    }
    double& v = e.FStack[e.FSP].n;
    v = v == 0 ? 1 : 0;
    return &ins + 1;
  }

  // Text operations read the right text from the dropped top cell.
  static bool TextOperands(E& e) {
    if (e.FSP < 2) {
      e.RTError(rteStackUnderflow);
      return false;
    }
    return true;
  }

  // A joined text may not pass the one text cap; checked before anything
  // is allocated.
  static bool JoinFits(E& e, qint64 length) {
    if (length <= TUtils::MaxTextLength) [[likely]]
      return true;
    e.RTError(rteStringSize);
    return false;
  }

  // Appends to the assigned variable. In "s$ = s$ + a$ + b$" the first
  // join of the chain that starts with the copy of s$ (kFirst) sets that
  // copy aside, leaving only the added text in its cell; the other joins
  // (kMore) add to that text and the store (AppendStore) appends it to s$ in
  // place. A join of the whole text would copy it every time, which makes
  // the loops that build a text grow with the square of its length. The
  // parts are evaluated as before, the variable unchanged meanwhile.
  enum TJoinRole { kJoin, kFirst, kMore };

  // The text set aside for the cell at stack index `at`; nullptr when there
  // is none. Drops what joins above it left (a call that failed half-way).
  static QString* AppendBase(E& e, int at) {
    auto& bases = e.FAppendBases;
    while (!bases.empty() && bases.back().at > at) bases.pop_back();
    return !bases.empty() && bases.back().at == at ? &bases.back().text : nullptr;
  }

  // ADD$ and ADDCRLF$.
  template <bool CRLF, int Role>
  static const TInstr* Join(E& e, const TInstr& ins) {
    if (!TextOperands(e)) return &ins + 1;
    const int sp = e.FSP;
    QString& l = e.FStack[sp - 1].s;
    QString& r = e.FStack[sp].s;
    qint64 length = qint64(l.size()) + (CRLF ? 2 : 0) + r.size();
    if constexpr (Role == kMore) {
      if (const QString* base = AppendBase(e, sp - 1)) length += base->size();
    }
    if (!JoinFits(e, length)) return &ins + 1;
    if constexpr (Role == kFirst) {
      if (AppendBase(e, sp - 1)) e.FAppendBases.pop_back();
      e.FAppendBases.push_back({sp - 1, std::move(l)});
      l = QString();
    }
    if constexpr (CRLF) l += QStringLiteral("\r\n");
    l += r;
    r = QString();
    e.FSP = sp - 1;
    return &ins + 1;
  }

  // POPSTORE$ that ends an append: the variable followed by the added text.
  template <bool Frame>
  static const TInstr* AppendStore(E& e, const TInstr& ins) {
    if (!e.TopIs(ekString)) return &ins + 1;
    TAsmData* c = Cell<Frame>(e, ins.i);
    if (!c) return &ins + 1;
    const int sp = e.FSP;
    QString& added = e.FStack[sp].s;
    QString text;
    if (QString* found = AppendBase(e, sp)) {
      QString base = std::move(*found);
      e.FAppendBases.pop_back();
      // Shared texts are not written, so the same characters at the same
      // place mean the variable still holds its copy: dropping the copy
      // leaves the variable's text unshared, to grow in place.
      if (base.constData() == c->s.constData() && base.size() == c->s.size() &&
          c != &e.FStack[sp]) {
        base = QString();
        c->s.append(added);
        added = QString();
        e.FSP = sp - 1;
        return &ins + 1;
      }
      text = std::move(base);
      text.append(added);
    } else {
      text = std::move(added);
    }
    added = QString();
    c->s = std::move(text);
    e.FSP = sp - 1;
    return &ins + 1;
  }

  // Cells an expression's instruction puts on the stack minus those it
  // takes, and how many of the top cells it reads or replaces (`touches`).
  // false for what an expression does not hold or is not known here; a
  // call's argument count comes from the PUSHC before it.
  static bool StackEffect(const E& e, const TInstr& in, const TInstr& prev, int& delta,
                          int& touches) {
    switch (in.token) {
      case atkPush:
      case atkPushS:
      case atkPushPtr:
      case atkPushC:
      case atkPushCS:
      case atkPushPtrTag:
      case atkPushAuxTOS: delta = 1; touches = 0; return true;
      case atkInv:
      case atkNot: delta = 0; touches = 1; return true;
      case atkCallFar:
      case atkCallFarP:
      case atkCallFarS:
      case atkCallNear:
      case atkIndirectCall: {
        if (prev.token != atkPushC || !(prev.n >= 0 && prev.n < 65536) || prev.n != int(prev.n))
          return false;
        // A CALL that is no function call is a GOSUB.
        if (in.token == atkCallNear && e.FProg[std::size_t(in.i)].token != atkInitFunc) return false;
        delta = -int(prev.n);
        touches = int(prev.n) + 1;
        return true;
      }
      default:
        if (!BinaryToken(in.token)) return false;
        delta = -1;
        touches = 2;
        return true;
    }
  }

  static bool BinaryToken(TAsmToken t) {
    switch (t) {
      case atkAdd: case atkSub: case atkMul: case atkDiv: case atkMod: case atkPow:
      case atkMax: case atkMin: case atkAnd: case atkOr:
      case atkEq: case atkNe: case atkGt: case atkGe: case atkLt: case atkLe:
      case atkAddS: case atkAddCRLFS: case atkSubS:
      case atkEqs: case atkNeS: case atkGtS: case atkGeS: case atkLtS: case atkLeS: return true;
      default: return false;
    }
  }

  // From the PUSH$ at k: the POPSTORE$ of the same variable that takes the
  // text joined to its copy, or -1. With `mark`, installs the handlers.
  static int AppendChain(E& e, int k, int count, bool mark) {
    TInstr* code = e.FProg.data();
    int height = 1;  // cells from the copy's up to the top
    bool joined = false;
    for (int j = k + 1; j < count; ++j) {
      TInstr& in = code[j];
      if (height == 1 && in.token == atkPopStoreS)
        return joined && in.i == code[k].i ? j : -1;
      int delta = 0, touches = 0;
      if (!StackEffect(e, in, code[j - 1], delta, touches)) return -1;
      if (touches >= height) {
        // Only a join may take the copy's cell, as its left operand.
        const bool crlf = in.token == atkAddCRLFS;
        if (touches != 2 || height != 2 || !(crlf || in.token == atkAddS)) return -1;
        if (mark) {
          if (crlf) in.proc = joined ? &Join<true, kMore> : &Join<true, kFirst>;
          else in.proc = joined ? &Join<false, kMore> : &Join<false, kFirst>;
        }
        joined = true;
      }
      height += delta;
    }
    return -1;
  }

  static void MarkAppends(E& e, int count) {
    for (int k = 0; k < count; ++k) {
      if (e.FProg[std::size_t(k)].token != atkPushS) continue;
      const int store = AppendChain(e, k, count, false);
      if (store < 0) continue;
      AppendChain(e, k, count, true);
      TInstr& in = e.FProg[std::size_t(store)];
      in.proc = in.i < 0 ? &AppendStore<true> : &AppendStore<false>;
    }
  }

  static const TInstr* SubS(E& e, const TInstr& ins) {
    if (!TextOperands(e)) return &ins + 1;
    const int sp = e.FSP;
    QString& l = e.FStack[sp - 1].s;
    const qint64 cut = RoundToInt64(e.FStack[sp].n);
    if (cut > 0) l.chop(cut < l.size() ? qsizetype(cut) : l.size());
    e.FSP = sp - 1;
    return &ins + 1;
  }

  template <bool (*F)(const QString&, const QString&)>
  static const TInstr* CompareS(E& e, const TInstr& ins) {
    if (!TextOperands(e)) return &ins + 1;
    const int sp = e.FSP;
    TAsmData& l = e.FStack[sp - 1];
    l.n = F(l.s, e.FStack[sp].s) ? 1 : 0;
    l.s = QString();
    e.FStack[sp].s = QString();
    e.FTypes[sp - 1] = ekNumber;
    e.FSP = sp - 1;
    return &ins + 1;
  }

  static const TInstr* Jump(E& e, const TInstr& ins) { return e.FCode + ins.i; }

  static const TInstr* PopnJump(E& e, const TInstr& ins) {
    if (!e.TopIs(ekNumber)) return &ins + 1;
    const bool jump = e.FStack[e.FSP].n == 0;
    --e.FSP;
    return jump ? e.FCode + ins.i : &ins + 1;
  }

  template <TExprKind K>
  static const TInstr* PushAux(E& e, const TInstr& ins) {
    if (e.FAuxSP >= E::kStackLimit) {
      e.RTError(rteAuxStackOverflow);
      return &ins + 1;
    }
    if (e.FSP <= 0) {
      e.RTError(rteStackUnderflow);
      return &ins + 1;
    }
    if (e.FTypes[e.FSP] != K) {
      e.RTError(rteAuxStackTypeMismatch);
      return &ins + 1;
    }
    TAsmData& top = e.FStack[e.FSP];
    TAsmData& aux = e.FAux[++e.FAuxSP];
    aux = TAsmData();
    if constexpr (K == ekString)
      aux.s = std::move(top.s);
    else
      aux.n = top.n;
    e.FAuxTypes[e.FAuxSP] = K;
    --e.FSP;
    return &ins + 1;
  }

  static const TInstr* PushAuxTOS(E& e, const TInstr& ins) {
    const TAsmData& aux = e.FAux[e.FAuxSP];
    if (e.FAuxTypes[e.FAuxSP] == ekString)
      e.Push(TAsmData::Text(aux.s), ekString);
    else
      e.Push(TAsmData::Number(aux.n), ekNumber);
    return &ins + 1;
  }

  // At the floor the selector on top is the caller's: a block the running
  // subroutine was entered in the middle of pushed none. "POPAUX 1" (a jump
  // out of the block) then drops nothing; the block's own POPAUX reports an
  // empty stack as underflow.
  static const TInstr* PopAux(E& e, const TInstr& ins) {
    if (e.FAuxSP <= e.FAuxFloor) {
      if (e.FAuxSP <= 0 && ins.i == 0) e.RTError(rteAuxStackUnderflow);
      return &ins + 1;
    }
    e.DropAux(e.FAuxSP--);
    return &ins + 1;
  }

  template <bool Frame, char Type>
  static const TInstr* Read(E& e, const TInstr& ins) {
    if (e.ReadIdx < 0 || std::size_t(e.ReadIdx) >= e.DataStmts.size()) {
      e.RTError(rteUserMessage, atkNone, kNoData);
      return &ins + 1;
    }
    const TDataItem& item = e.DataStmts[std::size_t(e.ReadIdx)];
    if (item.DataType != Type) {
      e.RTError(rteUserMessage, atkNone, kBadDataType);
      return &ins + 1;
    }
    if (item.DataPos < 0 || item.DataPos >= e.FTotInsts) {
      e.RTError(rteUserMessage, atkNone, kNoData);
      return &ins + 1;
    }
    TAsmData* c = Cell<Frame>(e, ins.i);
    if (!c) return &ins + 1;
    const TInstr& value = e.FProg[std::size_t(item.DataPos)];
    if constexpr (Type == '$')
      c->s = value.s;
    else
      c->n = value.n;
    ++e.ReadIdx;
    return &ins + 1;
  }

  static const TInstr* Restore(E& e, const TInstr& ins) {
    e.ReadIdx = 0;
    return &ins + 1;
  }

  template <bool Frame>
  static TExeFunc Variable(TAsmToken token) {
    switch (token) {
      case atkPush: return &Push<Frame, ekNumber>;
      case atkPushS: return &Push<Frame, ekString>;
      case atkPushPtr: return &Push<Frame, ekPointer>;
      case atkPopStore: return &PopStore<Frame, ekNumber>;
      case atkPopStoreS: return &PopStore<Frame, ekString>;
      case atkPopStorePtr: return &PopStore<Frame, ekPointer>;
      case atkForCycle: return &ForCycle<Frame>;
      case atkRead: return &Read<Frame, 'n'>;
      case atkReadS: return &Read<Frame, '$'>;
      default: return nullptr;
    }
  }

  static TExeFunc Handler(TAsmToken token, bool frame) {
    if (TExeFunc f = frame ? Variable<true>(token) : Variable<false>(token)) return f;
    switch (token) {
      case atkPushC: return &PushC;
      case atkPushCS: return &PushCS;
      case atkPushPtrTag: return &PushTag;
      case atkPop: return &Pop;
      case atkAdd:
      case atkOr: return &Binary<AddF>;
      case atkSub: return &Binary<SubF>;
      case atkMul:
      case atkAnd: return &Binary<MulF>;
      case atkDiv: return &Div;
      case atkMod: return &Mod;
      case atkPow: return &Pow;
      case atkMax: return &Binary<MaxF>;
      case atkMin: return &Binary<MinF>;
      case atkInv: return &Inv;
      case atkNot: return &Not;
      case atkEq: return &Binary<EqF>;
      case atkNe: return &Binary<NeF>;
      case atkGt: return &Binary<GtF>;
      case atkGe: return &Binary<GeF>;
      case atkLt: return &Binary<LtF>;
      case atkLe: return &Binary<LeF>;
      case atkAddS: return &Join<false, kJoin>;
      case atkAddCRLFS: return &Join<true, kJoin>;
      case atkSubS: return &SubS;
      case atkEqs: return &CompareS<EqS>;
      case atkNeS: return &CompareS<NeS>;
      case atkGtS: return &CompareS<GtS>;
      case atkGeS: return &CompareS<GeS>;
      case atkLtS: return &CompareS<LtS>;
      case atkLeS: return &CompareS<LeS>;
      case atkJump: return &Jump;
      case atkPopnJump: return &PopnJump;
      case atkPushAux: return &PushAux<ekNumber>;
      case atkPushAuxS: return &PushAux<ekString>;
      case atkPushAuxTOS: return &PushAuxTOS;
      case atkPopAux: return &PopAux;
      case atkRestore: return &Restore;
      default: return nullptr;
    }
  }
};

TExeFunc ExecDataHandler(TAsmToken token, bool frameAddress) {
  return TExecData::Handler(token, frameAddress);
}

void ExecMarkAppends(TExec& e, int count) { TExecData::MarkAppends(e, count); }

bool ExecIsVariableToken(TAsmToken token) { return TExecData::Variable<false>(token) != nullptr; }
