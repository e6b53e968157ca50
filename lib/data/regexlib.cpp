#include "lib/data/regexlib.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

#include "core/offthread.h"
#include "core/numtext.h"
#include "lib/runtime/strlistlib.h"

namespace {

// Thrown when a pattern does not compile, a match fails inside PCRE2 or a
// stop cuts a search short; the built-in then gives its empty result.
struct ERegexFail {
  QString message;
};

// A search over a short subject runs first on the run's thread, within a
// match limit that keeps it to some tens of milliseconds at most, whatever
// the pattern.
// PCRE2 counts that limit afresh at every start, and between two counts a
// search may scan the rest of the subject, so a search costs up to about
// limit x length x length steps. A search that reaches the limit runs
// again, whole, on a worker that a stop can leave behind; so does every
// search over a longer subject. Either way each match is what one plain
// PCRE2 call from the previous match's end gives.
constexpr double kTrialSteps = 8e7;
constexpr double kLeastTrialLimit = 3;
// The JIT's stack: a match that needs more than its first 32 KiB (a group
// repeated about a thousand times) runs again on one that grows to this,
// reserved, not committed, as it is used.
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMost = std::size_t(1) << 30;

TRegexSearchForTests gSearchForTests = TRegexSearchForTests::Usual;

class TCode {
public:
  explicit TCode(pcre2_code* code) : FCode(code) {}
  ~TCode() { pcre2_code_free(FCode); }
  TCode(const TCode&) = delete;
  TCode& operator=(const TCode&) = delete;
  pcre2_code* get() const { return FCode; }

private:
  pcre2_code* FCode;
};

// Shared with a worker, which may outlive the call that compiled it.
using TCodePtr = std::shared_ptr<const TCode>;

QString ErrorText(int code) {
  PCRE2_UCHAR buf[256];
  const int n = pcre2_get_error_message(code, buf, 256);
  return n < 0 ? QStringLiteral("error %1").arg(code)
               : QString::fromUtf16(reinterpret_cast<const char16_t*>(buf), n);
}

// PCRE2 takes a lone surrogate for no character at all: "." skips it and an
// escaped text holding one does not match itself. Patterns and subjects are
// therefore matched as a copy of the same length in which each lone
// surrogate stands for itself as a private-use character (U+D800..U+DFFF
// become U+E800..U+EFFF), so positions stay those of the original, from
// which every returned text is cut, and one lone surrogate never matches
// another (as U+FFFD for all of them would). Without a lone surrogate the
// text itself is used, uncopied.
QString Matchable(const QString& text) {
  const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype n = text.size();
  // Most texts hold no surrogate: a branch-free look settles that quickly.
  qsizetype from = 0;
  for (; from < n; from += 256) {
    unsigned any = 0;
    for (qsizetype i = from, end = std::min(n, from + 256); i < end; ++i)
      any |= unsigned(units[i] - 0xD800u < 0x800u);
    if (any) break;
  }
  QString out;
  for (qsizetype i = from; i < n; ++i) {
    const char16_t c = units[i];
    if (!QChar::isSurrogate(c)) continue;
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
      ++i;
      continue;
    }
    if (out.isNull()) out = text;
    out[i] = QChar(char16_t(c + 0x1000));
  }
  return out.isNull() ? text : out;
}

