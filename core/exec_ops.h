#pragma once
// Internal to the machine: the handler tables of the instruction groups
// (exec_data.cpp, exec_calls.cpp, exec_io.cpp) and helpers they share.

#include <QString>

#include "core/exec.h"

// Handler of a data, arithmetic, text, jump or DATA instruction; for the
// variable instructions `frameAddress` picks the frame-cell form.
TExeFunc ExecDataHandler(TAsmToken token, bool frameAddress);
// Handler of a call instruction.
TExeFunc ExecCallHandler(TAsmToken token);
// Handler of an output, input, trace or breakpoint instruction.
TExeFunc ExecIoHandler(TAsmToken token);

// True for the instructions whose integer operand is a variable address.
bool ExecIsVariableToken(TAsmToken token);

// Message of the exception being handled (call inside a catch block).
QString CurrentExceptionMessage();

// Display text of a cell by kind: number (15 digits), handle, quoted text.
QString ExecCellText(const TAsmData& cell, TExprKind kind);
