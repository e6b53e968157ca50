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

// A search runs first on the run's thread as a trial that keeps to some
// tens of milliseconds whatever the pattern: each start may take so many
// steps (a match limit) and the trial so many starts in all, counted
// across its calls (each call's own scans count as one start). PCRE2
// counts the limit afresh at every start, and between two counts it may
// read the rest of the subject (a pattern that repeats nothing, about its
// own length), so a start costs up to limit x that reach. The trial finds
// what one plain PCRE2 call from the previous match's end finds, since it
// tries the same starts in the same order; the first call it cannot
// settle (a start reached the limit, or the starts it could try hold no
// match) runs again, whole, on a worker that a stop can leave behind, and
// the rest of the search with it. Over a short subject, or with a pattern
// that repeats nothing, the trial may try every start four times over (and
// one call each once), so the whole search stays on the run's thread
// unless a start takes more than its limit.
constexpr double kTrialSteps = 8e7;
constexpr double kLeastTrialLimit = 3;
// The share of it one call may spend, which a call that the trial cannot
// settle wastes.
constexpr double kCallShare = 4;
// How far past its last start a trial looks for a pattern's required unit.
constexpr PCRE2_SIZE kRequiredNear = 4096;
// The JIT's stack: a match that needs more than its first 32 KiB (a group
// repeated about a thousand times) runs again on one that grows to this,
// reserved, not committed, as it is used.
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMost = std::size_t(1) << 30;

TRegexSearchForTests gSearchForTests = TRegexSearchForTests::Usual;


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
  // Most texts hold no surrogate: a branch-free look settles that quickly,
  // a comparison of eight units at a time where each stays 16 bits wide.
  qsizetype from = 0;
  for (; from < n; from += 256) {
    std::uint16_t any = 0;
    for (qsizetype i = from, end = std::min(n, from + 256); i < end; ++i)
      any |= std::uint16_t(-std::uint16_t((units[i] & 0xF800) == 0xD800));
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

// Compiles a matchable pattern with the fixed settings (UTF-16, any line
// break ends a line) and the given options.
pcre2_code* CompileCode(const QString& matchable, std::uint32_t options) {
  static pcre2_compile_context* context = [] {
    pcre2_compile_context* c = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(c, PCRE2_NEWLINE_ANY);
    return c;
  }();
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(matchable.utf16()), PCRE2_SIZE(matchable.size()),
                                   options, &error, &offset, context);
  if (!code)
    throw ERegexFail{QStringLiteral("Error in regular expression at offset %1: %2")
                         .arg(qulonglong(offset))
                         .arg(ErrorText(error))};
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // the interpreter serves when JIT is unavailable
  return code;
}

// A compiled pattern, with what a trial needs to know of what a start may
// cost.
class TCode {
public:
  TCode(const QString& pattern, std::uint32_t options)
      : FMatchable(Matchable(pattern)), FOptions(options), FCode(CompileCode(FMatchable, options)),
        FReach(Reach(pattern)) {
    std::uint32_t type = 0, unit = 0, all = 0;
    pcre2_pattern_info(FCode, PCRE2_INFO_ALLOPTIONS, &all);
    FAnchored = (all & PCRE2_ANCHORED) != 0;
    pcre2_pattern_info(FCode, PCRE2_INFO_LASTCODETYPE, &type);
    pcre2_pattern_info(FCode, PCRE2_INFO_LASTCODEUNIT, &unit);
    if (type != 0 && unit != 0 && unit < 0x10000) {
      FRequired = char16_t(unit);
      const QChar c(FRequired);
      FRequiredTwin = (c.isUpper() ? c.toLower() : c.toUpper()).unicode();
    }
  }
  ~TCode() {
    pcre2_code_free(FCode);
    pcre2_code_free(FBounded);
  }
  TCode(const TCode&) = delete;
  TCode& operator=(const TCode&) = delete;
  pcre2_code* get() const { return FCode; }
  // The same pattern compiled to take an offset limit, for a call that may
  // try some starts only; compiled so, the JIT's code runs slower (a third
  // at times), so every other call takes the other. Made at its first use,
  // on the run's thread: a worker never asks for it.
  pcre2_code* Bounded() const {
    if (!FBounded) FBounded = CompileCode(FMatchable, FOptions | PCRE2_USE_OFFSET_LIMIT);
    return FBounded;
  }
  // The code units one start may read: for a pattern that repeats nothing
  // about twice its length, else (0) the rest of the subject.
  qsizetype StartReach() const { return FReach; }
  // A literal code unit that every match holds after its first, which the
  // JIT looks for before it tries a start, to the end of the subject where
  // there is none (0: no such unit); and its other case.
  char16_t Required() const { return FRequired; }
  char16_t RequiredTwin() const { return FRequiredTwin; }
  // Whether every call tries its offset only.
  bool Anchored() const { return FAnchored; }

private:
  // Read from the pattern's text, erring towards "repeats": a quantifier,
  // a grapheme cluster (\X), a subroutine call or recursion anywhere, even
  // escaped or in a class.
  static qsizetype Reach(QStringView pattern) {
    for (qsizetype i = 0; i < pattern.size(); ++i) {
      const QChar c = pattern[i], d = i + 1 < pattern.size() ? pattern[i + 1] : QChar();
      if (c == u'*' || c == u'+' || c == u'{') return 0;
      if (c == u'\\' && (d == u'X' || d == u'g')) return 0;
      if (c == u'(' && d == u'?' && i + 2 < pattern.size()) {
        const QChar e = pattern[i + 2];
        if (e == u'R' || e == u'&' || e == u'P' || e == u'+' || e == u'-' || e.isDigit()) return 0;
      }
    }
    return 2 * pattern.size() + 16;
  }

