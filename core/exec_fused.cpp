// Fused handlers. After a load, the first instruction of each frequent
// sequence gets, as its `fast` handler, one handler that runs the whole
// sequence; the loop without a progress hook runs those. Every instruction
// keeps its own handler as well, so a jump into the middle of a sequence runs
// the rest of it as usual, and a sequence holds no jump or call before its
// last instruction and no line marker at all.
//
// A fused handler first checks that none of its instructions could fail or
// take an unusual path (stack limits, kinds, frame cells outside the stack in
// use, a zero divisor); when one could, it runs the sequence through the
// instructions' own handlers, so errors, their ASM index and the stack are
// those of single steps. Cells above the stack top, which no instruction
// reads before writing them, are not written.

#include <type_traits>

#include "core/exec_ops.h"
#include "core/utils.h"

namespace {

// Where an operand comes from.
enum TSrc : int {
  srcRef,    // a global, or for a number a constant, through TInstr::ref
  srcFrame,  // a cell of the current frame
  srcConst,  // the instruction's own constant (as a pushed cell: p nil, s empty)
};

enum TOp : int {
  opAdd, opSub, opMul, opDiv, opMod, opMax, opMin,  // arithmetic
  opEq, opNe, opGt, opGe, opLt, opLe,               // comparisons
};

template <int Op>
inline double Apply(double l, double r) {
  if constexpr (Op == opAdd) return l + r;
  if constexpr (Op == opSub) return l - r;
  if constexpr (Op == opMul) return l * r;
  if constexpr (Op == opDiv) return l / r;
  if constexpr (Op == opMod) return ExecMod(l, r);
  if constexpr (Op == opMax) return ExecMax(l, r);
  if constexpr (Op == opMin) return ExecMin(l, r);
  if constexpr (Op == opEq) return ExecNearlyEqual(l, r) ? 1 : 0;
  if constexpr (Op == opNe) return ExecNearlyEqual(l, r) ? 0 : 1;
  if constexpr (Op == opGt) return l > r ? 1 : 0;
  if constexpr (Op == opGe) return l >= r ? 1 : 0;
  if constexpr (Op == opLt) return l < r ? 1 : 0;
  if constexpr (Op == opLe) return l <= r ? 1 : 0;
}

// True when the right operand makes the operation a runtime error.
template <int Op>
inline bool Fails(double r) {
  return (Op == opDiv || Op == opMod) && r == 0;
}

template <int Op>
inline bool CompareText(const QString& l, const QString& r) {
  if constexpr (Op == opEq) return l == r;
  if constexpr (Op == opNe) return l != r;
  if constexpr (Op == opGt) return l > r;
  if constexpr (Op == opGe) return l >= r;
  if constexpr (Op == opLt) return l < r;
  if constexpr (Op == opLe) return l <= r;
}

int BinaryOp(TAsmToken t) {
  switch (t) {
    case atkAdd:
    case atkOr: return opAdd;
    case atkSub: return opSub;
    case atkMul:
    case atkAnd: return opMul;
    case atkDiv: return opDiv;
    case atkMod: return opMod;
    case atkMax: return opMax;
    case atkMin: return opMin;
    case atkEq: return opEq;
    case atkNe: return opNe;
    case atkGt: return opGt;
    case atkGe: return opGe;
    case atkLt: return opLt;
    case atkLe: return opLe;
    default: return -1;
  }
}

int TextCompareOp(TAsmToken t) {
  switch (t) {
    case atkEqs: return opEq;
    case atkNeS: return opNe;
    case atkGtS: return opGt;
    case atkGeS: return opGe;
    case atkLtS: return opLt;
    case atkLeS: return opLe;
    default: return -1;
  }
}

int AddressSrc(const TInstr& in) { return in.i < 0 ? srcFrame : srcRef; }

// Source of a number that PUSH or PUSHC puts on the stack, read as a number.
int NumberSrc(const TInstr& in) {
  if (in.token == atkPushC) return srcRef;
  if (in.token == atkPush) return AddressSrc(in);
  return -1;
}

// The same when the whole pushed cell matters.
int CellSrc(const TInstr& in) {
  if (in.token == atkPushC) return srcConst;
  if (in.token == atkPush) return AddressSrc(in);
  return -1;
}

int StoreDst(const TInstr& in) { return in.token == atkPopStore ? AddressSrc(in) : -1; }

bool IsLineMarker(const TInstr& in) { return in.token == atkComma; }

// Picks a handler instantiated for a run-time value: f receives the value
// as an std::integral_constant.
template <int V>
using K = std::integral_constant<int, V>;

template <typename F>
TExeFunc BySrc(int s, F&& f) {
  return s == srcFrame ? f(K<srcFrame>()) : f(K<srcRef>());
}

template <typename F>
TExeFunc ByCellSrc(int s, F&& f) {
  switch (s) {
    case srcFrame: return f(K<srcFrame>());
    case srcConst: return f(K<srcConst>());
    default: return f(K<srcRef>());
  }
}

template <typename F>
TExeFunc ByCompare(int op, F&& f) {
  switch (op) {
    case opEq: return f(K<opEq>());
    case opNe: return f(K<opNe>());
    case opGt: return f(K<opGt>());
    case opGe: return f(K<opGe>());
    case opLt: return f(K<opLt>());
    case opLe: return f(K<opLe>());
    default: return nullptr;
  }
}

template <typename F>
TExeFunc ByArithmetic(int op, F&& f) {
  switch (op) {
    case opAdd: return f(K<opAdd>());
    case opSub: return f(K<opSub>());
    case opMul: return f(K<opMul>());
    case opDiv: return f(K<opDiv>());
    case opMod: return f(K<opMod>());
    case opMax: return f(K<opMax>());
    case opMin: return f(K<opMin>());
    default: return nullptr;
  }
}

template <typename F>
TExeFunc ByOp(int op, F&& f) {
  if (TExeFunc h = ByArithmetic(op, f)) return h;
  return ByCompare(op, f);
}

// Operations whose result a POPNJUMP tests: comparisons, AND and OR.
template <typename F>
TExeFunc ByCondition(int op, F&& f) {
  if (op == opAdd) return f(K<opAdd>());
  if (op == opMul) return f(K<opMul>());
  return ByCompare(op, f);
}

template <typename F>
TExeFunc ByKind(TExprKind k, F&& f) {
  switch (k) {
    case ekString: return f(K<ekString>());
    case ekPointer: return f(K<ekPointer>());
    default: return f(K<ekNumber>());
  }
}

}  // namespace

