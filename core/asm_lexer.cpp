/*
 * Turns a line of intermediate code into tokens and maps instruction words to token values and
 * back. One table feeds both mappings: a hash for reading words and an array for writing them.
 * LoadLine sets the text and the position FIdx, and Advance then moves FIdx past one token per
 * call, so a line must be loaded before tokens are read. AsmQuote writes string literals with the
 * escapes that Advance decodes, so the two have to change together.
 */
#include "core/asm_lexer.h"

#include <QHash>
#include <array>

#include "core/names.h"
#include "core/numtext.h"

namespace {

struct TMnemonic {
  const char16_t* text;
  TAsmToken token;
};

// The spellings are in capitals because a word goes through UpperName before it is looked up.
// Order does not matter, but if a token were listed twice, the later spelling would win in
// AsmMnemonic.
const TMnemonic kMnemonics[] = {
    {u"ADD", atkAdd},
    {u"ADD$", atkAddS},
    {u"ADDCRLF$", atkAddCRLFS},
    {u"AND", atkAnd},
    {u"ASSERT", atkAssert},
    {u"BREAK", atkBreak},
    {u"BREAKPOINT", atkBreakpoint},
    {u"CALL", atkCallNear},
    {u"CALLEX", atkCallFar},
    {u"CALLEX#", atkCallFarP},
    {u"CALLEX$", atkCallFarS},
    {u"CASEELSE", atkCaseElse},
    {u"CASEEND", atkCaseEnd},
    {u"CASESTART", atkCaseStart},
    {u"CLS", atkCls},
    {u"CONTINUE", atkContinue},
    {u"DATA", atkData},
    {u"DATA$", atkDataS},
    {u"DIV", atkDiv},
    {u"DO_START", atkDoStart},
    {u"DO_UNTIL", atkDoUntil},
    {u"DO_WHILE", atkDoWhile},
    {u"DUMP", atkDump},
    {u"ELSE", atkElse},
    {u"ELSEIFBODY", atkElseIfBody},
    {u"ELSEIFTEST", atkElseIfTest},
    {u"END", atkEnd},
    {u"ENDFUNCTION", atkEndFunction},
    {u"ENDIF", atkEndIf},
    {u"ENDWHILE", atkEndWhile},
    {u"EQ", atkEq},
    {u"EQ$", atkEqs},
    {u"ERR", atkErr},
    {u"EXIT", atkExit},
    {u"FORCYCLE", atkForCycle},
    {u"FUNCTION", atkFunction},
    {u"GE", atkGe},
    {u"GE$", atkGeS},
    {u"GT", atkGt},
    {u"GT$", atkGtS},
    {u"I_CALL", atkIndirectCall},
    {u"INITFUNC", atkInitFunc},
    {u"INPUT", atkInput},
    {u"INPUT$", atkInputS},
    {u"INV", atkInv},
    {u"JUMP", atkJump},
    {u"LE", atkLe},
    {u"LE$", atkLeS},
    {u"LOOP_END", atkLoopEnd},
    {u"LOOP_UNTIL", atkLoopUntil},
    {u"LOOP_WHILE", atkLoopWhile},
    {u"LT", atkLt},
    {u"LT$", atkLtS},
    {u"MAX", atkMax},
    {u"MIN", atkMin},
    {u"MOD", atkMod},
    {u"MUL", atkMul},
    {u"NE", atkNe},
    {u"NE$", atkNeS},
    {u"NEXT", atkNext},
    {u"NOP", atkNop},
    {u"NOT", atkNot},
    {u"ONCALLEX", atkOnCallFar},
    {u"ONGOSUB", atkOnGosub},
    {u"ONGOTO", atkOnGoto},
    {u"OR", atkOr},
    {u"PAUSE", atkPause},
    {u"POP", atkPop},
    {u"POPAUX", atkPopAux},
    {u"POPNCALL", atkPopnCall},
    {u"POPNJUMP", atkPopnJump},
    {u"POPNJUMP_CRLF", atkPopnJump_CRLF},
    {u"POPNJUMP_ENDIF", atkPopnJump_EndIf},
    {u"POPSTORE", atkPopStore},
    {u"POPSTORE#", atkPopStorePtr},
    {u"POPSTORE$", atkPopStoreS},
    {u"POW", atkPow},
    {u"PRINT", atkPrint},
    {u"PUSH", atkPush},
    {u"PUSH#", atkPushPtr},
    {u"PUSH#_TAG", atkPushPtrTag},
    {u"PUSH$", atkPushS},
    {u"PUSHAUX", atkPushAux},
    {u"PUSHAUX$", atkPushAuxS},
    {u"PUSHAUXTOS", atkPushAuxTOS},
    {u"PUSHC", atkPushC},
    {u"PUSHC$", atkPushCS},
    {u"READ", atkRead},
    {u"READ$", atkReadS},
    {u"REFRESHRATE", atkRefreshRate},
    {u"REPEAT", atkRepeat},
    {u"RESTORE", atkRestore},
    {u"RETFUNCTION", atkRetFunction},
    {u"RETURN", atkReturn},
    {u"SUB", atkSub},
    {u"SUB$", atkSubS},
    {u"TRACE", atkTrace},
    {u"TRACEOFF", atkTraceOff},
    {u"TRACEON", atkTraceOn},
    {u"UNTIL", atkUntil},
    {u"UNWATCH", atkUnwatch},
    {u"WATCH", atkWatch},
    {u"WHILE", atkWhile},
};

// Built on the first call and kept for the life of the program.
const QHash<QString, TAsmToken>& MnemonicMap() {
  static const QHash<QString, TAsmToken> map = [] {
    QHash<QString, TAsmToken> m;
    for (const TMnemonic& e : kMnemonics) m.insert(QString::fromUtf16(e.text), e.token);
    return m;
  }();
  return map;
}

// A backspace (0x08) counts as a blank. CR and LF do not, since Advance makes a token of them.
bool IsBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x08);
}

