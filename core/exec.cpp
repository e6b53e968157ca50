// The machine core: creation, the loader, the main loop, calls from host
// code and the runtime-error report.

#include "core/exec.h"

#include <sys/mman.h>
#include <unistd.h>

#include <limits>
#include <new>

#include "core/errors.h"
#include "core/exec_ops.h"
#include "core/formatsettings.h"
#include "core/handles.h"
#include "core/interrupt.h"
#include "core/leakcheck.h"
#include "core/numtext.h"
#include "core/ui.h"

namespace {

// RTError indexes this table with the TRTErrors value, so the order has to follow that
// enumeration; for rteUserMessage the caller's text is used instead.
const char* const kRTErrorTexts[] = {
    "Stack overflow",           "Stack underflow",
    "Stack type mismatch",      "Invalid parameters during instruction call",
    "Index out of bounds",      "Print stack overflow",
    "PRINT syntax mismatch",    "Type mismatch in auxiliary stack",
    "Auxiliary stack overflow", "Auxiliary stack underflow",
    "Division by zero",         "Invalid string size",
    "Unknown instruction",      "",
};

// Lowest frame address the compiler produces: the first of 256 parameters.
constexpr int kLowestFrameAddress = -517;
// Steps RunLoop takes between two readings of the clock; RunFunction reads it after each
// instruction.
constexpr int kTimeoutCheckEvery = 10000;

// The instructions whose integer operand is an index into the program, which Validate therefore
// checks against its length.
bool IsJumpToken(TAsmToken t) {
  return t == atkJump || t == atkPopnJump || t == atkCallNear || t == atkPopnCall;
}

// Converts to milliseconds without overflow: 30 gives 30000, and 2147483 or more gives 2147483647.
// Stopping at half the range lets an elapsed time held in 32 bits still exceed the deadline.
std::uint32_t DeadlineMs(qint64 seconds) {
  const qint64 limit = std::numeric_limits<std::uint32_t>::max() / 2;
  return seconds >= limit / 1000 ? std::uint32_t(limit) : std::uint32_t(seconds * 1000);
}

// Function calls now nested in one another, over every machine.
int gNestedCalls = 0;

}  // namespace

// Handlers return the address of the instruction to run next, here the following one. For the
// sentinel at the end of the program that address lies past the array, which does no harm because
// the loops test FHalt before they follow it.
struct TExecCore {
  static const TInstr* OpNop(TExec&, const TInstr& ins) { return &ins + 1; }
  static const TInstr* OpEnd(TExec& e, const TInstr& ins) {
    e.FSrcLine = 0;
    e.FHalt |= TExec::kHaltEnded;
    return &ins + 1;
  }
  static const TInstr* OpLine(TExec& e, const TInstr& ins) {
    e.FSrcLine = ins.i;
    if (e.FTraceLevel > 0) e.TraceLine();
    return &ins + 1;
  }
};

// To be called only from within a catch handler: rethrowing with no exception in flight terminates
// the process.
QString CurrentExceptionMessage() {
  try {
    throw;
  } catch (const std::exception& ex) {
    return ExceptionMessage(ex);
  } catch (...) {
    return QStringLiteral("Unknown exception");
  }
}

// This and the two helpers below hand `next` back unchanged, so a handler can return the call
// directly as its own result.
const TInstr* ExecCopyText(QString& dst, const QString& src, const TInstr* next) {
  dst = src;
  return next;
}

const TInstr* ExecMoveText(QString& dst, QString& src, const TInstr* next) {
  dst = std::move(src);
  return next;
}

const TInstr* ExecClearText(QString& s, const TInstr* next) {
  s = QString();
  return next;
}

// Quotes inside a text are not escaped: the text a"b shows as "a"b".
QString ExecCellText(const TAsmData& cell, TExprKind kind) {
  switch (kind) {
    case ekString: return QLatin1Char('"') + cell.s + QLatin1Char('"');
    case ekPointer: return HandleText(cell.p);
    default: return TraceNumberText(cell.n);
  }
}