struct TExecFused {
  using E = TExec;

  // Runs `count` instructions from `ins` through their own handlers, as the
  // loop would, stopping early when one ends the run.
  [[gnu::noinline]] static const TInstr* Single(E& e, const TInstr& ins, int count) {
    const TInstr* p = &ins;
    for (;;) {
      e.FPc = p;
      const TInstr* next = p->proc(e, *p);
      if (--count == 0 || e.FHalt) return next;
      p = next;
    }
  }

  // Stack index of a frame cell when it lies within the cells in use (up to
  // `top`); -1 otherwise.
  static int FrameIndex(const E& e, const TInstr& in, int top) {
    const int idx = e.FBP + E::kFrameOffset + in.i;
    return unsigned(idx) <= unsigned(top) ? idx : -1;
  }

  template <int S>
  static bool Num(const E& e, const TInstr& in, int top, double& v) {
    if constexpr (S == srcFrame) {
      const int idx = FrameIndex(e, in, top);
      if (idx < 0) return false;
      v = e.FStack[idx].n;
    } else if constexpr (S == srcConst) {
      v = in.n;
    } else {
      v = *in.ref;
    }
    return true;
  }

  // The number a POPSTORE or FORCYCLE writes; nullptr to take the single steps.
  template <int S>
  static double* Target(E& e, const TInstr& in, int top) {
    if constexpr (S == srcFrame) {
      const int idx = FrameIndex(e, in, top);
      return idx < 0 ? nullptr : &e.FStack[idx].n;
    } else {
      return in.ref;
    }
  }

