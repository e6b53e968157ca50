#pragma once
// TBasicParser: translates BASIC source, statement by statement, into the
// intermediate code (one instruction per line, operands before operators),
// checks that blocks are opened and closed in legal places, then hands the
// lines to the compiler passes and the results to the machine.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/asm_lexer.h"
#include "core/basic_lexer.h"
#include "core/compiler.h"
#include "core/exec.h"
#include "core/value.h"

enum TBasStatus : std::uint8_t { BasReady, BasRunning, BasTerminated };

class TBasicParser {
public:
  TBasicParser();
  virtual ~TBasicParser();
  TBasicParser(const TBasicParser&) = delete;
  TBasicParser& operator=(const TBasicParser&) = delete;

  // Compiles a program. 0 on success; minus the source line of a parse
  // error; -1 when blocks are left open at the end; the positive statement
  // number of a failure of the compiler passes. `INTOutput` receives the
  // parser's own lines, `ASMOutput` the lines after the compiler passes;
  // `debug` (may be null) the final line texts.
  int Compile(const QString& input, QStringList* debug, TStringTokenList& INTOutput,
              TStringTokenList& ASMOutput, const TFunctionTable& libFuncs);
  // Runs the compiler passes on given intermediate lines; 0 on success,
  // else the failing statement number.
  int ProcessPostfixCode(const TStringTokenList& postFix, TStringTokenList& ASMOutput,
                         const TFunctionTable& libFuncs, QStringList* debug);

  TBasStatus CompileStatus() const { return status; }
  const QString& Error() const { return lastErr; }
  int ErrorPos() const { return errPos; }
  int ErrorLine() const { return errLine; }
  const QStringList& GlobalVars() const { return FGlobalVars; }

  TBasicLexer lexer;
  // User functions of the last compilation, by signature.
  QHash<QString, TFunctionData> UserFunctionsTable;
  // Made and freed with the parser, never filled by it.
  TFunctionTable LibFunctionsTable;
  // The machine; each compilation hands it the DATA values and the function
  // table (every built-in plus the program's functions).
  std::unique_ptr<TExec> exec;

private:
  // Raised after an error is recorded; unwinds to Compile.
  struct TParseStop {};

  enum class TBlock : std::uint8_t { For, If, While, Repeat, Select, Do };
  struct TBlockEntry {
    TBlock kind = TBlock::If;
    TExprKind selType = ekNumber;  // SELECT: kind of the selector
    bool caseElse = false;         // SELECT: CASE ELSE seen
    QString forVar;                // FOR: loop variable, lower-cased
  };
  // What the token a statement leaves the cursor on may be, beyond a line
  // end, a colon or the end of the source.
  enum class TStmtEnd : std::uint8_t { Plain, Then, Label };

  // Counts the nesting of the recursive translators and refuses more than
  // the C++ stack can safely hold.
  class TNestGuard {
  public:
    explicit TNestGuard(TBasicParser& parser);
    ~TNestGuard() { --FParser.FDepth; }
    TNestGuard(const TNestGuard&) = delete;
    TNestGuard& operator=(const TNestGuard&) = delete;

  private:
    TBasicParser& FParser;
  };
  static constexpr int kMaxNesting = 500;
  static constexpr std::size_t kMaxBlockDepth = 16384;

  // --- driver and program structure (parser.cpp)
  void ResetState();
  void PrepareParens();
  QString UnfinishedBlockMessage() const;
  void ParseNextStatement();
  void ParseStatement();
  void ParseLabel();
  std::int32_t LabelNumber() const;
  void ParseJump(bool gosub);
  void ParseOn();
  void ParseReturn();
  void ParseIf();
  void ParseElse();
  void ParseEndIf();
  void ParseWhile();
  void ParseEndWhile();
  void ParseRepeat();
  void ParseUntil();
  void ParseDo();
  void ParseLoop();
  void ParseFor();
  void ParseNext();
  void ParseLoopExit(bool isBreak);
  void ParseSelect();
  void ParseCase();
  void ParseEndSelect();
  void ParseFunction();
  void ParseEndFunction();
  void ParseEnd();
  void OpenBlock(TBlock kind, TExprKind selType = ekNumber);
  bool InnermostIs(TBlock kind) const;
  void RefuseInLineIf();
  void EmitSelectorPops(std::size_t fromDepth);
  void EmitMarker();
  int BackEnd(const TFunctionTable& libFuncs, bool fromSource, QStringList* debug,
              TStringTokenList& ASMOutput);