  const QString FMatchable;
  const std::uint32_t FOptions;
  pcre2_code* const FCode;
  mutable pcre2_code* FBounded = nullptr;
  const qsizetype FReach;
  char16_t FRequired = 0;
  char16_t FRequiredTwin = 0;
  bool FAnchored = false;
};

// Shared with a worker, which may outlive the call that compiled it.
using TCodePtr = std::shared_ptr<const TCode>;

// Compiles a pattern with the given options (flags). Recent patterns are
// kept compiled. The run's thread only.
TCodePtr Compile(const QString& pattern, std::uint32_t options) {
  if (pattern.isEmpty())
    throw ERegexFail{QStringLiteral("A regular expression specified in RegEx is required")};
  static QHash<QString, TCodePtr> cache[16];
  QHash<QString, TCodePtr>& slot = cache[options & 15];
  if (auto it = slot.constFind(pattern); it != slot.constEnd()) return it.value();
  std::uint32_t pcreOptions = PCRE2_UTF;
  if (options & 1) pcreOptions |= PCRE2_CASELESS;
  if (options & 2) pcreOptions |= PCRE2_MULTILINE;
  if (options & 4) pcreOptions |= PCRE2_DOTALL;
  if (options & 8) pcreOptions |= PCRE2_NO_AUTO_CAPTURE;
  auto compiled = std::make_shared<const TCode>(pattern, pcreOptions);
  if (slot.size() >= 64) slot.clear();
  slot.insert(pattern, compiled);
  return compiled;
}

// Where a search stands: what it matches and where its next call starts.
// A search that moves to a worker takes it along (texts are shared, not
// copied), so the worker owns everything it reads.
struct TSearchState {
  TCodePtr code;
  QString subject;            // texts are cut from here
  QString matchable;          // and matched here
  std::uint32_t options = 0;  // the built-in's own: not empty, or none
  std::uint32_t retry = 0;    // after an empty match: not empty again there
  PCRE2_SIZE offset = 0;
};

// What a trial on the run's thread may spend: steps at each start, starts
// in all.
struct TTrial {
  std::uint32_t limit;
  PCRE2_SIZE starts;
  PCRE2_SIZE callStarts;  // in one call
};

enum class TFound { Match, None, Undecided };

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
    pcre2_set_offset_limit(FContext, PCRE2_UNSET);
  }
  ~TMatchContext() {
    if (!FStack) return;
    pcre2_jit_stack_assign(FContext, nullptr, nullptr);
    pcre2_jit_stack_free(FStack);
  }
  TMatchContext(const TMatchContext&) = delete;
  TMatchContext& operator=(const TMatchContext&) = delete;
  pcre2_match_context* get() const { return FContext; }
  // The last start a call may try; PCRE2_UNSET for any.
  void SetLastStart(PCRE2_SIZE at) {
    if (at != FLastStart) pcre2_set_offset_limit(FContext, FLastStart = at);
  }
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
  PCRE2_SIZE FLastStart = PCRE2_UNSET;
};