// Compiles a pattern with the fixed settings (UTF-16, any line break ends a
// line) and the given options. Recent patterns are kept compiled. The run's
// thread only.
TCodePtr Compile(const QString& pattern, std::uint32_t options) {
  if (pattern.isEmpty())
    throw ERegexFail{QStringLiteral("A regular expression specified in RegEx is required")};
  static QHash<QString, TCodePtr> cache[16];
  QHash<QString, TCodePtr>& slot = cache[options & 15];
  if (auto it = slot.constFind(pattern); it != slot.constEnd()) return it.value();

  static pcre2_compile_context* context = [] {
    pcre2_compile_context* c = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(c, PCRE2_NEWLINE_ANY);
    return c;
  }();
  std::uint32_t pcreOptions = PCRE2_UTF;
  if (options & 1) pcreOptions |= PCRE2_CASELESS;
  if (options & 2) pcreOptions |= PCRE2_MULTILINE;
  if (options & 4) pcreOptions |= PCRE2_DOTALL;
  if (options & 8) pcreOptions |= PCRE2_NO_AUTO_CAPTURE;
  int error = 0;
  PCRE2_SIZE offset = 0;
  const QString matchable = Matchable(pattern);
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(matchable.utf16()),
                                   PCRE2_SIZE(matchable.size()), pcreOptions, &error, &offset, context);
  if (!code)
    throw ERegexFail{QStringLiteral("Error in regular expression at offset %1: %2")
                         .arg(qulonglong(offset))
                         .arg(ErrorText(error))};
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // the interpreter serves when JIT is unavailable
  auto compiled = std::make_shared<const TCode>(code);
  if (slot.size() >= 64) slot.clear();
  slot.insert(pattern, compiled);
  return compiled;
}

// A search's own copy of what it reads, for a worker that a stop leaves
// behind (texts are shared, not copied).
struct TSearchInput {
  TCodePtr code;
  QString subject;
  std::uint32_t matchOptions;
};

// Thrown when a search on the run's thread reaches its match limit.
struct ETrialOver {};

// The match context of a search, with the match limit of its kind of
// search and, once a match needs it, a JIT stack larger than the default.
// Each thread keeps one context for its searches, which never nest.
class TMatchContext {
public:
  explicit TMatchContext(std::uint32_t matchLimit) {
    thread_local const std::unique_ptr<pcre2_match_context, void (*)(pcre2_match_context*)> kept(
        pcre2_match_context_create(nullptr), pcre2_match_context_free);
    FContext = kept.get();
    if (!FContext) throw ERegexFail{QStringLiteral("out of memory")};
    pcre2_set_match_limit(FContext, matchLimit ? matchLimit : DefaultMatchLimit());
  }
  ~TMatchContext() {
    if (!FStack) return;
    pcre2_jit_stack_assign(FContext, nullptr, nullptr);
    pcre2_jit_stack_free(FStack);
  }
  TMatchContext(const TMatchContext&) = delete;
  TMatchContext& operator=(const TMatchContext&) = delete;
  pcre2_match_context* get() const { return FContext; }
  // False when the stack is there already or cannot be had.
  bool GrowStack() {
    if (FStack) return false;
    FStack = pcre2_jit_stack_create(kJitStackStart, kJitStackMost, nullptr);
    if (!FStack) return false;
    pcre2_jit_stack_assign(FContext, nullptr, FStack);
    return true;
  }

private:
  static std::uint32_t DefaultMatchLimit() {
    static const std::uint32_t limit = [] {
      std::uint32_t v = 10000000;
      pcre2_config(PCRE2_CONFIG_MATCHLIMIT, &v);
      return v;
    }();
    return limit;
  }

  pcre2_match_context* FContext;
  pcre2_jit_stack* FStack = nullptr;
};

// One search over a subject: the first match, or every match in turn, as
// one plain PCRE2 call after another gives them.
class TMatcher {
public:
  // `trialLimit`: a search on the run's thread, which stops at that match
  // limit; 0 on a worker, which ends early once `abandoned`.
  TMatcher(const TSearchInput& in, std::uint32_t trialLimit, const std::atomic<bool>* abandoned)
      : FCode(in.code),
        FSubject(in.subject),
        FMatchable(Matchable(in.subject)),
        FMatchOptions(in.matchOptions),
        FTrial(trialLimit != 0),
        FAbandoned(abandoned),
        FContext(trialLimit),
        FData(pcre2_match_data_create_from_pattern(FCode->get(), nullptr)) {
    if (!FData) throw ERegexFail{QStringLiteral("out of memory")};
  }
  ~TMatcher() { pcre2_match_data_free(FData); }
  TMatcher(const TMatcher&) = delete;
  TMatcher& operator=(const TMatcher&) = delete;

