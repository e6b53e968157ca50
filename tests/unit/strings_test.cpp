// The standard and string built-ins, called through a function table as
// the machine calls them: tables of calls with their results and the string
// error code each leaves.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <thread>
#include <time.h>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "core/formatsettings.h"
#include "core/handles.h"
#include "core/interrupt.h"
#include "core/utils.h"
#include "lib/registration.h"
#include "lib/runtime/stdlib.h"
#include "lib/runtime/strlib.h"

namespace {

// The implicit constructors let a case list mix numbers and text in one brace list. Text literals
// are read up to their first NUL, so a string holding a NUL cannot be passed this way.
struct Arg {
  TAsmData d;
  Arg(double v) : d(TAsmData::Number(v)) {}
  // Keeps a literal 0 usable: without an int overload it would convert equally well to double and
  // to a null char16_t pointer, and the call would be ambiguous.
  Arg(int v) : d(TAsmData::Number(v)) {}
  Arg(const char16_t* s) : d(TAsmData::Text(QString::fromUtf16(s))) {}
  Arg(QString s) : d(TAsmData::Text(std::move(s))) {}
  // A handle goes through a named factory rather than a constructor; the number 0 given first is a
  // placeholder that the next statement replaces.
  static Arg Handle(THandle h) {
    Arg a(0);
    a.d = TAsmData::Handle(h);
    return a;
  }
};

// The constructor chosen sets text, and text decides which of n and s RunCases compares. Numbers
// are compared exactly, so a NaN can never be the wanted result.
struct Want {
  bool text;
  double n = 0;
  QString s;
  Want(double v) : text(false), n(v) {}
  Want(int v) : text(false), n(v) {}
  Want(const char16_t* v) : text(true), s(QString::fromUtf16(v)) {}
  Want(QString v) : text(true), s(std::move(v)) {}
};

// The key is the routine name, ending in $ or # when it returns text or a handle, then @ and one
// letter per argument: n for a number, $ for text, # for a handle. So "chr$@$n" takes a text and a
// number and returns text. A row without err asserts that the call leaves code 0.
struct Case {
  const char* key;
  std::vector<Arg> args;
  Want want;
  int err = 0;  // strerror@ afterwards
};

// Built on the first call and shared by the tests that go through Call. State the built-ins keep
// between calls, such as the error code and the val position, therefore carries over from one call
// to the next.
TFunctionTable& Table() {
  static TFunctionTable table = [] {
    TFunctionTable t;
    RegisterStdLib(t);
    RegisterStrLib(t);
    return t;
  }();
  return table;
}

// Looks the routine up by its full key, so each overload is a separate entry. An unknown key
// throws a std::runtime_error instead of dereferencing null, which names the mistyped key in the
// failure.
TAsmData Call(const char* key, std::vector<Arg> args = {}) {
  const TLinkFunction* f = Table().Find(QString::fromLatin1(key));
  if (!f) throw std::runtime_error(std::string("no built-in ") + key);
  std::vector<TAsmData> cells;
  // Moves out of this function's own copy of the arguments. The caller's vector stays intact,
  // which lets SearchesEndAtAStop run one table of cases twice.
  for (Arg& a : args) cells.push_back(std::move(a.d));
  return f->Entry(TArgs(cells));
}

// The code belongs to the latest built-in that sets or clears it, so read it right after the call
// under test. Reading valcode@ in between does not disturb it, as the val test relies on.
double StrError() { return Call("strerror@").n; }

// Runs each row and checks first its result, then its error code, with no other built-in between
// the two. The label lists the arguments, so a failing row can be found without a line of its own.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const TAsmData r = Call(c.key, c.args);
    std::string where = c.key;
    for (const Arg& a : c.args) where += " [" + (a.d.s.isNull() ? std::to_string(a.d.n) : a.d.s.toStdString()) + "]";
    // Text is compared as UTF-8, which makes a mismatch readable in the output. A null and an
    // empty QString both become "", so these tables cannot tell them apart.
    if (c.want.text)
      EXPECT_EQ(r.s.toStdString(), c.want.s.toStdString()) << where;
    else
      EXPECT_EQ(r.n, c.want.n) << where;
    EXPECT_EQ(StrError(), c.err) << where;
  }
}

// Restores the process format settings a test changes.
class FormatSettingsGuard {
public:
  // Takes a copy by value. The destructor writes it back on each way out of the test, including a
  // failed ASSERT or an exception, so later tests see the settings they started with.
  FormatSettingsGuard() : FSaved(FormatSettings()) {}
  ~FormatSettingsGuard() { FormatSettings() = FSaved; }

private:
  TFormatSettings FSaved;
};

}  // namespace

TEST(StrLib, CaseAndTrimming) {
  RunCases({
      {"lcase$@$", {u"\u00c0BC"}, u"\u00c0bc"},
      {"ucase$@$", {u"\u00e0bc"}, u"\u00e0BC"},
      {"alcase$@$", {u"\u00c0B\u00c7\u0394"}, u"\u00e0b\u00e7\u03b4"},
      {"aucase$@$", {u"stra\u00dfe\u00e9"}, u"STRA\u00dfE\u00c9"},
      {"proper$@$", {u"o'neil-SMITH jr"}, u"O'Neil-Smith Jr"},
      {"proper$@$", {u"1st \u00e9t\u00c9 x.y"}, u"1St \u00c9t\u00e9 X.y"},
      {"proper$@$", {u""}, u""},
      {"swapcase$@$", {u"aBc1\u00e9"}, u"AbC1\u00c9"},
      {"ltrim$@$", {u"\t x \n"}, u"x \n"},
      {"rtrim$@$", {u"\t x \n"}, u"\t x"},
      {"trim$@$", {u"\x01 x y\x1f "}, u"x y"},
      {"trim$@$", {u"\u00a0x"}, u"\u00a0x"},
  });
}