// The leak checker scans the heap, the stacks and static data for the
// blocks still in use, not mappings of our own: a live machine's program,
// texts and cells would count as lost.
void* TExec::operator new(std::size_t size) {
  // Anonymous pages read as zero and take physical memory only once they are touched;
  // EndTouchedCells builds on this.
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef TOVIK_LEAK_CHECKS
  __lsan_register_root_region(p, size);
#endif
  return p;
}

void TExec::operator delete(void* p, std::size_t size) {
#ifdef TOVIK_LEAK_CHECKS
  // Unregistered before the unmapping, so that the leak checker does not scan addresses that are
  // gone. The size has to be the one operator new was given.
  __lsan_unregister_root_region(p, size);
#endif
  munmap(p, size);
}

namespace {

// Ends the cells of `cells` that lie on pages in memory: the others are
// still the zero pages they started as, whose cells hold nothing.
void EndTouchedCells(TAsmData* cells, std::size_t count) {
  const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  // mincore wants a page-aligned start: with 4096-byte pages, cells at 0x5010 give 0x5000. The
  // vector below gets one byte for each page, a partly covered last one included.
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(cells) & ~(page - 1);
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(cells + count);
  std::vector<unsigned char> resident((to - from + page - 1) / page);
  // When the query fails, nothing is known about the pages and the loop ends all cells.
  const bool known = mincore(reinterpret_cast<void*>(from), to - from, resident.data()) == 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(cells + i);
    // A cell can straddle a page border, so the pages of its first and of its last byte both
    // count; one of them in memory is enough.
    if (!known || (resident[(at - from) / page] & 1) ||
        (resident[(at + sizeof(TAsmData) - 1 - from) / page] & 1))
      cells[i].~TAsmData();
  }
}

}  // namespace

TExec::TExec() : FAlive(std::make_shared<TExec*>(this)) { Clear(); }

TExec::~TExec() {
  // Dropped first, so that a weak reference to it has expired before the texts in the cells are
  // released.
  FAlive.reset();
  EndTouchedCells(FStack, kStackCells);
  EndTouchedCells(FAux, kStackCells);
}

// Resets heap, registers, message and end flag. Stack cells keep their old contents; only the
// indices go back to 0. FRTErrors keeps counting, since ExecuteFunction compares it before and
// after a call.
void TExec::Clear() {
  for (TAsmData& c : FHeap) c = TAsmData();
  FErrorMessage.clear();
  FPc = FCode;
  FSP = FBP = FAuxSP = FAuxFloor = 0;
  FAppendBases.clear();
  SetEnded(false);
}

// Finds the plain handler of a token; nullptr means that no group knows it, which LoadSource
// reports. atkComma marks a source line, with the line number as its operand. Passing false asks
// for the variant for heap addresses; Validate exchanges it where the address is negative.
TExeFunc TExec::GetHandler(TAsmToken token) {
  switch (token) {
    case atkEnd: return &TExecCore::OpEnd;
    case atkComma: return &TExecCore::OpLine;
    case atkEndFunction:
    case atkEndIf:
    case atkNop:
    case atkPause:
    case atkRepeat:
    case atkComment:
    case atkInteger: return &TExecCore::OpNop;
    default: break;
  }
  if (TExeFunc f = ExecDataHandler(token, false)) return f;
  if (TExeFunc f = ExecCallHandler(token)) return f;
  return ExecIoHandler(token);
}

void TExec::RTError(TRTErrors msg, TAsmToken unkInstr, const QString& auxMsg) {
  const QString what = msg == rteUserMessage ? auxMsg : QString::fromLatin1(kRTErrorTexts[msg]);
  QString text = QStringLiteral("*** RUNTIME ERROR ***\r\nASM[") + QString::number(IP()) +
                 QStringLiteral("] BP[") + QString::number(FBP) + QStringLiteral("] Source[") +
                 QString::number(FSrcLine) + QStringLiteral("] - \"") + what + QLatin1Char('"');
  if (msg == rteUnknownInstr)
    text += QStringLiteral(" : unknown instruction:[") + QString::number(int(unkInstr)) +
            QLatin1Char(']');
  FErrorMessage = text;
  // Counted because RunFunction restores the end flag when it leaves; the changed count is how
  // ExecuteFunction still sees that an error occurred.
  ++FRTErrors;
  // Message and flag are set before the printing, so they stand even if the print procedure
  // throws.
  SetEnded(true);
  Print(text);
}

