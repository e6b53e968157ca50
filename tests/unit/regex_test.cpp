// Regular expressions: the not-empty rule, flags, line ends, groups,
// replacing, splitting and the result lists.
#include "builtin_call.h"

#include <chrono>
#include <random>
#include <thread>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "core/interrupt.h"
#include "core/longcall.h"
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

// A search answers the same however its calls are interrupted: plain
// (outside a run), or on the run's thread with the long call's signal
// coming at random moments, every few to few hundred microseconds, its
// handler polling and returning to the call.
enum class TWay { Plain, Interrupted };

// Sends the run's thread the long call's signal at random moments while it
// lives, as the watchdog does every interval.
class TInterrupter {
public:
  explicit TInterrupter(unsigned seed)
      : FThread([this, seed] {
          std::mt19937 random(seed);
          while (!FDone.load()) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
            InterruptLongCallForTests();
          }
        }) {}
  ~TInterrupter() {
    FDone.store(true);
    FThread.join();
  }

private:
  std::atomic<bool> FDone{false};
  std::thread FThread;
};

QStringList AnswersBy(RegexTest& t, TWay way, const QString& pattern, const QString& text, double flags) {
  if (way == TWay::Plain) return Answers(t, pattern, text, flags);
  std::atomic<std::uint8_t> halt{0};
  TMachineRun run(halt, 0);
  TInterrupter interrupter(unsigned(text.size()));
  return Answers(t, pattern, text, flags);
}

constexpr TWay kWays[] = {TWay::Plain, TWay::Interrupted};

QString Shown(QString text) {
  return text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
}

// Random patterns, with every start-of-pattern item, verb, \G, anchor and
// condition, over random texts thick with line breaks and surrogate pairs,
// a third of them of 2,600 to 10,000 code units: every built-in answers
// what one plain search answers, its calls interrupted or not.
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
                               "(?(1)b|\\s)", "(?=(\\s+))\\1\\S",       "(a|b)*",     "(?:a|ab)+c?",
                               "\\X",       "(?=.*\\d)?", "(?:a|b)+?(*PRUNE)"};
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
      const QStringList got = AnswersBy(*this, way, pattern, subject, flags);
      if (got != want) {
        ADD_FAILURE() << Shown(pattern).toStdString() << " flags " << flags << " way " << int(way) << " over "
                      << subject.size() << " code units \"" << Shown(subject.left(60)).toStdString()
                      << "...\":\n  " << Shown(got.join(" | ").left(600)).toStdString() << "\none search:\n  "
                      << Shown(want.join(" | ").left(600)).toStdString();
        break;
      }
    }
  }
}

// Patterns as users write them (a word outside quotes, a leading .*, lines
// in multi-line mode, verbs, a pattern's own limits) over texts of 3,000 to
// 30,000 code units in lines that end in CR LF, LF, CR or a line
// separator, with a match in the middle or none: a search answers what one
// plain search answers, interrupted or not.
TEST_F(RegexTest, LongTextsAnswerAsOneSearchDoes) {
  struct {
    const char* pattern;
    double flags;  // none when negative
  } const cases[] = {
      {"[0-9]+", -1},         {"\\w+@\\w+", -1},       {"(\\w+) (\\d+)", -1},   {".*7", -1},
      {"(*CRLF).*", -1},      {"(*CRLF)(?m)^\\N", 6},   {"(?m)^\\s*$", -1},        {"^\\w+", 2},
      {"(?m)^.*$", 0},        {"(?m)^(?=(\\s+))\\1\\S", -1}, {"a(?=[^z]*+[yz])", -1}, {"\\s+$", 2},
      {"(*COMMIT)\\d+", -1}, {"\\w+(*SKIP)7", -1},   {"\\G\\w+ ?", -1},        {"(?<=\\n)\\w", -1},
      {"(*CRLF).*\\z", 3},  {".*\\z", -1},            {"\"[^\"]*\"(*SKIP)(*FAIL)|\\bword\\b", -1},
      {"\\d+(*PRUNE)x", -1}, {"[^-]+?(*PRUNE)\\Z", -1}, {".+?(*THEN)\\Z|-", -1},
      {"(*CRLF)(*NO_JIT)(*LIMIT_DEPTH=5)(?m)^(?:a|b)+c", 2}, {"(*CRLF)(*LIMIT_HEAP=1)(?m)^(?:\\w|\\s)+7", -1},
  };
  QString lines;
  while (lines.size() < 30000) lines += QStringLiteral("some words on a line\r\n\r\n\n end \U0001F600\r\r\n \u2028x\r");
  // Cut between the units of no surrogate pair: one plain search takes no
  // lone surrogate.
  const auto cut = [&](qsizetype at) { return lines[at - 1].isHighSurrogate() ? at - 1 : at; };
  for (const qsizetype size : {3000, 9000, 30000}) {
    const QString plain = lines.left(cut(size));
    const QString withDigits = plain.left(cut(size / 2)) + QStringLiteral("1234 joe@example \"word\" word7") +
                               plain.mid(cut(size / 2));
    for (const auto& c : cases) {
      for (const QString& text : {plain, withDigits}) {
        const QStringList want = ReferenceAnswers(QString::fromUtf8(c.pattern), text, c.flags);
        for (const auto way : kWays) {
          EXPECT_EQ(AnswersBy(*this, way, QString::fromUtf8(c.pattern), text, c.flags), want)
              << c.pattern << " flags " << c.flags << " way " << int(way) << " over " << text.size()
              << (text == plain ? " code units, no digits" : " code units, digits in the middle");
        }
      }
    }
  }
}