// A search over a subject: each match in turn, as one plain PCRE2 call
// after another gives them.
class TMatcher {
public:
  // With `trial`, on the run's thread, within what it allows; without, the
  // rest of a search on a worker, which ends early once `abandoned`.
  TMatcher(TSearchState state, std::optional<TTrial> trial, const std::atomic<bool>* abandoned)
      : FState(std::move(state)),
        FText(reinterpret_cast<PCRE2_SPTR>(FState.matchable.utf16())),
        FTrial(trial),
        FAbandoned(abandoned),
        FContext(trial ? trial->limit : 0),
        FData(pcre2_match_data_create_from_pattern(FState.code->get(), nullptr)),
        FOvector(FData ? pcre2_get_ovector_pointer(FData) : nullptr),
        FAnchored(FState.code->Anchored()) {
    if (!FData) throw ERegexFail{QStringLiteral("out of memory")};
  }
  ~TMatcher() { pcre2_match_data_free(FData); }
  TMatcher(const TMatcher&) = delete;
  TMatcher& operator=(const TMatcher&) = delete;

  // The next match after the previous one. Undecided only in a trial: the
  // search goes on from here on a worker.
  TFound Next() {
    const auto len = PCRE2_SIZE(FState.matchable.size());
    while (FState.offset <= len) {
      int rc;
      if (FTrial) {
        const std::optional<int> tried = TryCall(len);
        if (!tried) return TFound::Undecided;
        rc = *tried;
      } else {
        rc = Call(PCRE2_UNSET);
        if (FAbandoned && FAbandoned->load(std::memory_order_relaxed)) throw ERegexFail{};
      }
      if (rc == PCRE2_ERROR_NOMATCH) {
        if (!FState.retry) return TFound::None;
        // The empty match at the offset may not repeat: move one character on.
        FState.retry = 0;
        FState.offset += CharLength(FState.offset);
        continue;
      }
      if (rc < 0) throw ERegexFail{ErrorText(rc)};
      FGroups = rc;
      const PCRE2_SIZE* ov = FOvector;
      FStart = ov[0];
      FEnd = std::max(ov[0], ov[1]);
      FState.retry = FEnd == FStart ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
      FState.offset = FEnd;
      return TFound::Match;
    }
    return TFound::None;
  }

  const TSearchState& State() const { return FState; }
  int Start() const { return int(FStart); }
  int End() const { return int(FEnd); }
  int Length() const { return int(FEnd - FStart); }
  QString Text() const { return FState.subject.mid(qsizetype(FStart), qsizetype(FEnd - FStart)); }
  // Group 0 and up to the highest-numbered group that took part.
  int GroupCount() const { return FGroups; }
  // A group's text; empty when it took no part or does not exist.
  QString Group(int i) const {
    if (i < 0 || i >= FGroups) return QString();
    const PCRE2_SIZE* ov = FOvector;
    if (ov[2 * i] == PCRE2_UNSET) return QString();
    return FState.subject.mid(qsizetype(ov[2 * i]), qsizetype(ov[2 * i + 1] - ov[2 * i]));
  }
  int CaptureCount() const {
    std::uint32_t n = 0;
    pcre2_pattern_info(FState.code->get(), PCRE2_INFO_CAPTURECOUNT, &n);
    return int(n);
  }
  int GroupNumber(const QString& name) const {
    return pcre2_substring_number_from_name(FState.code->get(), reinterpret_cast<PCRE2_SPTR>(name.utf16()));
  }
  const QString& Subject() const { return FState.subject; }

private:
  // One PCRE2 call from the offset, trying starts up to `lastStart`; again
  // on a larger JIT stack when the default one ran out.
  int Call(PCRE2_SIZE lastStart) {
    const bool bounded = lastStart != PCRE2_UNSET;
    pcre2_code* const code = bounded ? FState.code->Bounded() : FState.code->get();
    FContext.SetLastStart(lastStart);
    // The matchable copy is valid UTF-16, so PCRE2 need not check it on every call.
    const std::uint32_t options = FState.options | FState.retry | PCRE2_NO_UTF_CHECK;
    for (;;) {
      const int rc = pcre2_match(code, FText, PCRE2_SIZE(FState.matchable.size()), FState.offset, options, FData,
                                 FContext.get());
      if (rc == PCRE2_ERROR_JIT_STACKLIMIT && FContext.GrowStack()) continue;
      return rc;
    }
  }

