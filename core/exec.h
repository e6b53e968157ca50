#pragma once
// TExec: the stack machine that runs loaded intermediate code.
//
// Each loaded instruction holds its handler and its decoded operand, so the
// loop is one indirect call per instruction. The loader also gives frequent
// instruction sequences one handler that runs the whole sequence (see
// exec_fused.cpp); the loop without a progress hook runs those. Globals, the stack and the
// auxiliary stack are fixed arrays inside the object (about 1.3 MB): create
// the machine on the heap (TExec::Create). Its memory comes zero-filled from
// the system and the stacks are not constructed: an all-zero cell is an
// empty one, so a short program costs only the pages it touches.

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/asm_lexer.h"
#include "core/value.h"

enum TExecStatus : std::uint8_t { esRun = 0, esIdle = 1 };

enum TRTErrors : std::uint8_t {
  rteStackOverflow,
  rteStackUnderflow,
  rteStackTypeMismatch,
  rteInvalidParams,
  rteDimIndexBound,
  rtePrintStackOverflow,
  rtePrintSyntaxMismatch,
  rteAuxStackTypeMismatch,
  rteAuxStackOverflow,
  rteAuxStackUnderflow,
  rteDivisionByZero,
  rteStringSize,
  rteUnknownInstr,
  rteUserMessage,
};

class TExec;
struct TInstr;
// A handler runs one instruction and returns the next one to run: the
// following entry, or a jump target. IP() names the running instruction.
using TExeFunc = const TInstr* (*)(TExec&, const TInstr&);

// One loaded instruction: one cache line.
struct alignas(64) TInstr {
  TExeFunc proc = nullptr;  // the instruction's own handler
  // What the fast loop runs here: proc, or a handler that also runs some of
  // the following instructions.
  TExeFunc fast = nullptr;
  std::int32_t i = 0;  // integer operand (address, target, count)
  TAsmToken token = atkNone;
  double n = 0;  // number operand
  QString s;     // string operand, cut at its first NUL
  union {
    TBindFunction fn = nullptr;  // CALLEX family: the linked built-in
    double* ref;  // PUSH, PUSHC, POPSTORE, FORCYCLE: the global's or constant's number;
                  // nullptr for a frame cell
  };
};

class TExec {
public:
  static constexpr int kHeapCells = 516;
  static constexpr int kStackCells = 16385;  // index 0 is never pushed to
  static constexpr int kStackLimit = 16383;  // highest usable index
  static constexpr int kFrameOffset = 259;   // frame address a -> BASEP + 259 + a