  // The variable cell that PUSH, PUSH$ or PUSH# reads (not for constants).
  template <int S>
  static TAsmData* Var(E& e, const TInstr& in, int top) {
    if constexpr (S == srcFrame) {
      const int idx = FrameIndex(e, in, top);
      return idx < 0 ? nullptr : &e.FStack[idx];
    } else {
      return &e.FHeap[in.i];
    }
  }

  // Writes the cell that a PUSH of `in` leaves, with the number v; false,
  // with nothing written, when a text is involved (the source's or the
  // one the cell held), which the single steps then copy.
  template <int S>
  static bool PushedCell(E& e, const TInstr& in, int top, TAsmData& c, double v) {
    if constexpr (S == srcConst) {
      if (!c.s.isNull()) return false;
      c.p = 0;
    } else {
      const TAsmData& src = *Var<S>(e, in, top);
      if (!(src.s.isNull() && c.s.isNull())) return false;
      c.p = src.p;
    }
    c.n = v;
    return true;
  }

  // "Y OP": the top cell is the left operand.
  template <int Y, int Op>
  static const TInstr* TopOp(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    double r;
    if (sp < 1 || sp >= E::kStackLimit || !Num<Y>(e, ins, sp, r) || Fails<Op>(r))
      return Single(e, ins, 2);
    double& l = e.FStack[sp].n;
    l = Apply<Op>(l, r);
    return &ins + 2;
  }

  // "Y OP POPSTORE Z".
  template <int Y, int Op, int Z>
  static const TInstr* TopOpStore(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    double r;
    double* z;
    if (sp < 1 || sp >= E::kStackLimit || e.FTypes[sp] != ekNumber || !Num<Y>(e, ins, sp, r) ||
        Fails<Op>(r) || !(z = Target<Z>(e, (&ins)[2], sp)))
      return Single(e, ins, 3);
    *z = Apply<Op>(e.FStack[sp].n, r);
    e.FSP = sp - 1;
    return &ins + 3;
  }

  // "Y OP POPNJUMP t".
  template <int Y, int Op>
  static const TInstr* TopOpJump(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    double r;
    if (sp < 1 || sp >= E::kStackLimit || e.FTypes[sp] != ekNumber || !Num<Y>(e, ins, sp, r))
      return Single(e, ins, 3);
    e.FSP = sp - 1;
    return Apply<Op>(e.FStack[sp].n, r) == 0 ? e.FCode + (&ins)[2].i : &ins + 3;
  }

  // "X Y OP": the result stays on the stack in the cell X was pushed to.
  template <int X, int Y, int Op>
  static const TInstr* PairOp(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    double l, r;
    if (sp + 2 > E::kStackLimit || !Num<X>(e, ins, sp, l) || !Num<Y>(e, (&ins)[1], sp, r) ||
        Fails<Op>(r))
      return Single(e, ins, 3);
    if (!PushedCell<X>(e, ins, sp, e.FStack[sp + 1], Apply<Op>(l, r))) return Single(e, ins, 3);
    e.FTypes[sp + 1] = ekNumber;
    e.FSP = sp + 1;
    return &ins + 3;
  }

  // "X Y OP POPSTORE Z".
  template <int X, int Y, int Op, int Z>
  static const TInstr* PairOpStore(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    double l, r;
    double* z;
    if (sp + 2 > E::kStackLimit || !Num<X>(e, ins, sp, l) || !Num<Y>(e, (&ins)[1], sp, r) ||
        Fails<Op>(r) || !(z = Target<Z>(e, (&ins)[3], sp)))
      return Single(e, ins, 4);
    *z = Apply<Op>(l, r);
    return &ins + 4;
  }

  // A number that PUSH or PUSHC puts on the stack, its source read at run
  // time: a frame cell when there is no `ref`.
  static bool AnyNum(const E& e, const TInstr& in, int top, double& v) {
    if (!in.ref) return Num<srcFrame>(e, in, top, v);
    v = *in.ref;
    return true;
  }