  // A call within the trial; none when its answer without the trial's
  // bounds is unknown.
  std::optional<int> TryCall(PCRE2_SIZE len) {
    if (FTried + 1 >= FTrial->starts) return std::nullopt;
    PCRE2_SIZE window = std::min(FTrial->starts - FTried - 1, FTrial->callStarts);
    if (gSearchForTests == TRegexSearchForTests::FewStarts) window = 1 + FState.offset % 5;
    // A call from the offset tries starts up to the offset limit, which the
    // JIT takes for one more start where it parts a CR LF or a surrogate
    // pair: it is moved back off the pair, never on.
    PCRE2_SIZE last = FState.offset + window - 1;
    // An anchored call (a retry too) tries the offset only.
    const bool oneStart = FState.retry || FAnchored;
    const bool toEnd = last >= len || oneStart;
    if (!toEnd && last > FState.offset && PartsPair(last)) --last;
    // Where the required unit is far, the JIT would look for it that far,
    // and a worker would look again.
    if (!toEnd && !RequiredNear(last + kRequiredNear)) return std::nullopt;
    const int rc = Call(toEnd ? PCRE2_UNSET : last);
    if (rc == PCRE2_ERROR_MATCHLIMIT) return std::nullopt;
    if (rc == PCRE2_ERROR_NOMATCH && !toEnd) return std::nullopt;
    // A match starts no sooner than where it was tried (\K only moves it
    // on), so the starts counted from it are the starts tried or more.
    const PCRE2_SIZE starts =
        oneStart ? 1 : rc >= 0 ? FOvector[0] - FState.offset + 1 : window;
    FTried += 1 + starts;
    return rc;
  }

  // Whether the pattern's required unit, in either case, lies between the
  // offset and `to` (or it has none).
  bool RequiredNear(PCRE2_SIZE to) const {
    const char16_t r = FState.code->Required(), twin = FState.code->RequiredTwin();
    if (!r) return true;
    const QStringView text = FState.matchable;
    const qsizetype from = qsizetype(FState.offset), end = qsizetype(std::min<PCRE2_SIZE>(to, text.size()));
    // Mostly it is a few units on: looked for there one by one first.
    for (qsizetype i = from, first = std::min(end, from + 32); i < first; ++i)
      if (text[i] == r || text[i] == twin) return true;
    const QStringView rest = text.sliced(std::min(end, from + 32)).first(std::max<qsizetype>(0, end - from - 32));
    return rest.contains(QChar(r)) || (twin != r && rest.contains(QChar(twin)));
  }

  // Whether `at` lies inside a CR LF or a surrogate pair.
  bool PartsPair(PCRE2_SIZE at) const {
    const QStringView text = FState.matchable;
    if (at == 0 || at >= PCRE2_SIZE(text.size())) return false;
    const QChar c = text[qsizetype(at - 1)], d = text[qsizetype(at)];
    return (c == u'\r' && d == u'\n') || (c.isHighSurrogate() && d.isLowSurrogate());
  }
  PCRE2_SIZE CharLength(PCRE2_SIZE at) const { return PartsPair(at + 1) ? 2 : 1; }

  TSearchState FState;
  const PCRE2_SPTR FText;
  const std::optional<TTrial> FTrial;
  const std::atomic<bool>* FAbandoned;
  TMatchContext FContext;
  pcre2_match_data* FData;
  const PCRE2_SIZE* FOvector;  // FData's
  const bool FAnchored;
  PCRE2_SIZE FTried = 0;  // starts a trial spent, as counted above
  PCRE2_SIZE FStart = 0;
  PCRE2_SIZE FEnd = 0;
  int FGroups = 0;
};

