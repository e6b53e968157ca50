#pragma once
// TBasicEngine: the one object through which the host and the event sources
// use the language core: compile, run, call user functions back.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>

#include "core/linelist.h"
#include "core/value.h"

class TBasicEngine {
public:
  TBasicEngine();
  ~TBasicEngine();
  TBasicEngine(const TBasicEngine&) = delete;
  TBasicEngine& operator=(const TBasicEngine&) = delete;

  // The built-in function table the registration routines fill.
  TFunctionTable& Functions() { return FFunctions; }

  // Compiles a program; 0 on success, else ErrorPos/ErrorLine/ErrorMessage.
  int Compile(const QStringList& lines);
  int Compile(const QString& source);
  int ErrorPos() const { return FErrPos; }
  int ErrorLine() const { return FErrLine; }
  const QString& ErrorMessage() const { return FErrMessage; }

  // Runs the loaded program with `output` as its console line list.
  void ExecuteProgram(TLineList* output);
  // Calls a user function of the loaded program by key; does nothing when the
  // program has no such function.
  void ExecuteUserFunction(TLineList* output, const QString& key, std::span<const TAsmData> params,
                           TExprKind& retType, TAsmData& retValue);
  bool UserFunctionExists(const QString& key) const;
  void Stop();

  // Runs and user-function calls now executing (nested calls count), so the
  // host can refuse to free an engine in use.
  int ActiveCalls() const { return FActiveCalls; }
  // The machine's current instruction index, current source line and error
  // message (empty when the last run ended without a runtime error).
  int CurrentInstruction() const;
  int CurrentSourceLine() const;
  QString MachineErrorMessage() const;

  // Script time-out in seconds; 0 = none; negative values store 0.
  qint64 ScriptTimeOut() const { return FScriptTimeOut; }
  void SetScriptTimeOut(qint64 seconds) { FScriptTimeOut = seconds < 0 ? 0 : seconds; }

  // Called after each non-empty output (sender, text, isClear=false).
  std::function<void(TBasicEngine*, const QString&, bool)> OnPrintOutput;
  // Called after every instruction when set.
  std::function<void(TBasicEngine*)> OnProgress;
  // What THIS# yields.
  THandle This = 0;

private:
  TFunctionTable FFunctions;
  int FErrPos = 0;
  int FErrLine = 0;
  QString FErrMessage;
  qint64 FScriptTimeOut = 30;
  int FActiveCalls = 0;
};