void TExec::RTError(TRTErrors msg) { RTError(msg, atkNone, QString()); }

// Decodes the token lines into FProg, then validates, links and fuses them. FLoaded becomes true
// only at the very end, so after a failed load ExecuteProgram refuses to run and quotes
// FLoadError.
bool TExec::LoadSource(const TStringTokenList& lines) {
  // The loops in progress hold raw pointers into FProg, which refilling it would leave dangling. A
  // refused load keeps the present program.
  if (FRunning > 0) {
    FErrorMessage = QStringLiteral("A program cannot be loaded while the machine runs");
    return false;
  }
  ++FLoadGen;
  FLoaded = false;
  FLoadError.clear();
  FProg.clear();
  FCode = nullptr;
  const int count = int(lines.size());
  FTotInsts = count;
  try {
    // One more than the lines, for the sentinel.
    FProg.resize(std::size_t(count) + 1);
  } catch (const std::bad_alloc& ex) {
    FErrorMessage += QStringLiteral("ERROR. Not enough memory for program execution: ") +
                     QString::fromUtf8(ex.what());
    FLoadError = FErrorMessage;
    SetEnded(true);
    FProg.clear();
    FCode = nullptr;
    FTotInsts = 0;
    return false;
  }

  FCode = FProg.data();
  QString text;
  int pos = 0;
  TAsmToken kind = atkNone;
  for (int k = 0; k < count; ++k) {
    TInstr& ins = FProg[std::size_t(k)];
    FLexer.LoadLine(lines[std::size_t(k)].Str);
    FLexer.Advance(text, pos, kind);
    ins.token = kind;
    ins.proc = GetHandler(kind);
    FLexer.Advance(text, pos, kind);
    // Both kinds of number go to n; an integer also goes to i, truncated to 32 bits, where
    // addresses, jump targets and line numbers are read.
    if (kind == atkFloat || kind == atkInteger) {
      double v = 0;
      ParseDecimal(text, v);
      ins.n = v;
      if (kind == atkInteger) ins.i = TruncToInt32(v);
    } else if (kind == atkString) {
      // A text operand ends at its first NUL character: "ab", NUL, "cd" is stored as "ab".
      const qsizetype nul = text.indexOf(QChar(0));
      ins.s = nul >= 0 ? text.left(nul) : text;
    }
    // The index is set first because the report prints it. Decoding then goes on with a no-op in
    // this slot, so the instruction has a handler and later unknown ones are reported too.
    if (!ins.proc) {
      SetIP(k);
      RTError(rteUnknownInstr, ins.token, QString());
      ins.proc = &TExecCore::OpNop;
    }
  }
  // An unknown instruction may have moved the position, so it goes back to the start.
  FPc = FCode;
  TInstr& sentinel = FProg[std::size_t(count)];
  // The sentinel ends a program that runs past its last instruction or jumps to the index `count`.
  sentinel.token = atkEnd;
  sentinel.proc = sentinel.fast = &TExecCore::OpEnd;

  if (!Validate(count)) {
    FErrorMessage = FLoadError;
    SetEnded(true);
    return false;
  }
  Link();
  ExecMarkAppends(*this, count);
  Fuse(count);
  FLoaded = true;
  return true;
}

// Stops at the first operand out of range and leaves its description in FLoadError for LoadSource.
bool TExec::Validate(int count) {
  for (int k = 0; k < count; ++k) {
    TInstr& ins = FProg[std::size_t(k)];
    const QString where =
        QStringLiteral("Load error at ASM[") + QString::number(k) + QStringLiteral("]: ");
    if (ExecIsVariableToken(ins.token)) {
      // Negative addresses are relative to the frame, the others index the heap: 5 keeps its
      // handler, -1 gets the frame variant below, and -518 is refused.
      if (ins.i >= kHeapCells || ins.i < kLowestFrameAddress) {
        FLoadError = where + QStringLiteral("variable address ") + QString::number(ins.i) +
                     QStringLiteral(" out of range");
        return false;
      }
      if (ins.i < 0) ins.proc = ExecDataHandler(ins.token, true);
    } else if (IsJumpToken(ins.token)) {
      // `count` itself is allowed because the sentinel stands there: with 40 instructions, 0 to 40
      // pass and 41 fails.
      if (ins.i < 0 || ins.i > count) {
        const bool call = ins.token == atkCallNear || ins.token == atkPopnCall;
        FLoadError = where +
                     (call ? QStringLiteral("call target ") : QStringLiteral("jump target ")) +
                     QString::number(ins.i) + QStringLiteral(" out of range");
        return false;
      }
    } else if (ins.token == atkInitFunc) {
      if (ins.i < 0 || ins.i > kStackLimit) {
        FLoadError = where + QStringLiteral("frame size ") + QString::number(ins.i) +
                     QStringLiteral(" out of range");
        return false;
      }
    }
  }
  return true;
}