  TExec();
  ~TExec();
  TExec(const TExec&) = delete;
  TExec& operator=(const TExec&) = delete;
  static std::unique_ptr<TExec> Create() { return std::make_unique<TExec>(); }
  // Fresh zero pages for every machine (the stacks rely on them).
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);

  // Loads compiled lines. Unknown first tokens are reported and run as
  // no-ops. A variable address outside the memories, a jump or call target
  // outside the program or a negative frame size refuses the whole load:
  // false, ErrorMessage() says why, and runs are refused until a good load.
  // Fill ProgramFunctions before loading (it is linked again at every run).
  bool LoadSource(const TStringTokenList& lines);
  bool Loaded() const { return FLoaded; }

  // Runs the loaded program from instruction 0. Runtime errors are reported
  // through PrintProc and ErrorMessage(); ERR, "Script timeout" and failures
  // escaping a handler throw.
  void ExecuteProgram();
  // Runs the user function whose INITFUNC is at `entry` above the current
  // stack top, with registers and the end flag saved and restored (also
  // when an exception passes); globals are shared. Parameters are pushed
  // with the kinds of `paramTypes` (nullptr: numbers); missing cells are
  // pushed cleared. The result of kind `retType` goes into the matching
  // field of retValue; its text is cleared first. A runtime error, END or
  // the time-out end only the function, without a result; a stop request
  // ends it and every run it is nested in. Calls nest at most
  // kMaxNestedCalls deep, process-wide: the next one is a runtime error
  // that ends every level.
  void ExecuteFunction(int entry, int paramCount, const TExprKind* paramTypes,
                       std::span<const TAsmData> params, TExprKind retType, TAsmData& retValue);
  static constexpr int kMaxNestedCalls = 128;
  void Stop() { FHalt |= kHaltEnded; }
  // The last run or call from outside any run ended by the stop key.
  bool Stopped() const { return FStopped; }
  // Globals cleared, error message empty, registers 0, end flag off.
  void Clear();

  // The runtime-error report: sets the error message and the end flag and
  // writes the report through PrintProc. Does not throw.
  void RTError(TRTErrors msg, TAsmToken unkInstr, const QString& auxMsg);
  // The same for the fixed texts; out of line so that handlers stay small.
  [[gnu::cold, gnu::noinline]] void RTError(TRTErrors msg);

  // Stack primitives: false (with a runtime error) on overflow, underflow or
  // a kind mismatch.
  bool Push(const TAsmData& cell, TExprKind kind);
  bool Push(TAsmData&& cell, TExprKind kind);
  bool Pop(TExprKind kind, TAsmData& out);
  bool Drop();

  // Handler of an executable token kind; nullptr for the others.
  static TExeFunc GetHandler(TAsmToken token);

  double GetGlobalNum(int index) const { return FHeap[ClampGlobal(index)].n; }
  THandle GetGlobalPtr(int index) const { return FHeap[ClampGlobal(index)].p; }
  QString GetGlobalStr(int index) const { return FHeap[ClampGlobal(index)].s; }

  int IP() const { return int(FPc - FCode); }
  int SourceLine() const { return FSrcLine; }
  int TotalASMInst() const { return FTotInsts; }
  const QString& ErrorMessage() const { return FErrorMessage; }
  bool Ended() const { return (FHalt & kHaltEnded) != 0; }
  TExecStatus ExecStatus() const { return FStatus; }
  int StackTop() const { return FSP; }
  int BaseP() const { return FBP; }
  int AuxStackIdx() const { return FAuxSP; }
  const TAsmData& StackCell(int index) const { return FStack[ClampStack(index)]; }
  TExprKind StackKind(int index) const { return TExprKind(FTypes[ClampStack(index)]); }

  int TraceLevel() const { return FTraceLevel; }
  void SetTraceLevel(int level) { FTraceLevel = level; }
  bool TraceEnabled() const { return FTraceLevel > 0; }
  const QStringList& WatchList() const { return FWatchList; }
  // " | name=value, ..." for the watched globals; empty for an empty list.
  QString WatchListText() const;
  // Value text of a global by name: "?" without a name list, "(not found)".
  QString WatchValue(const QString& name) const;

  // Filled by the compiler: every built-in plus one entry per user function.
  TFunctionTable ProgramFunctions;
  std::vector<TDataItem> DataStmts;
  int ReadIdx = 0;
  // "@" + lower-case name of each global by index; not owned.
  const QStringList* GlobalVarNames = nullptr;
  // Output sink: a text, or nullptr to clear the console.
  std::function<void(const QString*)> PrintProc;
  // Called after every instruction when set.
  std::function<void()> CallbackProc;
  // Called when a function call from outside any run of this machine (an
  // event after the program, an INPUT answer) was ended by the stop key.
  std::function<void()> OnCallStopped;
  // Called when such a call ended at a runtime error: its report leaves the
  // last output line open.
  std::function<void()> OnCallFailed;
  qint64 TimeOut = 30;  // seconds; 0 or less: none
  THandle TagObject = 0;
  int UIRefreshInterval = 50;  // ms between message pumps after PRINT