  // The next match after the previous one; false when there is none.
  bool Next() {
    const auto len = PCRE2_SIZE(FMatchable.size());
    while (FOffset <= len) {
      // The matchable copy is valid UTF-16, so PCRE2 need not check it on every call.
      const int rc = Call(FMatchOptions | FRetryOptions | PCRE2_NO_UTF_CHECK);
      if (FAbandoned && FAbandoned->load(std::memory_order_relaxed)) throw ERegexFail{};
      if (rc == PCRE2_ERROR_NOMATCH) {
        if (!FRetryOptions) return false;
        // The empty match at FOffset may not repeat: move one character on.
        FRetryOptions = 0;
        FOffset += CharLength(FOffset);
        continue;
      }
      if (rc < 0) throw ERegexFail{ErrorText(rc)};
      FGroups = rc;
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(FData);
      FStart = ov[0];
      FEnd = std::max(ov[0], ov[1]);
      FRetryOptions = FEnd == FStart ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
      FOffset = FEnd;
      return true;
    }
    return false;
  }

  int Start() const { return int(FStart); }
  int End() const { return int(FEnd); }
  int Length() const { return int(FEnd - FStart); }
  QString Text() const { return FSubject.mid(qsizetype(FStart), qsizetype(FEnd - FStart)); }
  // Group 0 and up to the highest-numbered group that took part.
  int GroupCount() const { return FGroups; }
  // A group's text; empty when it took no part or does not exist.
  QString Group(int i) const {
    if (i < 0 || i >= FGroups) return QString();
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(FData);
    if (ov[2 * i] == PCRE2_UNSET) return QString();
    return FSubject.mid(qsizetype(ov[2 * i]), qsizetype(ov[2 * i + 1] - ov[2 * i]));
  }
  int CaptureCount() const {
    std::uint32_t n = 0;
    pcre2_pattern_info(FCode->get(), PCRE2_INFO_CAPTURECOUNT, &n);
    return int(n);
  }
  int GroupNumber(const QString& name) const {
    return pcre2_substring_number_from_name(FCode->get(), reinterpret_cast<PCRE2_SPTR>(name.utf16()));
  }
  const QString& Subject() const { return FSubject; }

private:
  // One PCRE2 call from FOffset; again on a larger JIT stack when the
  // default one ran out.
  int Call(std::uint32_t options) {
    for (;;) {
      const int rc = pcre2_match(FCode->get(), FText, PCRE2_SIZE(FMatchable.size()), FOffset, options, FData,
                                 FContext.get());
      if (rc == PCRE2_ERROR_JIT_STACKLIMIT && FContext.GrowStack()) continue;
      if (rc == PCRE2_ERROR_MATCHLIMIT && FTrial) throw ETrialOver{};
      return rc;
    }
  }

  PCRE2_SIZE CharLength(PCRE2_SIZE at) const {
    const auto len = PCRE2_SIZE(FMatchable.size());
    if (at + 1 >= len) return 1;
    const QChar c = FMatchable[qsizetype(at)], d = FMatchable[qsizetype(at + 1)];
    return (c == u'\r' && d == u'\n') || (c.isHighSurrogate() && d.isLowSurrogate()) ? 2 : 1;
  }

  TCodePtr FCode;
  const QString& FSubject;  // texts are cut from here
  const QString FMatchable; // and matched here
  const PCRE2_SPTR FText = reinterpret_cast<PCRE2_SPTR>(FMatchable.utf16());
  std::uint32_t FMatchOptions;
  std::uint32_t FRetryOptions = 0;
  bool FTrial;
  const std::atomic<bool>* FAbandoned;
  TMatchContext FContext;
  pcre2_match_data* FData;
  PCRE2_SIZE FOffset = 0;
  PCRE2_SIZE FStart = 0;
  PCRE2_SIZE FEnd = 0;
  int FGroups = 0;
};

// The match limit of a first search on the run's thread over `length`
// code units; 0 when it goes straight to a worker.
std::uint32_t TrialLimit(qsizetype length) {
  if (gSearchForTests != TRegexSearchForTests::Usual)
    return gSearchForTests == TRegexSearchForTests::LimitOfOne ? 1 : 0;
  const double n = double(std::max<qsizetype>(length, 16));
  const double limit = std::min(kTrialSteps / (n * n), 1e7);
  return limit >= kLeastTrialLimit ? std::uint32_t(limit) : 0;
}