  // "X Y CMP X' Y' CMP' AND|OR POPNJUMP t": a condition of two comparisons.
  template <int C1, int C2, int Join>
  static const TInstr* TwoComparesJump(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    const TInstr* in = &ins;
    double a, b, c, d;
    // The single steps hold up to three cells above the top.
    if (sp + 3 > E::kStackLimit || !AnyNum(e, in[0], sp, a) || !AnyNum(e, in[1], sp, b) ||
        !AnyNum(e, in[3], sp, c) || !AnyNum(e, in[4], sp, d))
      return Single(e, ins, 8);
    return Apply<Join>(Apply<C1>(a, b), Apply<C2>(c, d)) == 0 ? e.FCode + in[7].i : in + 8;
  }

  // "X Y OP POPNJUMP t".
  template <int X, int Y, int Op>
  static const TInstr* PairOpJump(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    double l, r;
    if (sp + 2 > E::kStackLimit || !Num<X>(e, ins, sp, l) || !Num<Y>(e, (&ins)[1], sp, r))
      return Single(e, ins, 4);
    return Apply<Op>(l, r) == 0 ? e.FCode + (&ins)[3].i : &ins + 4;
  }

  // "OP POPSTORE Z".
  template <int Op, int Z>
  static const TInstr* OpStore(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    double* z;
    if (sp < 2 || e.FTypes[sp - 1] != ekNumber || Fails<Op>(e.FStack[sp].n) ||
        !(z = Target<Z>(e, (&ins)[1], sp)))
      return Single(e, ins, 2);
    *z = Apply<Op>(e.FStack[sp - 1].n, e.FStack[sp].n);
    e.FSP = sp - 2;
    return &ins + 2;
  }

  // "OP POPNJUMP t".
  template <int Op>
  static const TInstr* OpJump(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    if (sp < 2 || e.FTypes[sp - 1] != ekNumber) return Single(e, ins, 2);
    e.FSP = sp - 2;
    return Apply<Op>(e.FStack[sp - 1].n, e.FStack[sp].n) == 0 ? e.FCode + (&ins)[1].i : &ins + 2;
  }

  // "X POPSTORE Z": a number assignment.
  template <int X, int Z>
  static const TInstr* Assign(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    double v;
    double* z;
    if (sp >= E::kStackLimit || !Num<X>(e, ins, sp, v) || !(z = Target<Z>(e, (&ins)[1], sp)))
      return Single(e, ins, 2);
    *z = v;
    return &ins + 2;
  }

  // The head of a FOR loop: "L S FORCYCLE V GE|LE POPNJUMP t" adds the step
  // S to V and leaves the loop unless V is still within the limit L.
  template <int L, int S, int V, bool Ge>
  static const TInstr* ForStep(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    double l, s;
    double* v;
    if (sp + 2 > E::kStackLimit || !Num<L>(e, ins, sp, l) || !Num<S>(e, (&ins)[1], sp, s) ||
        !(v = Target<V>(e, (&ins)[2], sp)))
      return Single(e, ins, 5);
    *v += s;
    const bool within = Ge ? l >= *v : l <= *v;
    return within ? &ins + 5 : e.FCode + (&ins)[4].i;
  }

  static void SetCell(TAsmData& c, double n, THandle p) {
    c.n = n;
    c.p = p;
  }

  // "PUSHC n CALLEX key" (any result kind): a built-in call.
  template <int Kind>
  static const TInstr* CallBuiltin(E& e, const TInstr& ins) {
    if (const TInstr* next = ExecCountedCall(e, (&ins)[1], ins.n, Kind)) return next;
    return Single(e, ins, 2);
  }

