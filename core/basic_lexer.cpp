/*
 * Turns a BASIC source text into the token array that the header's cursor methods walk. LoadProg
 * calls ScanToken until it returns btkNull, drops comment tokens and frames the array with a line
 * end in front and a btkNull behind. ScanToken picks the kind from the character at idx and hands
 * strings, numbers and names to scanners of their own. They share idx, and each leaves it past
 * what it consumed, where the next scan starts. Tokens hold offsets into FSource, not text, so
 * they are readable only while that source stays loaded.
 */
#include "core/basic_lexer.h"

#include <QHash>
#include <array>
#include <exception>

#include "core/utils.h"

namespace {

struct TKeyword {
  const char* word;
  TBasToken token;
};

// Words must be upper case, since LookupKeyword folds only the name it is given. The array size
// has to follow the rows: too many fail to compile, too few leave entries with a null word. WEND
// and ENDWHILE share one token.
constexpr std::array<TKeyword, 55> kKeywords{{
    {"AND", btkAnd},
    {"ASSERT", btkAssert},
    {"BREAK", btkBreak},
    {"BREAKPOINT", btkBreakPoint},
    {"CALL", btkCall},
    {"CASE", btkCase},
    {"CLS", btkCls},
    {"CONTINUE", btkContinue},
    {"DATA", btkData},
    {"DO", btkDo},
    {"DUMP", btkDump},
    {"ELSE", btkElse},
    {"END", btkEnd},
    {"ENDFOR", btkEndFor},
    {"ENDFUNCTION", btkEndFunction},
    {"ENDIF", btkEndIf},
    {"ENDSELECT", btkEndSelect},
    {"ENDWHILE", btkEndWhile},
    {"FALSE", btkFalse},
    {"FOR", btkFor},
    {"FUNCTION", btkFunction},
    {"GOSUB", btkGosub},
    {"GOTO", btkGoto},
    {"IF", btkIf},
    {"INPUT", btkInput},
    {"LET", btkLet},
    {"LOCAL", btkLocal},
    {"LOOP", btkLoop},
    {"MOD", btkMod},
    {"NEXT", btkNext},
    {"NOT", btkNot},
    {"NULL", btkJsonNull},
    {"ON", btkOn},
    {"OR", btkOr},
    {"PRINT", btkPrint},
    {"PRINTLN", btkPrintLn},
    {"READ", btkRead},
    {"REFRESHRATE", btkRefreshRate},
    {"REM", btkRem},
    {"REPEAT", btkRepeat},
    {"RESTORE", btkRestore},
    {"RETURN", btkReturn},
    {"SELECT", btkSelect},
    {"STEP", btkStep},
    {"THEN", btkThen},
    {"TO", btkTo},
    {"TRACE", btkTrace},
    {"TRACEOFF", btkTraceOff},
    {"TRACEON", btkTraceOn},
    {"TRUE", btkTrue},
    {"UNTIL", btkUntil},
    {"UNWATCH", btkUnwatch},
    {"WATCH", btkWatch},
    {"WEND", btkEndWhile},
    {"WHILE", btkWhile},
}};

inline char16_t UpperAscii(char16_t c) { return c >= 'a' && c <= 'z' ? char16_t(c - 32) : c; }

// Keyword indices by the code-unit sum of the upper-cased word.
const QHash<std::int32_t, QList<int>>& KeywordsByCode() {
  // Built once, on first use. A keyword is found only if StringCode gives the same sum that
  // LookupKeyword computes for itself.
  static const QHash<std::int32_t, QList<int>> table = [] {
    QHash<std::int32_t, QList<int>> t;
    for (int i = 0; i < int(kKeywords.size()); ++i)
      t[TUtils::StringCode(QString::fromLatin1(kKeywords[i].word))].append(i);
    return t;
  }();
  return table;
}

inline bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
inline bool IsLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
inline bool IsNameChar(QChar c) {
  // The colon counts as a name character so that "again:" is read as one label token; btkColon
  // arises only from a colon that does not continue a name.
  const char16_t u = c.unicode();
  return IsLetter(c) || IsDigit(c) || u == '_' || u == '$' || u == '#' || u == ':';
}
inline bool IsBlank(QChar c) {
  const char16_t u = c.unicode();
  return u == ' ' || u == '\t' || u == 0x08;
}
inline bool IsLineEnd(QChar c) { return c.unicode() == '\r' || c.unicode() == '\n'; }

}  // namespace