// Runs at load and again before each run, so a run works with the entries ProgramFunctions holds
// at its start. A name not found, or without a far call, gets nullptr.
void TExec::Link() {
  for (TInstr& ins : FProg) {
    if (ins.token != atkCallFar && ins.token != atkCallFarP && ins.token != atkCallFarS) continue;
    const TLinkFunction* f = ProgramFunctions.Find(ins.s);
    ins.fn = f && f->FarCall ? f->Entry : nullptr;
  }
}

void TExec::ExecuteProgram() {
  // The error sets the end flag of this same machine, so the run or call in progress ends as well.
  if (FRunning > 0) {
    RTError(rteUserMessage, atkNone, QStringLiteral("The program is already running"));
    return;
  }
  SetStatus(esRun);
  Clear();
  if (!FLoaded) {
    RTError(rteUserMessage, atkNone,
            FLoadError.isEmpty() ? QStringLiteral("No program loaded")
                                 : QStringLiteral("The program was not loaded: ") + FLoadError);
    return;
  }
  Link();
  // Decided once for the whole run: if neither is set at the start, setting one while the program
  // runs has no effect on this run.
  const bool hooks = bool(CallbackProc) || TimeOut > 0;
  const std::uint32_t start = TimeOut > 0 ? BasicUI().TickCount() : 0;
  FStopped = false;
  TMachineRun run(FHalt, kHaltPoll);
  ++FRunning;
  // Counts down on an exception too; otherwise the machine would refuse further loads and runs.
  struct TRunning {
    int& n;
    ~TRunning() { --n; }
  } running{FRunning};
  RunLoop(hooks, start, DeadlineMs(TimeOut));
}

// Keeps the windows alive until the status returns to esRun. The end flag and the stop request are
// tested after the messages because handling them may have set either.
void TExec::WaitWhileIdle() {
  IBasicUI& ui = BasicUI();
  const TUserWait waiting;  // a breakpoint's question: Esc answers it
  while (FStatus != esRun) {
    ui.ProcessMessages();
    if (Ended()) return;
    if (StopRequested()) {
      HaltForStop();
      return;
    }
    // Tested again, so that a resume during the messages does not cost another 16 ms.
    if (FStatus != esRun) ui.Sleep(16);
  }
}

void TExec::Poll() {
  // Cleared before the request is looked at: a bit set anew in the meantime then survives for the
  // next test.
  FHalt &= std::uint8_t(~kHaltPoll);
  if (PollStopRequest()) HaltForStop();
}

void TExec::HaltForStop() {
  // Only the user's stop counts as stopped. A stop of kind Error, as RunFunction requests for too
  // deep nesting, ends the run without it.
  if (PendingStop() == TStopKind::User) FStopped = true;
  SetEnded(true);
}