// Runs `body` (TMatcher& -> result) over the matches of a pattern in a
// subject. Built-ins without flags refuse empty matches; with flags they
// count. The body runs on the worker with its own copies: it captures by
// value and reads the subject through the matcher.
template <class F>
auto Search(const QString& pattern, const QString& subject, bool hasFlags, double flags, F body)
    -> decltype(body(std::declval<TMatcher&>())) {
  using R = decltype(body(std::declval<TMatcher&>()));
  TSearchInput in{Compile(pattern, hasFlags ? RegexOptionsFromFlags(flags) : 0), subject,
                  hasFlags ? 0u : std::uint32_t(PCRE2_NOTEMPTY)};
  if (const std::uint32_t limit = TrialLimit(subject.size())) {
    try {
      TMatcher m(in, limit, nullptr);
      return body(m);
    } catch (const ETrialOver&) {
    }
  }
  auto result = std::make_shared<R>();
  const bool done = RunOffThreadUnlessStopped(
      [in = std::move(in), body = std::move(body), result](const std::atomic<bool>& abandoned) {
        TMatcher m(in, 0, &abandoned);
        *result = body(m);
      });
  if (!done) throw ERegexFail{};
  return std::move(*result);
}

// Expands a replacement: $n or \n (one or two digits), ${n} or ${name},
// $& (and $0 or \0) the whole match, $` before it, $' after it, $_ the
// whole text, $$ and \\ a literal sign; anything else stays as written.
QString Expand(const QString& replacement, const TMatcher& m) {
  QString out;
  const qsizetype n = replacement.size();
  const int captures = m.CaptureCount();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = replacement[i];
    if ((c != u'$' && c != u'\\') || i + 1 == n) {
      out += c;
      continue;
    }
    const QChar d = replacement[i + 1];
    if (d.isDigit() && d.unicode() < 128) {
      int group = d.unicode() - '0';
      ++i;
      if (i + 1 < n && replacement[i + 1].isDigit() && replacement[i + 1].unicode() < 128) {
        const int two = group * 10 + (replacement[i + 1].unicode() - '0');
        if (two <= captures) {
          group = two;
          ++i;
        }
      }
      out += m.Group(group);
    } else if (d == c) {
      out += c;
      ++i;
    } else if (c == u'$' && d == u'&') {
      out += m.Text();
      ++i;
    } else if (c == u'$' && d == u'`') {
      out += m.Subject().left(m.Start());
      ++i;
    } else if (c == u'$' && d == u'\'') {
      out += m.Subject().mid(m.End());
      ++i;
    } else if (c == u'$' && d == u'_') {
      out += m.Subject();
      ++i;
    } else if (c == u'$' && d == u'{' && replacement.indexOf(u'}', i + 2) > 0) {
      const qsizetype close = replacement.indexOf(u'}', i + 2);
      const QString name = replacement.mid(i + 2, close - i - 2);
      bool numeric = false;
      const int number = name.toInt(&numeric);
      out += m.Group(numeric ? number : m.GroupNumber(name));
      i = close;
    } else {
      out += c;
    }
  }
  return out;
}

// Runs a built-in body; a failure gives `fallback`.
template <class F>
TAsmData Guarded(TAsmData fallback, F f) {
  try {
    return f();
  } catch (const ERegexFail&) {
  } catch (const std::exception&) {
  }
  return fallback;
}

TAsmData Num(double v) { return TAsmData::Number(v); }
TAsmData Txt(const QString& s) { return TAsmData::Text(s); }

// Argument cells: pattern, text [, flags]. Too few cells fail quietly.
template <std::size_t Count, bool Flags>
bool Enough(TArgs a) {
  return a.size() >= Count + (Flags ? 1 : 0);
}

TAsmData IsValid(TArgs a) {
  return Guarded(Num(0), [&] {
    if (a.empty()) return Num(0);
    Compile(a[0].s, 0);
    return Num(1);
  });
}

