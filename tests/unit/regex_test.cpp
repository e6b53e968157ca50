// Regular expressions: the not-empty rule, flags, line ends, groups,
// replacing, splitting and the result lists.
#include "builtin_call.h"

#include <chrono>
#include <random>
#include <thread>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "core/interrupt.h"
#include "lib/data/regexlib.h"
#include "lib/runtime/strlistlib.h"

namespace {

class RegexTest : public TBuiltinTest {
public:
  RegexTest() { RegisterRegexLib(Table); }
  using TBuiltinTest::Num;
  using TBuiltinTest::Str;
  QStringList List(const char* key, std::initializer_list<TAsmData> args) { return ListOf(key, args); }
  QStringList ListOf(const char* key, std::vector<TAsmData> args) {
    const THandle h = Hnd(key, std::move(args));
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

// One plain PCRE2 search, the reference: each match from where the last
// ended, an empty match tried again there as not empty and anchored, then
// one character on; on a JIT stack that may grow large.
struct TReferenceMatch {
  qsizetype start = 0, end = 0;
  QStringList groups;  // group 0 up to the highest that took part
};
struct TReference {
  std::vector<TReferenceMatch> matches;  // up to the first failure
  bool failed = false;                    // a call failed after them
};

TReference ReferenceSearch(const QString& pattern, const QString& text, bool hasFlags, double flags) {
  pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(cc, PCRE2_NEWLINE_ANY);
  std::uint32_t options = PCRE2_UTF;
  const std::uint32_t f = hasFlags ? RegexOptionsFromFlags(flags) : 0;
  if (f & 1) options |= PCRE2_CASELESS;
  if (f & 2) options |= PCRE2_MULTILINE;
  if (f & 4) options |= PCRE2_DOTALL;
  if (f & 8) options |= PCRE2_NO_AUTO_CAPTURE;
  int error = 0;
  PCRE2_SIZE at = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
                                   options, &error, &at, cc);
  pcre2_compile_context_free(cc);
  TReference r;
  if (!code) {
    r.failed = true;
    return r;
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  pcre2_match_context* mc = pcre2_match_context_create(nullptr);
  pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 1 << 30, nullptr);
  pcre2_jit_stack_assign(mc, nullptr, stack);
  const auto len = PCRE2_SIZE(text.size());
  const std::uint32_t always = hasFlags ? 0 : PCRE2_NOTEMPTY;
  std::uint32_t retry = 0;
  for (PCRE2_SIZE offset = 0; offset <= len;) {
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.utf16()), len, offset, always | retry,
                               data, mc);
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (!retry) break;
      retry = 0;
      const bool pair = offset + 1 < len && ((text[offset] == u'\r' && text[offset + 1] == u'\n') ||
                                             (text[offset].isHighSurrogate() && text[offset + 1].isLowSurrogate()));
      offset += pair ? 2 : 1;
      continue;
    }
    if (rc < 0) {
      r.failed = true;
      break;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    TReferenceMatch m;
    m.start = qsizetype(ov[0]);
    m.end = qsizetype(std::max(ov[0], ov[1]));
    for (int g = 0; g < rc; ++g)
      m.groups << (ov[2 * g] == PCRE2_UNSET ? QString() : text.mid(qsizetype(ov[2 * g]), qsizetype(ov[2 * g + 1] - ov[2 * g])));
    r.matches.push_back(m);
    retry = m.end == m.start ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    offset = PCRE2_SIZE(m.end);
  }
  pcre2_jit_stack_free(stack);
  pcre2_match_context_free(mc);
  pcre2_match_data_free(data);
  pcre2_code_free(code);
  return r;
}

// What every built-in gives for a pattern, a text and flags (none when
// negative), by a table of the built-ins or from the reference.
QStringList Answers(RegexTest& t, const QString& pattern, const QString& text, double flags) {
  const bool f = flags >= 0;
  const TAsmData p = S(pattern), s = S(text), n = N(flags);
  const auto args = [&](std::vector<TAsmData> a) {
    if (f) a.push_back(n);
    return a;
  };
  QStringList out;
  const auto num = [&](const char* plain, const char* flagged, std::vector<TAsmData> a) {
    out << QString::number(t.Num(f ? flagged : plain, args(std::move(a))));
  };
  const auto str = [&](const char* plain, const char* flagged, std::vector<TAsmData> a) {
    out << t.Str(f ? flagged : plain, args(std::move(a)));
  };
  const auto items = [&](const char* plain, const char* flagged, std::vector<TAsmData> a) {
    const QStringList l = t.ListOf(f ? flagged : plain, args(std::move(a)));
    out << QString::number(l.size()) << l;
  };
  num("regex_match@$$", "regex_match@$$n", {p, s});
  num("regex_matchfull@$$", "regex_matchfull@$$n", {p, s});
  str("regex_find$@$$", "regex_find$@$$n", {p, s});
  num("regex_findpos@$$", "regex_findpos@$$n", {p, s});
  num("regex_findlen@$$", "regex_findlen@$$n", {p, s});
  num("regex_count@$$", "regex_count@$$n", {p, s});
  items("regex_findall#@$$", "regex_findall#@$$n", {p, s});
  str("regex_replace$@$$$", "regex_replace$@$$$n", {p, s, S("[$&|$1]")});
  str("regex_replacefirst$@$$$", "regex_replacefirst$@$$$n", {p, s, S("<>")});
  items("regex_split#@$$", "regex_split#@$$n", {p, s});
  items("regex_groups#@$$", "regex_groups#@$$n", {p, s});
  str("regex_group$@$$n", "regex_group$@$$nn", {p, s, N(1)});
  if (!f) num("regex_groupcount@$$", "", {p, s});
  return out;
}