// The error codes separate the failures: 1 for an index outside the text, 2 for an unusable
// character value, 3 for an empty text. A failed chr$ replacement returns its text unchanged. len
// counts UTF-16 units, so one emoji counts 2. hex$ drops the fraction, holds huge values at the
// 64-bit limit, and pads digits without counting the sign: -255 at width 4 is "-00FF".
TEST(StrLib, CharactersAndCodes) {
  RunCases({
      {"chr$@n", {65}, u"A"},
      {"chr$@n", {65.9}, u"A"},
      {"chr$@n", {-1}, u"", 2},
      {"chr$@n", {65536}, u"", 2},
      {"chr$@n", {1e300}, u"", 2},
      {"chr$@$n", {u"abc", 0}, u"a"},
      {"chr$@$n", {u"abc", 3}, u"", 1},
      {"chr$@$n", {u"abc", -1}, u"", 1},
      {"chr$@$n", {u"", 0}, u"", 3},
      {"chr$@$n$", {u"abc", 1, u"XY"}, u"aXc"},
      {"chr$@$n$", {u"abc", 5, u"X"}, u"abc", 1},
      {"chr$@$n$", {u"abc", 0, u""}, u"abc", 2},
      {"chr$@$n$", {u"", 0, u"X"}, u"", 3},
      {"asc@$", {u"A"}, 65},
      {"asc@$", {u""}, 0, 3},
      {"len@$", {u"h\u00e9llo"}, 5},
      {"len@$", {u"\U0001F600"}, 2},
      {"hex$@n", {-255}, u"-FF"},
      {"hex$@n", {255.9}, u"FF"},
      {"hex$@n", {std::nan("")}, u"0"},
      {"hex$@n", {-1e30}, u"-8000000000000000"},
      {"hex$@nn", {255, 4}, u"00FF"},
      {"hex$@nn", {255, 0}, u"FF"},
      {"hex$@nn", {1, 99}, u"0000000000000001"},
      {"hex$@nn", {-255, 4}, u"-00FF"},
      {"oct$@n", {8}, u"10"},
      {"oct$@n", {0}, u"0"},
      {"bin$@n", {5}, u"101"},
      {"bin$@n", {-2}, u"-10"},
  });
}

// The plain form keeps 15 significant digits and turns to an exponent from 1E15 upward and below
// 0.0001. With a digit count, a negative count acts as 0 and a large one stops at 18 decimals. The
// sign goes when the value rounds to zero: -0.001 at 2 digits is "0.00", while -0.006 is "-0.01".
TEST(StrLib, NumberText) {
  RunCases({
      {"str$@n", {0.5}, u"0.5"},
      {"str$@n", {1e20}, u"1E20"},
      {"str$@n", {0.0000001}, u"1E-7"},
      {"str$@n", {0.00001}, u"1E-5"},
      {"str$@n", {0.0001}, u"0.0001"},
      {"str$@n", {123456789012345.0}, u"123456789012345"},
      {"str$@n", {1e15}, u"1E15"},
      {"str$@n", {-0.0}, u"0"},
      {"str$@n", {1.0 / 3}, u"0.333333333333333"},
      {"str$@n", {-1234.5}, u"-1234.5"},
      {"str$@nn", {3.14159, 2}, u"3.14"},
      {"str$@nn", {1234.5678, 2}, u"1234.57"},
      {"str$@nn", {12, 3}, u"12.000"},
      {"str$@nn", {12.7, 0}, u"13"},
      {"str$@nn", {12.7, -3}, u"13"},
      {"str$@nn", {-0.001, 2}, u"0.00"},
      {"str$@nn", {-0.006, 2}, u"-0.01"},
      {"str$@nn", {0.1, 20}, u"0.100000000000000010"},
      {"str$@nn", {12345678901234567.0, 2}, u"12345678901234568.00"},
      {"str$@nn", {1e17, 2}, u"1E17"},
      {"str$@nn", {-2.5e20, 2}, u"-2.5E20"},
      {"stri$@n", {0.25}, u"0.25"},
      {"stri$@nn", {1.26, 1}, u"1.3"},
  });
  // Called directly with its decimal separator as an argument, so the process format settings play
  // no part in this check.
  EXPECT_EQ(FixedNumberText(std::numeric_limits<double>::infinity(), 2, QLatin1Char('.')), QStringLiteral("INF"));
}

// valcode@ gives the 1-based position of the first character val could not use, or 0 when it used
// the whole text. "1e" reads as 1 and stops at 2, because an exponent without digits is not taken;
// three spaces stop at 4, just past the end. Leading spaces are skipped, a tab is not. An overflow
// gives infinity and is no error.
TEST(StrLib, ValReadsAndRemembersWhereItStopped) {
  struct V { const char16_t* text; double value; int stop; };
  for (const V& v : {V{u"12abc", 12, 3}, V{u" -1.5e2", -150, 0}, V{u"", 0, 1}, V{u"abc", 0, 1},
                     V{u"1e", 1, 2}, V{u"12 ", 12, 3}, V{u"+.5", 0.5, 0}, V{u"5.", 5, 0},
                     V{u"1E+3", 1000, 0}, V{u"   ", 0, 4}, V{u"\t1", 0, 1}, V{u"1e999", INFINITY, 0},
                     V{u"--1", 0, 1}, V{u"3.25.1", 3.25, 5}}) {
    const std::string where = QString::fromUtf16(v.text).toStdString();
    EXPECT_EQ(Call("val@$", {v.text}).n, v.value) << where;
    EXPECT_EQ(Call("valcode@").n, v.stop) << where;
    EXPECT_EQ(StrError(), v.stop ? 2 : 0) << where;
  }
  // Leaves the position at 3 again, a value the following calls would visibly change if they
  // touched it.
  Call("val@$", {u"12abc"});
  Call("len@$", {u"x"});  // the next built-in clears the code, not the position
  EXPECT_EQ(StrError(), 0);
  EXPECT_EQ(Call("valcode@").n, 3);
  // "7" is wholly numeric, so a position recorded by isnumeric would be 0; the 3 left by val shows
  // that it keeps its reading to itself.
  Call("isnumeric@$", {u"7"});
  EXPECT_EQ(Call("valcode@").n, 3);
}

