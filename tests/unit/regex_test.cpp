// Regular expressions: the not-empty rule, flags, line ends, groups,
// replacing, splitting and the result lists.
#include "builtin_call.h"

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
                            "\\Gab",      "^ab",         "(?s).*b",     "\\d(?=\\d)"};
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

}  // namespace
