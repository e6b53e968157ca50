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

  static const TInstr* AddS(E& e, const TInstr& ins) {
    if (!TextOperands(e)) return &ins + 1;
    const int sp = e.FSP;
    if (!JoinFits(e, qint64(e.FStack[sp - 1].s.size()) + e.FStack[sp].s.size())) return &ins + 1;
    e.FStack[sp - 1].s += e.FStack[sp].s;
    e.FStack[sp].s = QString();
    e.FSP = sp - 1;
    return &ins + 1;
  }

  static const TInstr* AddCRLFS(E& e, const TInstr& ins) {
    if (!TextOperands(e)) return &ins + 1;
    const int sp = e.FSP;
    QString& l = e.FStack[sp - 1].s;
    if (!JoinFits(e, qint64(l.size()) + 2 + e.FStack[sp].s.size())) return &ins + 1;
    l += QStringLiteral("\r\n");
    l += e.FStack[sp].s;
    e.FStack[sp].s = QString();
    e.FSP = sp - 1;
    return &ins + 1;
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
      case atkAddS: return &AddS;
      case atkAddCRLFS: return &AddCRLFS;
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

bool ExecIsVariableToken(TAsmToken token) { return TExecData::Variable<false>(token) != nullptr; }