// Positions count from 0, except in stuffstring$, which counts from 1: start 2 and length 3 in
// "abcdef" replace "bcd". Out-of-range positions and lengths are clamped and leave no error. A
// negative start becomes 0 without shortening the length, so mid$ from -2 for 3 characters is
// "abc", not "a".
TEST(StrLib, SubStrings) {
  RunCases({
      {"mid$@$nn", {u"abcdef", 1, 3}, u"bcd"},
      {"mid$@$nn", {u"abcdef", 4, 10}, u"ef"},
      {"mid$@$nn", {u"abcdef", 6, 1}, u""},
      {"mid$@$nn", {u"abcdef", -2, 3}, u"abc"},
      {"mid$@$nn", {u"abcdef", 1, 0}, u""},
      {"mid$@$n", {u"abcdef", 2}, u"cdef"},
      {"mid$@$n", {u"abcdef", -5}, u"abcdef"},
      {"mid$@$n", {u"abcdef", 6}, u""},
      {"left$@$n", {u"abc", 2}, u"ab"},
      {"left$@$n", {u"abc", 9}, u"abc"},
      {"left$@$n", {u"abc", 0}, u""},
      {"left$@$", {u"abc"}, u"a"},
      {"left$@$", {u""}, u""},
      {"right$@$n", {u"abc", 2}, u"bc"},
      {"right$@$n", {u"abc", -1}, u""},
      {"right$@$", {u"abc"}, u"c"},
      {"insert$@$$n", {u"abc", u"X", 1}, u"aXbc"},
      {"insert$@$$n", {u"abc", u"X", -4}, u"Xabc"},
      {"insert$@$$n", {u"abc", u"X", 99}, u"abcX"},
      {"delete$@$nn", {u"abcdef", 2, 10}, u"ab"},
      {"delete$@$nn", {u"abcdef", -1, 2}, u"cdef"},
      {"delete$@$nn", {u"abcdef", 6, 1}, u"abcdef"},
      {"delete$@$nn", {u"abcdef", 1, 0}, u"abcdef"},
      {"stuffstring$@$nn$", {u"abcdef", 2, 3, u"XY"}, u"aXYef"},
      {"stuffstring$@$nn$", {u"abcdef", 0, 0, u"X"}, u"Xabcdef"},
      {"stuffstring$@$nn$", {u"abcdef", 99, 5, u"X"}, u"abcdefX"},
      {"stuffstring$@$nn$", {u"abcdef", 3, -2, u"_"}, u"ab_cdef"},
      {"reverse$@$", {u"abc"}, u"cba"},
  });
}

// The padding routines trim the text first and then fill to the width, and a text already longer
// than the width comes back whole. With an odd number of fill characters center$ puts the extra
// one on the right: "ab" in 5 gets one before and two after. string$ clamps character codes to 0
// through 65535.
TEST(StrLib, PaddingAndRepetition) {
  RunCases({
      {"ltab$@$n", {u"  ab ", 5}, u"   ab"},
      {"rtab$@$n", {u"  ab ", 5}, u"ab   "},
      {"ltab$@$n", {u"abcdef", 3}, u"abcdef"},
      {"lfill$@$nn", {u"7", 3, 48}, u"007"},
      {"rfill$@$nn", {u" 7", 3, 42}, u"7**"},
      {"center$@$n", {u"ab", 5}, u" ab  "},
      {"center$@$n", {u" ab", 4}, u" ab "},
      {"center$@$nn", {u"ab", 5, 45}, u"-ab--"},
      {"center$@$n", {u"abc", 2}, u"abc"},
      {"space$@n", {3}, u"   "},
      {"space$@n", {-1}, u""},
      {"string$@nn", {3, 65}, u"AAA"},
      {"string$@nn", {1, 70000}, u"\uffff"},
      {"mulstring$@$n", {u"ab", 3}, u"ababab"},
      {"mulstring$@$n", {u"ab", -1}, u""},
  });
  // Compared as QString because the wanted text is two NUL characters, which a char16_t literal
  // read up to its NUL could not express.
  EXPECT_EQ(Call("string$@nn", {2, -5}).s, QString(2, QChar(0)));
  // Here an excessive count is cut to a million characters, unlike the padding and replacing
  // routines of the next test, which raise.
  EXPECT_EQ(Call("space$@n", {5000000}).s.size(), 1000000);
  EXPECT_EQ(Call("string$@nn", {1e12, 66}).s.size(), 1000000);
}

// Results that would not fit end the call with a clear message instead of
// an allocation failure.
TEST(StrLib, HugeResultsRaiseInsteadOfAllocating) {
  // The sizes multiply to a billion characters: 1000 repeated a million times, or 100000 matches
  // each replaced by 10000. The inputs themselves stay small, so it is the result that has to be
  // refused.
  const QString thousand(1000, QLatin1Char('a'));
  const QString many(100000, QLatin1Char('a'));
  const QString tenThousand(10000, QLatin1Char('b'));
  const std::vector<std::pair<const char*, std::vector<Arg>>> calls = {
      {"lfill$@$nn", {u"x", 2e9, 32}},
      {"rtab$@$n", {u"x", 1e300}},
      {"center$@$nn", {u"x", 2147483647, 32}},
      {"mulstring$@$n", {thousand, 1000000}},
      {"replacestr$@$$$", {many, u"a", tenThousand}},
      {"replacetext$@$$$", {many, u"A", tenThousand}},
  };
  for (const auto& [key, args] : calls) {
    // Just EBasicError is caught. An allocation failure would escape the handler and fail the
    // test, which is the difference being tested.
    try {
      Call(key, args);
      ADD_FAILURE() << key << " did not raise";
    } catch (const EBasicError& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("result too large"))) << e.Message().toStdString();
      // The part of the key before @ is the name a program uses, so "lfill$@$nn" must give a
      // message starting with "lfill$".
      EXPECT_TRUE(e.Message().startsWith(QString::fromLatin1(key).section(QLatin1Char('@'), 0, 0)))
          << e.Message().toStdString();
    }
  }
}

TEST(StrLib, CharacterClassTests) {
  RunCases({
      {"isnumeric@$", {u" 1.5e3 "}, 1},
      {"isnumeric@$", {u"-7"}, 1},
      {"isnumeric@$", {u"1.5x"}, 0},
      {"isnumeric@$", {u""}, 0},
      {"isnumeric@$", {u"   "}, 0},
      {"isnumeric@$", {u"."}, 0},
      {"isalpha@$", {u"abc\u00c4\u4e2d"}, 1},
      {"isalpha@$", {u"ab1"}, 0},
      {"isalpha@$", {u""}, 0},
      {"isalnum@$", {u"ab12"}, 1},
      {"isalnum@$", {u"ab 1"}, 0},
      {"isdigits@$", {u"0123\u0663"}, 1},
      {"isdigits@$", {u"1.5"}, 0},
      {"isspace@$", {u" \t\u00a0\u2028\u0085\r"}, 1},
      {"isspace@$", {u"a "}, 0},
      {"isspace@$", {u""}, 0},
      {"islower@$", {u"abc1!"}, 1},
      {"islower@$", {u"aBc"}, 0},
      {"islower@$", {u"123"}, 0},
      {"isupper@$", {u"ABC-1\u00c9"}, 1},
      {"isupper@$", {u"Abc"}, 0},
  });
}