// What a trial over `length` code units may spend; none when a search goes
// straight to a worker.
std::optional<TTrial> TrialFor(qsizetype length, const TCode& code) {
  if (gSearchForTests == TRegexSearchForTests::OnWorker) return std::nullopt;
  const double n = double(std::max<qsizetype>(length, 16));
  const double reach = code.StartReach() ? std::min(n, double(code.StartReach())) : n;
  const double limit = kTrialSteps / (4 * n * reach);
  const auto all = PCRE2_SIZE(length) + 1;  // the starts of a subject, its end included
  if (gSearchForTests == TRegexSearchForTests::LimitOfOne) return TTrial{1, 4 * all, all};
  if (gSearchForTests == TRegexSearchForTests::FewStarts)
    return TTrial{std::uint32_t(std::clamp(limit, kLeastTrialLimit, 1e7)), PCRE2_SIZE(1) << 62, all};
  // Where the limit allows it, every start four times over, each call all.
  if (limit >= kLeastTrialLimit) return TTrial{std::uint32_t(std::min(limit, 1e7)), 4 * all, all};
  const double starts = kTrialSteps / (kLeastTrialLimit * reach);
  if (starts < 2) return std::nullopt;
  // Where a start may read the rest of the subject, the first starts cost
  // the most: a call that the trial cannot settle tries a 64th of them at
  // most, which one search tries too, so that it wastes little of one.
  const double callStarts = std::min(starts / kCallShare, code.StartReach() ? starts : n / 64);
  return TTrial{std::uint32_t(kLeastTrialLimit), PCRE2_SIZE(starts), PCRE2_SIZE(callStarts) + 1};
}

// Runs a collector (below) over the matches of a pattern in a subject.
// Built-ins without flags refuse empty matches; with flags they count. A
// search that moves to a worker takes the collector along by value.
template <class C>
auto Search(const QString& pattern, const QString& subject, bool hasFlags, double flags, C collector)
    -> decltype(std::move(collector).Finish(subject)) {
  using R = decltype(std::move(collector).Finish(subject));
  TSearchState state{Compile(pattern, hasFlags ? RegexOptionsFromFlags(flags) : 0), subject, Matchable(subject),
                     hasFlags ? 0u : std::uint32_t(PCRE2_NOTEMPTY)};
  if (const std::optional<TTrial> trial = TrialFor(subject.size(), *state.code)) {
    TMatcher m(std::move(state), trial, nullptr);
    for (;;) {
      const TFound found = m.Next();
      if (found == TFound::Undecided) break;
      if (found == TFound::None || !collector.Take(m)) return std::move(collector).Finish(subject);
    }
    state = m.State();
  }
  auto result = std::make_shared<R>();
  const bool done = RunOffThreadUnlessStopped(
      [state = std::move(state), collector = std::move(collector), result](const std::atomic<bool>& abandoned) mutable {
        TMatcher m(std::move(state), std::nullopt, &abandoned);
        while (m.Next() == TFound::Match && collector.Take(m)) {
        }
        *result = std::move(collector).Finish(m.Subject());
      });
  if (!done) throw ERegexFail{};
  return std::move(*result);
}

// Collectors: what a built-in makes of a search's matches, taken one by
// one (Take: false when it wants no more), then finished with the subject.

// The built-ins that read the first match only: `make` gives the result
// from it, or from none (nullptr).
template <class F>
class TFirstMatch {
public:
  using R = std::invoke_result_t<F, const TMatcher*>;
  explicit TFirstMatch(F make) : FMake(std::move(make)) {}
  bool Take(const TMatcher& m) {
    FResult = FMake(&m);
    FFound = true;
    return false;
  }
  R Finish(const QString&) && { return FFound ? std::move(FResult) : FMake(nullptr); }

private:
  F FMake;
  R FResult{};
  bool FFound = false;
};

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
template <bool Flags, class C>
auto SearchOf(TArgs a, std::size_t flagsAt, C collector) {
  return Search(a[0].s, a[1].s, Flags, Flags ? a[flagsAt].n : 0, std::move(collector));
}

template <bool Flags, class F>
auto FirstOf(TArgs a, std::size_t flagsAt, F make) {
  return SearchOf<Flags>(a, flagsAt, TFirstMatch<F>(std::move(make)));
}

template <bool Flags>
TAsmData Match(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    return Num(FirstOf<Flags>(a, 2, [](const TMatcher* m) { return m ? 1 : 0; }));
  });
}

template <bool Flags>
TAsmData MatchFull(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    return Num(FirstOf<Flags>(a, 2, [](const TMatcher* m) {
      return m && m->Start() == 0 && m->End() == m->Subject().size() ? 1 : 0;
    }));
  });
}