  // "PUSHC n CALL t" where t is an INITFUNC: pushes the count and the
  // return cell and opens the frame.
  static const TInstr* CallFunction(E& e, const TInstr& ins) {
    const TInstr& head = e.FCode[(&ins)[1].i];
    const int sp = e.FSP;
    const int locals = head.i;
    if (sp + 3 + locals > E::kStackLimit) return Single(e, ins, 3);
    TAsmData* c = e.FStack + sp;
    // The cells written hold no text (else the single steps clear them).
    for (int j = 1; j <= 3 + locals; ++j)
      if (!c[j].s.isNull()) return Single(e, ins, 3);
    std::uint8_t* kind = e.FTypes + sp;
    SetCell(c[1], ins.n, 0);
    kind[1] = ekNumber;
    SetCell(c[2], e.ReturnAuxMark(), THandle(&ins - e.FCode + 2));  // as CALL's return cell
    kind[2] = ekPointer;
    SetCell(c[3], 0, THandle(e.FBP));
    kind[3] = ekPointer;
    for (int j = 4; j < 4 + locals; ++j) {
      SetCell(c[j], 0, 0);
      kind[j] = ekNumber;
    }
    e.FBP = sp + 3;
    e.FSP = sp + 3 + locals;
    return &head + 1;
  }

  // What RETFUNCTION checks before it leaves the frame: false when one of
  // its steps would fail. Gives the caller's frame base, the return target
  // and the cell that receives the result.
  static bool FrameExit(const E& e, THandle& base, int& target, int& dest) {
    const int bp = e.FBP;
    if (bp < 3 || e.FTypes[bp] != ekPointer || e.FTypes[bp - 1] != ekPointer ||
        e.FTypes[bp - 2] != ekNumber)
      return false;
    base = e.FStack[bp].p;
    const THandle ret = e.FStack[bp - 1].p;
    const double count = e.FStack[bp - 2].n;
    if (base > THandle(bp - 1) || ret > THandle(e.FTotInsts) || !(count >= 0 && count < 65536))
      return false;
    const int argc = int(count);
    dest = bp - 2 - argc;
    if (argc != count || dest < 1) return false;
    target = int(ret);
    return true;
  }

  static const TInstr* Return(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    THandle base;
    int target, dest;
    if (!FrameExit(e, base, target, dest)) return Single(e, ins, 1);
    e.FBP = int(base);
    e.FSP = dest;
    const TInstr* next = e.FCode + target;
    if (dest == sp) return next;
    TAsmData& d = e.FStack[dest];
    TAsmData& t = e.FStack[sp];
    d.n = t.n;
    d.p = t.p;
    e.FTypes[dest] = e.FTypes[sp];
    if (d.s.isNull() && t.s.isNull()) return next;
    return ExecMoveText(d.s, t.s, next);
  }

  // "PUSH X RETFUNCTION" (any kind): returns a variable or a constant.
  template <int X, int Kind>
  static const TInstr* ReturnValue(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    THandle base;
    int target, dest;
    const TAsmData* v = nullptr;
    if constexpr (X != srcConst) v = Var<X>(e, ins, sp);
    if (sp >= E::kStackLimit || e.FBP > sp || (X != srcConst && !v) ||
        !FrameExit(e, base, target, dest))
      return Single(e, ins, 2);
    TAsmData& c = e.FStack[dest];
    e.FTypes[dest] = Kind;
    e.FBP = int(base);
    e.FSP = dest;
    const TInstr* next = e.FCode + target;
    if constexpr (X == srcConst) {
      SetCell(c, ins.n, 0);
      if (c.s.isNull()) return next;
      return ExecClearText(c.s, next);
    } else {
      SetCell(c, v->n, v->p);
      if (c.s.isNull() && v->s.isNull()) return next;
      return ExecCopyText(c.s, v->s, next);
    }
  }

  // "OP RETFUNCTION": returns the result of an operation.
  template <int Op>
  static const TInstr* OpReturn(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    THandle base;
    int target, dest;
    if (sp < 2 || e.FBP > sp - 2 || Fails<Op>(e.FStack[sp].n) || !FrameExit(e, base, target, dest))
      return Single(e, ins, 2);
    TAsmData& l = e.FStack[sp - 1];
    TAsmData& d = e.FStack[dest];
    if (&d != &l && !(d.s.isNull() && l.s.isNull())) return Single(e, ins, 2);
    d.n = Apply<Op>(l.n, e.FStack[sp].n);
    d.p = l.p;
    e.FTypes[dest] = e.FTypes[sp - 1];
    e.FBP = int(base);
    e.FSP = dest;
    return e.FCode + target;
  }