// The comma, quote, semicolon, minus and dot are absent because Advance gives them branches of
// their own.
bool IsSymbol(QChar c) {
  switch (c.unicode()) {
    case '%': case '&': case '(': case ')': case '*': case '+': case '/': case ':':
    case '<': case '=': case '>': case '?': case '[': case ']': case '\\': case '^':
    case '{': case '}': case '|': case '~':
      return true;
    default:
      return false;
  }
}

bool IsAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

}  // namespace

// Indexed by token value; a token with no spelling in the table, such as atkComma, gives an empty
// string.
QString AsmMnemonic(TAsmToken token) {
  static const std::array<QString, kAsmTokenCount> texts = [] {
    std::array<QString, kAsmTokenCount> t;
    for (const TMnemonic& e : kMnemonics) t[e.token] = QString::fromUtf16(e.text);
    return t;
  }();
  return token < kAsmTokenCount ? texts[token] : QString();
}

// On a miss `token` is left untouched, so the caller must check the result before using it.
bool AsmLookupMnemonic(QStringView word, TAsmToken& token) {
  const auto& map = MnemonicMap();
  auto it = map.constFind(UpperName(word));
  if (it == map.constEnd()) return false;
  token = it.value();
  return true;
}

// NUL, CR and LF must be escaped: a raw NUL would cut the line in LoadLine, and a raw line break
// would end the string as atkUnknown. For example, a"b becomes "a\"b".
QString AsmQuote(QStringView text) {
  QString r;
  r.reserve(text.size() + 2);
  r += QLatin1Char('"');
  for (QChar c : text) {
    switch (c.unicode()) {
      case '"': r += QLatin1String("\\\""); break;
      case '\\': r += QLatin1String("\\\\"); break;
      case 0x00: r += QLatin1String("\\0"); break;
      case 0x07: r += QLatin1String("\\a"); break;
      case 0x08: r += QLatin1String("\\b"); break;
      case 0x09: r += QLatin1String("\\t"); break;
      case 0x0A: r += QLatin1String("\\n"); break;
      case 0x0B: r += QLatin1String("\\v"); break;
      case 0x0C: r += QLatin1String("\\f"); break;
      case 0x0D: r += QLatin1String("\\r"); break;
      default: r += c; break;
    }
  }
  r += QLatin1Char('"');
  return r;
}

void TAsmLexer::LoadLine(QStringView line) {
  // The line ends at its first NUL, like the scanner's NUL-terminated text.
  const qsizetype nul = line.indexOf(QChar(0));
  // FSource is a view, not a copy, so the caller's text must outlive the reading of its tokens.
  FSource = nul >= 0 ? line.left(nul) : line;
  FIdx = 0;
}