// A stop ends a search that runs long in one PCRE2 call at once, with the
// built-in's empty result, whatever the call: a minute's match (JIT and
// interpreter), optional assertions that double the paths at every start
// beyond what PCRE2's match limit counts, a long pattern over a short text.
// The searches after the run answer.
TEST_F(RegexTest, AStopEndsASearchInOneLongCall) {
  const QString letters(200000, u'a');
  const QString mul40 = QStringLiteral("(?=a)?").repeated(40) + QStringLiteral("[bc]");
  const struct {
    QString pattern, text;
  } cases[] = {
      {"(?=(a+))\\1\\d", letters},
      {"(*NO_JIT)(?=(a+))\\1\\d", letters},
      {mul40, QString(300, u'a')},
      {"(*NO_JIT)" + mul40, QString(300, u'a')},
      {QStringLiteral("(?=[^z]*+z)?").repeated(3000) + "b[xy]", QString(406, u'b')},
  };
  for (const auto& c : cases) {
    std::atomic<std::uint8_t> halt{0};
    TMachineRun run(halt, 0);
    std::thread stopper([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      RequestStop();
    });
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(Num("regex_count@$$", {S(c.pattern), S(c.text)}), 0) << c.pattern.left(40).toStdString();
    EXPECT_EQ(Str("regex_replace$@$$$", {S(c.pattern), S(c.text), S("x")}), c.text);
    const auto took = std::chrono::steady_clock::now() - began;
    stopper.join();
    EXPECT_LT(took, std::chrono::milliseconds(600)) << c.pattern.left(40).toStdString();
  }
  EXPECT_EQ(Num("regex_count@$$", {S("a"), S(letters)}), 200000);
  EXPECT_EQ(Num("regex_findpos@$$", {S("(?=(a+))\\1\\d|a$"), S(letters.left(3000))}), 3000);
}

// Stops at random moments of many long searches, through the JIT's code
// and through the interpreter, which grows its frames as it goes; and
// stops that come while the interpreter's memory is given or given back,
// which wait for its end: each search ends at once with its empty result,
// and the next search, on the same thread's contexts, answers rightly.
// (Run under the sanitizers by make test.)
TEST_F(RegexTest, SearchesCutAtRandomMomentsLeaveNothingBehind) {
  const QString text = QString(20000, u'a') + QStringLiteral("ab");
  const QStringList patterns = {QStringLiteral("(?=a)?").repeated(30) + QStringLiteral("[bc]"),
                                "(*NO_JIT)(a|b)*\\d", "(*NO_JIT)(?=(a+))\\1\\d"};
  const auto answersAfter = [&](int i) {
    ASSERT_EQ(Str("regex_find$@$$", {S("(*NO_JIT)(a|b)+c?"), S("xxab")}), "ab") << i;
    ASSERT_EQ(Num("regex_count@$$", {S("a(?=a)"), S(QString(50, u'a'))}), 49) << i;
    ASSERT_EQ(Str("regex_group$@$$n", {S("(a|b)*(\\d)"), S(text + "7"), N(2)}), "7") << i;
  };
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i) {
    const QString& pattern = patterns[i % patterns.size()];
    {
      std::atomic<std::uint8_t> halt{0};
      TMachineRun run(halt, 0);
      const auto after = std::chrono::microseconds(random() % 3000);
      std::thread stopper([after] {
        std::this_thread::sleep_for(after);
        RequestStop();
      });
      const auto began = std::chrono::steady_clock::now();
      EXPECT_EQ(Num("regex_count@$$", {S(pattern), S(text)}), 0);
      const auto took = std::chrono::steady_clock::now() - began;
      stopper.join();
      ASSERT_LT(took, after + std::chrono::milliseconds(500)) << pattern.toStdString() << " at " << i;
    }
    answersAfter(i);
  }
  // The stop comes in the n-th allocation or release of a search's memory,
  // for each of them in an uncut search.
  static int memoryCalls, stopAt;
  SetRegexMemoryHookForTests([] {
    if (++memoryCalls == stopAt) RequestStop();
  });
  const QString shorter = QString(3000, u'a') + QStringLiteral("ab");
  stopAt = 0;
  memoryCalls = 0;
  EXPECT_EQ(Num("regex_count@$$", {S("(*NO_JIT)(a|b)*\\d"), S(shorter)}), 0);
  const int calls = memoryCalls;
  EXPECT_GT(calls, 10);
  for (stopAt = 1; stopAt <= calls; ++stopAt) {
    memoryCalls = 0;
    {
      std::atomic<std::uint8_t> halt{0};
      TMachineRun run(halt, 0);
      EXPECT_EQ(Num("regex_count@$$", {S("(*NO_JIT)(a|b)*\\d"), S(shorter)}), 0);
      EXPECT_TRUE(StopRequested()) << stopAt;
    }
    answersAfter(stopAt);
  }
  SetRegexMemoryHookForTests(nullptr);
}

}  // namespace