TBasToken LookupKeyword(QStringView name) {
  std::uint32_t code = 0;
  for (QChar c : name) code += UpperAscii(c.unicode());
  const auto& table = KeywordsByCode();
  auto it = table.constFind(std::int32_t(code));
  if (it == table.constEnd()) return btkIdentifier;
  // Equal sums do not mean equal words: "no" adds up to 78 + 79 = 157, as ON does, and only the
  // letter comparison rejects it.
  for (int i : it.value()) {
    const char* w = kKeywords[i].word;
    qsizetype k = 0;
    for (; k < name.size() && w[k] != 0; ++k)
      if (UpperAscii(name[k].unicode()) != char16_t(w[k])) break;
    // Both must end together, otherwise a mere prefix would match.
    if (k == name.size() && w[k] == 0) return kKeywords[i].token;
  }
  return btkIdentifier;
}

TBasicLexer::TBasicLexer() {
  try {
    prog.reserve(1001);
    // Gives CurrTok and its siblings, which index prog[IP] unchecked, an entry to read before
    // LoadProg is called.
    prog.push_back(TBasInstr{btkNull, 0, 0, 0});
  } catch (const std::exception& e) {
    FError = true;
    FErrorMessage = QString::fromUtf8(e.what());
  }
}

TBasicLexer::~TBasicLexer() = default;

void TBasicLexer::SkipBlanks() {
  while (idx < FLength && IsBlank(FText[idx])) ++idx;
}

// The token covers the text between the quotes with its escapes still as written: "a\"b" with the
// opening quote at 0 gives pos 1, len 4 and idx 6.
void TBasicLexer::ScanString(TBasInstr& t) {
  // idx is on the opening quote.
  const qsizetype start = idx + 1;
  qsizetype i = start;
  t.pos = std::int32_t(start);
  for (;;) {
    const QChar c = At(i);
    if (c.unicode() == 0 || IsLineEnd(c)) {
      t.id = btkUnknown;  // not closed on its line
      t.len = std::int32_t(i - start);
      // Left on the line end, so the next scan still delivers the btkCRLF.
      idx = i;
      return;
    }
    if (c.unicode() == '\\') {
      const QChar d = At(i + 1);
      if (d.unicode() == 0 || IsLineEnd(d)) {
        ++i;  // a backslash cannot escape the line end
        continue;
      }
      // Skips the escaped character too, so that an escaped quote does not close the string.
      i += 2;
      continue;
    }
    if (c.unicode() == '"') {
      t.id = btkString;
      t.len = std::int32_t(i - start);
      idx = i + 1;
      return;
    }
    ++i;
  }
}

void TBasicLexer::ScanNumber(TBasInstr& t) {
  const qsizetype start = idx;
  t.id = btkInteger;
  qsizetype i = idx;
  // Takes every dot it meets; whether text such as 1.2.3 is a number is left to the conversion
  // below.
  while (IsDigit(At(i)) || At(i).unicode() == '.') {
    if (At(i).unicode() == '.') t.id = btkFloat;
    ++i;
  }
  if (At(i).unicode() == 'e' || At(i).unicode() == 'E') {
    t.id = btkFloat;
    ++i;
    if (At(i).unicode() == '+' || At(i).unicode() == '-') ++i;
    // An exponent needs a digit: "12e" is consumed whole as btkUnknown and never converted.
    if (!IsDigit(At(i))) t.id = btkUnknown;
    while (IsDigit(At(i))) ++i;
  }
  t.pos = std::int32_t(start);
  t.len = std::int32_t(i - start);
  idx = i;
  if (t.id == btkUnknown) return;

  const QStringView text(FText + start, i - start);
  bool ok = false;
  double v = 0;
  if (text.startsWith(QLatin1Char('.'))) {
    t.id = btkFloat;
    v = TUtils::StrToFloat2(QString(QLatin1Char('0') + text), ok);
  } else {
    v = TUtils::StrToFloat2(text, ok);
  }
  if (!ok) {
    t.id = btkUnknown;
    return;
  }
  t.n = v;
  // "255b" yields the integer 255 with len 3 while idx moves by 4; "300b" becomes btkUnknown.
  // Floats do not take the suffix.
  if (t.id == btkInteger && (At(idx).unicode() == 'b' || At(idx).unicode() == 'B')) {
    ++idx;  // byte suffix: taken, not part of the text
    if (!(v >= 0 && v <= 255)) t.id = btkUnknown;
    return;
  }
  // 2147483647 stays an integer, 2147483648 becomes a float; n holds the value either way.
  if (t.id == btkInteger && v > 2147483647.0) t.id = btkFloat;
}