QStringList ReferenceAnswers(const QString& pattern, const QString& text, double flags) {
  const bool f = flags >= 0;
  const TReference r = ReferenceSearch(pattern, text, f, flags);
  const TReferenceMatch* first = r.matches.empty() ? nullptr : &r.matches.front();
  const bool all = !r.failed;  // every match is known
  const auto group = [](const TReferenceMatch& m, int i) { return i < m.groups.size() ? m.groups[i] : QString(); };
  QStringList out;
  out << QString::number(first ? 1 : 0)
      << QString::number(first && first->start == 0 && first->end == text.size() ? 1 : 0)
      << (first ? group(*first, 0) : QString()) << QString::number(first ? first->start + 1 : 0)
      << QString::number(first ? first->end - first->start : 0)
      << QString::number(all ? qsizetype(r.matches.size()) : 0);
  QStringList found;
  if (all)
    for (const TReferenceMatch& m : r.matches) found << group(m, 0);
  out << QString::number(found.size()) << found;
  QString replaced;
  qsizetype last = 0;
  for (const TReferenceMatch& m : r.matches) {
    replaced += text.mid(last, m.start - last) + "[" + group(m, 0) + "|" + group(m, 1) + "]";
    last = m.end;
  }
  out << (all ? replaced + text.mid(last) : text);
  out << (first ? text.left(first->start) + "<>" + text.mid(first->end) : text);
  QStringList pieces;
  if (all && !text.isEmpty()) {
    last = 0;
    for (const TReferenceMatch& m : r.matches) {
      pieces << text.mid(last, m.start - last);
      if (m.groups.size() > 1) pieces << m.groups.back();
      last = m.end;
    }
    pieces << text.mid(last);
  }
  out << QString::number(pieces.size()) << pieces;
  const QStringList groups = first ? first->groups : QStringList();
  out << QString::number(groups.size()) << groups;
  out << (first ? group(*first, 1) : QString());
  if (!f) out << QString::number(first ? first->groups.size() : 0);
  return out;
}

// Every way a search may run: on the run's thread, on a worker, or first
// on the run's thread and from some point on a worker, in calls of every
// size.
constexpr TRegexSearchForTests kWays[] = {TRegexSearchForTests::Usual, TRegexSearchForTests::OnWorker,
                                          TRegexSearchForTests::LimitOfOne, TRegexSearchForTests::SmallWindows,
                                          TRegexSearchForTests::EarlyHandOver};

QString Shown(QString text) {
  return text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
}