// The first character after the blanks picks the branch. Every branch but the one for the end
// consumes at least one character, so a loop until atkNull finishes; at the end, further calls
// keep giving atkNull.
void TAsmLexer::Advance(QString& text, int& pos, TAsmToken& kind) {
  while (IsBlank(At(FIdx))) ++FIdx;
  pos = int(FIdx);
  text.clear();
  const QChar c = At(FIdx);
  const char16_t u = c.unicode();
  if (u == 0) {
    kind = atkNull;
    return;
  }
  // CR, LF and the pair CR LF each make one token, whose text is the pair in all three cases.
  if (u == '\n' || u == '\r') {
    ++FIdx;
    if (u == '\r' && At(FIdx) == QLatin1Char('\n')) ++FIdx;
    text = QStringLiteral("\r\n");
    kind = atkCRLF;
    return;
  }
  if (u == '"') {
    ++FIdx;
    // For a string, `pos` is the first character inside the quotes. Escapes are decoded, so the
    // length of `text` may differ from the length in the source.
    pos = int(FIdx);
    for (;;) {
      const QChar ch = At(FIdx);
      const char16_t cu = ch.unicode();
      // An unclosed string keeps what was read so far, and the line break stays unread for the
      // next call.
      if (cu == 0 || cu == '\r' || cu == '\n') {
        kind = atkUnknown;
        return;
      }
      ++FIdx;
      if (cu == '"') {
        kind = atkString;
        return;
      }
      if (cu == '\\') {
        const QChar e = At(FIdx);
        const char16_t eu = e.unicode();
        if (eu == 0 || eu == '\r' || eu == '\n') {
          text += ch;  // a backslash at the end of the line stays
          continue;
        }
        ++FIdx;
        switch (eu) {
          case '"': text += QLatin1Char('"'); break;
          case '\\': text += QLatin1Char('\\'); break;
          case '0': text += QChar(0); break;
          case 'a': text += QChar(0x07); break;
          case 'b': text += QChar(0x08); break;
          case 'f': text += QChar(0x0C); break;
          case 'n': text += QChar(0x0A); break;
          case 'r': text += QChar(0x0D); break;
          case 't': text += QChar(0x09); break;
          case 'v': text += QChar(0x0B); break;
          // An unknown escape keeps its backslash: \q stays \q.
          default: text += ch; text += e; break;
        }
        continue;
      }
      text += ch;
    }
  }
  if (u == ',') {
    ++FIdx;
    text = QStringLiteral(",");
    kind = atkComma;
    return;
  }
  if (IsSymbol(c)) {
    ++FIdx;
    text = QString(c);
    kind = atkSymbol;
    return;
  }
  // A minus always starts a number, never an operator: 3-2 reads as 3 and then -2. The scan is
  // loose (1.2.3 is one token) and leaves it to ParseDecimal to reject bad text.
  if (u == '-' || u == '.' || IsDigit(c)) {
    const qsizetype start = FIdx;
    ++FIdx;
    for (;;) {
      const QChar d = At(FIdx);
      if (IsDigit(d) || d == QLatin1Char('.')) {
        ++FIdx;
      } else if (d == QLatin1Char('e') || d == QLatin1Char('E')) {
        ++FIdx;
        // This lets the sign of 1e-5 through, which the digit test above would stop at. The NUL
        // check keeps FIdx from passing the end.
        if (At(FIdx).unicode() != 0) ++FIdx;  // whatever follows the exponent letter
      } else {
        break;
      }
    }
    text = FSource.mid(start, FIdx - start).toString();
    if (At(FIdx) == QLatin1Char('#')) ++FIdx;  // a "#" after a number is skipped
    // .5 becomes 0.5, while -.5 stays as written.
    if (text.startsWith(QLatin1Char('.'))) text.prepend(QLatin1Char('0'));
    const bool isFloat = text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')) ||
                         text.contains(QLatin1Char('E'));
    double v = 0;
    // The form counts as well as the value: 1e3 is atkFloat though it is whole. Without a dot or
    // exponent the 32-bit range decides, so 2147483647 is atkInteger and 2147483648 is atkFloat.
    if (!ParseDecimal(text, v)) {
      kind = atkUnknown;
    } else if (isFloat || v > 2147483647.0 || v < -2147483648.0) {
      kind = atkFloat;
    } else {
      kind = atkInteger;
    }
    return;
  }
  // The comment runs to the end of the loaded text, line breaks included, and keeps its semicolon.
  if (u == ';') {
    text = FSource.mid(FIdx).toString();
    FIdx = FSource.size();
    kind = atkComment;
    return;
  }
  if (IsAsciiLetter(c) || u == '_' || u == '@' || c.isLetter()) {
    const qsizetype start = FIdx;
    ++FIdx;
    // The suffixes # and $ are taken into the word, so PUSH$ is looked up whole and not as PUSH.
    for (;;) {
      const QChar d = At(FIdx);
      const char16_t du = d.unicode();
      if (IsAsciiLetter(d) || d.isLetter() || IsDigit(d) || du == '_' || du == '$' || du == '#' ||
          du == '@' || du == '.') {
        ++FIdx;
      } else {
        break;
      }
    }
    text = FSource.mid(start, FIdx - start).toString();
    if (text.endsWith(QLatin1Char('#'))) kind = atkPointerIdentifier;
    else if (text.endsWith(QLatin1Char('$'))) kind = atkStrIdentifier;
    else kind = atkIdentifier;
    TAsmToken m;
    // A mnemonic overrides the kind the suffix gave, while `text` keeps the spelling of the
    // source.
    if (AsmLookupMnemonic(text, m)) kind = m;
    return;
  }
  ++FIdx;
  text = QString(c);
  kind = atkUnknown;
}

// The kind is dropped, so the end of the line and an empty string literal look the same to the
// caller.
QString TAsmLexer::NextString() {
  QString text;
  int pos = 0;
  TAsmToken kind;
  Advance(text, pos, kind);
  return text;
}

// Replaces the loaded line and leaves the position after the second token. CALLEX "add@nn" gives
// add@nn without quotes; a line with a single word gives an empty string.
QString TAsmLexer::SecondArg(QStringView line) {
  LoadLine(line);
  NextString();
  return NextString();
}
