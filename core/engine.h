#pragma once
// TBasicEngine: the one object through which the host and the event sources
// use the language core: compile, run, call user functions back.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>

#include "core/asm_lexer.h"
#include "core/compiler.h"
#include "core/exec.h"
#include "core/linelist.h"
#include "core/value.h"

class TBasicParser;

class TBasicEngine {
public:
  TBasicEngine();
  ~TBasicEngine();
  TBasicEngine(const TBasicEngine&) = delete;
  TBasicEngine& operator=(const TBasicEngine&) = delete;

  // The built-in function table the registration routines fill.
  TFunctionTable& Functions() { return FFunctions; }

  // Compiles a program and loads it into the machine: 0 on success; a
  // negative source line for a parse error (-1 also for blocks left open); a
  // positive statement number for a failure of the compiler passes (1 when
  // the machine refuses the code). On failure ErrorPos/ErrorLine/
  // ErrorMessage tell and the user functions stay as they were. The list
  // form ends every line with CR LF.
  int Compile(const QStringList& lines);
  int Compile(const QString& source);
  // Compiles intermediate-code lines without parsing; 0 or the failing
  // statement number.
  int LoadIntermediate(const QStringList& source);
  // The parser, which owns the lexer and the machine (Parser().exec).
  TBasicParser& Parser() { return *FParser; }
  // The last compilation's code before and after the compiler passes.
  const TStringTokenList& INTCode() const { return INTSource; }
  const TStringTokenList& ASMCode() const { return ASMSource; }
  // User functions of the last successful compilation, by key.
  const QHash<QString, TFunctionData>& UserFunctions() const { return FUserFunctions; }
  // Tokens the lexer scanned in the last compilation.
  std::uint32_t TotalTokens() const;
  int ErrorPos() const { return FErrPos; }
  int ErrorLine() const { return FErrLine; }
  const QString& ErrorMessage() const { return FErrMessage; }

  // Runs the loaded program with `output` as its console line list.
  // Exceptions out of the machine (ERR, "Script timeout", failures escaping
  // a built-in) reach the caller.
  void ExecuteProgram(TLineList* output);
  // Calls a user function of the loaded program by key; does nothing when the
  // program has no such function.
  void ExecuteUserFunction(TLineList* output, const QString& key, std::span<const TAsmData> params,
                           TExprKind& retType, TAsmData& retValue);
  bool UserFunctionExists(const QString& key) const;
  // Sets the machine's end flag; the run ends at its next test of it.
  void Stop();
  // The last run (or call from outside any run) ended by the stop key
  // (core/interrupt.h).
  bool Stopped() const { return Machine().Stopped(); }

  // Global variables of the last successful compilation by their name as
  // the intermediate code writes it ("@x", "@x$", "@x#"; the Ptr and Str forms
  // add a missing suffix); index receives the cell or -1. Not found: NaN,
  // nil, empty text.
  double GetGlobalNum(const QString& name, int& index) const;
  THandle GetGlobalPtr(const QString& name, int& index) const;
  QString GetGlobalStr(const QString& name, int& index) const;

  // The machine, for the host's reports (IP, source line, error message).
  TExec& Machine();
  const TExec& Machine() const;

  // Runs and event calls in progress on this engine (nested ones counted);
  // while above 0 nothing the program uses may be freed.
  int ActiveCalls() const { return FActiveCalls; }
  // Expires when the engine is destroyed: late dialog answers and deferred
  // event calls hold it to find out that their engine is gone.
  std::weak_ptr<const void> LivenessToken() const { return FAlive; }
  // The machine's current instruction index, current source line and error
  // message (empty when the last run ended without a runtime error).
  int CurrentInstruction() const { return Machine().IP(); }
  int CurrentSourceLine() const { return Machine().SourceLine(); }
  QString MachineErrorMessage() const { return Machine().ErrorMessage(); }

  // Script time-out in seconds; 0 = none; negative values store 0.
  qint64 ScriptTimeOut() const { return FScriptTimeOut; }
  void SetScriptTimeOut(qint64 seconds) { FScriptTimeOut = seconds < 0 ? 0 : seconds; }

  // Called after each non-empty output (sender, text, isClear=false).
  std::function<void(TBasicEngine*, const QString&, bool)> OnPrintOutput;
  // Called after every instruction when set.
  std::function<void(TBasicEngine*)> OnProgress;
  // Called when an event function or INPUT continuation called from outside
  // any run was ended by the stop key.
  std::function<void(TBasicEngine*)> OnCallStopped;
  // Called when such a call ended at a runtime error.
  std::function<void(TBasicEngine*)> OnCallFailed;
  // What THIS# yields.
  THandle This = 0;

private:
  // Takes over a compilation's result; loads the machine after a success.
  int FinishCompile(int result);
  // Wires the machine for a run or a call with `output` as its line list.
  void SetUpRun(TLineList* output);
  // The machine's print procedure: nullptr clears the output (CLS).
  void DoPrintOutput(const QString* text);

  TFunctionTable FFunctions;
  std::unique_ptr<TBasicParser> FParser;
  TStringTokenList INTSource;
  TStringTokenList ASMSource;
  QHash<QString, TFunctionData> FUserFunctions;
  TFunctionTable FLibFunctions;
  int FErrPos = 0;
  int FErrLine = 0;
  QString FErrMessage;
  qint64 FScriptTimeOut = 30;
  TLineList* FOutput = nullptr;
  int FActiveCalls = 0;
  std::shared_ptr<const void> FAlive = std::make_shared<int>(0);
};