TEST(StrLib, SearchAndComparison) {
  RunCases({
      {"instr@$$", {u"hello", u"l"}, 1},
      {"instr@$$", {u"hello", u"z"}, 0},
      {"instr@$$", {u"hello", u""}, 0},
      {"instr@$$n", {u"hello", u"l", 0}, 2},
      {"instr@$$n", {u"hello", u"l", 3}, 3},
      {"instr@$$n", {u"hello", u"l", 4}, -1},
      {"instr@$$n", {u"hello", u"", 0}, -1},
      {"instr@$$n", {u"hello", u"l", -1}, -1},
      {"instr@$$n", {u"hello", u"l", 5}, -1},
      {"instrrev@$$", {u"hello", u"l"}, 3},
      {"instrrev@$$", {u"", u"a"}, -1},
      {"instrrev@$$", {u"ab", u"abc"}, -1},
      {"instrrev@$$n", {u"hello", u"l", 2}, 2},
      {"instrrev@$$n", {u"hello", u"l", 1}, -1},
      {"instrrev@$$n", {u"hello", u"l", 99}, 3},
      {"instrrev@$$n", {u"hello", u"lo", 4}, 3},
      {"instrrev@$$n", {u"hello", u"h", -5}, 0},
      {"countstr@$$", {u"aaaa", u"aa"}, 2},
      {"countstr@$$", {u"aaa", u"aa"}, 1},
      {"countstr@$$", {u"", u"a"}, 0},
      {"countstr@$$", {u"abc", u""}, 0},
      {"containsstr@$$", {u"Hello", u"ell"}, 1},
      {"containsstr@$$", {u"Hello", u"ELL"}, 0},
      {"containstext@$$", {u"H\u00e9llo", u"\u00c9LL"}, 1},
      {"startsstr@$$", {u"he", u"hello"}, 1},
      {"startsstr@$$", {u"hello", u"he"}, 0},
      {"startsstr@$$", {u"", u"x"}, 1},
      {"startstext@$$", {u"HE", u"hello"}, 1},
      {"endsstr@$$", {u"lo", u"hello"}, 1},
      {"endsstr@$$", {u"LO", u"hello"}, 0},
      {"endstext@$$", {u"LO", u"hello"}, 1},
      {"endsstr@$$", {u"", u"x"}, 1},
      {"strcmp@$$", {u"a", u"b"}, -1},
      {"strcmp@$$", {u"b", u"a"}, 1},
      {"strcmp@$$", {u"a", u"a"}, 0},
      {"strcmp@$$", {u"a", u"ab"}, -1},
      {"strcmp@$$", {u"a", u"B"}, 1},
      {"strcmpi@$$", {u"a", u"B"}, -1},
      {"strcmpi@$$", {u"ABC", u"abc"}, 0},
      {"strcmpi@$$", {u"abc", u"ab"}, 1},
      {"strcmpi@$$", {u"\u00e9", u"\u00c9"}, 1},
  });
}

// Matches are taken from left to right without overlap, and the inserted text is not searched
// again: "aaa" with "aa" replaced by "xyz" is "xyza". An empty pattern changes nothing.
// replacetext$ ignores case when matching but keeps the case of whatever lies outside the match.
TEST(StrLib, Replacement) {
  RunCases({
      {"replacestr$@$$$", {u"aaa", u"a", u"b"}, u"bbb"},
      {"replacestr$@$$$", {u"aaaa", u"aa", u"x"}, u"xx"},
      {"replacestr$@$$$", {u"abc", u"", u"X"}, u"abc"},
      {"replacestr$@$$$", {u"Abc", u"a", u"x"}, u"Abc"},
      {"replacestr$@$$$", {u"a.b.c", u".", u""}, u"abc"},
      {"replacetext$@$$$", {u"Abc aBC", u"bc", u"X"}, u"AX aX"},
      {"replacetext$@$$$", {u"abc", u"", u"X"}, u"abc"},
      {"replacestr$@$$$", {u"aaa", u"aa", u"xyz"}, u"xyza"},
      {"replacestr$@$$$", {u"abcabc", u"abc", u""}, u""},
      {"replacestr$@$$$", {u"xax", u"x", u"\u00e9\u00e9"}, u"\u00e9\u00e9a\u00e9\u00e9"},
      {"replacestr$@$$$", {u"abc", u"abcd", u"X"}, u"abc"},
      {"replacetext$@$$$", {u"\u00c9t\u00e9 \u00c9T\u00c9", u"\u00e9t", u"et"}, u"et\u00e9 et\u00c9"},
      {"replacetext$@$$$", {u"aAaA", u"aa", u"-"}, u"--"},
  });
}

