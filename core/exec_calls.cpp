// Call instructions: near calls and frames, built-in calls by key, calls by
// a key held in a text and the conditional calls of ON..CALL.
//
// Built-in arguments are passed in place: the argument cells stay on the
// stack, below its top, while the built-in runs, so a built-in that calls
// back into BASIC (ExecuteFunction works above the top) cannot clobber them
// and no argument array is allocated.

#include "core/exec_ops.h"
#include "core/interrupt.h"
#include "core/numtext.h"

namespace {

const QString kNoFunction = QStringLiteral("There is no function with such arguments.");
const QString kArgMismatch = QStringLiteral("Total of arguments mismatch in ICALL instruction");
const QString kBadEntry =
    QStringLiteral("Entry point is not a function address in function call by address.");
const QString kBadReturn = QStringLiteral("Invalid return address");
const QString kBadFrame = QStringLiteral("Invalid stack frame");

}  // namespace

struct TExecCalls {
  using E = TExec;

  // The return cell's number keeps the caller's auxiliary floor for RETURN.
  static bool PushReturn(E& e, int target) {
    const int sp = e.FSP + 1;
    if (sp > E::kStackLimit) {
      e.RTError(rteStackOverflow);
      return false;
    }
    TAsmData& c = e.FStack[sp];
    c.n = e.ReturnAuxMark();
    c.p = THandle(target);
    e.FTypes[sp] = ekPointer;
    e.FSP = sp;
    // Out of line: a text left in the cell is rare, and clearing it inline
    // would cost every call a frame.
    if (!c.s.isNull()) ExecClearText(c.s, nullptr);
    return true;
  }

  // Pops a number cell and returns it truncated; false after a runtime error.
  static bool PopCount(E& e, int& count) {
    const int sp = e.FSP;
    if (!e.TopIs(ekNumber)) return false;
    count = TruncToInt32(e.FStack[sp].n);
    e.FSP = sp - 1;
    return true;
  }

  // Keeps only the field of each cell's own kind.
  static void KeepOwnFields(E& e, int first, int count) {
    for (int k = first; k < first + count; ++k) {
      TAsmData& c = e.FStack[k];
      const std::uint8_t kind = e.FTypes[k];
      // Selects rather than branches: argument kinds mix freely.
      c.n = kind == ekNumber ? c.n : 0;
      c.p = kind == ekPointer ? c.p : 0;
      if (kind != ekString && !c.s.isNull()) c.s.clear();
    }
  }

  // Calls a built-in on the `count` cells from `first`, then leaves its
  // result (when `kind` is valid) or nothing at `first`.
  static void CallBuiltin(E& e, TBindFunction fn, const QString& key, int first, int count,
                          int resultKind) {
    TAsmData result;
    try {
      result = fn(TArgs(&e.FStack[first], std::size_t(count)));
    } catch (...) {
      e.FSP = first - 1;
      // A built-in that a stop cut short may fail as on bad input (a file
      // read that ended early): the run ends quietly, as at any stop.
      if (PendingStop() == TStopKind::User) {
        e.HaltForStop();
        return;
      }
      e.RTError(rteUserMessage, atkNone,
                QStringLiteral("Far call error (") + key + QStringLiteral("): ") +
                    CurrentExceptionMessage());
      return;
    }
    e.FSP = first - 1;
    if (resultKind < 0) return;
    e.FStack[first] = std::move(result);
    e.FTypes[first] = std::uint8_t(resultKind);
    e.FSP = first;
  }

  // Enters a user function through its head line: the next instruction is
  // the INITFUNC after it. Returns the next instruction to run.
  static const TInstr* EnterUser(E& e, const TInstr& ins, const TLinkFunction& f) {
    const int head = f.EntryIndex;
    if (head < -1 || head + 1 >= e.FTotInsts || e.FCode[head + 1].token != atkInitFunc) {
      e.RTError(rteUserMessage, atkNone, kBadEntry);
      return &ins + 1;
    }
    if (!PushReturn(e, e.IP() + 1)) return &ins + 1;
    return e.FCode + head + 1;
  }