  // A line marker, then straight on to the next instruction's fast handler.
  static const TInstr* LineThen(E& e, const TInstr& ins) {
    e.FSrcLine = ins.i;
    if (e.FTraceLevel > 0) {
      e.TraceLine();
      return &ins + 1;
    }
    const TInstr* next = &ins + 1;
    e.FPc = next;
    return next->fast(e, *next);
  }

  // JUMP, then straight on to the target's fast handler.
  static const TInstr* JumpThen(E& e, const TInstr& ins) {
    const TInstr* next = e.FCode + ins.i;
    e.FPc = next;
    return next->fast(e, *next);
  }

  template <int S>
  static const QString* Text(E& e, const TInstr& in, int top) {
    if constexpr (S == srcConst) {
      return &in.s;
    } else {
      const TAsmData* c = Var<S>(e, in, top);
      return c ? &c->s : nullptr;
    }
  }

  // "PUSH$ A", then pairs of "PUSH$ B" or "PUSHC$" and "ADD$", then
  // "POPSTORE$ A": appends in place instead of building a copy. No B is A.
  template <int A>
  static const TInstr* AppendText(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    const TInstr* end = &ins + 1;
    bool inStack = true;
    for (; end->token != atkPopStoreS; end += 2)
      if (end->token == atkPushS && end->i < 0) inStack = inStack && FrameIndex(e, *end, sp) >= 0;
    QString* a = nullptr;
    if (TAsmData* c = Var<A>(e, ins, sp)) a = &c->s;
    if (sp + 2 > E::kStackLimit || !inStack || !a) return Single(e, ins, int(end - &ins) + 1);
    auto piece = [&](const TInstr* p) -> const QString& {
      if (p->token == atkPushCS) return p->s;
      return p->i < 0 ? *Text<srcFrame>(e, *p, sp) : *Text<srcRef>(e, *p, sp);
    };
    qint64 total = a->size();
    for (const TInstr* p = &ins + 1; p != end; p += 2) total += piece(p).size();
    // Past the text cap the plain instructions run and report it.
    if (total > TUtils::MaxTextLength) [[unlikely]]
      return Single(e, ins, int(end - &ins) + 1);
    for (const TInstr* p = &ins + 1; p != end; p += 2) a->append(piece(p));
    return end + 1;
  }

  // "PUSH$ X PUSH$ Y (or PUSHC$) CMP$ POPNJUMP t".
  template <int X, int Y, int Op>
  static const TInstr* TextCompareJump(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    const QString* l = Text<X>(e, ins, sp);
    const QString* r = Text<Y>(e, (&ins)[1], sp);
    if (sp + 2 > E::kStackLimit || !l || !r) return Single(e, ins, 4);
    return CompareText<Op>(*l, *r) ? &ins + 4 : e.FCode + (&ins)[3].i;
  }