// Random patterns, with every start-of-pattern item, verb, \G, anchor and
// condition, over random texts thick with line breaks and surrogate pairs,
// a third of them of 2,600 to 10,000 code units, where a trial's calls each
// try some of the starts: every built-in answers what one plain search
// answers, whether a search runs on the run's thread, on a worker, or first
// on the run's thread and again on a worker.
TEST_F(RegexTest, EveryBuiltInAnswersWhatOnePlainSearchAnswers) {
  const char* const pieces[] = {"a", "b", "ab", " ", "1", "x", "\r", "\n", "\r\n", "\r\n", "\xE2\x80\xA8",
                                "\xF0\x9F\x98\x80"};
  const char* const starts[] = {"", "", "", "", "(*LF)", "(*CR)", "(*CRLF)", "(*ANYCRLF)", "(*ANY)", "(*NUL)",
                                "(*UCP)", "(*UTF)", "(*NO_START_OPT)", "(*NO_AUTO_POSSESS)",
                                "(*NO_DOTSTAR_ANCHOR)", "(*NO_JIT)", "(*NOTEMPTY)", "(*NOTEMPTY_ATSTART)",
                                "(*LIMIT_MATCH=40)", "(*LIMIT_DEPTH=8)", "(*LIMIT_HEAP=1)", "(*BSR_ANYCRLF)"};
  const char* const atoms[] = {"^",         "$",          "\\A",        "\\z",        "\\Z",       "\\G",
                               "\\b",       "\\B",        "\\s*",       "\\R",        ".",         ".*",
                               "a",         "b+",         "\\d",        "\\n",        "[^a]",      "(?=b)",
                               "(?<=\\n)",  "\\N",        "x?",         "(?m)",       "(?s)",      "(*COMMIT)",
                               "(*SKIP)",   "(*PRUNE)",   "(*THEN)",    "(*MARK:m)",  "(*SKIP:m)", "(*ACCEPT)",
                               "(*FAIL)",   "(a(*THEN)b|\\s\\S)",       "(?(?=a)a|b)",             "(a|\\r\\n)",
                               "(?(1)b|\\s)", "(?=(\\s+))\\1\\S",       "(a|b)*",     "(?:a|ab)+c?"};
  const double flagChoices[] = {-1, -1, 0, 2, 3, 4, 6};
  std::mt19937 random(20261217);
  const auto pick = [&](const auto& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, std::size(from) - 1)(random)];
  };
  const auto body = [&] {
    QString b;
    for (int n = std::uniform_int_distribution<int>(1, 3)(random); n > 0; --n) b += QString::fromUtf8(pick(atoms));
    return b;
  };
  const auto text = [&](qsizetype least) {
    QString t;
    for (int n = std::uniform_int_distribution<int>(1, 30)(random); n > 0 || t.size() < least; --n)
      t += QString::fromUtf8(pick(pieces));
    return t;
  };
  int cases = 0;
  while (cases < 600) {
    QString pattern = QString::fromUtf8(pick(starts)) + body();
    if (random() % 3 == 0) pattern += u'|' + body();
    if (Num("regex_isvalid@$", {S(pattern)}) != 1) continue;
    const QString subject = text(cases % 3 == 0 ? 2600 + random() % 7401 : 0);
    const double flags = pick(flagChoices);
    ++cases;
    const QStringList want = ReferenceAnswers(pattern, subject, flags);
    for (const auto way : kWays) {
      SetRegexSearchForTests(way);
      const QStringList got = Answers(*this, pattern, subject, flags);
      if (got != want) {
        ADD_FAILURE() << Shown(pattern).toStdString() << " flags " << flags << " way " << int(way) << " over "
                      << subject.size() << " code units \"" << Shown(subject.left(60)).toStdString()
                      << "...\":\n  " << Shown(got.join(" | ").left(600)).toStdString() << "\none search:\n  "
                      << Shown(want.join(" | ").left(600)).toStdString();
        break;
      }
    }
  }
  SetRegexSearchForTests(TRegexSearchForTests::Usual);
}

// Patterns as users write them, some of which start only at lines (^ in
// multi-line mode, a leading .*), over texts of 3,000 to 30,000 code units
// in lines that end in CR LF, LF, CR or a line separator, with a match in
// the middle or none: every way of searching answers what one plain search
// answers.
TEST_F(RegexTest, LongTextsAnswerAsOneSearchDoes) {
  struct {
    const char* pattern;
    double flags;  // none when negative
  } const cases[] = {
      {"[0-9]+", -1},         {"\\w+@\\w+", -1},       {"(\\w+) (\\d+)", -1},   {".*7", -1},
      {"(*CRLF).*", -1},      {"(*CRLF)(?m)^\\N", 6},   {"(?m)^\\s*$", -1},        {"^\\w+", 2},
      {"(?m)^.*$", 0},        {"(?m)^(?=(\\s+))\\1\\S", -1}, {"a(?=[^z]*+[yz])", -1}, {"\\s+$", 2},
      {"(*COMMIT)\\d+", -1}, {"\\w+(*SKIP)7", -1},   {"\\G\\w+ ?", -1},        {"(?<=\\n)\\w", -1},
      {"(*CRLF).*\\z", 3},  {".*\\z", -1},
  };
  QString lines;
  while (lines.size() < 30000) lines += QStringLiteral("some words on a line\r\n\r\n\n end \U0001F600\r\r\n \u2028x\r");
  // Cut between the units of no surrogate pair: one plain search takes no
  // lone surrogate.
  const auto cut = [&](qsizetype at) { return lines[at - 1].isHighSurrogate() ? at - 1 : at; };
  for (const qsizetype size : {3000, 9000, 30000}) {
    const QString plain = lines.left(cut(size));
    const QString withDigits = plain.left(cut(size / 2)) + QStringLiteral("1234 joe@example") + plain.mid(cut(size / 2));
    for (const auto& c : cases) {
      for (const QString& text : {plain, withDigits}) {
        const QStringList want = ReferenceAnswers(QString::fromUtf8(c.pattern), text, c.flags);
        for (const auto way : kWays) {
          SetRegexSearchForTests(way);
          EXPECT_EQ(Answers(*this, QString::fromUtf8(c.pattern), text, c.flags), want)
              << c.pattern << " flags " << c.flags << " way " << int(way) << " over " << text.size()
              << (text == plain ? " code units, no digits" : " code units, digits in the middle");
        }
      }
    }
  }
  SetRegexSearchForTests(TRegexSearchForTests::Usual);
}

