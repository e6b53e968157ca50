#pragma once
// Internal to the machine: the handler tables of the instruction groups
// (exec_data.cpp, exec_calls.cpp, exec_io.cpp) and helpers they share.

#include <QString>
#include <cmath>

#include "core/exec.h"

// Handler of a data, arithmetic, text, jump or DATA instruction; for the
// variable instructions `frameAddress` picks the frame-cell form.
TExeFunc ExecDataHandler(TAsmToken token, bool frameAddress);
// Gives each assignment of a text that begins with the variable's own text
// ("s$ = s$ + ...") the handlers that append to the variable in place.
void ExecMarkAppends(TExec& e, int count);
// Handler of a call instruction.
TExeFunc ExecCallHandler(TAsmToken token);
// A CALLEX whose argument count is known: runs the linked built-in on the
// `count` cells at the top of the stack and returns the instruction after
// `call`; nullptr, with nothing done, when the single steps must run.
const TInstr* ExecCountedCall(TExec& e, const TInstr& call, double count, int resultKind);
// Handler of an output, input, trace or breakpoint instruction.
TExeFunc ExecIoHandler(TAsmToken token);

// True for the instructions whose integer operand is a variable address.
bool ExecIsVariableToken(TAsmToken token);

// The text part of a cell write, done last by a handler (as its tail call)
// so that the usual path, where no text is involved, makes no call. Both
// return `next`.
const TInstr* ExecCopyText(QString& dst, const QString& src, const TInstr* next);
const TInstr* ExecMoveText(QString& dst, QString& src, const TInstr* next);
const TInstr* ExecClearText(QString& s, const TInstr* next);

// Message of the exception being handled (call inside a catch block).
QString CurrentExceptionMessage();

// Display text of a cell by kind: number (15 digits), handle, quoted text.
QString ExecCellText(const TAsmData& cell, TExprKind kind);

// Number equality of EQ and NE: equal within a relative tolerance of 1E-12
// (absolute near zero); equal infinities are equal.
inline bool ExecNearlyEqual(double a, double b) {
  if (a == b) return true;
  const double tol = std::fmax(std::fmin(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
  return std::fabs(a - b) <= tol;
}
inline double ExecMax(double l, double r) { return r > l ? r : l; }
inline double ExecMin(double l, double r) { return l > r ? r : l; }
// MOD: the fraction of l / r times r, so the sign follows l.
inline double ExecMod(double l, double r) {
  const double q = l / r;
  return (q - std::trunc(q)) * r;
}