  // The fused handler for the sequence that starts at k, or nullptr.
  static TExeFunc Match(const E& e, int k, int count) {
    const TInstr* in = e.FCode + k;
    const int room = count - k;  // instructions from k on, the sentinel excluded
    auto tok = [&](int j) { return j < room ? in[j].token : atkNone; };

    const int op1 = BinaryOp(tok(1)), op2 = BinaryOp(tok(2));
    const int x = NumberSrc(in[0]);
    const int y = room > 1 ? NumberSrc(in[1]) : -1;
    if (x >= 0 && y >= 0 && room > 4 && in[2].token == atkForCycle &&
        (in[3].token == atkGe || in[3].token == atkLe) && in[4].token == atkPopnJump) {
      const bool ge = in[3].token == atkGe;
      return BySrc(x, [&](auto l) {
        return BySrc(y, [&](auto s) {
          return BySrc(AddressSrc(in[2]), [&](auto v) -> TExeFunc {
            if (ge) return &ForStep<decltype(l)::value, decltype(s)::value, decltype(v)::value, true>;
            return &ForStep<decltype(l)::value, decltype(s)::value, decltype(v)::value, false>;
          });
        });
      });
    }
    if (x >= 0 && y >= 0 && room > 7 && NumberSrc(in[3]) >= 0 && NumberSrc(in[4]) >= 0 &&
        (in[6].token == atkAnd || in[6].token == atkOr) && in[7].token == atkPopnJump) {
      const bool both = in[6].token == atkAnd;
      const TExeFunc f = ByCompare(op2, [&](auto c1) {
        return ByCompare(BinaryOp(in[5].token), [&](auto c2) -> TExeFunc {
          if (both) return &TwoComparesJump<decltype(c1)::value, decltype(c2)::value, opMul>;
          return &TwoComparesJump<decltype(c1)::value, decltype(c2)::value, opAdd>;
        });
      });
      if (f) return f;
    }
    if (x >= 0 && y >= 0 && op2 >= 0) {
      if (tok(3) == atkPopStore) {
        const TExeFunc f = BySrc(x, [&](auto l) {
          return BySrc(y, [&](auto r) {
            return ByArithmetic(op2, [&](auto op) {
              return BySrc(StoreDst(in[3]), [&](auto z) {
                return &PairOpStore<decltype(l)::value, decltype(r)::value, decltype(op)::value, decltype(z)::value>;
              });
            });
          });
        });
        if (f) return f;
      }
      if (tok(3) == atkPopnJump) {
        const TExeFunc f = BySrc(x, [&](auto l) {
          return BySrc(y, [&](auto r) {
            return ByCondition(op2, [&](auto op) { return &PairOpJump<decltype(l)::value, decltype(r)::value, decltype(op)::value>; });
          });
        });
        if (f) return f;
      }
      return ByCellSrc(CellSrc(in[0]), [&](auto l) {
        return BySrc(y, [&](auto r) {
          return ByOp(op2, [&](auto op) { return &PairOp<decltype(l)::value, decltype(r)::value, decltype(op)::value>; });
        });
      });
    }
    if (in[0].token == atkPushC) {
      switch (tok(1)) {
        case atkCallFar: return &CallBuiltin<ekNumber>;
        case atkCallFarP: return &CallBuiltin<ekPointer>;
        case atkCallFarS: return &CallBuiltin<ekString>;
        default: break;
      }
    }
    if (in[0].token == atkPushC && tok(1) == atkCallNear) {
      const int t = in[1].i;
      if (t < count && e.FCode[t].token == atkInitFunc) return &CallFunction;
    }
    if (tok(1) == atkRetFunction) {
      if (in[0].token == atkPushC) return &ReturnValue<srcConst, ekNumber>;
      const TExprKind kind = in[0].token == atkPush    ? ekNumber
                             : in[0].token == atkPushS ? ekString
                             : in[0].token == atkPushPtr ? ekPointer
                                                         : TExprKind(255);
      if (kind != TExprKind(255))
        return BySrc(AddressSrc(in[0]), [&](auto v) {
          return ByKind(kind, [&](auto kd) { return &ReturnValue<decltype(v)::value, decltype(kd)::value>; });
        });
    }
    if (x >= 0 && op1 >= 0) {
      if (tok(2) == atkPopStore) {
        const TExeFunc f = BySrc(x, [&](auto r) {
          return ByArithmetic(op1, [&](auto op) {
            return BySrc(StoreDst(in[2]), [&](auto z) { return &TopOpStore<decltype(r)::value, decltype(op)::value, decltype(z)::value>; });
          });
        });
        if (f) return f;
      }
      if (tok(2) == atkPopnJump) {
        const TExeFunc f = BySrc(x, [&](auto r) {
          return ByCondition(op1, [&](auto op) { return &TopOpJump<decltype(r)::value, decltype(op)::value>; });
        });
        if (f) return f;
      }
      return BySrc(x, [&](auto r) {
        return ByOp(op1, [&](auto op) { return &TopOp<decltype(r)::value, decltype(op)::value>; });
      });
    }
    if (x >= 0 && tok(1) == atkPopStore)
      return BySrc(x, [&](auto v) {
        return BySrc(StoreDst(in[1]), [&](auto z) { return &Assign<decltype(v)::value, decltype(z)::value>; });
      });
    const int op0 = BinaryOp(in[0].token);
    if (op0 >= 0 && tok(1) == atkPopStore)
      return ByArithmetic(op0, [&](auto op) {
        return BySrc(StoreDst(in[1]), [&](auto z) { return &OpStore<decltype(op)::value, decltype(z)::value>; });
      });
    if (op0 >= 0 && tok(1) == atkPopnJump)
      return ByCondition(op0, [&](auto op) { return &OpJump<decltype(op)::value>; });
    if (op0 >= 0 && tok(1) == atkRetFunction)
      return ByOp(op0, [&](auto op) { return &OpReturn<decltype(op)::value>; });
    if (in[0].token == atkPushS) return MatchText(e, k, room);
    if (in[0].token == atkRetFunction) return &Return;
    return nullptr;
  }