private:
  friend struct TExecCore;
  friend struct TExecData;
  friend struct TExecCalls;
  friend struct TExecIo;
  friend struct TExecFused;
  static constexpr std::uint8_t kHaltEnded = 1;
  static constexpr std::uint8_t kHaltIdle = 2;
  static constexpr std::uint8_t kHaltPoll = 4;  // set by the watchdog (core/interrupt.h)

  static int ClampGlobal(int i) { return i < 0 || i >= kHeapCells ? 0 : i; }
  static int ClampStack(int i) { return i < 0 || i >= kStackCells ? 0 : i; }
  // Only with an index of the loaded program or its sentinel.
  void SetIP(int index) { FPc = FCode + index; }
  void SetEnded(bool on) {
    if (on)
      FHalt |= kHaltEnded;
    else
      FHalt &= std::uint8_t(~kHaltEnded);
  }
  void SetStatus(TExecStatus s) {
    FStatus = s;
    if (s == esRun)
      FHalt &= std::uint8_t(~kHaltIdle);
    else
      FHalt |= kHaltIdle;
  }
  // Reports and returns false unless a top cell of `kind` is there.
  bool TopIs(TExprKind kind);
  // A return cell's number: the auxiliary floor at the call plus 1, for
  // RETURN to put back; 0, as a handle cell holds, names none.
  double ReturnAuxMark() const { return double(FAuxFloor + 1); }
  // Empties auxiliary cell k, releasing its text.
  void DropAux(int k) {
    FAux[k] = TAsmData();
    FAuxTypes[k] = ekNumber;
  }
  void Link();
  bool Validate(int count);
  // Installs the fast handlers of the loaded program (exec_fused.cpp).
  void Fuse(int count);
  void RunLoop(bool hooks, std::uint32_t startTick, std::uint32_t deadline);
  void RunFunction(int entry, int paramCount, const TExprKind* paramTypes,
                   std::span<const TAsmData> params, TExprKind retType, TAsmData& retValue);
  void WaitWhileIdle();
  // The watchdog's poll: lets the UI repaint and ends the run on a stop request.
  void Poll();
  void HaltForStop();
  void Print(const QString& text) {
    if (PrintProc) PrintProc(&text);
  }
  void TraceLine();
  QString ValueText(const QString& name, int index) const;

  // PRG_IP, kept as the running instruction's address: the hot loop stores
  // it without arithmetic. IP() gives the index.
  const TInstr* FPc = nullptr;
  int FSP = 0;             // STKP
  int FBP = 0;             // BASEP
  int FAuxSP = 0;          // AuxStackIdx
  // Selectors at or below the floor belong to the code that called the
  // running subroutine (or event function): POPAUX leaves them, so a jump
  // out of SELECT blocks drops only selectors pushed since that call.
  int FAuxFloor = 0;
  // Ended / idle / poll bits: the fast loop tests one byte. Atomic because
  // the watchdog thread sets the poll bit.
  std::atomic<std::uint8_t> FHalt{0};
  TExecStatus FStatus = esRun;
  bool FStopped = false;
  bool FLoaded = false;
  int FRunning = 0;  // nesting of ExecuteProgram/ExecuteFunction
  int FSrcLine = 0;
  int FTotInsts = 0;
  int FTraceLevel = 0;
  int FOpenBreakpoints = 0;
  std::uint32_t FLastUIRefresh = 0;
  bool FRefreshDue = true;     // the next PRINT pumps (start, REFRESHRATE)
  std::uint32_t FLoadGen = 0;  // bumped by every load; stale dialogs check it
  QString FErrorMessage;
  int FRTErrors = 0;  // reports so far; a call compares it to see its own
  QString FLoadError;
  QStringList FWatchList;
  // Texts that appends to a variable set aside (exec_data.cpp): the copy of
  // the variable pushed at stack index `at`, innermost last.
  struct TAppendBase {
    int at;
    QString text;
  };
  std::vector<TAppendBase> FAppendBases;
  std::vector<TInstr> FProg;
  const TInstr* FCode = nullptr;  // FProg.data()
  TAsmLexer FLexer;
  // Shared with dialog continuations so that a late answer to a machine
  // that is gone is dropped.
  std::shared_ptr<TExec*> FAlive;


  TAsmData FHeap[kHeapCells];
  // Not constructed: zero bytes from operator new (see above); the
  // destructor ends the cells on the pages that were used.
  union {
    TAsmData FStack[kStackCells];
  };
  std::uint8_t FTypes[kStackCells];
  union {
    TAsmData FAux[kStackCells];
  };
  std::uint8_t FAuxTypes[kStackCells];
};

inline bool TExec::Push(const TAsmData& cell, TExprKind kind) {
  if (FSP >= kStackLimit) {
    RTError(rteStackOverflow);
    return false;
  }
  ++FSP;
  CopyCell(FStack[FSP], cell);
  FTypes[FSP] = kind;
  return true;
}

inline bool TExec::Push(TAsmData&& cell, TExprKind kind) {
  if (FSP >= kStackLimit) {
    RTError(rteStackOverflow);
    return false;
  }
  ++FSP;
  FStack[FSP] = std::move(cell);
  FTypes[FSP] = kind;
  return true;
}

inline bool TExec::TopIs(TExprKind kind) {
  if (FSP <= 0) {
    RTError(rteStackUnderflow);
    return false;
  }
  if (FTypes[FSP] != kind) {
    RTError(rteStackTypeMismatch);
    return false;
  }
  return true;
}

inline bool TExec::Pop(TExprKind kind, TAsmData& out) {
  if (!TopIs(kind)) {
    out = FSP > 0 ? FStack[FSP] : TAsmData();  // a mismatched cell stays on the stack
    return false;
  }
  out = std::move(FStack[FSP]);
  --FSP;
  return true;
}

inline bool TExec::Drop() {
  if (FSP <= 0) {
    RTError(rteStackUnderflow);
    return false;
  }
  --FSP;
  return true;
}