// (*PRUNE) and (*THEN) after a lazy repeat: PCRE2 10.42's JIT tries the
// later starts of such a pattern in steps that depend on the call's
// offset, so a search answers as one search does only where its calls
// begin where one search's begin. Over texts of every size a trial's calls
// take, either side of their ends.
TEST_F(RegexTest, PruneAndThenAfterALazyRepeatAnswerAsOneSearchDoes) {
  const char* const patterns[] = {"[^-]+?(*PRUNE)\\Z", "\\w+?(*PRUNE:n)\\z", ".+?(*THEN)\\Z|-",
                                  "[^-]+?(*THEN:t)b\\z"};
  std::vector<qsizetype> sizes = {1, 2, 7, 405, 406, 407, 408, 2600, 8191, 8192, 8193};
  for (qsizetype n = 9999; n <= 20004; n += 1001) sizes.push_back(n);
  for (const qsizetype n : sizes) {
    const QString text(n, u'b');
    for (const char* pattern : patterns) {
      const QStringList want = ReferenceAnswers(QString::fromUtf8(pattern), text, -1);
      for (const auto way : kWays) {
        SetRegexSearchForTests(way);
        EXPECT_EQ(Answers(*this, QString::fromUtf8(pattern), text, -1), want)
            << pattern << " way " << int(way) << " over " << n << " code units";
      }
    }
  }
  SetRegexSearchForTests(TRegexSearchForTests::Usual);
}

// Where a search is cheap it stays on the run's thread, whatever the
// text's length: a sweep of every length from 0 to 12,000 code units, for
// each kind of pattern (quantified or not, with a required unit present,
// absent or none, starting at lines, anchored), finds no hand-over to a
// worker. A length that hands over is tried again, as a machine busy
// meanwhile may stretch a trial's time.
TEST_F(RegexTest, ACheapSearchStaysOnTheRunsThreadAtEveryLength) {
  const struct {
    const char* pattern;
    const char* line;  // repeated to the length
  } kinds[] = {
      {"[0-9]+", "some words on a line "},     {"[A-Z][a-z]+", "some words on a line "},
      {"\\w+@\\w+", "words and @ signs "},   {"\\w+@\\w+", "some words on a line "},
      {"(\\w+)=(\\d+)", "key = value; "},   {"line", "some words on a lin "},
      {"(?m)^\\s*#", "some words\r\n"},       {".*error", "some words on a line "},
      {".*error", "some words\n"},             {"^\\w+$", " some words on a line"},
  };
  for (const auto& kind : kinds) {
    QString text;
    while (text.size() < 12000) text += QString::fromUtf8(kind.line);
    const TAsmData pattern = S(QString::fromUtf8(kind.pattern));
    QList<qsizetype> handing;
    for (qsizetype n = 0; n <= 12000; ++n) {
      const TAsmData subject = S(text.left(n));
      bool stayed = false;
      for (int attempt = 0; attempt < 3 && !stayed; ++attempt) {
        const int before = RegexHandOversForTests();
        EXPECT_EQ(Num("regex_match@$$", {pattern, subject}), 0) << kind.pattern << " over " << n;
        stayed = RegexHandOversForTests() == before;
      }
      if (!stayed) handing << n;
    }
    EXPECT_TRUE(handing.isEmpty()) << kind.pattern << " over \"" << kind.line << "\" hands over at "
                                   << handing.size() << " lengths, the first " << handing.first();
  }
}

// A stop ends a search that runs long in one PCRE2 call (about a minute
// here) at once, with the built-in's empty result; the searches after the
// run answer.
TEST_F(RegexTest, AStopEndsASearchInOneLongCall) {
  const QString letters(200000, u'a');
  std::atomic<std::uint8_t> halt{0};
  {
    TMachineRun run(halt, 0);
    std::thread stopper([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      RequestStop();
    });
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(Num("regex_count@$$", {S("(?=(a+))\\1\\d"), S(letters)}), 0);
    EXPECT_EQ(Str("regex_replace$@$$$", {S("(?=(a+))\\1\\d"), S(letters), S("x")}), letters);
    const auto took = std::chrono::steady_clock::now() - began;
    stopper.join();
    EXPECT_LT(took, std::chrono::seconds(5));
  }
  EXPECT_EQ(Num("regex_count@$$", {S("a"), S(letters)}), 200000);
  EXPECT_EQ(Num("regex_findpos@$$", {S("(?=(a+))\\1\\d|a$"), S(letters.left(3000))}), 3000);
}

}  // namespace