  // CALL enters a user function (its INITFUNC) or, as GOSUB, a subroutine.
  // A subroutine may leave SELECT blocks by a jump, whose stub drops their
  // selectors; the floor keeps the selectors its caller pushed, which the
  // caller still needs when RETURN comes back into its blocks. A function
  // body holds no jumps out of its blocks, so a call to one leaves the floor.
  static const TInstr* Call(E& e, const TInstr& ins) {
    if (!PushReturn(e, e.IP() + 1)) return &ins + 1;
    const TInstr* target = e.FCode + ins.i;
    if (target->token != atkInitFunc) e.FAuxFloor = e.FAuxSP;
    return target;
  }

  static const TInstr* PopnCall(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    if (!e.TopIs(ekNumber)) return &ins + 1;
    e.FSP = sp - 1;
    return e.FStack[sp].n == 0 ? Call(e, ins) : &ins + 1;
  }

  // Pops a return cell and checks it names a place in the program.
  static bool PopReturn(E& e, int& target) {
    const int sp = e.FSP;
    if (!e.TopIs(ekPointer)) return false;
    const THandle p = e.FStack[sp].p;
    e.FSP = sp - 1;
    if (p > THandle(e.FTotInsts)) {
      e.RTError(rteUserMessage, atkNone, kBadReturn);
      return false;
    }
    target = int(p);
    return true;
  }

  // RETURN leaves the auxiliary stack as its GOSUB found it: the GOSUB's
  // depth is the floor it set, and the selectors of SELECT blocks the
  // subroutine entered above it go. The caller's floor comes back from the
  // return cell; a cell that names none in range leaves both alone.
  static const TInstr* Return(E& e, const TInstr& ins) {
    const int sp = e.FSP;
    int target = 0;
    if (!PopReturn(e, target)) return &ins + 1;
    const TInstr* next = e.FCode + target;
    const double saved = e.FStack[sp].n;
    if (!(saved >= 1 && saved <= E::kStackLimit + 1)) return next;
    const int depth = e.FAuxFloor;
    e.FAuxFloor = int(saved) - 1;
    if (depth != e.FAuxSP) return RestoreAux(e, depth, next);
    return next;
  }

  // Out of line: most subroutines leave the depth as they found it.
  // Returns `next`.
  [[gnu::noinline]] static const TInstr* RestoreAux(E& e, int depth, const TInstr* next) {
    for (int k = e.FAuxSP; k > depth; --k) e.DropAux(k);
    e.FAuxSP = depth;
    return next;
  }

  static const TInstr* InitFunc(E& e, const TInstr& ins) {
    if (!e.Push(TAsmData::Handle(THandle(e.FBP)), ekPointer)) return &ins + 1;
    e.FBP = e.FSP;
    const int locals = ins.i;
    if (e.FSP + locals > E::kStackLimit) {
      e.RTError(rteStackOverflow);
      return &ins + 1;
    }
    for (int k = e.FSP + 1; k <= e.FSP + locals; ++k) {
      e.FStack[k] = TAsmData();
      e.FTypes[k] = ekNumber;
    }
    e.FSP += locals;
    return &ins + 1;
  }

  static const TInstr* RetFunction(E& e, const TInstr& ins) {
    const int top = e.FSP;
    int sp = e.FBP;
    e.FSP = sp;
    if (!e.TopIs(ekPointer)) return &ins + 1;
    const THandle base = e.FStack[sp].p;
    e.FSP = --sp;
    if (base > THandle(sp)) {
      e.RTError(rteUserMessage, atkNone, kBadFrame);
      return &ins + 1;
    }
    e.FBP = int(base);
    int target = 0;
    if (!PopReturn(e, target)) return &ins + 1;
    sp = e.FSP;
    if (!e.TopIs(ekNumber)) return &ins + 1;
    const int argc = RoundToInt32(e.FStack[sp].n);
    --sp;
    if (argc < 0 || argc > sp) {
      e.FSP = sp;
      e.RTError(rteStackUnderflow);
      return &ins + 1;
    }
    const int dest = sp - argc + 1;
    if (dest != top) {
      e.FStack[dest] = std::move(e.FStack[top]);
      e.FTypes[dest] = e.FTypes[top];
    }
    e.FSP = dest;
    return e.FCode + target;
  }