// Lines count from 0 and words from 1. A line past the end is empty without an error, while a word
// past the end sets code 1. A final break opens no further line, so "a\r\n" counts 1. Replacing a
// line rewrites the breaks as CR LF and ends the text with one. An empty text has word 1 but a
// word count of 0.
TEST(StrLib, LinesAndWords) {
  RunCases({
      {"count@$", {u""}, 0},
      {"count@$", {u"a\r\n"}, 1},
      {"count@$", {u"a\r\nb"}, 2},
      {"count@$", {u"a\rb\nc"}, 3},
      {"line$@$n", {u"a\r\nb\r\n", 1}, u"b"},
      {"line$@$n", {u"a\r\nb\r\n", 2}, u""},
      {"line$@$n", {u"a\r\nb\r\n", -1}, u"", 1},
      {"line$@$n", {u"", 0}, u""},
      {"line$@$n$", {u"a\nb", 1, u"X"}, u"a\r\nX\r\n"},
      {"line$@$n$", {u"a\nb", 0, u""}, u"\r\nb\r\n"},
      {"line$@$n$", {u"a\nb", 2, u"X"}, u"a\nb", 1},
      {"line$@$n$", {u"a\nb", -1, u"X"}, u"a\nb", 1},
      {"word$@$n$", {u"a;b;c", 2, u";"}, u"b"},
      {"word$@$n$", {u"a;b;c", 3, u";"}, u"c"},
      {"word$@$n$", {u"a;b;c", 4, u";"}, u"", 1},
      {"word$@$n$", {u"a;b;c", 0, u";"}, u"", 1},
      {"word$@$n$", {u"a,,b", 2, u","}, u""},
      {"word$@$n$", {u"a,,b", 3, u","}, u"b"},
      {"word$@$n$", {u"", 1, u","}, u""},
      {"word$@$n$", {u"", 2, u","}, u"", 1},
      {"word$@$n$", {u"abc", 1, u""}, u"abc"},
      {"word$@$n$", {u"abc", 2, u""}, u"", 1},
      {"word$@$n$", {u"a::b::c", 2, u"::"}, u"b"},
      {"wordcount@$$", {u"a,,b", u","}, 3},
      {"wordcount@$$", {u"", u","}, 0},
      {"wordcount@$$", {u"abc", u""}, 1},
      {"wordcount@$$", {u"a::b", u"::"}, 2},
  });
}

// line$ and word$ go on from the last line or field asked for in a long
// text; whatever the order of the calls, and when the text changes between
// them, they give what a walk from the start gives.
TEST(StrLib, LinesAndWordsInAnyOrder) {
  // 2000 numbered lines use the three kinds of break in turn. In words each fifth number is
  // followed by two commas, which adds 400 empty fields, and the final comma adds one more: 2401
  // fields.
  QString text, words;
  for (int i = 0; i < 2000; ++i) {
    text.append(QString::number(i)).append(QStringView(i % 3 == 0 ? u"\r\n" : i % 3 == 1 ? u"\n" : u"\r"));
    words.append(QString::number(i)).append(QStringView(i % 5 == 0 ? u",," : u","));
  }
  // Mixes a repeat (700 twice), single steps back and forth around 1500, long jumps both ways, and
  // both sides of the end: 1999 is the last line, 2000 the first index past it.
  const int order[] = {0, 1, 700, 700, 1500, 1499, 1501, 2001, 2200, 3000, 5, 1600, 1999, 2000, 0, 1998};
  auto check = [&](const QString& t, const QString& w) {
    const QStringList lines = TUtils::SplitLines(t), fields = w.split(u',');
    for (int n : order) {
      EXPECT_EQ(Call("line$@$n", {t, n}).s, n < lines.size() ? lines[n] : QString()) << n;
      EXPECT_EQ(StrError(), 0);
      // The fields are numbered from 1, so the same n asks for field n + 1.
      const int f = n + 1;
      EXPECT_EQ(Call("word$@$n$", {w, f, u","}).s, f <= fields.size() ? fields[f - 1] : QString()) << f;
      EXPECT_EQ(StrError(), f <= fields.size() ? 0 : 1) << f;
      // The counts are asked between the walks on purpose: they must be right at each point and
      // must not upset the next line$ or word$.
      EXPECT_EQ(Call("count@$", {t}).n, lines.size());
      EXPECT_EQ(Call("wordcount@$$", {w, u","}).n, fields.size());
    }
  };
  check(text, words);
  // Other texts of the same length, changed where the walks had passed
  // (a line break fewer, a separator more), then the first ones again.
  QString changedText = text, changedWords = words;
  changedText[text.indexOf(u'\r')] = u'x';
  changedWords[words.indexOf(u'5')] = u',';
  check(changedText, changedWords);
  check(text, words);
  // The same text with another separator.
  EXPECT_EQ(Call("word$@$n$", {words, 1500, u",,"}).s, QString());
  // A double comma follows each fifth number, so this separator makes 401 fields and 1500 lies
  // past the end. A field position remembered for the single comma would give a wrong answer here.
  EXPECT_EQ(StrError(), 1);
  EXPECT_EQ(Call("word$@$n$", {words, 2, u",,"}).s, QStringLiteral("1,2,3,4,5"));
}

namespace {

// A plain reference for word$: fields split where d stands, each occurrence
// sought from the end of the one before (the leftmost of overlapping ones).
QStringList LeftFields(const QString& s, const QString& d) {
  QStringList fields;
  qsizetype start = 0, i = 0;
  // The separator must not be empty, since i would then never advance and the loop would not end.
  // The callers send empty separators to SplitLines instead. A text shorter than the separator
  // skips the loop and becomes one field.
  while (i + d.size() <= s.size()) {
    if (QStringView(s).sliced(i, d.size()) != d) {
      ++i;
      continue;
    }
    fields.append(s.mid(start, i - start));
    // Both positions move past the whole occurrence, so its characters cannot start another: "aaa"
    // split at "aa" gives "" and "a".
    start = i += d.size();
  }
  // The rest is appended even when empty, so there is always one field more than there are
  // separators.
  fields.append(s.mid(start));
  return fields;
}

}  // namespace