TAsmData ErrorOf(TArgs a) {
  if (a.empty()) return Txt(QString());
  try {
    Compile(a[0].s, 0);
  } catch (const ERegexFail& e) {
    return Txt(e.message);
  }
  return Txt(QString());
}

// The search of a built-in whose flags, where it has them, are argument
// `flagsAt`.
template <bool Flags, class F>
auto SearchOf(TArgs a, std::size_t flagsAt, F body) {
  return Search(a[0].s, a[1].s, Flags, Flags ? a[flagsAt].n : 0, std::move(body));
}

template <bool Flags>
TAsmData Match(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    return Num(SearchOf<Flags>(a, 2, [](TMatcher& m) { return m.Next(); }) ? 1 : 0);
  });
}

template <bool Flags>
TAsmData MatchFull(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    return Num(SearchOf<Flags>(a, 2, [](TMatcher& m) {
                 return m.Next() && m.Start() == 0 && m.End() == m.Subject().size();
               })
                   ? 1
                   : 0);
  });
}

template <bool Flags>
TAsmData Find(TArgs a) {
  return Guarded(Txt(QString()), [&] {
    if (!Enough<2, Flags>(a)) return Txt(QString());
    return Txt(SearchOf<Flags>(a, 2, [](TMatcher& m) { return m.Next() ? m.Text() : QString(); }));
  });
}

template <bool Flags>
TAsmData FindPos(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    return Num(SearchOf<Flags>(a, 2, [](TMatcher& m) { return m.Next() ? m.Start() + 1 : 0; }));
  });
}

template <bool Flags>
TAsmData FindLen(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    return Num(SearchOf<Flags>(a, 2, [](TMatcher& m) { return m.Next() ? m.Length() : 0; }));
  });
}

// Built-ins returning a list: the list exists (and is registered) before
// the pattern is applied, and stays empty when it fails.
template <class F>
TAsmData ListResult(TArgs a, std::size_t count, F items) {
  TStrList* list = NewRegexResultList();
  const TAsmData result = TAsmData::Handle(list->Handle());
  if (a.size() < count) return result;
  try {
    list->Assign(items());
  } catch (const ERegexFail&) {
  } catch (const std::exception&) {
  }
  return result;
}

template <bool Flags>
TAsmData FindAll(TArgs a) {
  return ListResult(a, Flags ? 3 : 2, [&] {
    return SearchOf<Flags>(a, 2, [](TMatcher& m) {
      QStringList items;
      while (m.Next()) items.append(m.Text());
      return items;
    });
  });
}

template <bool Flags>
TAsmData Count(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    return Num(SearchOf<Flags>(a, 2, [](TMatcher& m) {
      double n = 0;
      while (m.Next()) ++n;
      return n;
    }));
  });
}

template <bool Flags>
TAsmData Replace(TArgs a) {
  if (!Enough<3, Flags>(a)) return Txt(a.size() >= 2 ? a[1].s : QString());
  return Guarded(Txt(a[1].s), [&] {
    return Txt(SearchOf<Flags>(a, 3, [replacement = a[2].s](TMatcher& m) {
      const QStringView text = m.Subject();
      QString out;
      int last = 0;
      while (m.Next()) {
        out += text.mid(last, m.Start() - last);
        out += Expand(replacement, m);
        last = m.End();
      }
      out += text.mid(last);
      return out;
    }));
  });
}

template <bool Flags>
TAsmData ReplaceFirst(TArgs a) {
  if (!Enough<3, Flags>(a)) return Txt(a.size() >= 2 ? a[1].s : QString());
  return Guarded(Txt(a[1].s), [&] {
    return Txt(SearchOf<Flags>(a, 3, [replacement = a[2].s](TMatcher& m) {
      const QString& text = m.Subject();
      if (!m.Next()) return text;
      return QString(text.left(m.Start()) + replacement + text.mid(m.End()));
    }));
  });
}