  template <TExprKind K>
  static const TInstr* CallEx(E& e, const TInstr& ins) {
    if (!ins.fn) {
      e.RTError(rteUserMessage, atkNone, kNoFunction);
      return &ins + 1;
    }
    int count = 0;
    if (!PopCount(e, count)) return &ins + 1;
    if (count < 0 || count > e.FSP) {
      e.RTError(rteStackUnderflow);
      return &ins + 1;
    }
    const int first = e.FSP - count + 1;
    KeepOwnFields(e, first, count);
    CallBuiltin(e, ins.fn, ins.s, first, count, K);
    return &ins + 1;
  }

  // "PUSHC n" and the CALLEX `call` after it: the count is known, so it is
  // not pushed. Returns nullptr, having done nothing, when the single steps
  // must run (no linked built-in, a full stack, a count that does not name
  // cells in use).
  static const TInstr* CountedCall(E& e, const TInstr& call, double n, int resultKind) {
    const int sp = e.FSP;
    const int count = TruncToInt32(n);
    if (!call.fn || sp >= E::kStackLimit || count < 0 || count > sp) return nullptr;
    e.FPc = &call;
    const int first = sp - count + 1;
    KeepOwnFields(e, first, count);
    CallBuiltin(e, call.fn, call.s, first, count, resultKind);
    return &call + 1;
  }

  // What I_CALL and ONCALLEX share: the key below `argc` arguments from
  // `first` is looked up, the arguments are checked against its letters and
  // rewritten, by those letters, one cell lower, from `dest`. False after a
  // runtime error.
  static bool PrepareKeyedCall(E& e, const QString& key, int first, int argc, int dest,
                               TLinkFunction& link) {
    const TLinkFunction* f = e.ProgramFunctions.Find(key);
    if (!f || (f->FarCall && !f->Entry)) {
      e.RTError(rteUserMessage, atkNone, kNoFunction);
      return false;
    }
    link = *f;
    const QStringView letters = KeyArgLettersView(key);
    if (letters.size() != argc) {
      e.RTError(rteUserMessage, atkNone, kArgMismatch);
      return false;
    }
    KeepOwnFields(e, first, argc);
    for (int j = 0; j < argc; ++j) {
      TAsmData& src = e.FStack[first + j];
      TAsmData& dst = e.FStack[dest + j];
      const TExprKind kind = KindOfLetter(letters[j]);
      dst.n = kind == ekNumber ? src.n : 0;
      dst.p = kind == ekPointer ? src.p : 0;
      if (kind == ekString) {
        if (&dst != &src) dst.s = std::move(src.s);
      } else {
        dst.s.clear();
      }
      e.FTypes[dest + j] = kind;
    }
    return true;
  }

  static int ResultKind(const QString& key) {
    const QChar c = KeyResultChar(key);
    return c.isNull() ? -1 : int(KindOfLetter(c));
  }