// Long texts read from their last line or field to their first, then at
// random, then changed where the walk had passed: empty pieces, every kind
// of break, separators that overlap themselves, indexes past the end.
TEST(StrLib, LinesAndWordsWalkedBackward) {
  QString breaks, dashes, aRuns, ab;
  // Some entries hold two breaks and so leave an empty line: "\n\r" is not a pair, and "\r\r\n" is
  // a lone CR before a pair. The empty entry joins two numbers into one line.
  const char16_t* kBreaks[] = {u"\r\n", u"\n", u"\r", u"\n\r", u"\r\r\n", u"\r\n\n", u""};
  for (int i = 0; i < 3000; ++i) {
    breaks.append(QString::number(i)).append(QStringView(kBreaks[i % 7]));
    // Runs of 0 to 4 dashes meet the separator "--": one dash stays inside its field, three leave
    // a dash at the head of the next field, and four enclose an empty field.
    dashes.append(QString::number(i)).append(QString(i % 5, u'-'));
    aRuns.append(QString(i % 7, u'a')).append(QStringView(i % 3 ? u"X" : u""));
  }
  // A small generator with a fixed seed, so the text is the same on each run; unsigned overflow
  // wraps by definition. Both separators used with it overlap themselves: in "ababa" the leftmost
  // "aba" is taken and the remaining "ba" holds no second one.
  for (unsigned x = 1; ab.size() < 9000;) ab.append((x = x * 1103515245u + 12345u) >> 16 & 1 ? u'a' : u'b');
  struct Text {
    QString s, d;  // d empty: lines
  };
  // Besides the mixed texts there are extremes: nothing but breaks, a last line without a break,
  // nothing but separators, and a long run of CR whose last one pairs with an LF, which a walk
  // from the end must not take for two breaks.
  const Text texts[] = {
      {breaks, {}},
      {QString(5000, u'\n'), {}},
      {QStringLiteral("\r\n").repeated(3000) + u"last", {}},
      {QString(4100, u'\r') + u"\r\n", {}},
      {dashes, QStringLiteral("--")},
      {aRuns, QStringLiteral("aa")},
      {ab, QStringLiteral("aba")},
      {ab, QStringLiteral("abab")},
      {QString(5000, u','), QStringLiteral(",")},
      {QStringLiteral("--").repeated(3000), QStringLiteral("--")},
  };
  // Piece n from 0, checked with the string error code it leaves.
  auto ask = [](const Text& t, const QStringList& want, int n) {
    const bool has = n >= 0 && n < want.size();
    const QString where = QStringLiteral("[%1] n %2 of %3").arg(t.d).arg(n).arg(want.size());
    if (t.d.isEmpty()) {
      EXPECT_EQ(Call("line$@$n", {t.s, n}).s, has ? want[n] : QString()) << where.toStdString();
      EXPECT_EQ(StrError(), n < 0 ? 1 : 0) << where.toStdString();
    } else {
      // Adding 1.0 makes the sum a double. The indexes asked include 2147483647, where adding an
      // int 1 would overflow.
      EXPECT_EQ(Call("word$@$n$", {t.s, n + 1.0, t.d}).s, has ? want[n] : QString()) << where.toStdString();
      EXPECT_EQ(StrError(), has ? 0 : 1) << where.toStdString();
    }
  };
  auto count = [](const Text& t) {
    return t.d.isEmpty() ? Call("count@$", {t.s}).n : Call("wordcount@$$", {t.s, t.d}).n;
  };
  // The expected pieces come from a split of the whole text from its start, so the stepwise
  // answers are checked against a result that does not depend on the order of the calls.
  auto pieces = [](const Text& t) { return t.d.isEmpty() ? TUtils::SplitLines(t.s) : LeftFields(t.s, t.d); };
  for (const Text& t : texts) {
    ASSERT_GT(t.s.size(), 4096);
    const QStringList want = pieces(t);
    const int last = int(want.size()) - 1;
    // Starts two past the last piece and ends at -1, so the indexes outside the text are asked on
    // both sides of the full backward walk.
    for (int n = last + 2; n >= -1; --n) ask(t, want, n);
    EXPECT_EQ(count(t), want.size());
    for (int n : {last / 2, 0, last, last / 2 - 300, last / 2 + 1, 2147483647, 257, 255, 256, last + 1, last - 1})
      ask(t, want, n);
    // The same length, its first break or separator spoilt, where the walk
    // had passed: read back from its end, then both texts in turns.
    Text changed = t;
    // Overwriting one character keeps the length, so a position remembered for the old text cannot
    // be dismissed by comparing sizes.
    changed.s[t.d.isEmpty() ? t.s.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))) : t.s.indexOf(t.d)] = u'x';
    const QStringList changedWant = pieces(changed);
    // If both splits were equal, an answer taken from the other text would pass unnoticed.
    ASSERT_NE(changedWant, want);
    for (int n = int(changedWant.size()); n >= 0; --n) ask(changed, changedWant, n);
    EXPECT_EQ(count(changed), changedWant.size());
    // Alternates the two texts at the same index, so each call follows one on the other text. An
    // index past the end of the changed text is expected to be empty, since ask checks against
    // that text's own pieces.
    for (int n = last; n >= 0; n -= 97) {
      ask(t, want, n);
      ask(changed, changedWant, n);
    }
  }
}

// A search compares up to the text's length times the pattern's: a long
// one goes in slices, and a stop ends it as "not found", the text
// unchanged. Here the one occurrence lies beyond the first slice in the
// direction of the search; after the run each search finds it, and the
// fields and their count were not kept from the search cut short.
TEST(StrLib, SearchesEndAtAStop) {
  // The pattern has 4096 characters. In ahead its one occurrence starts at 60000, behind the
  // filler, and the final "z" is the second field when the pattern is the separator. In behind it
  // starts at 0, which a backward search reaches last.
  const QString pattern = QStringLiteral("b") + QString(4095, u'a'), filler(60000, u'a');
  const QString ahead = filler + pattern + u"z", behind = pattern + filler;
  // Many matches, each found by a short search: the loops over them ask
  // for a stop (replacestr$ counts them first, replacetext$ here does not).
  const QString many(200000, u'a');
  // The same for a walk to a far line or field.
  const QString lines = QStringLiteral("x\n").repeated(200000), words = QStringLiteral("w ").repeated(200000);
  // stopped is the answer when a stop is already pending, found the normal one. For the replacing
  // routines stopped is the input text itself.
  struct TCase {
    const char* key;
    std::vector<Arg> args;
    Want stopped, found;
  };
  const TCase cases[] = {
      {"instr@$$", {ahead, pattern}, 0, 1},
      {"instr@$$n", {ahead, pattern, 0}, -1, 60000},
      {"instrrev@$$", {behind, pattern}, -1, 0},
      {"countstr@$$", {ahead, pattern}, 0, 1},
      {"containsstr@$$", {ahead, pattern}, 0, 1},
      {"containstext@$$", {ahead, pattern}, 0, 1},
      {"wordcount@$$", {ahead, pattern}, 0, 2},
      {"word$@$n$", {ahead, 2, pattern}, u"", u"z"},
      {"replacestr$@$$$", {ahead, pattern, u"X"}, ahead, QString(filler + u"Xz")},
      {"replacetext$@$$$", {ahead, pattern, u"X"}, ahead, QString(filler + u"Xz")},
      {"countstr@$$", {many, u"a"}, 0, 200000},
      {"replacestr$@$$$", {many, u"a", u"bc"}, many, QStringLiteral("bc").repeated(200000)},
      {"replacetext$@$$$", {many, u"A", u""}, many, u""},
      {"line$@$n", {lines, 150000}, u"", u"x"},
      {"word$@$n$", {words, 150000, u" "}, u"", u"w"},
  };
  // Gives a bool rather than using EXPECT_EQ, so a mismatch reports the key and not texts of
  // hundreds of thousands of characters.
  auto same = [](const TAsmData& r, const Want& w) { return w.text ? r.s == w.s : r.n == w.n; };
  std::atomic<std::uint8_t> halt{0};
  {
    // The stop is requested after the run has begun and holds for the whole table. The block ends
    // this run before the next one starts, and the found results depend on the second run having
    // no stop pending.
    TMachineRun run(halt, 0);
    RequestStop();
    for (const TCase& c : cases) EXPECT_TRUE(same(Call(c.key, c.args), c.stopped)) << c.key;
  }
  TMachineRun run(halt, 0);
  for (const TCase& c : cases) EXPECT_TRUE(same(Call(c.key, c.args), c.found)) << c.key;
}