// Steps through the program from FPc until the end flag is set. The reasons to leave an inner loop
// share the byte FHalt, so one test for each step is enough; the outer loop then sorts them out.
// There are three paths: no hooks, time-out only, and a progress hook with one plain handler for
// each step.
void TExec::RunLoop(bool hooks, std::uint32_t start, std::uint32_t deadline) {
  const TInstr* pc = FPc;
  // Without a progress hook the fast handlers run: fused sequences count as
  // one step of the time-out's counter, which only makes it read the clock
  // a little less often.
  const bool fast = !CallbackProc;
  int counter = 0;
  // True while the progress hook or the clock test runs, so that the catch below passes their
  // exceptions on without the "Unexpected error" text. On the fast path the end flag set by timeUp
  // has the same effect.
  bool outsideHandler = false;
  const auto timeUp = [&] {
    counter = 0;
    if (BasicUI().TickCount() - start <= deadline) return;
    FPc = pc;
    SetEnded(true);
    // Recorded so that a timed-out run is never reported as completed.
    FErrorMessage = QStringLiteral("Script timeout");
    throw EBasicError(FErrorMessage);
  };
  try {
    for (;;) {
      if (const std::uint8_t halt = FHalt) {
        if (halt & kHaltPoll) Poll();
        // Read afresh because Poll may have set the end flag. The end goes before idling, and
        // after a wait the flags are tested again before anything runs.
        if (FHalt & kHaltEnded) break;
        if (FHalt & kHaltIdle) WaitWhileIdle();
        continue;
      }
      if (!hooks) {
        // The hot loop: the next instruction comes back in a register; FPc
        // is only stored, for handlers and reports that need it.
        do {
          FPc = pc;
          pc = pc->fast(*this, *pc);
        } while (!FHalt);
        continue;
      }
      if (fast) {
        do {
          FPc = pc;
          pc = pc->fast(*this, *pc);
          if (++counter >= kTimeoutCheckEvery) timeUp();
        } while (!FHalt);
        continue;
      }
      FPc = pc;
      pc = pc->proc(*this, *pc);
      outsideHandler = true;
      if (CallbackProc) CallbackProc();
      if (TimeOut > 0 && ++counter >= kTimeoutCheckEvery) timeUp();
      outsideHandler = false;
    }
  } catch (...) {
    // FPc was stored before the handler was called, so the message names the failing instruction.
    // A handler that ended the run before it threw keeps the message it left.
    if (!outsideHandler && !Ended()) {
      FErrorMessage += QStringLiteral("Unexpected error at ASM[") + QString::number(IP()) +
                       QStringLiteral("] Source[") + QString::number(FSrcLine) +
                       QStringLiteral("]: ") + CurrentExceptionMessage();
      SetEnded(true);
    }
    throw;
  }
  FPc = pc;
}

// Runs the function, then tells the host how it ended, but only for a call made from outside any
// run; inside one the enclosing run goes on to its own end. The user's stop goes before an error.
// An exception from RunFunction passes through without either callback.
void TExec::ExecuteFunction(int entry, int paramCount, const TExprKind* paramTypes,
                            std::span<const TAsmData> params, TExprKind retType,
                            TAsmData& retValue) {
  const bool outermost = FRunning == 0;
  if (outermost) FStopped = false;
  const int errors = FRTErrors;
  TMachineRun run(FHalt, kHaltPoll);
  RunFunction(entry, paramCount, paramTypes, params, retType, retValue);
  if (!outermost) return;
  const std::function<void()>* after =
      FStopped ? &OnCallStopped : FRTErrors != errors ? &OnCallFailed : nullptr;
  if (after && *after) {
    try {
      (*after)();
    } catch (...) {
    }
  }
}