template <bool Flags>
TAsmData Find(TArgs a) {
  return Guarded(Txt(QString()), [&] {
    if (!Enough<2, Flags>(a)) return Txt(QString());
    return Txt(FirstOf<Flags>(a, 2, [](const TMatcher* m) { return m ? m->Text() : QString(); }));
  });
}

template <bool Flags>
TAsmData FindPos(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    return Num(FirstOf<Flags>(a, 2, [](const TMatcher* m) { return m ? m->Start() + 1 : 0; }));
  });
}

template <bool Flags>
TAsmData FindLen(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    return Num(FirstOf<Flags>(a, 2, [](const TMatcher* m) { return m ? m->Length() : 0; }));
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

struct TMatchTexts {
  QStringList items;
  bool Take(const TMatcher& m) {
    items.append(m.Text());
    return true;
  }
  QStringList Finish(const QString&) && { return std::move(items); }
};

template <bool Flags>
TAsmData FindAll(TArgs a) {
  return ListResult(a, Flags ? 3 : 2, [&] { return SearchOf<Flags>(a, 2, TMatchTexts{}); });
}

struct TMatchCount {
  double n = 0;
  bool Take(const TMatcher&) {
    ++n;
    return true;
  }
  double Finish(const QString&) && { return n; }
};

template <bool Flags>
TAsmData Count(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    return Num(SearchOf<Flags>(a, 2, TMatchCount{}));
  });
}

// The text with every match replaced by the expanded replacement.
struct TReplaced {
  QString replacement;
  QString out;
  int last = 0;
  bool Take(const TMatcher& m) {
    out += QStringView(m.Subject()).mid(last, m.Start() - last);
    out += Expand(replacement, m);
    last = m.End();
    return true;
  }
  QString Finish(const QString& text) && {
    out += QStringView(text).mid(last);
    return std::move(out);
  }
};

template <bool Flags>
TAsmData Replace(TArgs a) {
  if (!Enough<3, Flags>(a)) return Txt(a.size() >= 2 ? a[1].s : QString());
  return Guarded(Txt(a[1].s), [&] { return Txt(SearchOf<Flags>(a, 3, TReplaced{a[2].s, {}, 0})); });
}

template <bool Flags>
TAsmData ReplaceFirst(TArgs a) {
  if (!Enough<3, Flags>(a)) return Txt(a.size() >= 2 ? a[1].s : QString());
  return Guarded(Txt(a[1].s), [&] {
    return Txt(FirstOf<Flags>(a, 3, [replacement = a[2].s, text = a[1].s](const TMatcher* m) {
      if (!m) return text;
      return QString(text.left(m->Start()) + replacement + text.mid(m->End()));
    }));
  });
}

// The pieces between matches, each match's highest group that took part
// among them.
struct TSplitPieces {
  QStringList items;
  int last = 0;
  bool Take(const TMatcher& m) {
    items.append(m.Subject().mid(last, m.Start() - last));
    if (m.GroupCount() > 1) items.append(m.Group(m.GroupCount() - 1));
    last = m.End();
    return true;
  }
  QStringList Finish(const QString& text) && {
    if (text.isEmpty()) return {};
    items.append(text.mid(last));
    return std::move(items);
  }
};

template <bool Flags>
TAsmData Split(TArgs a) {
  return ListResult(a, Flags ? 3 : 2, [&] { return SearchOf<Flags>(a, 2, TSplitPieces{}); });
}

template <bool Flags>
TAsmData Groups(TArgs a) {
  return ListResult(a, Flags ? 3 : 2, [&] {
    return FirstOf<Flags>(a, 2, [](const TMatcher* m) {
      QStringList items;
      for (int i = 0; m && i < m->GroupCount(); ++i) items.append(m->Group(i));
      return items;
    });
  });
}

template <bool Flags>
TAsmData Group(TArgs a) {
  return Guarded(Txt(QString()), [&] {
    if (!Enough<3, Flags>(a)) return Txt(QString());
    return Txt(FirstOf<Flags>(a, 3, [index = RoundToInt32(a[2].n)](const TMatcher* m) {
      return m ? m->Group(index) : QString();
    }));
  });
}

TAsmData GroupCount(TArgs a) {
  return Guarded(Num(0), [&] {
    if (a.size() < 2) return Num(0);
    return Num(FirstOf<false>(a, 2, [](const TMatcher* m) { return m ? m->GroupCount() : 0; }));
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