template <bool Flags>
TAsmData Split(TArgs a) {
  return ListResult(a, Flags ? 3 : 2, [&] {
    return SearchOf<Flags>(a, 2, [](TMatcher& m) {
      const QString& text = m.Subject();
      QStringList items;
      if (text.isEmpty()) return items;
      int last = 0;
      while (m.Next()) {
        items.append(text.mid(last, m.Start() - last));
        if (m.GroupCount() > 1) items.append(m.Group(m.GroupCount() - 1));
        last = m.End();
      }
      items.append(text.mid(last));
      return items;
    });
  });
}

template <bool Flags>
TAsmData Groups(TArgs a) {
  return ListResult(a, Flags ? 3 : 2, [&] {
    return SearchOf<Flags>(a, 2, [](TMatcher& m) {
      QStringList items;
      if (m.Next())
        for (int i = 0; i < m.GroupCount(); ++i) items.append(m.Group(i));
      return items;
    });
  });
}

template <bool Flags>
TAsmData Group(TArgs a) {
  return Guarded(Txt(QString()), [&] {
    if (!Enough<3, Flags>(a)) return Txt(QString());
    return Txt(SearchOf<Flags>(a, 3, [index = RoundToInt32(a[2].n)](TMatcher& m) {
      return m.Next() ? m.Group(index) : QString();
    }));
  });
}

TAsmData GroupCount(TArgs a) {
  return Guarded(Num(0), [&] {
    if (a.size() < 2) return Num(0);
    return Num(SearchOf<false>(a, 2, [](TMatcher& m) { return m.Next() ? m.GroupCount() : 0; }));
  });
}

TAsmData Escape(TArgs a) {
  if (a.empty()) return Txt(QString());
  static const QString kSpecial = QStringLiteral("$&()*+-.<>?[\\]^{|}");
  QString out;
  out.reserve(a[0].s.size() * 2);
  const QString& text = a[0].s;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() == 0) {
      // "\0" takes up to two more octal digits: before one, all three are written.
      const bool octalNext = i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'7';
      out += octalNext ? QStringLiteral("\\000") : QStringLiteral("\\0");
      continue;
    }
    if (kSpecial.contains(c)) out += u'\\';
    out += c;
  }
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n"));
  return Txt(out);
}

constexpr TBuiltin kBuiltins[] = {
    {"regex_isvalid@$", IsValid},
    {"regex_error$@$", ErrorOf},
    {"regex_match@$$", Match<false>},
    {"regex_match@$$n", Match<true>},
    {"regex_matchfull@$$", MatchFull<false>},
    {"regex_matchfull@$$n", MatchFull<true>},
    {"regex_find$@$$", Find<false>},
    {"regex_find$@$$n", Find<true>},
    {"regex_findpos@$$", FindPos<false>},
    {"regex_findpos@$$n", FindPos<true>},
    {"regex_findlen@$$", FindLen<false>},
    {"regex_findlen@$$n", FindLen<true>},
    {"regex_findall#@$$", FindAll<false>},
    {"regex_findall#@$$n", FindAll<true>},
    {"regex_count@$$", Count<false>},
    {"regex_count@$$n", Count<true>},
    {"regex_replace$@$$$", Replace<false>},
    {"regex_replace$@$$$n", Replace<true>},
    {"regex_replacefirst$@$$$", ReplaceFirst<false>},
    {"regex_replacefirst$@$$$n", ReplaceFirst<true>},
    {"regex_split#@$$", Split<false>},
    {"regex_split#@$$n", Split<true>},
    {"regex_groups#@$$", Groups<false>},
    {"regex_groups#@$$n", Groups<true>},
    {"regex_group$@$$n", Group<false>},
    {"regex_group$@$$nn", Group<true>},
    {"regex_groupcount@$$", GroupCount},
    {"regex_escape$@$", Escape},
};

}  // namespace

void SetRegexSearchForTests(TRegexSearchForTests way) { gSearchForTests = way; }

std::uint32_t RegexOptionsFromFlags(double flags) {
  return static_cast<std::uint32_t>(RoundToInt32(flags)) & 15u;
}

TStrList* NewRegexResultList() { return NewRegisteredStrList(QStringLiteral("BASIC_REGEX")); }

void RegisterRegexLib(TFunctionTable& table) { RegisterBuiltins(table, kBuiltins); }