TEST(StrLib, TextFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("f.txt"));
  // Reads the raw bytes, so the checks see the byte order mark and the breaks as stored. A file
  // that cannot be opened gives an empty array.
  auto bytes = [&] {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  // savetext$ returns the text as it was given, while the file gets a byte order mark, CR LF
  // breaks and a final break. Reading it back therefore gives "a\r\nb\r\n", not the original
  // "a\nb".
  EXPECT_EQ(Call("savetext$@$$$", {path, u"utf-8", u"a\nb"}).s, QStringLiteral("a\nb"));
  EXPECT_EQ(StrError(), 0);
  // The literal is split after \xBF because a hex escape takes in all hex digits that follow, and
  // the "a" would become part of it.
  EXPECT_EQ(bytes(), QByteArray("\xEF\xBB\xBF" "a\r\nb\r\n"));
  EXPECT_EQ(Call("opentext$@$$", {path, u"UTF-8"}).s, QStringLiteral("a\r\nb\r\n"));
  Call("savetext$@$$$", {path, u"ansi", u"\u00e9"});
  EXPECT_EQ(bytes(), QByteArray("\xE9\r\n"));
  // Spaces around the encoding name are ignored, as is its case in the reading above.
  Call("savetext$@$$$", {path, u" unicode ", u"x"});
  // The length is given because the bytes contain NULs: two for the mark and two for each of the
  // three characters make 8.
  EXPECT_EQ(bytes(), QByteArray("\xFF\xFEx\0\r\0\n\0", 8));
  EXPECT_EQ(Call("opentext$@$$", {path, u"utf-16"}).s, QStringLiteral("x\r\n"));
  // Both failures set code 4 and return an empty text; savetext$ does not return its argument
  // then.
  RunCases({
      {"opentext$@$$", {dir.filePath(QStringLiteral("missing.txt")), u"utf-8"}, u"", 4},
      {"savetext$@$$$", {dir.filePath(QStringLiteral("no/dir/f.txt")), u"utf-8", u"x"}, u"", 4},
  });
}

// A text file past the text cap fails as the file built-ins fail, its bytes
// read and measured but no text built: here 512 MiB and one byte, sparse
// (NUL bytes are UTF-8 too).
TEST(StrLib, TextFileOverHalfAGibibyte) {
  constexpr qint64 kSize = (qint64(1) << 29) + 1;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.txt"));
  if (QStorageInfo(dir.path()).bytesAvailable() < 2 * kSize)
    GTEST_SKIP() << "less than 1 GiB free in " << dir.path().toStdString();
  {
    // The enclosing block closes the file, which flushes it before its size is checked and it is
    // read.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write("ab\r\n"), 4);
    // Seeking past the end leaves a gap that reads as NUL bytes. The five bytes written next end
    // exactly at kSize, one byte over 512 MiB.
    ASSERT_TRUE(f.seek(kSize - 5));
    ASSERT_EQ(f.write("end\r\n"), 5);
  }
  ASSERT_EQ(QFileInfo(path).size(), kSize);
  EXPECT_EQ(Call("opentext$@$$", {path, u"utf-8"}).s, QString());
  EXPECT_EQ(StrError(), 4);
}

// The sample character lies outside Latin-1, so a path through an 8-bit encoding would lose it.
// The test replaces whatever the clipboard held.
TEST(StrLib, Clipboard) {
  EXPECT_EQ(Call("copytext$@$", {u"clip \u263a"}).s, QStringLiteral("clip \u263a"));
  EXPECT_EQ(StrError(), 0);
  EXPECT_EQ(Call("pastetext$@").s, QStringLiteral("clip \u263a"));
  EXPECT_EQ(StrError(), 0);
}

// ---- standard built-ins -----------------------------------------------------

TEST(StdLib, FormatSettingsWithCommaDecimalSeparator) {
  // Needed because formatsettings@$$ changes settings of the whole process, and the number tables
  // elsewhere expect a decimal point. str$ and PrintNumberText follow the setting, while stri$ and
  // val keep to the point.
  FormatSettingsGuard guard;
  EXPECT_EQ(Call("formatsettings@$$", {u"DecimalSeparator", u","}).n, 1);
  EXPECT_EQ(Call("str$@n", {0.5}).s, QStringLiteral("0,5"));
  EXPECT_EQ(Call("str$@nn", {1234.5, 2}).s, QStringLiteral("1234,50"));
  EXPECT_EQ(Call("stri$@n", {0.5}).s, QStringLiteral("0.5"));
  EXPECT_EQ(Call("stri$@nn", {0.5, 2}).s, QStringLiteral("0.50"));
  EXPECT_EQ(Call("val@$", {u"1,5"}).n, 1);  // val reads "." whatever the settings
  EXPECT_EQ(PrintNumberText(2.5), QStringLiteral("2,5"));
  EXPECT_EQ(Call("formatsettings$@$", {u"decimalseparator"}).s, QStringLiteral(","));
  EXPECT_EQ(Call("formatsettings@$$", {u"decimalseparator", u"."}).n, 1);
  EXPECT_EQ(Call("str$@n", {0.5}).s, QStringLiteral("0.5"));
}