void TExec::RunFunction(int entry, int paramCount, const TExprKind* paramTypes,
                        std::span<const TAsmData> params, TExprKind retType,
                        TAsmData& retValue) {
  retValue.s.clear();
  // Puts the interrupted code's registers and end flag back on each way out, exceptions included.
  // An error in the function thus ends only this call, unless a stop is requested.
  struct TSaved {
    TExec& e;
    bool ended;
    const TInstr* ip;
    int sp, bp, aux, floor;
    ~TSaved() {
      e.SetEnded(ended);
      e.FPc = ip;
      e.FSP = sp;
      e.FBP = bp;
      e.FAuxSP = aux;
      e.FAuxFloor = floor;
      --e.FRunning;
      --gNestedCalls;
      // The run this call is nested in ends at its next test as well.
      if (StopRequested()) e.FHalt |= kHaltPoll;
    }
  } saved{*this, Ended(), FPc, FSP, FBP, FAuxSP, FAuxFloor};
  // The selectors of the code it interrupts are not the function's to drop.
  FAuxFloor = FAuxSP;
  ++FRunning;
  ++gNestedCalls;
  // An event may arrive after the program has ended; the flag must be down for the function to
  // run, and the destructor above restores it.
  SetEnded(false);
  if (StopRequested()) {
    // The run this call would be part of is ending: nothing more starts.
    HaltForStop();
    return;
  }
  if (gNestedCalls > kMaxNestedCalls) {
    // Callbacks that call back (a string-list change event that changes
    // the list, a token function that streams again) would otherwise nest
    // until the native stack overflows.
    RTError(rteUserMessage, atkNone,
            QStringLiteral("Too many nested event calls (more than %1)").arg(kMaxNestedCalls));
    // The request makes the enclosing calls end too, through the poll bit their destructors set,
    // instead of letting each go on and nest again.
    RequestStop(TStopKind::Error);
    return;
  }
  FPc = FCode;

  if (paramCount < 0) paramCount = 0;
  // Missing arguments are pushed as empty cells and surplus ones ignored: with three parameters
  // and two cells given, the third is empty. Without a type list the parameters are numbers.
  for (int k = 0; k < paramCount; ++k) {
    const TExprKind kind = paramTypes ? paramTypes[k] : ekNumber;
    const bool ok = std::size_t(k) < params.size() ? Push(params[std::size_t(k)], kind)
                                                   : Push(TAsmData(), kind);
    if (!ok) return;
  }
  // The frame a call expects lies on the stack in this order: the parameters, their count, then a
  // pointer cell that carries the count in n. For two parameters that makes four cells above the
  // saved top.
  TAsmData ret;
  ret.n = paramCount;
  if (!Push(TAsmData::Number(paramCount), ekNumber) || !Push(std::move(ret), ekPointer)) return;

  const bool inside = FLoaded && entry >= 0 && entry < FTotInsts;
  // The report names the entry when it lies inside the program.
  if (inside) SetIP(entry);
  if (!inside || FProg[std::size_t(entry)].token != atkInitFunc) {
    RTError(rteUserMessage, atkNone,
            QStringLiteral("Entry point is not a function address in function call by address."));
    return;
  }

  // The call ends with the RETFUNCTION that closes its own frame: that one
  // restores the caller's frame base and leaves the result just above the
  // saved top. Returns of functions it calls itself stay above that.
  const int resultIndex = saved.sp + 1;
  const TInstr* const code = FCode;
  const TInstr* pc = code + entry;
  // The allowance starts anew with each call, also inside a run that has its own.
  const bool timed = TimeOut > 0;
  const std::uint32_t deadline = DeadlineMs(TimeOut);
  const std::uint32_t start = timed ? BasicUI().TickCount() : 0;
  bool timedOut = false;
  for (;;) {
    // Unlike RunLoop this loop does not wait on the idle bit, so a function called while the
    // program is paused runs through.
    if (const std::uint8_t halt = FHalt) {
      if (halt & kHaltPoll) Poll();
      if (Ended()) break;
    }
    FPc = pc;
    // Still valid after the handler returns, because LoadSource refuses to replace the program
    // while FRunning is above 0.
    const TInstr& ins = *pc;
    // The plain handler takes one instruction at a time, so the test below sees the token of each
    // return.
    pc = ins.proc(*this, ins);
    if (CallbackProc) CallbackProc();
    // With a saved top of 10, the closing return leaves the top at 11 and the old frame base; a
    // deeper function's return does not match both.
    if (ins.token == atkRetFunction && FBP == saved.bp && FSP == resultIndex && !Ended()) break;
    if (timed && BasicUI().TickCount() - start > deadline) {
      timedOut = true;
      break;
    }
  }
  // Ended or timed out, the call gives no result and a time-out throws nothing: retValue has an
  // empty text and otherwise what the caller put there.
  if (Ended() || timedOut) return;
  TAsmData result;
  if (!Pop(retType, result)) return;
  // Only the member that matches the type is written; number and handle keep the caller's values
  // otherwise, while the text was cleared on entry.
  switch (retType) {
    case ekString: retValue.s = std::move(result.s); break;
    case ekPointer: retValue.p = result.p; break;
    default: retValue.n = result.n; break;
  }
}
