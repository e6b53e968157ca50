// Regular expressions: the not-empty rule, flags, line ends, groups,
// replacing, splitting and the result lists.
#include "builtin_call.h"

#include <random>

#include "lib/data/regexlib.h"
#include "lib/runtime/strlistlib.h"

namespace {

class RegexTest : public TBuiltinTest {
protected:
  RegexTest() { RegisterRegexLib(Table); }
  QStringList List(const char* key, std::initializer_list<TAsmData> args) {
    const THandle h = Hnd(key, args);
    const TStrList* l = ResolveStrList(h);
    EXPECT_NE(l, nullptr) << key;
    if (!l) return {};
    EXPECT_EQ(Gc.GetTag(l), "BASIC_REGEX");
    return l->Items();
  }
};

TEST_F(RegexTest, Validity) {
  EXPECT_EQ(Num("regex_isvalid@$", {S("(")}), 0);
  EXPECT_TRUE(Str("regex_error$@$", {S("(")}).startsWith("Error in regular expression at offset 1: "));
  EXPECT_EQ(Num("regex_isvalid@$", {S("a+")}), 1);
  EXPECT_EQ(Str("regex_error$@$", {S("a+")}), "");
  EXPECT_EQ(Num("regex_isvalid@$", {S("")}), 0);
  EXPECT_EQ(Str("regex_error$@$", {S("")}), "A regular expression specified in RegEx is required");
  EXPECT_EQ(List("regex_findall#@$$", {S("("), S("abc")}), QStringList());
  EXPECT_EQ(Str("regex_replace$@$$$", {S("("), S("abc"), S("x")}), "abc");
  EXPECT_EQ(Num("regex_count@$$", {S(""), S("abc")}), 0);
}

TEST_F(RegexTest, EmptyMatchesAndFlags) {
  EXPECT_EQ(Str("regex_find$@$$", {S("a*"), S("baaa")}), "aaa");
  EXPECT_EQ(Num("regex_findpos@$$", {S("a*"), S("baaa")}), 2);
  EXPECT_EQ(Num("regex_findlen@$$", {S("a*"), S("baaa")}), 3);
  EXPECT_EQ(Str("regex_find$@$$n", {S("a*"), S("baaa"), N(0)}), "");
  EXPECT_EQ(Num("regex_findpos@$$n", {S("a*"), S("baaa"), N(0)}), 1);
  EXPECT_EQ(Num("regex_count@$$", {S("a*"), S("baaa")}), 1);
  EXPECT_EQ(Num("regex_count@$$n", {S("a*"), S("baaa"), N(0)}), 3);
  EXPECT_EQ(List("regex_findall#@$$n", {S("x*"), S("a\r\nb"), N(0)}), QStringList({"", "", "", ""}));

  const QString text = QStringLiteral("x\r\nb");
  EXPECT_EQ(Num("regex_match@$$n", {S("^B"), S(text), N(3)}), 1);
  EXPECT_EQ(Num("regex_match@$$n", {S("^B"), S(text), N(1)}), 0);
  EXPECT_EQ(Num("regex_match@$$n", {S("^B"), S(text), N(2.5)}), 0);  // rounds to 2: case counts
  EXPECT_EQ(Num("regex_match@$$n", {S("x.b"), S("x\u2028b"), N(0)}), 0);
  EXPECT_EQ(Num("regex_match@$$n", {S("x.b"), S("x\nb"), N(4)}), 1);
  EXPECT_EQ(Num("regex_match@$$n", {S("x$"), S("x\r\ny"), N(2)}), 1);
  EXPECT_EQ(Num("regex_groupcount@$$", {S("(a)(b)"), S("ab")}), 3);
  EXPECT_EQ(List("regex_groups#@$$n", {S("(a)(?<n>b)"), S("AB"), N(-1)}), QStringList({"AB", "B"}));
  EXPECT_EQ(RegexOptionsFromFlags(-1), 15u);

  EXPECT_EQ(Num("regex_matchfull@$$", {S("a|ab"), S("ab")}), 0);
  EXPECT_EQ(Num("regex_matchfull@$$", {S("ab|a"), S("ab")}), 1);
  EXPECT_EQ(Num("regex_findpos@$$", {S("é+"), S("😀éé")}), 3);  // UTF-16 code units
}

TEST_F(RegexTest, ReplaceSplitAndGroups) {
  EXPECT_EQ(Str("regex_replace$@$$$", {S("(\\w+)-(\\w+)"), S("ab-cd"), S("$2+$1")}), "cd+ab");
  EXPECT_EQ(Str("regex_replacefirst$@$$$", {S("(\\w+)-(\\w+)"), S("ab-cd"), S("$2+$1")}), "$2+$1");
  EXPECT_EQ(Str("regex_replace$@$$$", {S("(?<w>o)"), S("foo"), S("[${w}\\1$&$$]")}), "f[ooo$][ooo$]");
  EXPECT_EQ(Str("regex_replace$@$$$", {S("o"), S("foo"), S("[$&$$\\\\]")}), "f[o$\\][o$\\]");
  EXPECT_EQ(Str("regex_replace$@$$$n", {S("x*"), S("ab"), S("-"), N(0)}), "-a-b-");
  EXPECT_EQ(Str("regex_replacefirst$@$$$", {S("z"), S("abc"), S("Q")}), "abc");
  EXPECT_EQ(Str("regex_replacefirst$@$$$n", {S("B"), S("abcb"), S("Q"), N(1)}), "aQcb");

  EXPECT_EQ(List("regex_split#@$$", {S(","), S("a,b,,c")}), QStringList({"a", "b", "", "c"}));
  EXPECT_EQ(List("regex_split#@$$", {S("(\\d)"), S("a1b")}), QStringList({"a", "1", "b"}));
  EXPECT_EQ(List("regex_split#@$$", {S("(x)|(y)"), S("1y2")}), QStringList({"1", "y", "2"}));
  EXPECT_EQ(List("regex_split#@$$", {S(";"), S("abc")}), QStringList({"abc"}));
  EXPECT_EQ(List("regex_split#@$$", {S(";"), S("")}), QStringList());
  EXPECT_EQ(List("regex_split#@$$", {S(","), S("a,")}), QStringList({"a", ""}));

  EXPECT_EQ(List("regex_groups#@$$", {S("(a)|(b)"), S("b")}), QStringList({"b", "", "b"}));
  EXPECT_EQ(List("regex_groups#@$$", {S("(a)|(b)"), S("a")}), QStringList({"a", "a"}));
  EXPECT_EQ(List("regex_groups#@$$", {S("(a)"), S("zzz")}), QStringList());
  EXPECT_EQ(List("regex_findall#@$$", {S("\\d+"), S("a1b22c333")}), QStringList({"1", "22", "333"}));
  EXPECT_EQ(Str("regex_group$@$$n", {S("(a)(b)(c)"), S("abc"), N(1.5)}), "b");
  EXPECT_EQ(Str("regex_group$@$$n", {S("(a)(b)(c)"), S("abc"), N(0.5)}), "abc");
  EXPECT_EQ(Str("regex_group$@$$n", {S("(a)(b)(c)"), S("abc"), N(4)}), "");
  EXPECT_EQ(Str("regex_group$@$$nn", {S("(A)"), S("xa"), N(1), N(1)}), "a");
  EXPECT_EQ(Num("regex_groupcount@$$", {S("(a)|(b)"), S("zz")}), 0);
}

TEST_F(RegexTest, Escape) {
  EXPECT_EQ(Str("regex_escape$@$", {S("a.b\r\n")}), "a\\.b\\r\\n");
  EXPECT_EQ(Str("regex_escape$@$", {S("$&()*+-.<>?[\\]^{|}")}),
            "\\$\\&\\(\\)\\*\\+\\-\\.\\<\\>\\?\\[\\\\\\]\\^\\{\\|\\}");
  EXPECT_EQ(Str("regex_escape$@$", {S(QStringView(u"a\0\r", 3).toString())}), "a\\0\r");
  const QString nasty = QStringLiteral("1+1=2? (yes) [a-z] {3} ^$ | \\d");
  const QString escaped = Str("regex_escape$@$", {S(nasty)});
  EXPECT_EQ(Num("regex_matchfull@$$", {S(escaped), S(nasty)}), 1);
  // A NUL before an octal digit must not swallow the digit.
  const QString digits = QStringView(u"\0" "12\0" "8\0", 6).toString();
  EXPECT_EQ(Str("regex_escape$@$", {S(digits)}), "\\00012\\08\\0");
  EXPECT_EQ(Num("regex_matchfull@$$", {S(Str("regex_escape$@$", {S(digits)})), S(digits)}), 1);
}

// A long subject is searched in slices of start positions: each built-in
// gives what one search over the whole subject gives, with matches, CR LF
// pairs and surrogate pairs across the edges of the slices.
TEST_F(RegexTest, SlicedSearchFindsWhatOneSearchFinds) {
  QString subject;
  for (int i = 0; i < 6; ++i)
    subject += QString::fromUtf8("ab\r\ncd 12\xF0\x9F\x98\x80x\r\n\r\nab-ab a") + QChar(0xDC00) +
               QStringLiteral(" 345 ");
  const char* patterns[] = {"ab",         "\\d+",        "(?<=b)\\s",   "^c",        "$",
                            "\\R",        ".",           "(a)|(\\d)",   "x*",        "\\b",
                            "(?=(\\w+))\\1", "[^a]{3}", "\xF0\x9F\x98\x80", "\\W",  "a(*COMMIT)b",
                            "\\Gab",      "^ab",         "(?s).*b",     "\\d(?=\\d)", "(*CRLF)(?m)^c",
                            "\\d+(*SKIP)\\s", "b(*PRUNE)\\W|\\d", "(*NOTEMPTY_ATSTART)x*"};
  const auto results = [&](const char* pattern, double flags) {
    const TAsmData p = S(pattern), t = S(subject);
    QStringList out = List("regex_findall#@$$n", {p, t, N(flags)});
    out += List("regex_findall#@$$", {p, t});
    out += List("regex_split#@$$n", {p, t, N(flags)});
    out += List("regex_groups#@$$", {p, t});
    out << Str("regex_replace$@$$$n", {p, t, S("[$&]"), N(flags)})
        << QString::number(Num("regex_count@$$", {p, t}))
        << QString::number(Num("regex_findpos@$$n", {p, t, N(flags)}))
        << Str("regex_replacefirst$@$$$", {p, t, S("<>")});
    return out;
  };
  for (const char* pattern : patterns) {
    for (const double flags : {0.0, 2.0, 5.0}) {
      SetRegexSliceForTests(0);
      const QStringList whole = results(pattern, flags);
      for (const int slice : {1, 2, 3, 7}) {
        SetRegexSliceForTests(slice);
        EXPECT_EQ(results(pattern, flags), whole) << pattern << " flags " << flags << " slice " << slice;
      }
    }
  }
  SetRegexSliceForTests(0);
}

// Random patterns over random texts thick with CR, LF and CR LF: a search
// in slices, with the first slice ending at every place of the text, finds
// the first match, every match with its place, and the replacements that
// one search finds. The slices run JIT-compiled code, as programs' do: the
// JIT alone tried a start at the LF of a pair that ended a slice. The
// items that keep a search in one call, with no slices, are left out.
TEST_F(RegexTest, SlicesEndingAnywhereChangeNoMatch) {
  ASSERT_TRUE(RegexSlicesUseJitForTests());
  const char* const pieces[] = {"a", "b", " ", "1", "\r", "\n", "\r\n", "\r\n", "\r\n", "\xE2\x80\xA8",
                                "\xF0\x9F\x98\x80"};
  const char* const starts[] = {"", "", "", "", "(*LF)", "(*CR)", "(*ANYCRLF)", "(*ANY)", "(*UCP)",
                                "(*NO_START_OPT)", "(*LIMIT_MATCH=50)"};
  const char* const atoms[] = {"^",     "$",       "\\s*",    "\\s",      "\\R",      ".",      ".*",
                               "a",     "b+",      "\\d",     "\\n",      "\\r",      "[^a]",   "\\b",
                               "(?=b)", "(?<=\\n)", "\\N",    "\\v",      "\\h*",     "(a|\\r\\n)", "x?",
                               "\\z",   "\\Z",     "(?m)",    "(?s)",     "(*THEN)",  "(*MARK:m)", "(*ACCEPT)",
                               "(*FAIL)", "(a(*THEN)b|\\s\\S)", "(?=(\\s+))\\1\\S"};
  const double flagChoices[] = {0, 2, 3, 4, 6};
  std::mt19937 random(20261217);
  const auto pick = [&](const auto& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, std::size(from) - 1)(random)];
  };
  const auto body = [&] {
    QString b;
    for (int n = std::uniform_int_distribution<int>(1, 3)(random); n > 0; --n) b += QString::fromUtf8(pick(atoms));
    return b;
  };
  const auto results = [&](const QString& pattern, const QString& text, double flags) {
    const TAsmData p = S(pattern), t = S(text);
    QStringList out = List("regex_groups#@$$n", {p, t, N(flags)});
    out << Str("regex_replace$@$$$n", {p, t, S("<$&>"), N(flags)})
        << Str("regex_replace$@$$$", {p, t, S("<$&>")})
        << QString::number(Num("regex_findpos@$$", {p, t})) << QString::number(Num("regex_findlen@$$", {p, t}));
    return out;
  };
  const auto shown = [](QString text) {
    return text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n")).toStdString();
  };

  // The case that was found, then random ones.
  struct TCase {
    QString pattern, text;
    double flags;
  };
  std::vector<TCase> cases{{QStringLiteral("(?m)^\\s*b"), QString(40, u'a') + "\r\nb" + QString(40, u'a'), 0}};
  while (cases.size() < 400) {
    QString pattern = QString::fromUtf8(pick(starts)) + body();
    if (random() % 3 == 0) pattern += u'|' + body();
    if (Num("regex_isvalid@$", {S(pattern)}) != 1) continue;
    QString text;
    for (int n = std::uniform_int_distribution<int>(8, 40)(random); n > 0; --n) text += QString::fromUtf8(pick(pieces));
    cases.push_back({pattern, text, pick(flagChoices)});
  }
  for (const TCase& c : cases) {
    SetRegexSliceForTests(0);
    const QStringList whole = results(c.pattern, c.text, c.flags);
    for (qsizetype slice = 1; slice < c.text.size(); ++slice) {
      SetRegexSliceForTests(slice);
      const QStringList sliced = results(c.pattern, c.text, c.flags);
      if (sliced != whole) {
        ADD_FAILURE() << c.pattern.toStdString() << " flags " << c.flags << " over \"" << shown(c.text)
                      << "\", slices of " << slice << ":\n  " << shown(sliced.join(" | ")) << "\nwhole:\n  "
                      << shown(whole.join(" | "));
        break;
      }
    }
  }
  SetRegexSliceForTests(0);
}

}  // namespace