TEST(StdLib, FormatSettingsFields) {
  FormatSettingsGuard guard;
  // set and read differ for fields of one character, which keep just the first: "12" for
  // currencydecimals reads back as "1", and "-/" as "-".
  struct F { const char16_t* key; const char16_t* set; const char16_t* read; };
  for (const F& f : {F{u"CurrencyString", u"EUR", u"EUR"}, F{u"currencydecimals", u"12", u"1"},
                     F{u"NegCurrFormat", u"5", u"5"}, F{u"DateSeparator", u"-/", u"-"},
                     F{u"shortdateformat", u"yyyy-mm-dd", u"yyyy-mm-dd"},
                     F{u"TimeAMString", u"vorm.", u"vorm."}, F{u"ThousandSeparator", u".", u"."}}) {
    EXPECT_EQ(Call("formatsettings@$$", {f.key, f.set}).n, 1) << QString::fromUtf16(f.key).toStdString();
    EXPECT_EQ(Call("formatsettings$@$", {f.key}).s, QString::fromUtf16(f.read));
  }
  // An unknown key is answered with 0 or an empty text. A known key with an unusable value raises
  // instead, as the next checks show.
  EXPECT_EQ(Call("formatsettings@$$", {u"nosuchkey", u"1"}).n, 0);
  EXPECT_EQ(Call("formatsettings$@$", {u"nosuchkey"}).s, QString());
  try {
    Call("formatsettings@$$", {u"currencyformat", u"x1"});
    ADD_FAILURE() << "no error";
  } catch (const EBasicError& e) {
    // The message names 'x' and not 'x1': the value is cut to its first character before it is
    // converted.
    EXPECT_EQ(e.Message(), QStringLiteral("'x' is not a valid integer value"));
  }
  EXPECT_THROW(Call("formatsettings@$$", {u"timeseparator", u""}), EBasicError);
  EXPECT_THROW(Call("formatsettings@$$", {u"negcurrformat", u""}), EBasicError);
}

namespace {
const THandleKind kSampleKind{"sample"};
class TSampleObject : public THandleObject {
public:
  QString ClassName() const override { return QStringLiteral("TBasSample"); }
};
}  // namespace

TEST(StdLib, HandlesAndTests) {
  // The object stays registered until FreeHandleObject below. h is a plain copy of the handle and
  // outlives it, which is what the later check on a freed handle needs.
  auto* obj = RegisterHandle(new TSampleObject, kSampleKind);
  const THandle h = obj->Handle();
  EXPECT_EQ(Call("classname$@#", {Arg::Handle(h)}).s, QStringLiteral("TBasSample"));
  const double asNumber = Call("number@#", {Arg::Handle(h)}).n;
  EXPECT_EQ(Call("pnttonum@#", {Arg::Handle(h)}).n, asNumber);
  // The numeric form must lead back to the same handle, so no part of it may be lost in the
  // double.
  EXPECT_EQ(Call("pointer#@n", {asNumber}).p, h);
  EXPECT_EQ(Call("isassigned@#", {Arg::Handle(h)}).n, 1);
  FreeHandleObject(obj);
  // A freed handle and a zero handle both raise where the object is needed. number and isassigned
  // accept zero and answer 0.
  EXPECT_THROW(Call("classname$@#", {Arg::Handle(h)}), EBasicError);
  EXPECT_THROW(Call("classname$@#", {Arg::Handle(0)}), EBasicError);
  EXPECT_EQ(Call("number@#", {Arg::Handle(0)}).n, 0);
  EXPECT_EQ(Call("isassigned@#", {Arg::Handle(0)}).n, 0);

  // sign reads the sign bit of a NaN, giving 1 or -1, yet negative zero still gives 0.
  const double nan = std::nan("");
  RunCases({
      {"sign@n", {-0.0}, 0},      {"sign@n", {5}, 1},           {"sign@n", {-3}, -1},
      {"sign@n", {nan}, 1},       {"sign@n", {-nan}, -1},       {"isnan@n", {nan}, 1},
      {"isnan@n", {1}, 0},        {"isinfinite@n", {-INFINITY}, 1}, {"isinfinite@n", {nan}, 0},
      {"isnull@$", {u" "}, 0},    {"isnull@$", {u""}, 1},
  });
}

// The limit lies at 2147483647 milliseconds: 2147483.648 seconds is one millisecond over and
// raises, while the 2147483 seconds of the next test still fit.
TEST(StdLib, PausesAndMessages) {
  EXPECT_EQ(Call("pause@n", {-1}).n, 0);  // negative and NaN do not block
  EXPECT_EQ(Call("pause@n", {std::nan("")}).n, 0);
  EXPECT_EQ(Call("pause@n", {0.001}).n, 0);
  EXPECT_EQ(Call("processmessages@").n, 1);
  // Durations beyond the 32-bit millisecond range fail the call at once.
  for (double seconds : {1e10, 1e308, double(INFINITY), 2147483.648})
    EXPECT_THROW(Call("pause@n", {seconds}), EBasicError) << seconds;
}

TEST(StdLib, StopRequestEndsAPause) {
  // A pause inside a run ends at the stop request, however long it is.
  TBasicEngine engine;
  TLineList out;
  RegisterAllLibraries(engine.Functions(), &engine, &out);
  // The delay gives the main thread time to compile the program and enter the pause, so the
  // request arrives while it is waiting.
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RequestStop();
  });
  QElapsedTimer clock;
  clock.start();
  ASSERT_EQ(engine.Compile(QStringLiteral("pause(2147483)\nPRINT \"after\"\n")), 0);
  engine.ExecuteProgram(&out);
  stopper.join();
  // The pause alone would last more than 24 days, so even this generous bound proves that the
  // request ended it.
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_TRUE(engine.Stopped());
  // The stop ends the program and not just the pause, so the statement after it must not run.
  EXPECT_FALSE(out.Lines().contains(QStringLiteral("after")));
}

// Uses a fresh table instead of the shared one and checks keys from both libraries. Registration
// is given null for the engine and the output, and no routine is called here.
TEST(Registration, StandardAndStringRoutinesJoinTheTable) {
  TFunctionTable t;
  RegisterAllLibraries(t, nullptr, nullptr);
  for (const char* key : {"chr$@n", "strerror@", "pastetext$@", "formatsettings@$$", "sign@n"})
    EXPECT_TRUE(t.Contains(QString::fromLatin1(key))) << key;
}
