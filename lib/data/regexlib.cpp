#include "lib/data/regexlib.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>

#include "core/interrupt.h"
#include "core/numtext.h"
#include "core/offthread.h"
#include "lib/runtime/strlistlib.h"

namespace {

// Thrown when a pattern does not compile, a match fails inside PCRE2 or a
// stop cuts a search short; the built-in then gives its empty result.
struct ERegexFail {
  QString message;
};

// A search runs first on the run's thread as a trial, in calls whose every
// start may take so many steps (a match limit). PCRE2 counts the limit
// afresh at every start, and between two counts it may read the rest of the
// subject (a pattern that repeats nothing, about its own length), so a
// start costs up to limit x that reach, and a call the sum over its starts.
// Where the sum over every start of the subject fits kTrialSteps (some tens
// of milliseconds at most whatever the pattern; for a pattern that may read
// the rest, a subject of up to about 10,300 code units), each call may try
// every start to the end, so the whole search stays on the run's thread
// unless a start takes more than its limit. Over a longer subject a call
// tries the starts that fit kTrialCallSteps (an offset limit), and the
// first call that finds no match there ends the trial: where each start's
// outcome stands alone its starts are settled and the search goes on from
// the next one on a worker, which else tries them again. More such calls
// would each look again for what the JIT keeps only within one call (its
// required unit, how far a .* may reach), where one search looks once. The
// trial finds what one plain PCRE2 call from the previous match's end
// finds, since it tries the same starts in the same order; where it cannot
// go on (a start reached the limit, the steps ran out, no match in a call's
// starts), the rest of the search runs on a worker that a stop can leave
// behind. A stop is asked for between calls.
constexpr double kTrialSteps = 1.6e8;
constexpr double kTrialCallSteps = kTrialSteps / 4;
constexpr double kLeastTrialLimit = 3;
// Where a start's outcome does not stand alone and a start may read the
// rest of the subject, a call tries a 64th of the subject's starts at most,
// which one search tries too, so that it wastes little of one. A call whose
// pattern's required unit is not within kRequiredNear units of its last
// start goes to the worker at once: the JIT would look for the unit to the
// end, and the worker again.
constexpr double kUnsettledShare = 64;
constexpr PCRE2_SIZE kRequiredNear = 4096;
// The JIT looks for a pattern's required unit from a start to the end of
// the subject where the rest is shorter than 200,000 code units (100,000
// in older versions), and ends the call when it is not there. Where it is
// not, within this many, a call may try every start to the end: it
// answers for all of them at the cost of one look.
constexpr PCRE2_SIZE kRequiredLookedFor = 65536;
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
        FReach(Reach(pattern)), FStartsStandAlone(StartsStandAlone(pattern)) {
    std::uint32_t type = 0, unit = 0, all = 0;
    std::size_t jitSize = 0;
    pcre2_pattern_info(FCode, PCRE2_INFO_ALLOPTIONS, &all);
    FAnchored = (all & PCRE2_ANCHORED) != 0;
    pcre2_pattern_info(FCode, PCRE2_INFO_FIRSTCODETYPE, &type);
    FStartsAtLines = type == 2;
    pcre2_pattern_info(FCode, PCRE2_INFO_JITSIZE, &jitSize);
    FJitted = jitSize > 0;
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
  // Whether a start's outcome stands alone: none ends the whole search or
  // moves the next start ((*COMMIT), (*SKIP)), and none depends on where
  // the call began (\G, (*NOTEMPTY_ATSTART)). Then a call that finds no
  // match within its offset limit answers for the starts before it.
  bool StartsStandAlone() const { return FStartsStandAlone; }
  // Whether a call tries its offset and then only the starts after a line
  // end (a pattern that begins with ^ in multi-line mode, or with .*). The
  // JIT of PCRE2 10.42 mishandles an offset limit for such a pattern: it
  // misses starts and finds matches that are not there, so a call of it
  // never takes one.
  bool StartsAtLines() const { return FStartsAtLines; }
  // Whether the JIT runs it (not the interpreter).
  bool Jitted() const { return FJitted; }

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
  // Read from the pattern's text, erring towards "does not": anywhere,
  // even escaped or in a class.
  static bool StartsStandAlone(const QString& pattern) {
    for (const char* item : {"\\G", "(*COMMIT", "(*SKIP", "(*NOTEMPTY_ATSTART"})
      if (pattern.contains(QLatin1String(item))) return false;
    return true;
  }

  const QString FMatchable;
  const std::uint32_t FOptions;
  pcre2_code* const FCode;
  mutable pcre2_code* FBounded = nullptr;
  const qsizetype FReach;
  const bool FStartsStandAlone;
  char16_t FRequired = 0;
  char16_t FRequiredTwin = 0;
  bool FAnchored = false;
  bool FStartsAtLines = false;
  bool FJitted = false;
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

// What the starts of a subject may read: the rest of the subject from each
// (at least a unit), or no more than `most` units where that is less.
struct TStartReach {
  double length;  // of the subject
  double most;    // 0: the rest

  // What `count` starts from `first` may read in all. (Positions convert
  // signed: an unsigned 64-bit one takes several instructions, which a
  // count of many short matches paid at every match.)
  double Of(PCRE2_SIZE first, PCRE2_SIZE count) const {
    const double rest = length - double(qsizetype(first)) + 1, n = double(qsizetype(count));
    return most ? n * std::min(most, rest) : n * rest - n * (n - 1) / 2;
  }
  // The most starts from `first` (to the subject's end at most) that may
  // read `reach` in all.
  PCRE2_SIZE Within(PCRE2_SIZE first, double reach) const {
    const double rest = length - double(qsizetype(first)) + 1;  // also the starts left
    double n;
    if (most) {
      n = std::floor(reach / std::min(most, rest));
    } else {
      // n x rest - n (n - 1) / 2 = reach, for the smaller n.
      const double b = 2 * rest + 1, d = b * b - 8 * reach;
      n = d <= 0 ? rest : std::floor((b - std::sqrt(d)) / 2);
    }
    return PCRE2_SIZE(std::clamp(n, 0.0, rest));
  }
};

// What a trial on the run's thread may spend: steps at each start, and
// steps x reach in all and in one call; whether each call may try every
// start to the end. It may where the whole search fits the trial: the
// starts its calls try lie apart, so together they cost what the subject's
// starts may, and need no counting, which at every match of a count of
// short matches would cost a third of one search; the one-start calls after
// an empty match are counted, within as much again.
struct TTrial {
  std::uint32_t limit;
  double steps;
  double callSteps;
  TStartReach reach;
  bool toEnd;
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
        if (!TryCall(len, rc)) return TFound::Undecided;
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

  // A call within the trial, answered in `rc`; false when its answer
  // without the trial's bounds is unknown, and the search goes on from the
  // offset, where the call may have settled some starts, on a worker.
  bool TryCall(PCRE2_SIZE len, int& rc) {
    const TCode& code = *FState.code;
    const TStartReach& reach = FTrial->reach;
    const double limit = FTrial->limit;
    const PCRE2_SIZE offset = FState.offset;
    if (FSpent - FAskedAt >= FTrial->callSteps / 2) {
      FAskedAt = FSpent;
      if (CutShortByStop()) throw ERegexFail{};
    }
    // An anchored call (a retry too) tries the offset only, which no more
    // than a call's steps may cost (TrialFor).
    if (FState.retry || FAnchored) {
      const double cost = limit * reach.Of(offset, 1);
      if (FSpent + cost > FTrial->steps) return false;
      rc = Call(PCRE2_UNSET);
      FSpent += cost;
      return rc != PCRE2_ERROR_MATCHLIMIT;
    }
    if (FTrial->toEnd || code.StartsAtLines()) return TryToEnd(len, rc);
    // The calls after a match keep to the starts the call before them might
    // have tried, which the steps left allow.
    PCRE2_SIZE last = FLastStart;
    if (last == PCRE2_UNSET || last <= offset) {
      PCRE2_SIZE window = reach.Within(offset, StepsLeft() / limit);
      if (!code.StartsStandAlone() && !reach.most)
        window = std::min(window, PCRE2_SIZE(double(len + 1) / kUnsettledShare) + 1);
      if (gSearchForTests == TRegexSearchForTests::FewStarts) window = 1 + offset % 5;
      if (window == 0) return false;
      // A call from the offset tries the starts before its offset limit,
      // and at times the start at it, which then comes first on the worker:
      // so a limit is a start, never the second unit of a CR LF or of a
      // surrogate pair, and above the offset.
      last = offset + std::max<PCRE2_SIZE>(window, 2) - 1;
      if (PartsPair(last)) last = last - 1 > offset ? last - 1 : last + 1;
      FLastStart = last;
    }
    if (last >= len || RequiredNowhere(len)) return TryToEnd(len, rc);
    if (!RequiredNear(last + kRequiredNear)) return false;
    rc = Call(last);
    if (rc == PCRE2_ERROR_MATCHLIMIT) return false;
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (code.StartsStandAlone()) FState.offset = last;
      return false;
    }
    FSpent += limit * reach.Of(offset, rc >= 0 ? StartsTo(FOvector[0]) : last - offset + 1);
    return true;
  }

  // A call that may try every start from the offset to the end, where the
  // trial allows it or the JIT answers for them all at the cost of one look
  // (RequiredNowhere). A pattern that starts at lines, which no offset
  // limit may cut short, has no other call.
  bool TryToEnd(PCRE2_SIZE len, int& rc) {
    if (FTrial->toEnd) {
      rc = Call(PCRE2_UNSET);
      return rc != PCRE2_ERROR_MATCHLIMIT;
    }
    const TStartReach& reach = FTrial->reach;
    const double limit = FTrial->limit;
    const PCRE2_SIZE offset = FState.offset;
    const bool fits = limit * reach.Of(offset, len - offset + 1) <= StepsLeft();
    const bool looked = !fits && RequiredNowhere(len);
    if (!fits && !looked) return false;
    rc = Call(PCRE2_UNSET);
    if (rc == PCRE2_ERROR_MATCHLIMIT) return false;
    FSpent += limit * reach.Of(offset, looked ? 1 : rc >= 0 ? StartsTo(FOvector[0]) : len - offset + 1);
    return true;
  }

  // What the next call of a trial may spend.
  double StepsLeft() const { return std::min(FTrial->callSteps, FTrial->steps - FSpent); }

  // The starts from the offset to `at`, both included. A match starts no
  // sooner than where it was tried (\K only moves it on), so the starts
  // counted to it are the starts tried or more.
  PCRE2_SIZE StartsTo(PCRE2_SIZE at) const { return at - FState.offset + 1; }

  // Whether the pattern has a required unit that lies nowhere from the
  // offset to the end, which the JIT looks for there (kRequiredLookedFor).
  bool RequiredNowhere(PCRE2_SIZE len) {
    const TCode& code = *FState.code;
    return code.Required() && code.Jitted() && len - FState.offset <= kRequiredLookedFor &&
           RequiredBefore(len) == PCRE2_UNSET;
  }

  // Whether the pattern's required unit lies between the offset and `to`
  // (or it has none).
  bool RequiredNear(PCRE2_SIZE to) { return !FState.code->Required() || RequiredBefore(to) != PCRE2_UNSET; }

  // The first place of the pattern's required unit, in either case, from
  // the offset to before `to`; unset where there is none. The offset never
  // moves back in a search, so each unit is looked at once.
  PCRE2_SIZE RequiredBefore(PCRE2_SIZE to) {
    const QStringView text = FState.matchable;
    const PCRE2_SIZE offset = FState.offset;
    to = std::min<PCRE2_SIZE>(to, PCRE2_SIZE(text.size()));
    if (FRequiredAt != PCRE2_UNSET && FRequiredAt < offset) {
      FRequiredAt = PCRE2_UNSET;
      FRequiredLookedTo = offset;
    }
    if (FRequiredAt == PCRE2_UNSET && FRequiredLookedTo < to) {
      const PCRE2_SIZE from = std::max(FRequiredLookedTo, offset);
      const QStringView part = text.sliced(qsizetype(from), qsizetype(to - from));
      const char16_t r = FState.code->Required(), twin = FState.code->RequiredTwin();
      qsizetype at = part.indexOf(QChar(r));
      if (twin != r) {
        const qsizetype other = (at < 0 ? part : part.first(at)).indexOf(QChar(twin));
        if (other >= 0) at = other;
      }
      FRequiredAt = at < 0 ? PCRE2_UNSET : from + PCRE2_SIZE(at);
      FRequiredLookedTo = to;
    }
    return FRequiredAt < to ? FRequiredAt : PCRE2_UNSET;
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
  double FSpent = 0;    // steps x reach a trial spent, as counted above
  PCRE2_SIZE FLastStart = PCRE2_UNSET;  // the last start of a trial's call
  double FAskedAt = 0;  // FSpent when a stop was last asked for
  // The required unit's next place from the offset, where it was found;
  // unset, it lies nowhere from the offset to where it was looked for.
  PCRE2_SIZE FRequiredAt = PCRE2_UNSET;
  PCRE2_SIZE FRequiredLookedTo = 0;
  PCRE2_SIZE FStart = 0;
  PCRE2_SIZE FEnd = 0;
  int FGroups = 0;
};

// What a trial over `length` code units may spend; none when a search goes
// straight to a worker.
std::optional<TTrial> TrialFor(qsizetype length, const TCode& code) {
  if (gSearchForTests == TRegexSearchForTests::OnWorker) return std::nullopt;
  const TStartReach reach{double(length), double(code.StartReach())};
  const double all = reach.Of(0, PCRE2_SIZE(length) + 1);  // a subject's starts, its end included
  if (gSearchForTests == TRegexSearchForTests::LimitOfOne) return TTrial{1, 1e300, 1e300, reach, true};
  const double limit = std::clamp(kTrialSteps / all, kLeastTrialLimit, 1e7);
  if (gSearchForTests == TRegexSearchForTests::FewStarts)
    return TTrial{std::uint32_t(limit), 1e300, 1e300, reach, false};
  if (limit * all <= kTrialSteps) return TTrial{std::uint32_t(limit), kTrialSteps, kTrialSteps, reach, true};
  if (limit * reach.Of(0, 1) > kTrialCallSteps) return std::nullopt;
  return TTrial{std::uint32_t(limit), kTrialSteps, kTrialCallSteps, reach, false};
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