void TBasicLexer::ScanName(TBasInstr& t) {
  const qsizetype start = idx;
  qsizetype i = idx + 1;
  while (IsNameChar(At(i))) ++i;
  t.pos = std::int32_t(start);
  t.len = std::int32_t(i - start);
  const QStringView name(FText + start, i - start);
  // The last character decides the kind, so a word is looked up as a keyword only when it has no
  // suffix.
  const char16_t last = name.back().unicode();
  if (last == '#') t.id = btkPointerIdentifier;
  else if (last == '$') t.id = btkStrIdentifier;
  else if (last == ':') t.id = btkLabel;
  else t.id = LookupKeyword(name);

  idx = i;
  // Lets "F (" count as a call just like "F(".
  SkipBlanks();
  const char16_t next = At(idx).unicode();
  // For a function the parenthesis is consumed here, so no btkRoundOpen follows, and len covers
  // the name alone.
  if (next == '(') {
    switch (t.id) {
      case btkIdentifier: t.id = btkNumFunction; ++idx; return;
      case btkPointerIdentifier: t.id = btkPointerFunction; ++idx; return;
      case btkStrIdentifier: t.id = btkStrFunction; ++idx; return;
      default: return;  // keywords and labels leave the parenthesis
    }
  }
  if (next == '[') {
    ++idx;
    const bool endsHash = last == '#';
    const bool endsDollar = last == '$';
    // Two suffixes name the element kind: "a##[" is btkPointerArrayPtr and "a#$[" is
    // btkPointerArrayStr, while "a#[" is btkPointerArray. A name without a suffix before a bracket
    // is btkUnknown.
    const char16_t before = name.size() >= 2 ? name[name.size() - 2].unicode() : 0;
    if (endsHash && before == '#') t.id = btkPointerArrayPtr;
    else if (endsHash) t.id = btkPointerArray;
    else if (endsDollar && before == '#') t.id = btkPointerArrayStr;
    else if (endsDollar && At(idx).unicode() == '[') {
      ++idx;
      t.id = btkCharArray;
    } else if (endsDollar) t.id = btkStrArray;
    else t.id = btkUnknown;
    return;
  }
  // A suffix character anywhere but last makes the name unreadable.
  for (qsizetype k = 0; k + 1 < name.size(); ++k) {
    const char16_t c = name[k].unicode();
    if (c == '$' || c == '#') {
      t.id = btkUnknown;
      return;
    }
  }
}

