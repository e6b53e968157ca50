// Data instructions: variables, constants, arithmetic, comparisons, text
// operations, jumps, the auxiliary stack and DATA reading.

#include <cmath>

#include "core/exec_ops.h"
#include "core/numtext.h"

namespace {

const QString kNoData = QStringLiteral("READ past DATA");
const QString kBadDataType = QStringLiteral("Invalid data type for READ instruction");
const QString kBadPower = QStringLiteral("Invalid power operation");

// Equal within a relative tolerance of 1E-12 (absolute near zero); equal
// infinities are equal.
bool NearlyEqual(double a, double b) {
  if (a == b) return true;
  const double tol = std::fmax(std::fmin(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
  return std::fabs(a - b) <= tol;
}

struct OpAddF { static double Apply(double l, double r) { return l + r; } };
struct OpSubF { static double Apply(double l, double r) { return l - r; } };
struct OpMulF { static double Apply(double l, double r) { return l * r; } };
struct OpMaxF { static double Apply(double l, double r) { return r > l ? r : l; } };
struct OpMinF { static double Apply(double l, double r) { return l > r ? r : l; } };
struct OpEqF { static double Apply(double l, double r) { return NearlyEqual(l, r) ? 1 : 0; } };
struct OpNeF { static double Apply(double l, double r) { return NearlyEqual(l, r) ? 0 : 1; } };
struct OpGtF { static double Apply(double l, double r) { return l > r ? 1 : 0; } };
struct OpGeF { static double Apply(double l, double r) { return l >= r ? 1 : 0; } };
struct OpLtF { static double Apply(double l, double r) { return l < r ? 1 : 0; } };
struct OpLeF { static double Apply(double l, double r) { return l <= r ? 1 : 0; } };

struct OpEqS { static bool Apply(const QString& l, const QString& r) { return l == r; } };
struct OpNeS { static bool Apply(const QString& l, const QString& r) { return l != r; } };
struct OpGtS { static bool Apply(const QString& l, const QString& r) { return l > r; } };
struct OpGeS { static bool Apply(const QString& l, const QString& r) { return l >= r; } };
struct OpLtS { static bool Apply(const QString& l, const QString& r) { return l < r; } };
struct OpLeS { static bool Apply(const QString& l, const QString& r) { return l <= r; } };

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

  // Checks the top cell's kind before a pop; reports and returns false.
  static bool TopIs(E& e, TExprKind kind) {
    if (e.FSP <= 0) {
      e.RTError(rteStackUnderflow);
      return false;
    }
    if (e.FTypes[e.FSP] != kind) {
      e.RTError(rteStackTypeMismatch);
      return false;
    }
    return true;
  }

  template <bool Frame, TExprKind K>
  static void Push(E& e, const TInstr& ins) {
    const TAsmData* c = Cell<Frame>(e, ins.i);
    if (!c) return;
    const int sp = e.FSP + 1;
    if (sp > E::kStackLimit) {
      e.RTError(rteStackOverflow);
      return;
    }
    CopyCell(e.FStack[sp], *c);
    e.FTypes[sp] = K;
    e.FSP = sp;
  }

  static void PushC(E& e, const TInstr& ins) {
    const int sp = e.FSP + 1;
    if (sp > E::kStackLimit) {
      e.RTError(rteStackOverflow);
      return;
    }
    TAsmData& c = e.FStack[sp];
    c.n = ins.n;
    c.p = 0;
    c.s.clear();
    e.FTypes[sp] = ekNumber;
    e.FSP = sp;
  }

  static void PushCS(E& e, const TInstr& ins) {
    TAsmData c;
    c.s = ins.s;
    e.Push(std::move(c), ekString);
  }

  static void PushTag(E& e, const TInstr&) { e.Push(TAsmData::Handle(e.TagObject), ekPointer); }

  template <bool Frame, TExprKind K>
  static void PopStore(E& e, const TInstr& ins) {
    if (!TopIs(e, K)) return;
    TAsmData* c = Cell<Frame>(e, ins.i);
    if (!c) return;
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
  }

  static void Pop(E& e, const TInstr&) { e.Drop(); }

  template <bool Frame>
  static void ForCycle(E& e, const TInstr& ins) {
    if (e.FSP <= 0) {
      e.RTError(rteStackUnderflow);
      return;
    }
    TAsmData* c = Cell<Frame>(e, ins.i);
    if (!c) return;
    c->n += e.FStack[e.FSP].n;
    e.FStack[e.FSP].n = c->n;
  }

  // Two-operand number instruction: the result replaces the left operand.
  template <class F>
  static void Binary(E& e, const TInstr&) {
    const int sp = e.FSP;
    if (sp < 2) {
      e.RTError(rteStackUnderflow);
      return;
    }
    double& l = e.FStack[sp - 1].n;
    l = F::Apply(l, e.FStack[sp].n);
    e.FSP = sp - 1;
  }

  static void Div(E& e, const TInstr&) {
    const int sp = e.FSP;
    if (sp < 2) {
      e.RTError(rteStackUnderflow);
      return;
    }
    const double r = e.FStack[sp].n;
    if (r == 0) {
      e.RTError(rteDivisionByZero);
      return;
    }
    e.FStack[sp - 1].n /= r;
    e.FSP = sp - 1;
  }

  static void Mod(E& e, const TInstr&) {
    const int sp = e.FSP;
    if (sp < 2) {
      e.RTError(rteStackUnderflow);
      return;
    }
    const double r = e.FStack[sp].n;
    if (r == 0) {
      e.RTError(rteDivisionByZero);
      return;
    }
    double& l = e.FStack[sp - 1].n;
    const double q = l / r;
    l = (q - std::trunc(q)) * r;
    e.FSP = sp - 1;
  }

  static void Pow(E& e, const TInstr&) {
    const int sp = e.FSP;
    if (sp < 2) {
      e.RTError(rteStackUnderflow);
      return;
    }
    const double v = std::pow(e.FStack[sp - 1].n, e.FStack[sp].n);
    if (!std::isfinite(v)) {
      e.RTError(rteUserMessage, atkNone, kBadPower);
      return;
    }
    e.FStack[sp - 1].n = v;
    e.FSP = sp - 1;
  }

  static void Inv(E& e, const TInstr&) {
    if (e.FSP <= 0) {
      e.RTError(rteStackUnderflow);
      return;
    }
    double& v = e.FStack[e.FSP].n;
    v = -v;
  }

  static void Not(E& e, const TInstr&) {
    if (e.FSP <= 0) {
      e.RTError(rteStackUnderflow);
      return;
    }
    double& v = e.FStack[e.FSP].n;
    v = v == 0 ? 1 : 0;
  }

  // Text operations read the right text from the dropped top cell.
  static bool TextOperands(E& e) {
    if (e.FSP < 2) {
      e.RTError(rteStackUnderflow);
      return false;
    }
    return true;
  }

  static void AddS(E& e, const TInstr&) {
    if (!TextOperands(e)) return;
    const int sp = e.FSP;
    e.FStack[sp - 1].s += e.FStack[sp].s;
    e.FStack[sp].s = QString();
    e.FSP = sp - 1;
  }

  static void AddCRLFS(E& e, const TInstr&) {
    if (!TextOperands(e)) return;
    const int sp = e.FSP;
    QString& l = e.FStack[sp - 1].s;
    l += QStringLiteral("\r\n");
    l += e.FStack[sp].s;
    e.FStack[sp].s = QString();
    e.FSP = sp - 1;
  }

  static void SubS(E& e, const TInstr&) {
    if (!TextOperands(e)) return;
    const int sp = e.FSP;
    QString& l = e.FStack[sp - 1].s;
    const qint64 cut = RoundToInt64(e.FStack[sp].n);
    if (cut > 0) l.chop(cut < l.size() ? qsizetype(cut) : l.size());
    e.FSP = sp - 1;
  }

  template <class F>
  static void CompareS(E& e, const TInstr&) {
    if (!TextOperands(e)) return;
    const int sp = e.FSP;
    TAsmData& l = e.FStack[sp - 1];
    l.n = F::Apply(l.s, e.FStack[sp].s) ? 1 : 0;
    l.s = QString();
    e.FStack[sp].s = QString();
    e.FTypes[sp - 1] = ekNumber;
    e.FSP = sp - 1;
  }

  static void Jump(E& e, const TInstr& ins) { e.FIP = ins.i - 1; }

  static void PopnJump(E& e, const TInstr& ins) {
    if (!TopIs(e, ekNumber)) return;
    if (e.FStack[e.FSP].n == 0) e.FIP = ins.i - 1;
    --e.FSP;
  }

  template <TExprKind K>
  static void PushAux(E& e, const TInstr&) {
    if (e.FAuxSP >= E::kStackLimit) {
      e.RTError(rteAuxStackOverflow);
      return;
    }
    if (e.FSP <= 0) {
      e.RTError(rteStackUnderflow);
      return;
    }
    if (e.FTypes[e.FSP] != K) {
      e.RTError(rteAuxStackTypeMismatch);
      return;
    }
    TAsmData& top = e.FStack[e.FSP];
    TAsmData& aux = e.FAux[++e.FAuxSP];
    aux = TAsmData();
    if constexpr (K == ekString) aux.s = std::move(top.s);
    else aux.n = top.n;
    e.FAuxTypes[e.FAuxSP] = K;
    --e.FSP;
  }

  static void PushAuxTOS(E& e, const TInstr&) {
    const TAsmData& aux = e.FAux[e.FAuxSP];
    if (e.FAuxTypes[e.FAuxSP] == ekString) e.Push(TAsmData::Text(aux.s), ekString);
    else e.Push(TAsmData::Number(aux.n), ekNumber);
  }

  static void PopAux(E& e, const TInstr&) {
    if (e.FAuxSP <= 0) {
      e.RTError(rteAuxStackUnderflow);
      return;
    }
    e.FAux[e.FAuxSP] = TAsmData();
    e.FAuxTypes[e.FAuxSP] = ekNumber;
    --e.FAuxSP;
  }

  template <bool Frame, char Type>
  static void Read(E& e, const TInstr& ins) {
    if (e.ReadIdx < 0 || std::size_t(e.ReadIdx) >= e.DataStmts.size()) {
      e.RTError(rteUserMessage, atkNone, kNoData);
      return;
    }
    const TDataItem& item = e.DataStmts[std::size_t(e.ReadIdx)];
    if (item.DataType != Type) {
      e.RTError(rteUserMessage, atkNone, kBadDataType);
      return;
    }
    if (item.DataPos < 0 || item.DataPos >= e.FTotInsts) {
      e.RTError(rteUserMessage, atkNone, kNoData);
      return;
    }
    TAsmData* c = Cell<Frame>(e, ins.i);
    if (!c) return;
    const TInstr& value = e.FProg[std::size_t(item.DataPos)];
    if constexpr (Type == '$') c->s = value.s;
    else c->n = value.n;
    ++e.ReadIdx;
  }

  static void Restore(E& e, const TInstr&) { e.ReadIdx = 0; }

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
      case atkAdd: case atkOr: return &Binary<OpAddF>;
      case atkSub: return &Binary<OpSubF>;
      case atkMul: case atkAnd: return &Binary<OpMulF>;
      case atkDiv: return &Div;
      case atkMod: return &Mod;
      case atkPow: return &Pow;
      case atkMax: return &Binary<OpMaxF>;
      case atkMin: return &Binary<OpMinF>;
      case atkInv: return &Inv;
      case atkNot: return &Not;
      case atkEq: return &Binary<OpEqF>;
      case atkNe: return &Binary<OpNeF>;
      case atkGt: return &Binary<OpGtF>;
      case atkGe: return &Binary<OpGeF>;
      case atkLt: return &Binary<OpLtF>;
      case atkLe: return &Binary<OpLeF>;
      case atkAddS: return &AddS;
      case atkAddCRLFS: return &AddCRLFS;
      case atkSubS: return &SubS;
      case atkEqs: return &CompareS<OpEqS>;
      case atkNeS: return &CompareS<OpNeS>;
      case atkGtS: return &CompareS<OpGtS>;
      case atkGeS: return &CompareS<OpGeS>;
      case atkLtS: return &CompareS<OpLtS>;
      case atkLeS: return &CompareS<OpLeS>;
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
