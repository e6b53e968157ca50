// The BASIC lexer: token kinds, texts, values, positions, comments, line ends
// and the token limit.
#include <gtest/gtest.h>

#include <QLocale>
#include <string>
#include <vector>

#include "core/asm_lexer.h"
#include "core/basic_lexer.h"
#include "core/formatsettings.h"
#include "core/utils.h"

namespace {

struct Tok {
  TBasToken id;
  std::string text;
};

// The stored tokens after entry 0, without the two closing end tokens.
std::vector<Tok> Scan(const QString& src) {
  TBasicLexer lx;
  lx.LoadProg(src);
  std::vector<Tok> out;
  const auto& toks = lx.Tokens();
  // Even an empty source gives three entries: a line end at index 0 and two end tokens. EXPECT is
  // used here because ASSERT needs a function that returns void.
  EXPECT_GE(toks.size(), 3u);
  EXPECT_EQ(toks[0].id, btkCRLF);
  EXPECT_EQ(toks.back().id, btkNull);
  EXPECT_EQ(toks[toks.size() - 2].id, btkNull);
  // Written as i + 2 < size and not i < size - 2, since the size is unsigned and the subtraction
  // would wrap for a short list. With three entries 1 + 2 < 3 is false and the result is empty.
  for (std::size_t i = 1; i + 2 < toks.size(); ++i)
    out.push_back({toks[i].id, lx.TextOf(toks[i]).toString().toStdString()});
  return out;
}

std::string Describe(const std::vector<Tok>& toks) {
  std::string s;
  for (const Tok& t : toks) s += std::to_string(int(t.id)) + ":" + t.text + " ";
  return s;
}

}  // namespace

TEST(BasicLexer, TokenTable) {
  struct Case {
    const char* src;
    std::vector<Tok> want;
  };
  // A colon touching a name joins it: a:PRINT is one identifier and END: a label. A bracket after
  // a name, even past a space, decides the name's kind and is not stored; a function's parenthesis
  // goes the same way, but IF keeps its own as a token. s$[[ needs its brackets together: s$[ [ is
  // a string array and a separate bracket. Texts keep the source's case and a string's escapes,
  // without the quotes.
  const Case cases[] = {
      {"PRINT a:PRINT b", {{btkPrint, "PRINT"}, {btkIdentifier, "a:PRINT"}, {btkIdentifier, "b"}}},
      {"PRINT a :PRINT b",
       {{btkPrint, "PRINT"}, {btkIdentifier, "a"}, {btkColon, ":"}, {btkPrint, "PRINT"},
        {btkIdentifier, "b"}}},
      {"loop1: END: end", {{btkLabel, "loop1:"}, {btkLabel, "END:"}, {btkEnd, "end"}}},
      {"x#[ x##[ x#$[ s$[[ s$[ y# [",
       {{btkPointerArray, "x#"}, {btkPointerArrayPtr, "x##"}, {btkPointerArrayStr, "x#$"},
        {btkCharArray, "s$"}, {btkStrArray, "s$"}, {btkPointerArray, "y#"}}},
      {"x[ PRINT [ s$[ [", {{btkUnknown, "x"}, {btkUnknown, "PRINT"}, {btkStrArray, "s$"},
                            {btkSquareOpen, "["}}},
      {"f( g#( h$( k (", {{btkNumFunction, "f"}, {btkPointerFunction, "g#"},
                          {btkStrFunction, "h$"}, {btkNumFunction, "k"}}},
      {"IF( END:(", {{btkIf, "IF"}, {btkRoundOpen, "("}, {btkLabel, "END:"}, {btkRoundOpen, "("}}},
      {"a$b x## x#$ a_1$", {{btkUnknown, "a$b"}, {btkUnknown, "x##"}, {btkUnknown, "x#$"},
                             {btkStrIdentifier, "a_1$"}}},
      {"<= <> < >= > ?> ?< ? = ==",
       {{btkLowerEqual, "<="}, {btkNotEqual, "<>"}, {btkLower, "<"}, {btkGreaterEqual, ">="},
        {btkGreater, ">"}, {btkMax, "?>"}, {btkMin, "?<"}, {btkSymbol, "?"}, {btkEqual, "="},
        {btkEqual, "="}, {btkEqual, "="}}},
      {"]] ] [[ &# &$ & @ ^ { } | % \\ ~ ! $ `",
       {{btkDoubleSquareClose, "]]"}, {btkSquareClose, "]"}, {btkSquareOpen, "["},
        {btkSquareOpen, "["}, {btkIndirectCallPtr, "&#"}, {btkIndirectCallStr, "&$"},
        {btkAmpersand, "&"}, {btkAt, "@"}, {btkPower, "^"}, {btkCurlyOpen, "{"},
        {btkCurlyClose, "}"}, {btkPipe, "|"}, {btkSymbol, "%"}, {btkSymbol, "\\"},
        {btkSymbol, "~"}, {btkUnknown, "!"}, {btkUnknown, "$"}, {btkUnknown, "`"}}},
      {"wend Null ELSEIF endWhile",
       {{btkEndWhile, "wend"}, {btkJsonNull, "Null"}, {btkIdentifier, "ELSEIF"},
        {btkEndWhile, "endWhile"}}},
      {"\"abc\n", {{btkUnknown, "abc"}, {btkCRLF, "\n"}}},
      {"\"a\\\"b\\\\\" x", {{btkString, "a\\\"b\\\\"}, {btkIdentifier, "x"}}},
      {"a\r\nb\rc\nd\f",
       {{btkIdentifier, "a"}, {btkCRLF, "\r\n"}, {btkIdentifier, "b"}, {btkCRLF, "\r"},
        {btkIdentifier, "c"}, {btkCRLF, "\n"}, {btkIdentifier, "d"}, {btkUnknown, "\f"}}},
      {"x ' comment \"open\nREM also\ny", {{btkIdentifier, "x"}, {btkCRLF, "\n"}, {btkCRLF, "\n"},
                                          {btkIdentifier, "y"}}},
      {"\t\bx\xc3\xa9", {{btkIdentifier, "x"}, {btkUnknown, "\xc3\xa9"}}},
  };
  for (const Case& c : cases) {
    const auto got = Scan(QString::fromUtf8(c.src));
    // Sizes must match before the loop, which indexes the expected tokens by the count of those
    // found.
    ASSERT_EQ(got.size(), c.want.size()) << c.src << " -> " << Describe(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].id, c.want[i].id) << c.src << " #" << i << " -> " << Describe(got);
      EXPECT_EQ(got[i].text, c.want[i].text) << c.src << " #" << i;
    }
  }
}