  // --- expressions (parser_expr.cpp)
  void Emit(QStringView line);
  void EmitParts(std::initializer_list<QStringView> parts);
  void EmitOp(QStringView mnemonic, QStringView operand);
  void EmitCall(QStringView mnemonic, QStringView key, bool trailingBlanks = true);
  void EmitNumber(double v);
  void EmitText(QStringView rawText);
  void EmitVar(QStringView mnemonic, QStringView name);
  void EmitPtrVar(QStringView name);
  [[noreturn]] void Fail(const QString& msg);
  bool HasError() const { return fError > 0; }
  static TExprKind ExprKind(TBasToken t);
  // Kind of a variable token: name, name$ or name#.
  static TExprKind VariableKind(TBasToken t) {
    return t == btkStrIdentifier ? ekString : t == btkPointerIdentifier ? ekPointer : ekNumber;
  }
  static QChar KindLetter(TExprKind kind);
  bool MoreInParens();
  TBasToken Cur() const { return lexer.CurrTok(); }
  void Next() { lexer.Advance(); }
  bool TakeSquareClose();
  void ParseExpr(TExprKind kind);
  void ParseNumExpr();
  void ParseProduct();
  void ParsePower();
  void ParseNumValue();
  void ParseStrExpr();
  void ParseStrValue();
  void ParseStrLine(bool isChar);
  void ParsePtrExpr();
  void ParseCondition();
  void ParseAndCondition();
  void ParseRelation();
  bool IsConditionParen() const;
  QString ParseArgs();
  void ParseCall(QStringView mnemonic);
  void ParseIndirectCall();
  int ParseIndices();
  void ParseElement();

  // --- JSON literals (parser_json.cpp)
  enum class TJsonKind : std::uint8_t { None, Number, Bool, Null, Text, Handle };
  TJsonKind ParseJsonItem();
  void OpenJsonContainer(QStringView constructor);
  void ParseJsonArray();
  void ParseJsonObject();
  void ParseJsonValue();
  void ParseJsonMember();
  void SkipLineEnds();
  static QString EscapeLiteral(QStringView text);

  // --- other statements (parser_stmt.cpp)
  void ParseAssignedValue(TExprKind kind);
  void ParseAssignment();
  void ParseCallStatement();
  void ParsePrint(bool newLine);
  void ParseInput();
  void ParseData();
  void ParseRead();
  void EmitOptionalLiteral();
  void ParseDump();
  void ParseTrace();
  void ParseRefreshRate();
  void ParseWatch(bool unwatch);
  void ParseBreakpoint();
  void ParseAssert();

  TBasStatus status = BasReady;
  TStringTokenList TMPOutput;
  int fError = 0;
  std::vector<TBlockEntry> FBlocks;
  bool inFunction = false;
  TBasToken lastFunc = btkNumFunction;
  QStringList FGlobalVars;
  bool FDoubleCloseConsumed = false;
  bool FInLineIf = false;          // inside the conditional part of a one-line IF
  TStmtEnd FStmtEnd = TStmtEnd::Plain;
  int FDepth = 0;                  // nesting of the recursive translators
  std::vector<std::int32_t> FParenMatch;  // per token: index of the matching ")"
  std::vector<std::int32_t> FStatementPos;  // per statement marker: source index
  int errPos = 0;
  int errLine = 0;
  QString lastErr;
};