// Apart from the end of the text, each path moves idx by at least one, which is what makes the
// loop in LoadProg finish.
TBasInstr TBasicLexer::ScanToken() {
  SkipBlanks();
  TBasInstr t;
  t.pos = std::int32_t(idx);
  t.len = 1;
  const QChar c = At(idx);
  const char16_t u = c.unicode();
  auto one = [&](TBasToken k) {
    t.id = k;
    ++idx;
  };
  auto two = [&](TBasToken k) {
    t.id = k;
    t.len = 2;
    idx += 2;
  };
  switch (u) {
    case 0:
      t.id = btkNull;
      t.len = 0;
      return t;
    case '\n': one(btkCRLF); return t;
    case '\r':
      // Keeps a two-character line end from counting as two lines.
      if (At(idx + 1).unicode() == '\n') two(btkCRLF);
      else one(btkCRLF);
      return t;
    case '"': ScanString(t); return t;
    case '&':
      if (At(idx + 1).unicode() == '#') two(btkIndirectCallPtr);
      else if (At(idx + 1).unicode() == '$') two(btkIndirectCallStr);
      else one(btkAmpersand);
      return t;
    case '\'': one(btkRem); return t;
    case '(': one(btkRoundOpen); return t;
    case ')': one(btkRoundClose); return t;
    case '*': one(btkStar); return t;
    case '+': one(btkPlus); return t;
    case ',': one(btkComma); return t;
    case '-': one(btkMinus); return t;
    case '/': one(btkSlash); return t;
    case ':': one(btkColon); return t;
    case ';': one(btkSemiColon); return t;
    case '<':
      if (At(idx + 1).unicode() == '=') two(btkLowerEqual);
      else if (At(idx + 1).unicode() == '>') two(btkNotEqual);
      else one(btkLower);
      return t;
    case '=': one(btkEqual); return t;
    case '>':
      if (At(idx + 1).unicode() == '=') two(btkGreaterEqual);
      else one(btkGreater);
      return t;
    case '?':
      if (At(idx + 1).unicode() == '>') two(btkMax);
      else if (At(idx + 1).unicode() == '<') two(btkMin);
      else one(btkSymbol);
      return t;
    case '%':
    case '\\':
    case '~': one(btkSymbol); return t;
    case '@': one(btkAt); return t;
    case '[': one(btkSquareOpen); return t;
    case ']':
      // Adjacent brackets pair up even where they close two nested indices, as in A#[B#[1]].
      if (At(idx + 1).unicode() == ']') two(btkDoubleSquareClose);
      else one(btkSquareClose);
      return t;
    case '^': one(btkPower); return t;
    case '{': one(btkCurlyOpen); return t;
    case '}': one(btkCurlyClose); return t;
    case '|': one(btkPipe); return t;
    default: break;
  }
  if (IsDigit(c) || u == '.') {
    ScanNumber(t);
    return t;
  }
  if (IsLetter(c) || u == '_') {
    ScanName(t);
    return t;
  }
  one(btkUnknown);
  return t;
}

void TBasicLexer::LoadProg(const QString& source) {
  FSource = source;
  // Points into FSource's own buffer, so it has to be set again whenever FSource changes.
  FText = FSource.constData();
  FLength = FSource.size();
  for (qsizetype i = 0; i < FLength; ++i)
    if (FText[i].unicode() == 0) {
      FLength = i;  // the text ends at its first NUL
      break;
    }
  idx = 0;
  tokCount = 0;
  IP = 0;
  FError = false;
  FErrorMessage.clear();
  TBasInstr last{btkNull, 0, 0, 0};
  try {
    prog.clear();
    prog.reserve(1001);
    prog.push_back(TBasInstr{btkCRLF, 0, 0, 0});
    bool inComment = false;
    for (;;) {
      const TBasInstr t = ScanToken();
      // Counts comment tokens, the final btkNull and tokens beyond the storage limit, so it can
      // exceed what prog holds.
      ++tokCount;
      last = t;
      // Comment text is still scanned, only not stored. A stray quote in it cannot swallow the
      // next line, because ScanString stops at the line end. "A=1 REM x" counts 6 tokens and
      // stores A, = and 1 before the end.
      if (t.id == btkRem) inComment = true;
      const bool keep = !inComment || t.id == btkCRLF || t.id == btkNull;
      if (t.id == btkCRLF) inComment = false;
      if (keep && std::int64_t(prog.size()) < kMaxTokens) prog.push_back(t);
      if (t.id == btkNull) break;
    }
    // Guarantees a btkNull at the end even when the limit kept the scanned one out; otherwise the
    // array ends with two.
    prog.push_back(TBasInstr{btkNull, last.pos, 0, 0});
    prog.shrink_to_fit();
  } catch (const std::exception& e) {
    FError = true;
    FErrorMessage = QString::fromUtf8(e.what());
    if (prog.empty() || prog.back().id != btkNull) {
      try {
        prog.push_back(TBasInstr{btkNull, last.pos, 0, 0});
      } catch (...) {
        // With no memory for another entry, the last token is sacrificed for the end marker.
        if (!prog.empty()) prog.back() = TBasInstr{btkNull, last.pos, 0, 0};
      }
    }
  }
  if (prog.empty()) return;  // nothing could be allocated; Error() tells
  // Restores the leading line end in case the fallback above overwrote the sole entry.
  prog[0] = TBasInstr{btkCRLF, 0, 0, 0};
  IP = 0;
}