TEST(BasicLexer, Numbers) {
  struct Case {
    const char* src;
    TBasToken id;
    const char* text;
    double value;
    const char* rest;  // kind of what follows, as text of the next token ("" for none)
  };
  // Whole numbers up to 2147483647 are integers; the next one is already a float. A b touching a
  // whole number is a suffix and left out of the text: 255b gives 255, while 256b is unknown.
  // After a fraction or a space the b is a token of its own, and 0x10 splits into 0 and x10.
  const Case cases[] = {
      {".5", btkFloat, ".5", 0.5, ""},
      {"1e3", btkFloat, "1e3", 1000, ""},
      {"2.5E-2", btkFloat, "2.5E-2", 0.025, ""},
      {"1.0", btkFloat, "1.0", 1, ""},
      {"1e", btkUnknown, "1e", 0, ""},
      {"1.2.3", btkUnknown, "1.2.3", 0, ""},
      {"2147483647", btkInteger, "2147483647", 2147483647.0, ""},
      {"2147483648", btkFloat, "2147483648", 2147483648.0, ""},
      {"12345678901234567890", btkFloat, "12345678901234567890", 12345678901234567890.0, ""},
      {"255b", btkInteger, "255", 255, ""},
      {"256b", btkUnknown, "256", 256, ""},
      {"1.5b", btkFloat, "1.5", 1.5, "b"},
      {"5 b", btkInteger, "5", 5, "b"},
      {"0x10", btkInteger, "0", 0, "x10"},
  };
  for (const Case& c : cases) {
    TBasicLexer lx;
    lx.LoadProg(QString::fromLatin1(c.src));
    // Loading leaves the cursor on entry 0, a line end; one step reaches the number.
    lx.Advance();
    EXPECT_EQ(lx.CurrTok(), c.id) << c.src;
    EXPECT_EQ(lx.CurrS().toStdString(), c.text) << c.src;
    // An unknown token's value is not checked, so the table's number has no effect in those rows.
    if (c.id != btkUnknown) {
      EXPECT_EQ(lx.CurrN(), c.value) << c.src;
    }
    lx.Advance();
    if (*c.rest) {
      EXPECT_EQ(lx.CurrS().toStdString(), c.rest) << c.src;
    } else {
      EXPECT_EQ(lx.CurrTok(), btkNull) << c.src;
    }
  }
}

// Numbers read the same whatever decimal separator the process uses.
TEST(BasicLexer, NumbersIgnoreDecimalComma) {
  // The settings are shared by the process. EXPECT goes on after a failed check, so the restore at
  // the end is still reached and later tests do not inherit the comma.
  TFormatSettings& fs = FormatSettings();
  const TFormatSettings saved = fs;
  fs.DecimalSeparator = QLatin1Char(',');
  TBasicLexer lx;
  // 3,5 must start with 3 and a comma token, not read as 3.5.
  lx.LoadProg(QStringLiteral("1.25 3,5"));
  lx.Advance();
  EXPECT_EQ(lx.CurrTok(), btkFloat);
  EXPECT_EQ(lx.CurrN(), 1.25);
  lx.Advance();
  EXPECT_EQ(lx.CurrTok(), btkInteger);
  EXPECT_EQ(lx.CurrN(), 3);
  lx.Advance();
  EXPECT_EQ(lx.CurrTok(), btkComma);
  fs = saved;
}

