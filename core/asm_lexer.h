#pragma once
// The text form of the intermediate code: token kinds, mnemonics and the
// scanner that the loader and the compiler passes share.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

// Token kinds; the ordinal shows in "unknown instruction" reports.
enum TAsmToken : std::uint8_t {
  atkAdd = 0,
  atkAddCRLFS = 1,
  atkAddS = 2,
  atkAnd = 3,
  atkAssert = 4,
  atkBreak = 5,
  atkBreakpoint = 6,
  atkCRLF = 7,
  atkCallFar = 8,
  atkCallFarP = 9,
  atkCallFarS = 10,
  atkCallNear = 11,
  atkCls = 12,
  atkComma = 13,
  atkComment = 14,
  atkContinue = 15,
  atkCaseEnd = 16,
  atkCaseElse = 17,
  atkCaseStart = 18,
  atkData = 19,
  atkDataS = 20,
  atkDiv = 21,
  atkDoStart = 22,
  atkDoUntil = 23,
  atkDoWhile = 24,
  atkDump = 25,
  atkElse = 26,
  atkElseIfBody = 27,
  atkElseIfTest = 28,
  atkEnd = 29,
  atkEndFunction = 30,
  atkEndIf = 31,
  atkEndWhile = 32,
  atkEq = 33,
  atkEqs = 34,
  atkErr = 35,
  atkExit = 36,
  atkFloat = 37,
  atkForCycle = 38,
  atkFunction = 39,
  atkGe = 40,
  atkGeS = 41,
  atkGt = 42,
  atkGtS = 43,
  atkIdentifier = 44,
  atkIf = 45,
  atkIndirectCall = 46,
  atkInitFunc = 47,
  atkInput = 48,
  atkInputS = 49,
  atkInteger = 50,
  atkInv = 51,
  atkJsonObj = 52,
  atkJump = 53,
  atkLabel = 54,
  atkLe = 55,
  atkLeS = 56,
  atkLoopEnd = 57,
  atkLoopUntil = 58,
  atkLoopWhile = 59,
  atkLt = 60,
  atkLtS = 61,
  atkMax = 62,
  atkMin = 63,
  atkMod = 64,
  atkMul = 65,
  atkNe = 66,
  atkNeS = 67,
  atkNext = 68,
  atkNone = 69,
  atkNop = 70,
  atkNot = 71,
  atkNull = 72,
  atkOnCallFar = 73,
  atkOnCallFarP = 74,
  atkOnCallFarS = 75,
  atkOnGoto = 76,
  atkOnGosub = 77,
  atkOr = 78,
  atkPause = 79,
  atkPointerFunction = 80,
  atkPointerIdentifier = 81,
  atkPop = 82,
  atkPopAux = 83,
  atkPopStore = 84,
  atkPopStorePtr = 85,
  atkPopStoreS = 86,
  atkPopnCall = 87,
  atkPopnJump = 88,
  atkPopnJump_CRLF = 89,
  atkPopnJump_EndIf = 90,
  atkPow = 91,
  atkPrint = 92,
  atkPush = 93,
  atkPushAux = 94,
  atkPushAuxS = 95,
  atkPushAuxTOS = 96,
  atkPushC = 97,
  atkPushCS = 98,
  atkPushPtr = 99,
  atkPushPtrTag = 100,
  atkPushS = 101,
  atkRead = 102,
  atkReadS = 103,
  atkRefreshRate = 104,
  atkRepeat = 105,
  atkRetFunction = 106,
  atkReturn = 107,
  atkRestore = 108,
  atkStrIdentifier = 109,
  atkString = 110,
  atkSub = 111,
  atkSubS = 112,
  atkSymbol = 113,
  atkTo = 114,
  atkTrace = 115,
  atkTraceOff = 116,
  atkTraceOn = 117,
  atkUnknown = 118,
  atkUntil = 119,
  atkUnwatch = 120,
  atkWatch = 121,
  atkWhile = 122,
};
inline constexpr int kAsmTokenCount = 123;

// One intermediate-code line. `Token` is the compiler's note of the kind of
// the line's first token; the loader scans `Str` again.
struct TStringToken {
  QString Str;
  TAsmToken Token = atkNone;
};
using TStringTokenList = std::vector<TStringToken>;

// One DATA value: its kind ('n' or '$') and the instruction holding it.
struct TDataItem {
  char DataType = 'n';
  int DataPos = 0;
};

// Mnemonic text of an executable or compile-only token ("" for kinds without one).
QString AsmMnemonic(TAsmToken token);
// Token of a mnemonic, compared after upper-casing A-Z; false when not one.
bool AsmLookupMnemonic(QStringView word, TAsmToken& token);
// A string literal (double quotes included) that the scanner reads back as
// `text`: backslash, quote and the control characters with an escape of
// their own are escaped.
QString AsmQuote(QStringView text);

// Scanner of one intermediate-code line.
class TAsmLexer {
public:
  void LoadLine(QStringView line);
  // Scans the next token: its text, its 0-based start (for a string literal
  // one past the opening quote) and its kind.
  void Advance(QString& text, int& pos, TAsmToken& kind);
  QString NextString();
  // Loads `line` and returns the text of its second token (its operand).
  QString SecondArg(QStringView line);
  // Scan position: the index just after the last token read.
  qsizetype Position() const { return FIdx; }

private:
  QStringView FSource;
  qsizetype FIdx = 0;
  QChar At(qsizetype i) const { return i < FSource.size() ? FSource[i] : QChar(0); }
};
