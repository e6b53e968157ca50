#pragma once
// TBasicLexer: turns a BASIC program into an array of tokens before parsing
// and then serves the parser as a cursor over that array. A token keeps its
// kind, where its text starts in the source and how long it is, and for a
// number its value; the text is read back from the source on demand.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <initializer_list>
#include <vector>

// Token kinds, in this fixed order.
enum TBasToken : std::uint8_t {
  btkAnd,
  btkAmpersand,
  btkAssert,
  btkAt,
  btkBreak,
  btkBreakPoint,
  btkCall,
  btkCase,
  btkCharArray,
  btkCRLF,
  btkCls,
  btkColon,
  btkComma,
  btkContinue,
  btkCurlyClose,
  btkCurlyOpen,
  btkData,
  btkDo,
  btkDoubleSquareClose,
  btkDoubleSquareOpen,
  btkDump,
  btkElse,
  btkEnd,
  btkEndFor,
  btkEndFunction,
  btkEndIf,
  btkEndSelect,
  btkEndWhile,
  btkEqual,
  btkFalse,
  btkFloat,
  btkFor,
  btkFunction,
  btkGoto,
  btkGreater,
  btkGreaterEqual,
  btkGosub,
  btkIdentifier,
  btkIf,
  btkIndirectCallPtr,
  btkIndirectCallStr,
  btkInput,
  btkInteger,
  btkJsonNull,
  btkLabel,
  btkLet,
  btkLocal,
  btkLoop,
  btkLower,
  btkLowerEqual,
  btkMax,
  btkMin,
  btkMinus,
  btkMod,
  btkNext,
  btkNone,
  btkNot,
  btkNotEqual,
  btkNull,
  btkNumFunction,
  btkOn,
  btkOr,
  btkPipe,
  btkPlus,
  btkPointerArray,
  btkPointerArrayStr,
  btkPointerArrayPtr,
  btkPointerFunction,
  btkPointerIdentifier,
  btkPower,
  btkPrint,
  btkPrintLn,
  btkRem,
  btkRead,
  btkRepeat,
  btkReturn,
  btkRoundClose,
  btkRoundOpen,
  btkRefreshRate,
  btkRestore,
  btkSelect,
  btkSemiColon,
  btkSlash,
  btkSquareClose,
  btkSquareOpen,
  btkStar,
  btkStep,
  btkStrArray,
  btkStrFunction,
  btkStrIdentifier,
  btkString,
  btkSymbol,
  btkThen,
  btkTo,
  btkTrace,
  btkTraceOff,
  btkTraceOn,
  btkTrue,
  btkUnknown,
  btkUntil,
  btkUnwatch,
  btkWatch,
  btkWhile,
};
inline constexpr int kBasTokenCount = btkWhile + 1;

// A set of token kinds, usable in constant expressions.
struct TBasTokenSet {
  std::uint64_t lo = 0;
  std::uint64_t hi = 0;
  constexpr TBasTokenSet(std::initializer_list<TBasToken> kinds) {
    for (TBasToken t : kinds) (t < 64 ? lo : hi) |= std::uint64_t(1) << (t % 64);
  }
  constexpr bool Has(TBasToken t) const { return (((t < 64 ? lo : hi) >> (t % 64)) & 1) != 0; }
};

// One token: kind, 0-based start and length of its text in the source (for a
// string literal the text between the quotes), and a number's value.
struct TBasInstr {
  TBasToken id = btkNone;
  std::int32_t pos = 0;
  std::int32_t len = 0;
  double n = 0;
};
using TBasInstrArray = std::vector<TBasInstr>;

class TBasicLexer {
public:
  // Sources with this many tokens or more are refused by the parser; the
  // lexer stores at most kMaxTokens - 1 of them.
  static constexpr std::int64_t kMaxTokens = 100000;

  TBasicLexer();
  virtual ~TBasicLexer();
  TBasicLexer(const TBasicLexer&) = delete;
  TBasicLexer& operator=(const TBasicLexer&) = delete;

  // Tokenises the whole source; the cursor is left on entry 0, a line end
  // placed before the first source token. The text is shared, not copied.
  void LoadProg(const QString& source);

  void Advance() {
    if (IP + 1 < std::int32_t(prog.size())) ++IP;
  }
  void PutBack() {
    if (IP > 0) --IP;
  }
  TBasToken CurrTok() const { return prog[IP].id; }
  double CurrN() const { return prog[IP].n; }
  std::int32_t CurrPos() const { return prog[IP].pos; }
  QString CurrS() const { return CurrView().toString(); }
  QStringView CurrView() const { return TextOf(prog[IP]); }
  TBasToken NextTok() const {
    return IP + 1 < std::int32_t(prog.size()) ? prog[IP + 1].id : btkNull;
  }
  TBasToken PrevTok() const { return IP > 0 ? prog[IP - 1].id : btkNone; }
  void GotoToken(std::int32_t n) {
    if (n >= 0 && n < std::int32_t(prog.size())) IP = n;
  }
  std::int64_t TotalTokens() const { return tokCount; }
  TBasInstr TokenInfo(std::int32_t n) const {
    return n >= 0 && n < std::int32_t(prog.size()) ? prog[n] : TBasInstr{btkNull, 0, 0, 0};
  }
  QStringView TextOf(const TBasInstr& t) const {
    return QStringView(FSource).mid(t.pos, t.len);
  }
  const TBasInstrArray& Tokens() const { return prog; }

  std::int32_t CurrIP() const { return IP; }
  bool Error() const { return FError; }
  const QString& ErrorMessage() const { return FErrorMessage; }

private:
  TBasInstr ScanToken();
  void ScanNumber(TBasInstr& t);
  void ScanName(TBasInstr& t);
  void ScanString(TBasInstr& t);
  QChar At(qsizetype i) const { return i < FLength ? FText[i] : QChar(0); }
  void SkipBlanks();

  bool FError = false;
  QString FErrorMessage;
  TBasInstrArray prog;
  std::int32_t IP = 0;
  qsizetype idx = 0;
  QString FSource;
  const QChar* FText = nullptr;
  qsizetype FLength = 0;
  std::uint32_t tokCount = 0;
};

// Keyword token of a name (case-insensitive, exact), or btkIdentifier.
TBasToken LookupKeyword(QStringView name);