TEST(BasicLexer, CursorAndPositions) {
  TBasicLexer lx;
  // Positions count UTF-16 code units: the emoji takes two.
  lx.LoadProg(QString::fromUtf8("  ab  \"c\xf0\x9f\x98\x80\" x"));
  EXPECT_EQ(lx.PrevTok(), btkNone);
  EXPECT_EQ(lx.CurrTok(), btkCRLF);
  EXPECT_EQ(lx.NextTok(), btkIdentifier);
  lx.Advance();
  EXPECT_EQ(lx.CurrPos(), 2);
  EXPECT_EQ(lx.TokenInfo(1).len, 2);
  lx.Advance();
  EXPECT_EQ(lx.CurrTok(), btkString);
  // The opening quote sits at 6, so a string's position is that of its first character. Its length
  // of 3 is the c plus two units of the emoji, which puts the closing quote at 10 and x at 12.
  EXPECT_EQ(lx.CurrPos(), 7);
  EXPECT_EQ(lx.TokenInfo(2).len, 3);
  lx.Advance();
  EXPECT_EQ(lx.CurrPos(), 12);
  EXPECT_EQ(lx.PrevTok(), btkString);
  lx.PutBack();
  EXPECT_EQ(lx.CurrIP(), 2);
  // A negative index leaves the cursor where it was; 0 is a valid target.
  lx.GotoToken(-5);
  EXPECT_EQ(lx.CurrIP(), 2);
  lx.GotoToken(0);
  EXPECT_EQ(lx.CurrTok(), btkCRLF);
  // The cursor never runs past the last end token.
  for (int i = 0; i < 10; ++i) lx.Advance();
  EXPECT_EQ(lx.CurrTok(), btkNull);
}

TEST(BasicLexer, EmptyAndCommentOnlySources) {
  TBasicLexer lx;
  lx.LoadProg(QString());
  ASSERT_EQ(lx.Tokens().size(), 3u);
  EXPECT_EQ(lx.TotalTokens(), 1);
  // Tokens inside comments are counted, not stored; the line end stays.
  lx.LoadProg(QStringLiteral("REM a b c\n"));
  // REM, a, b, c and the line end make five, and the end adds one, as for the empty source above.
  // Loading again starts the count anew.
  EXPECT_EQ(lx.TotalTokens(), 6);
  EXPECT_TRUE(Scan(QStringLiteral("' x")).empty());
  const auto t = Scan(QStringLiteral("REM a b c\n"));
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].id, btkCRLF);
}

TEST(BasicLexer, StoresAtMostTheTokenLimit) {
  TBasicLexer lx;
  lx.LoadProg(QStringLiteral("x ").repeated(150000));
  EXPECT_EQ(lx.TotalTokens(), 150001);
  // At the limit the list closes with a single end token after the last stored identifier, not
  // with two, so Scan's framing does not hold here. The total still counts the tokens left out.
  EXPECT_EQ(std::int64_t(lx.Tokens().size()), TBasicLexer::kMaxTokens + 1);
  EXPECT_EQ(lx.Tokens().back().id, btkNull);
  EXPECT_EQ(lx.Tokens()[lx.Tokens().size() - 2].id, btkIdentifier);
}

TEST(BasicLexer, KeywordLookup) {
  // Lookup ignores case but needs the whole word; btkIdentifier is the answer for a word that is
  // no keyword, the empty one included.
  EXPECT_EQ(LookupKeyword(u"printLN"), btkPrintLn);
  EXPECT_EQ(LookupKeyword(u"BreakPoint"), btkBreakPoint);
  EXPECT_EQ(LookupKeyword(u"TRACEONX"), btkIdentifier);
  EXPECT_EQ(LookupKeyword(u"PRIN"), btkIdentifier);
  EXPECT_EQ(LookupKeyword(u""), btkIdentifier);
}

// "-.5" reads as -0.5 both in DATA and in intermediate code written by hand.
TEST(BasicLexer, NegativeFractionWithoutLeadingZero) {
  TAsmLexer asmLexer;
  EXPECT_EQ(asmLexer.SecondArg(u"PUSHC -.5"), QStringLiteral("-.5"));
  QString text;
  int pos = 0;
  TAsmToken kind = atkNone;
  asmLexer.LoadLine(u"NOP -.5");
  asmLexer.Advance(text, pos, kind);
  asmLexer.Advance(text, pos, kind);
  EXPECT_EQ(kind, atkFloat);
  // Starts false, so the last check passes only if the conversion sets it.
  bool ok = false;
  EXPECT_EQ(TUtils::StrToFloat2(text, ok), -0.5);
  EXPECT_TRUE(ok);
}