  // Stack: key, arguments, count (arguments + 1).
  static const TInstr* ICall(E& e, const TInstr& ins) {
    int c = 0;
    if (!PopCount(e, c)) return &ins + 1;
    if (c <= 0 || c > e.FSP) {
      e.RTError(rteStackUnderflow);
      return &ins + 1;
    }
    const int keyIdx = e.FSP - c + 1;
    const int argc = c - 1;
    if (e.FTypes[keyIdx] != ekString) {
      e.FSP = keyIdx;
      e.RTError(rteStackTypeMismatch);
      return &ins + 1;
    }
    const QString key = e.FStack[keyIdx].s;
    e.FSP = keyIdx - 1;
    TLinkFunction link;
    if (!PrepareKeyedCall(e, key, keyIdx + 1, argc, keyIdx, link)) return &ins + 1;
    if (link.FarCall) {
      e.FSP = keyIdx + argc - 1;
      CallBuiltin(e, link.Entry, key, keyIdx, argc, ResultKind(key));
      return &ins + 1;
    }
    e.FSP = keyIdx + argc;
    e.FStack[e.FSP] = TAsmData::Number(argc);
    e.FTypes[e.FSP] = ekNumber;
    return EnterUser(e, ins, link);
  }

  // Stack: condition, arguments, key, count (arguments + 1). Always leaves
  // one cell: the target's result, or 0 when the target is not called.
  static const TInstr* OnCallEx(E& e, const TInstr& ins) {
    int c = 0;
    if (!PopCount(e, c)) return &ins + 1;
    TAsmData keyCell;
    if (!e.Pop(ekString, keyCell)) return &ins + 1;
    if (c <= 0 || c > e.FSP) {
      e.RTError(rteStackUnderflow);
      return &ins + 1;
    }
    const int argc = c - 1;
    const int condIdx = e.FSP - argc;
    if (e.FTypes[condIdx] != ekNumber) {
      e.FSP = condIdx;
      e.RTError(rteStackTypeMismatch);
      return &ins + 1;
    }
    const bool wanted = e.FStack[condIdx].n == 0;
    e.FSP = condIdx - 1;
    TLinkFunction link;
    if (!PrepareKeyedCall(e, keyCell.s, condIdx + 1, argc, condIdx, link)) return &ins + 1;
    if (wanted && link.FarCall) {
      e.FSP = condIdx + argc - 1;
      CallBuiltin(e, link.Entry, keyCell.s, condIdx, argc, ResultKind(keyCell.s));
      if (!e.Ended() && e.FSP == condIdx - 1) e.Push(TAsmData(), ekNumber);
      return &ins + 1;
    }
    if (wanted) {
      e.FSP = condIdx + argc;
      e.FStack[e.FSP] = TAsmData::Number(argc);
      e.FTypes[e.FSP] = ekNumber;
      return EnterUser(e, ins, link);
    }
    e.Push(TAsmData(), ekNumber);
    return &ins + 1;
  }

  static const TInstr* OnCallExP(E& e, const TInstr& ins) {
    e.RTError(rteUserMessage, atkNone,
              QStringLiteral("ON..CALL for pointer-returning functions is not yet implemented"));
    return &ins + 1;
  }

  static const TInstr* OnCallExS(E& e, const TInstr& ins) {
    e.RTError(rteUserMessage, atkNone,
              QStringLiteral("ON..CALL for string-returning functions is not yet implemented"));
    return &ins + 1;
  }

  static TExeFunc Handler(TAsmToken token) {
    switch (token) {
      case atkCallNear: return &Call;
      case atkPopnCall: return &PopnCall;
      case atkReturn: return &Return;
      case atkInitFunc: return &InitFunc;
      case atkRetFunction: return &RetFunction;
      case atkCallFar: return &CallEx<ekNumber>;
      case atkCallFarP: return &CallEx<ekPointer>;
      case atkCallFarS: return &CallEx<ekString>;
      case atkIndirectCall: return &ICall;
      case atkOnCallFar: return &OnCallEx;
      case atkOnCallFarP: return &OnCallExP;
      case atkOnCallFarS: return &OnCallExS;
      default: return nullptr;
    }
  }
};

TExeFunc ExecCallHandler(TAsmToken token) { return TExecCalls::Handler(token); }

const TInstr* ExecCountedCall(TExec& e, const TInstr& call, double count, int resultKind) {
  return TExecCalls::CountedCall(e, call, count, resultKind);
}
