#pragma once
// TCompiler: rewrites the parser's intermediate code in place into code the
// machine loads. Blocks become jumps, labels line indices, variable names
// global cells or frame offsets, calls near calls or built-in calls by key.
// Lines are replaced, never moved (only two failures insert a line at 0);
// the stubs of jumps that leave SELECT blocks are appended after the last.

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "core/asm_lexer.h"
#include "core/value.h"

// Result of a compilation. The first twelve values keep their order; the
// jump results refuse jumps across blocks; the last guards against input the
// parser never produces.
enum TCompResult : std::uint8_t {
  compOk,
  compLabel,
  compVariable,
  compFunction,
  compDupFunction,
  compDupVar,
  compFncParm,
  compUnbalancedIfElse,
  compUnbalancedCases,
  compMispCaseElse,
  compMispElse,
  compMispElseIf,
  compTooManyGlobals,    // more globals than the machine's cells
  compJumpIntoFunction,  // a jump or GOSUB into another function's body
  compJumpOutOfFunction,  // a jump from a function body to a label outside it
  compJumpIntoSelect,    // a jump to a label inside a SELECT block it is not in
  compMalformed,         // intermediate code the parser does not write
};

// The message a failed compilation reports for a result (ErrDetail, when
// set, is the more precise text).
QString CompResultMessage(TCompResult result);

// Global cells of the machine; the first three are the compiler's own.
inline constexpr int kGlobalCells = 516;
inline constexpr int kReservedGlobals = 3;
// Parameter kinds a function record holds.
inline constexpr int kMaxArgTypes = 260;
// Parameters and locals of one function, together.
inline constexpr int kMaxFrameNames = 256;

using TArgTypes = std::array<TExprKind, kMaxArgTypes>;

// One user function.
struct TFunctionData {
  QString funcSignature;       // lower-case key, also the table key
  std::int32_t Entry = 0;      // index of its INITFUNC line
  std::uint16_t ArgCount = 0;  // number of parameters
  TArgTypes ArgType{};         // kinds in declaration order (ekNumber = 0)
};

class TCompiler {
public:
  TCompResult compResult = compOk;
  // Failing line; after a failed Compile the source statement number.
  int errLine = 0;
  // Global names by cell: "@0", "@1", "@2", then the program's, lower case.
  QStringList FGlobalVars;
  // The machine's table: every built-in plus each user function
  // (FarCall false, EntryIndex = its head line).
  TFunctionTable ProgramFunctions;
  QHash<QString, TFunctionData> UserFunctionsTable;
  std::vector<TDataItem> DataStmts;
  // Detailed message, set for unknown variables and functions and for the
  // guards beyond the first twelve results.
  QString ErrDetail;

  // Rewrites `source` in place; `funcs` is the built-in table, read only.
  // Nothing outside this object but `source` is changed.
  TCompResult Compile(TStringTokenList& source, const TFunctionTable& funcs);

  // Reads a function key: signature (lower case), parameter count and kinds.
  static bool RegisterFuncData(const QString& source, QString& Signature, std::uint16_t& ParamCount,
                               TArgTypes& ParamType);
  const QHash<QString, TFunctionData>& ReturnRegisteredFunctions() const { return UserFunctionsTable; }

private:
  TStringTokenList* postfixCode = nullptr;
  TAsmLexer asmLexer;
  // Per line: index of the FUNCTION head whose body holds it, or -1.
  std::vector<int> FRegion;
  // Per line: the PUSHAUX line of the innermost selector block (a SELECT, or
  // the selector of ON ... GOSUB/CALL) around it, or -1, and how many such
  // blocks are around it. A block's PUSHAUX and closing POPAUX lines lie
  // outside it, so a block's entry names its enclosing block.
  std::vector<int> FSelBlock;
  std::vector<int> FSelDepth;
  // A jump that leaves SELECT blocks: it goes through a stub, appended after
  // the program, that drops their selectors and jumps on to the target.
  struct TSelectorExit {
    int line;    // the jump
    int pops;    // selectors dropped
    int target;  // the label's line
  };
  std::vector<TSelectorExit> FSelectorExits;

  int Count() const { return int(postfixCode->size()); }
  TAsmToken Kind(int k) const { return (*postfixCode)[k].Token; }
  void MakeLine(int k, const QString& text, TAsmToken kind);
  // First token's text and kind of line k.
  QString FirstWord(int k, TAsmToken* kind = nullptr);
  // Operand (second token) of line k: its text, kind and start position.
  QString Operand(int k, TAsmToken* kind = nullptr, int* pos = nullptr);
  // Integer operand of line k; false when it is not an integer.
  bool IntOperand(int k, int& value);
  // Records a failure: an ERR line with `message` at `at` (when inside the
  // list), the result and errLine.
  void Fail(TCompResult result, int at, int line, const QString& message);
  void FailMalformed(int at, const QString& what);
  void ComputeRegions();
  void ComputeSelectorBlocks();
  // Selector blocks the way from line `from` to line `to` leaves and enters.
  void SelectorBlocksCrossed(int from, int to, int& left, int& entered) const;

  void TagLines();
  void NumberLineMarkers();
  void AllocateSymbols();
  bool DeclareFunction(int head, QHash<QString, int>& names, int& locals);
  void ResolveLabels();
  void ResolveCalls();
  void SkipFunctionBodies();
  void CollectData();
  void AppendSelectorExits();
  void MapErrorLine();

  // Blocks and loops (compiler_blocks.cpp).
  void LowerLineIf();
  void LowerIfBlocks();
  void LowerSelectBlocks();
  void LowerBreak();
  void LowerContinue();
  void LowerRepeatLoops();
  void LowerWhileLoops();
  void LowerDoLoops();
  // Closing line of the block opened at `open`, by depth; `atLevel` sees
  // each line at the block's own level and returns false after a failure.
  // -1 after a failure (also when no line closes the block).
  template <class IsOpen, class IsClose, class AtLevel>
  int FindClosing(int open, IsOpen isOpen, IsClose isClose, AtLevel atLevel);
  int FindLoopClosing(int from);
  // "POPAUX 1" drops the selector of a SELECT that BREAK, CONTINUE, RETURN
  // or a jump (through its stub) leave early; unlike the block's own POPAUX
  // it closes nothing.
  bool DropsSelectorEarly(int k);
  // Line-index operand of a loop line, inside the list and its body.
  bool LoopOperand(int k, int& target);
  void FailUnbalanced(TCompResult result);
};