  static TExeFunc MatchText(const E& e, int k, int room) {
    const TInstr* in = e.FCode + k;
    auto textSrc = [&](int j) {
      if (j >= room) return -1;
      if (in[j].token == atkPushCS) return int(srcConst);
      if (in[j].token == atkPushS) return AddressSrc(in[j]);
      return -1;
    };
    const int a = AddressSrc(in[0]);
    // Appending to the same variable.
    int j = 1;
    while (textSrc(j) >= 0 && j + 1 < room && in[j + 1].token == atkAddS &&
           !(in[j].token == atkPushS && in[j].i == in[0].i))
      j += 2;
    if (j > 1 && j < room && in[j].token == atkPopStoreS && in[j].i == in[0].i)
      return BySrc(a, [&](auto v) { return &AppendText<decltype(v)::value>; });
    const int y = textSrc(1);
    const int op = room > 3 && in[3].token == atkPopnJump ? TextCompareOp(in[2].token) : -1;
    if (y < 0 || op < 0) return nullptr;
    return BySrc(a, [&](auto l) {
      return ByCellSrc(y, [&](auto r) {
        return ByCompare(op, [&](auto o) { return &TextCompareJump<decltype(l)::value, decltype(r)::value, decltype(o)::value>; });
      });
    });
  }

  static bool Chains(TExeFunc f) { return f == &LineThen || f == &JumpThen; }
};

void TExec::Fuse(int count) {
  for (int k = 0; k < count; ++k) {
    TInstr& ins = FProg[std::size_t(k)];
    ins.fast = ins.proc;
    switch (ins.token) {
      case atkPushC: ins.ref = &ins.n; break;
      case atkPush:
      case atkPopStore:
      case atkForCycle: ins.ref = ins.i >= 0 ? &FHeap[ins.i].n : nullptr; break;
      default: break;
    }
  }
  for (int k = 0; k < count; ++k)
    if (TExeFunc f = TExecFused::Match(*this, k, count)) FProg[std::size_t(k)].fast = f;
  // A line marker or a jump goes straight on into the next fast handler; the
  // chain ends there, so that it stays short also where the compiler does
  // not turn the call into a jump.
  for (int k = 0; k < count; ++k) {
    TInstr& ins = FProg[std::size_t(k)];
    if (ins.token == atkComma && !IsLineMarker(FProg[std::size_t(k) + 1]))
      ins.fast = &TExecFused::LineThen;
  }
  for (int k = 0; k < count; ++k) {
    TInstr& ins = FProg[std::size_t(k)];
    if (ins.token == atkJump && !TExecFused::Chains(FProg[std::size_t(ins.i)].fast) &&
        FProg[std::size_t(ins.i)].token != atkJump)
      ins.fast = &TExecFused::JumpThen;
  }
}
