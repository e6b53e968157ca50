#include "lib/data/regexlib.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

#include "core/numtext.h"
#include "core/offthread.h"
#include "lib/runtime/strlistlib.h"

namespace {

// Thrown when a pattern does not compile, a match fails inside PCRE2 or a
// stop cuts a search short; the built-in then gives its empty result.
struct ERegexFail {
  QString message;
};

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A search runs first on the run's thread as a trial, whose calls a stop
// waits for, and hands what is left to a worker, which a stop leaves
// behind. Nothing tells before a call how long it will take (PCRE2's match
// limit counts backtracking, not reading: a lookahead over .* or \X over
// flags may read the rest of the subject many times for one counted step),
// so the trial sizes its calls from the time its earlier calls took, and
// bounds what a call's starts may read where that time cannot tell:
//  - where the rest is short (the starts that may match x the rest x the
//    rest within kBlindReads: up to 406 units) it calls to the end as one
//    search does and times nothing, since a start that reads the rest as
//    often as the rest is long stays within some tens of milliseconds;
//  - else its first call tries the starts that fit kBlindReads so counted
//    (one past 8,192 units; none of a pattern that holds \X, which then
//    goes to a worker at once, as does a search whose starts x the rest
//    pass kMostWindows calls of kWindowReads: past about 253,000 units);
//  - each later call tries as many units' starts as fit kCallTime at the
//    time a unit took so far, and no more than kWindowReads allows where
//    each reads the rest (a stretch of costly starts after cheap ones);
//    a call whose starts reach the last that may match (before the last
//    required unit, where the JIT looks for it) goes to the end;
//  - a call that finds no match among its starts settles them where each
//    start's outcome stands alone, else the next call tries them again
//    with twice as many;
//  - a pattern that starts at lines tries its offset, then line starts
//    only: its calls end at line starts (elsewhere PCRE2 10.42's JIT cuts
//    a leading .* short at an offset limit), or, where only a CR LF ends a
//    line, are anchored calls at each line start;
//  - it hands over once it has spent kTrialTime (looked at every
//    kLookEvery calls and at the end of every call it sized), at a start
//    that takes more steps than its match limit allows (TrialMatchLimit),
//    and for a pattern tried at line starts one by one whose starts do
//    not stand alone where no blind call fits.
// The trial finds what one plain PCRE2 call from the previous match's end
// finds: it tries the same starts in the same order. A stop waits for its
// calls, which take about kTrialTime together at most, but for a stretch
// of starts that cost far more than those before them, which may take
// some tenths of a second.
constexpr double kBlindReads = double(1 << 26);
constexpr double kWindowReads = 2.5e8;
constexpr double kMostWindows = 256;
constexpr auto kCallTime = std::chrono::nanoseconds(500us);
constexpr auto kTrialTime = std::chrono::nanoseconds(2ms);
// A start may take this many steps over this many units (some tens of
// milliseconds where each step reads the rest), and no more than
// kTrialMostSteps.
constexpr double kTrialStepReads = double(1 << 26);
constexpr std::uint32_t kTrialMostSteps = 100000;
constexpr unsigned kLookEvery = 64;
// How far the JIT looks for a pattern's required unit from a start: to
// the end of the subject where the rest is shorter than this, ending the
// call when the unit is not there, so that no start after its last place
// is tried. 200,000 code units from PCRE2 10.42 on (measured here), else
// 100,000.
qsizetype RequiredLookedFor() {
  static const qsizetype units = [] {
    PCRE2_UCHAR version[64] = {};
    pcre2_config(PCRE2_CONFIG_VERSION, version);
    const QStringList parts = QString::fromUtf16(reinterpret_cast<const char16_t*>(version)).split(u'.');
    const int major = parts.value(0).toInt(), minor = parts.value(1).section(u' ', 0, 0).toInt();
    return major > 10 || (major == 10 && minor >= 42) ? 200000 : 100000;
  }();
  return units;
}
// The JIT's stack: a match that needs more than its first 32 KiB (a group
// repeated about a thousand times) runs again on one that grows to this,
// reserved, not committed, as it is used.
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMost = std::size_t(1) << 30;

TRegexSearchForTests gSearchForTests = TRegexSearchForTests::Usual;
std::atomic<int> gHandOvers{0};

QString ErrorText(int code) {
  PCRE2_UCHAR buf[256];
  const int n = pcre2_get_error_message(code, buf, 256);
  return n < 0 ? QStringLiteral("error %1").arg(code)
               : QString::fromUtf16(reinterpret_cast<const char16_t*>(buf), n);
}

// Qt's hash of a text under its per-process seed (the look-up of a
// compiled pattern) leaves the upper halves of the vector registers in
// use on a CPU with AVX, and every SSE instruction after it then waits on
// them until they are cleared: the scans below ran four times slower.
void ClearUpperVectorHalves() {
#if defined(__x86_64__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) asm volatile("vzeroupper" ::: "memory");
#endif
}

// Scans of a text in blocks with no branch per unit, which the compiler
// turns into vector compares in lanes that stay 16 bits wide.
constexpr qsizetype kScanBlock = 256;

inline std::uint16_t Mask(bool b) { return std::uint16_t(-std::uint16_t(b)); }

// The first lone surrogate at or after `from` (a high one not followed by
// a low one, or a low one not after a high one); -1 where there is none.
// Where a block holds a surrogate at all, each unit's highness is compared
// with its neighbour's lowness; only a block where they differ is looked
// at unit by unit.
qsizetype NextLoneSurrogate(const char16_t* u, qsizetype n, qsizetype from) {
  const auto high = [&](qsizetype i) { return i >= 0 && i < n && (u[i] & 0xFC00) == 0xD800; };
  const auto low = [&](qsizetype i) { return i >= 0 && i < n && (u[i] & 0xFC00) == 0xDC00; };
  for (qsizetype at = from; at < n; at += kScanBlock) {
    const qsizetype to = std::min(n, at + kScanBlock);
    std::uint16_t any = 0;
    for (qsizetype i = at; i < to; ++i) any |= Mask((u[i] & 0xF800) == 0xD800);
    if (!any) continue;
    std::uint16_t odd = Mask(low(at) && !high(at - 1)) | Mask(high(to - 1) && !low(to));
    for (qsizetype i = at; i < to - 1; ++i)
      odd |= Mask((u[i] & 0xFC00) == 0xD800) ^ Mask((u[i + 1] & 0xFC00) == 0xDC00);
    if (!odd) continue;
    for (qsizetype i = at; i < to; ++i)
      if ((high(i) && !low(i + 1)) || (low(i) && !high(i - 1))) return i;
  }
  return -1;
}

// The last place of `a` or `b` in the text; -1 where neither is.
qsizetype LastOf(const char16_t* u, qsizetype n, char16_t a, char16_t b) {
  for (qsizetype to = n; to > 0; to -= kScanBlock) {
    const qsizetype from = std::max<qsizetype>(0, to - kScanBlock);
    std::uint16_t hit = 0;
    for (qsizetype i = from; i < to; ++i) hit |= Mask(u[i] == a) | Mask(u[i] == b);
    if (hit)
      for (qsizetype i = to - 1;; --i)
        if (u[i] == a || u[i] == b) return i;
  }
  return -1;
}

// PCRE2 takes a lone surrogate for no character at all: "." skips it and an
// escaped text holding one does not match itself. Patterns and subjects are
// therefore matched as a copy of the same length in which each lone
// surrogate stands for itself as a private-use character (U+D800..U+DFFF
// become U+E800..U+EFFF), so positions stay those of the original, from
// which every returned text is cut, and one lone surrogate never matches
// another (as U+FFFD for all of them would). Without a lone surrogate the
// text itself is used, uncopied: the marked copy is null.
QString LoneSurrogatesMarked(const QString& text) {
  const char16_t* u = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype n = text.size();
  qsizetype at = NextLoneSurrogate(u, n, 0);
  if (at < 0) return QString();
  QString out(text.constData(), n);
  char16_t* o = reinterpret_cast<char16_t*>(out.data());
  for (; at >= 0; at = NextLoneSurrogate(u, n, at + 1)) o[at] = char16_t(u[at] + 0x1000);
  return out;
}

QString Matchable(const QString& text) {
  QString marked = LoneSurrogatesMarked(text);
  return marked.isNull() ? text : marked;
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

// A compiled pattern, with what a trial needs to know of its starts.
class TCode {
public:
  TCode(const QString& pattern, std::uint32_t options)
      : FMatchable(Matchable(pattern)), FOptions(options), FCode(CompileCode(FMatchable, options)),
        FStartsStandAlone(StartsStandAlone(pattern)),
        FReadsAtEveryCluster(pattern.contains(QLatin1String("\\X"))) {
    std::uint32_t type = 0, unit = 0, all = 0;
    std::size_t jitSize = 0;
    pcre2_pattern_info(FCode, PCRE2_INFO_ALLOPTIONS, &all);
    FAnchored = (all & PCRE2_ANCHORED) != 0;
    pcre2_pattern_info(FCode, PCRE2_INFO_FIRSTCODETYPE, &type);
    FStartsAtLines = type == 2;
    pcre2_pattern_info(FCode, PCRE2_INFO_NEWLINE, &FNewline);
    pcre2_pattern_info(FCode, PCRE2_INFO_JITSIZE, &jitSize);
    pcre2_pattern_info(FCode, PCRE2_INFO_LASTCODETYPE, &type);
    pcre2_pattern_info(FCode, PCRE2_INFO_LASTCODEUNIT, &unit);
    if (jitSize > 0 && !(all & PCRE2_NO_START_OPTIMIZE) && type != 0 && unit != 0 && unit < 0x10000) {
      FRequired = char16_t(unit);
      const QChar c(FRequired);
      FRequiredTwin = (c.isUpper() ? c.toLower() : c.toUpper()).unicode();
    }
  }
  ~TCode() {
    pcre2_code_free(FCode);
    pcre2_code_free(FBounded);
    pcre2_code_free(FAnchoredCode);
  }
  TCode(const TCode&) = delete;
  TCode& operator=(const TCode&) = delete;
  pcre2_code* get() const { return FCode; }
  // The same pattern compiled to take an offset limit, for a call that may
  // try some starts only. Made at its first use, on the run's thread: a
  // worker never asks for it.
  pcre2_code* Bounded() const {
    if (!FBounded) FBounded = CompileCode(FMatchable, FOptions | PCRE2_USE_OFFSET_LIMIT);
    return FBounded;
  }
  // The same pattern compiled to try its offset only, for a call that
  // tries one line start: PCRE2_ANCHORED given at match time would leave
  // the JIT's code for the interpreter. Without the look for the required
  // unit, which would read on to it at every line. Made as Bounded is.
  pcre2_code* AnchoredCode() const {
    if (!FAnchoredCode) FAnchoredCode = CompileCode(FMatchable, FOptions | PCRE2_ANCHORED | PCRE2_NO_START_OPTIMIZE);
    return FAnchoredCode;
  }
  // A literal code unit that every match holds after its first, which the
  // JIT looks for before it tries a start (0: none, or the JIT does not
  // look); and its other case.
  char16_t Required() const { return FRequired; }
  char16_t RequiredTwin() const { return FRequiredTwin; }
  // Whether every call tries its offset only.
  bool Anchored() const { return FAnchored; }
  // Whether a start's outcome stands alone: none ends the whole search or
  // moves the next start ((*COMMIT), (*SKIP)), and none depends on where
  // the call began (\G, (*NOTEMPTY_ATSTART), and (*PRUNE) or (*THEN) after
  // a lazy repeat, whose later starts PCRE2 10.42's JIT tries in steps that
  // depend on the offset). Then a call that finds no match among some
  // starts answers for them, and another may begin after them.
  bool StartsStandAlone() const { return FStartsStandAlone; }
  // Whether a call tries its offset and then only the starts after a line
  // end (a pattern that begins with ^ in multi-line mode, or with .*).
  bool StartsAtLines() const { return FStartsAtLines; }
  // Whether such a pattern's starts are tried one by one (AnchoredCode)
  // rather than by calls with an offset limit: where only a CR LF ends a
  // line, PCRE2 10.42's JIT mishandles an offset limit even at a line
  // start.
  bool ProbedAtLines() const { return FStartsAtLines && FNewline == PCRE2_NEWLINE_CRLF; }
  // Whether one start may read the rest of the subject as often as the
  // rest is long: \X over regional indicators looks back over those before
  // it at every cluster, and a few of them reading the rest take tens of
  // milliseconds a start over 10,000 units, which one counted step allows.
  bool ReadsAtEveryCluster() const { return FReadsAtEveryCluster; }
  // The line ends that make line starts (PCRE2_NEWLINE_...).
  std::uint32_t Newline() const { return FNewline; }

private:
  // Read from the pattern's text, erring towards "does not": anywhere,
  // even escaped or in a class.
  static bool StartsStandAlone(const QString& pattern) {
    for (const char* item : {"\\G", "(*COMMIT", "(*SKIP", "(*PRUNE", "(*THEN", "(*NOTEMPTY_ATSTART"})
      if (pattern.contains(QLatin1String(item))) return false;
    return true;
  }

  const QString FMatchable;
  const std::uint32_t FOptions;
  pcre2_code* const FCode;
  mutable pcre2_code* FBounded = nullptr;
  mutable pcre2_code* FAnchoredCode = nullptr;
  const bool FStartsStandAlone;
  const bool FReadsAtEveryCluster;
  char16_t FRequired = 0;
  char16_t FRequiredTwin = 0;
  std::uint32_t FNewline = PCRE2_NEWLINE_ANY;
  bool FAnchored = false;
  bool FStartsAtLines = false;
};

// Shared with a worker, which may outlive the call that compiled it.
using TCodePtr = std::shared_ptr<const TCode>;

// Compiles a pattern with the given options (flags). Recent patterns are
// kept compiled, and the one returned stays so till the next call. The
// run's thread only.
const TCodePtr& Compile(const QString& pattern, std::uint32_t options) {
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
  return slot.insert(pattern, std::move(compiled)).value();
}

// Where a search goes on: its next call's offset, and whether that call
// retries an empty match there as not empty.
struct TPlace {
  std::uint32_t retry = 0;
  PCRE2_SIZE offset = 0;
};

// What the rest of a search reads, owned by the worker it moves to (texts
// are shared, not copied), which may outlive the call that began it.
struct TSearchState {
  TCodePtr code;
  QString subject;
  QString matchable;
  std::uint32_t options;
  TPlace place;
};

enum class TFound { Match, None, Undecided };

// The match context of a search, with the match limit of its kind of
// search and, once a match needs it, a JIT stack larger than the default.
// Each thread keeps one context for its searches, which never nest.
class TMatchContext {
public:
  explicit TMatchContext(std::uint32_t matchLimit) : FKept(Kept()) {
    if (!FKept.context) throw ERegexFail{QStringLiteral("out of memory")};
    if (!matchLimit) matchLimit = DefaultMatchLimit();
    if (FKept.matchLimit != matchLimit) pcre2_set_match_limit(FKept.context, FKept.matchLimit = matchLimit);
  }
  ~TMatchContext() {
    if (!FStack) return;
    pcre2_jit_stack_assign(FKept.context, nullptr, nullptr);
    pcre2_jit_stack_free(FStack);
  }
  TMatchContext(const TMatchContext&) = delete;
  TMatchContext& operator=(const TMatchContext&) = delete;
  pcre2_match_context* get() const { return FKept.context; }
  // The last start a call may try; PCRE2_UNSET for any.
  void SetLastStart(PCRE2_SIZE at) {
    if (at != FKept.lastStart) pcre2_set_offset_limit(FKept.context, FKept.lastStart = at);
  }
  // False when the stack is there already or cannot be had.
  bool GrowStack() {
    if (FStack) return false;
    FStack = pcre2_jit_stack_create(kJitStackStart, kJitStackMost, nullptr);
    if (!FStack) return false;
    pcre2_jit_stack_assign(FKept.context, nullptr, FStack);
    return true;
  }

private:
  // A thread's context and the limits set in it.
  struct TKept {
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    std::uint32_t matchLimit = 0;
    PCRE2_SIZE lastStart = PCRE2_UNSET;
    ~TKept() { pcre2_match_context_free(context); }
  };
  static TKept& Kept() {
    thread_local TKept kept;
    return kept;
  }
  static std::uint32_t DefaultMatchLimit() {
    static const std::uint32_t limit = [] {
      std::uint32_t v = 10000000;
      pcre2_config(PCRE2_CONFIG_MATCHLIMIT, &v);
      return v;
    }();
    return limit;
  }

  TKept& FKept;
  pcre2_jit_stack* FStack = nullptr;
};

// What a trial's call gave: an answer (in `rc`), nothing yet (its starts
// are settled, or tried again with more) or the hand-over to a worker.
enum class TStep { Answer, Again, HandOver };

// A search over a subject: each match in turn, as one plain PCRE2 call
// after another gives them.
class TMatcher {
public:
  // Matches `code` in `matchable` (see Matchable), cutting texts from
  // `subject`, with the built-in's `options` (not empty, or none), from
  // `place`: as a trial on the run's thread, else the rest of a search on
  // a worker, which ends early once `abandoned`.
  TMatcher(const TCode& code, const QString& subject, const QString& matchable, std::uint32_t options, TPlace place,
           bool trial, const std::atomic<bool>* abandoned)
      : FCode(code),
        FSubject(subject),
        FMatchable(matchable),
        FText(reinterpret_cast<PCRE2_SPTR>(matchable.utf16())),
        FOptions(options),
        FPlace(place),
        FTrial(trial),
        FAbandoned(abandoned),
        FContext(!trial                                                ? 0
                 : gSearchForTests == TRegexSearchForTests::LimitOfOne ? 1
                                                                       : TrialMatchLimit(matchable.size())),
        FData(pcre2_match_data_create_from_pattern(code.get(), nullptr)),
        FOvector(FData ? pcre2_get_ovector_pointer(FData) : nullptr),
        FAnchored(code.Anchored()) {
    if (!FData) throw ERegexFail{QStringLiteral("out of memory")};
  }
  ~TMatcher() { pcre2_match_data_free(FData); }
  TMatcher(const TMatcher&) = delete;
  TMatcher& operator=(const TMatcher&) = delete;

  // The next match after the previous one. Undecided only in a trial: the
  // search goes on from here on a worker.
  TFound Next() {
    const auto len = PCRE2_SIZE(FMatchable.size());
    while (FPlace.offset <= len) {
      int rc = 0;
      if (FTrial) {
        const TStep step = TrialCall(len, rc);
        if (step == TStep::HandOver) {
          gHandOvers.fetch_add(1, std::memory_order_relaxed);
          return TFound::Undecided;
        }
        if (step == TStep::Again) continue;
      } else {
        rc = Call(PCRE2_UNSET);
        if (FAbandoned && FAbandoned->load(std::memory_order_relaxed)) throw ERegexFail{};
      }
      if (rc == PCRE2_ERROR_NOMATCH) {
        if (!FPlace.retry) return TFound::None;
        // The empty match at the offset may not repeat: move one character on.
        FPlace.retry = 0;
        FPlace.offset += CharLength(FPlace.offset);
        continue;
      }
      if (rc < 0) throw ERegexFail{ErrorText(rc)};
      FGroups = rc;
      const PCRE2_SIZE* ov = FOvector;
      FStart = ov[0];
      FEnd = std::max(ov[0], ov[1]);
      FPlace.retry = FEnd == FStart ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
      FPlace.offset = FEnd;
      return TFound::Match;
    }
    return TFound::None;
  }

  // Where the search goes on after the matches so far.
  TPlace Place() const { return FPlace; }
  int Start() const { return int(FStart); }
  int End() const { return int(FEnd); }
  int Length() const { return int(FEnd - FStart); }
  QString Text() const { return FSubject.mid(qsizetype(FStart), qsizetype(FEnd - FStart)); }
  // Group 0 and up to the highest-numbered group that took part.
  int GroupCount() const { return FGroups; }
  // A group's text; empty when it took no part or does not exist.
  QString Group(int i) const {
    if (i < 0 || i >= FGroups) return QString();
    const PCRE2_SIZE* ov = FOvector;
    if (ov[2 * i] == PCRE2_UNSET) return QString();
    return FSubject.mid(qsizetype(ov[2 * i]), qsizetype(ov[2 * i + 1] - ov[2 * i]));
  }
  int CaptureCount() const {
    std::uint32_t n = 0;
    pcre2_pattern_info(FCode.get(), PCRE2_INFO_CAPTURECOUNT, &n);
    return int(n);
  }
  int GroupNumber(const QString& name) const {
    return pcre2_substring_number_from_name(FCode.get(), reinterpret_cast<PCRE2_SPTR>(name.utf16()));
  }
  const QString& Subject() const { return FSubject; }

private:
  // One PCRE2 call from the offset, trying starts up to `lastStart`, or
  // the offset only (`anchored`); again on a larger JIT stack when the
  // default one ran out.
  int Call(PCRE2_SIZE lastStart, bool anchored = false) {
    const bool bounded = lastStart != PCRE2_UNSET;
    pcre2_code* const code = anchored ? FCode.AnchoredCode() : bounded ? FCode.Bounded() : FCode.get();
    FContext.SetLastStart(lastStart);
    FLookFresh = false;
    // The matchable copy is valid UTF-16, so PCRE2 need not check it on every call.
    const std::uint32_t options = FOptions | FPlace.retry | PCRE2_NO_UTF_CHECK;
    for (;;) {
      const int rc =
          pcre2_match(code, FText, PCRE2_SIZE(FMatchable.size()), FPlace.offset, options, FData, FContext.get());
      if (rc == PCRE2_ERROR_JIT_STACKLIMIT && FContext.GrowStack()) continue;
      return rc;
    }
  }

  static TStep Answered(int rc) { return rc == PCRE2_ERROR_MATCHLIMIT ? TStep::HandOver : TStep::Answer; }

  static std::uint32_t TrialMatchLimit(qsizetype length) {
    return std::uint32_t(std::clamp(kTrialStepReads / double(std::max<qsizetype>(length, 1)), 10.0,
                                    double(kTrialMostSteps)));
  }

  // A call of the trial (see kBlindReads).
  TStep TrialCall(PCRE2_SIZE len, int& rc) {
    if (++FCalls % kLookEvery == 0 && Look() > TrialTime()) return TStep::HandOver;
    // A retry after an empty match, an anchored pattern's call and a call
    // the trial knows may go to the end try what one search's call tries.
    if (FPlace.retry || FAnchored || FToEnd) return Answered(rc = Call(PCRE2_UNSET));
    const PCRE2_SIZE offset = FPlace.offset;
    if (FWindowEnd == PCRE2_UNSET || offset >= FWindowEnd) {
      if (FWindowEnd != PCRE2_UNSET) CloseWindow(offset);
      if (!OpenWindow(len)) return TStep::HandOver;
      if (FToEnd) return Answered(rc = Call(PCRE2_UNSET));
    }
    const TCode& code = FCode;
    if (code.ProbedAtLines()) {
      rc = Call(PCRE2_UNSET, true);
      if (rc != PCRE2_ERROR_NOMATCH) return Answered(rc);
      // No start is left after the last line start.
      const PCRE2_SIZE next = NextLineStart(offset);
      if (next > len) return TStep::Answer;
      FPlace.offset = next;
      return TStep::Again;
    }
    // The start at the window's end may be tried too, else it comes first
    // in the next call.
    rc = Call(FWindowEnd);
    // A pattern that starts at lines: a match tried from the window's end
    // on is tried again by the next call, which begins there.
    if (rc >= 0 && code.StartsAtLines() && pcre2_get_startchar(FData) >= FWindowEnd) rc = PCRE2_ERROR_NOMATCH;
    if (rc != PCRE2_ERROR_NOMATCH) return Answered(rc);
    const PCRE2_SIZE end = FWindowEnd;
    CloseWindow(end);
    if (code.StartsStandAlone()) {
      FPlace.offset = end;
    } else {
      FGrowFrom = offset;
      FGrowUnits = end - offset;
    }
    return TStep::Again;
  }

  // Decides the next call from the offset: a call to the end, or a window
  // of starts for calls that stop at its end (anchored calls at its line
  // starts for a pattern ProbedAtLines); false to hand over.
  bool OpenWindow(PCRE2_SIZE len) {
    const TCode& code = FCode;
    const PCRE2_SIZE offset = FPlace.offset;
    const bool lines = code.StartsAtLines(), probed = code.ProbedAtLines(), alone = code.StartsStandAlone();
    const double rest = double(len - offset + 1);  // the starts left, and what each may read at most
    const auto starts = [&] { return double(std::max<qsizetype>(0, LastStart(len) - qsizetype(offset) + 1)); };
    double units;
    if (gSearchForTests == TRegexSearchForTests::SmallWindows ||
        gSearchForTests == TRegexSearchForTests::EarlyHandOver) {
      if (gSearchForTests == TRegexSearchForTests::EarlyHandOver && ++FWindows > 1 + offset % 3) return false;
      units = double(1 + offset % 5);
      if (offset == FGrowFrom) units = std::max(units, 2.0 * double(FGrowUnits));
    } else if (FMeasuredUnits == 0) {
      if (rest * rest * rest <= kBlindReads || starts() * rest * rest <= kBlindReads) {
        FToEnd = true;
        return true;
      }
      units = std::floor(kBlindReads / (rest * rest));
      // Not even one start of a pattern that may read the rest at every
      // cluster fits, or the calls the rest would take are too many to
      // cost little beside the search: it goes to a worker at once.
      if (units < 1 && code.ReadsAtEveryCluster()) return false;
      if (starts() * rest > kWindowReads * kMostWindows) return false;
      if (probed) units = 1;
    } else {
      if (FSpent > kTrialTime) return false;
      units = std::floor(double(kCallTime.count()) * FMeasuredUnits / std::max(1.0, FMeasuredNs));
      if (offset == FGrowFrom) units = std::max(units, 2.0 * double(FGrowUnits));
      // A stretch whose starts cost far more than those before it, which
      // no time measured so far tells, stays within some tenths of a
      // second where a start reads the rest.
      units = std::min(units, std::floor(kWindowReads / rest));
    }
    if (units >= starts()) {
      FToEnd = true;
      return true;
    }
    if (probed && !alone) return false;
    PCRE2_SIZE end = offset + PCRE2_SIZE(std::max(1.0, units));
    if (lines && !probed) {
      // The window ends at a line start, where PCRE2 10.42's JIT cuts no
      // start before it short (elsewhere it ends a leading .* at the
      // offset limit and may find a match that is not there).
      if (!LineStartsAt(end)) end = NextLineStart(end);
      if (end > len) {
        FToEnd = true;
        return true;
      }
    } else if (!lines && PartsPair(end)) {
      // A call from the offset tries the starts before its offset limit,
      // and at times the start at it, which then comes first in the next
      // call: so a limit is a start, never the second unit of a CR LF or
      // of a surrogate pair.
      ++end;
    }
    if (!FLookFresh) Look();
    FWindowFrom = offset;
    FWindowEnd = end;
    FWindowAt = FLastLook;
    return true;
  }

  // Measures the window, whose starts are tried up to `at`.
  void CloseWindow(PCRE2_SIZE at) {
    const TClock::time_point opened = FWindowAt;
    Look();
    FLookFresh = true;
    FMeasuredNs += double(std::chrono::duration_cast<std::chrono::nanoseconds>(FLastLook - opened).count());
    FMeasuredUnits += double(at - FWindowFrom);
    FWindowEnd = PCRE2_UNSET;
  }

  // Reads the clock; the time the trial has spent since it first did.
  TClock::duration Look() {
    const TClock::time_point now = TClock::now();
    if (FLastLook != TClock::time_point()) FSpent += now - FLastLook;
    FLastLook = now;
    return FSpent;
  }

  static TClock::duration TrialTime() {
    return gSearchForTests == TRegexSearchForTests::SmallWindows ? TClock::duration::max()
                                                                  : TClock::duration(kTrialTime);
  }

  // The last start that may match: a match holds the pattern's required
  // unit after its first unit, which the JIT looks for where the rest is
  // short enough (RequiredLookedFor), so no start after its last place
  // costs more than that look. Looked for once, at the first need.
  qsizetype LastStart(PCRE2_SIZE len) {
    if (!FLastStartKnown) {
      FLastStartKnown = true;
      const TCode& code = FCode;
      FLastStart = qsizetype(len);
      if (code.Required()) {
        const qsizetype last = LastOf(reinterpret_cast<const char16_t*>(FText), qsizetype(len), code.Required(),
                                      code.RequiredTwin());
        FLastStart = std::max(last, qsizetype(len) - RequiredLookedFor());
      }
    }
    return FLastStart;
  }

  // The first line start after `at`, past the subject's end where there
  // is none. Blocks with no unit that may end a line of any kind (NUL, LF
  // to CR, NEL, the line and paragraph separators) are passed over whole.
  PCRE2_SIZE NextLineStart(PCRE2_SIZE at) const {
    const auto* u = reinterpret_cast<const char16_t*>(FText);
    const auto n = PCRE2_SIZE(FMatchable.size());
    for (PCRE2_SIZE from = at; from < n; from += kScanBlock) {
      const PCRE2_SIZE to = std::min<PCRE2_SIZE>(n, from + kScanBlock);
      std::uint16_t ends = 0;
      for (PCRE2_SIZE i = from; i < to; ++i)
        ends |= Mask(std::uint16_t(u[i] - u'\n') <= 3) | Mask(u[i] == 0) | Mask(u[i] == 0x85) |
                Mask((u[i] | 1) == 0x2029);
      if (ends)
        for (PCRE2_SIZE i = from; i < to; ++i)
          if (LineStartsAt(i + 1)) return i + 1;
    }
    return n + 1;
  }

  // Whether a line starts at `p` (0 < p <= the subject's length): a line
  // end of the pattern's kind ends there.
  bool LineStartsAt(PCRE2_SIZE p) const {
    const QStringView text = FMatchable;
    const char16_t c = text[qsizetype(p - 1)].unicode();
    const bool lfNext = p < PCRE2_SIZE(text.size()) && text[qsizetype(p)] == u'\n';
    switch (FCode.Newline()) {
      case PCRE2_NEWLINE_CR: return c == u'\r';
      case PCRE2_NEWLINE_LF: return c == u'\n';
      case PCRE2_NEWLINE_CRLF: return c == u'\n' && p >= 2 && text[qsizetype(p - 2)] == u'\r';
      case PCRE2_NEWLINE_ANYCRLF: return c == u'\n' || (c == u'\r' && !lfNext);
      case PCRE2_NEWLINE_NUL: return c == 0;
      default:  // any
        return (c >= u'\n' && c <= u'\r' && !(c == u'\r' && lfNext)) || c == 0x85 || c == 0x2028 || c == 0x2029;
    }
  }

  // Whether `at` lies inside a CR LF or a surrogate pair.
  bool PartsPair(PCRE2_SIZE at) const {
    const QStringView text = FMatchable;
    if (at == 0 || at >= PCRE2_SIZE(text.size())) return false;
    const QChar c = text[qsizetype(at - 1)], d = text[qsizetype(at)];
    return (c == u'\r' && d == u'\n') || (c.isHighSurrogate() && d.isLowSurrogate());
  }
  PCRE2_SIZE CharLength(PCRE2_SIZE at) const { return PartsPair(at + 1) ? 2 : 1; }

  const TCode& FCode;
  const QString& FSubject;    // texts are cut from here
  const QString& FMatchable;  // and matched here
  const PCRE2_SPTR FText;
  const std::uint32_t FOptions;
  TPlace FPlace;
  const bool FTrial;
  const std::atomic<bool>* FAbandoned;
  TMatchContext FContext;
  pcre2_match_data* FData;
  const PCRE2_SIZE* FOvector;  // FData's
  const bool FAnchored;
  // The trial's: its calls so far, the time it spent since its first look
  // at the clock and that look's time; the window of starts its calls keep
  // to (unset: none) and when it opened; the time its windows took over
  // the units they covered; a window's starts to try again with more, from
  // where a call found none of its starts to stand alone; calls to the end.
  unsigned FCalls = 0;
  TClock::duration FSpent{0};
  TClock::time_point FLastLook{};
  bool FLookFresh = false;  // no call since that look
  PCRE2_SIZE FWindowFrom = 0;
  PCRE2_SIZE FWindowEnd = PCRE2_UNSET;
  TClock::time_point FWindowAt{};
  double FMeasuredNs = 0;
  double FMeasuredUnits = 0;
  PCRE2_SIZE FGrowFrom = PCRE2_UNSET;
  PCRE2_SIZE FGrowUnits = 0;
  bool FToEnd = false;
  qsizetype FLastStart = 0;
  bool FLastStartKnown = false;
  unsigned FWindows = 0;      // for tests
  PCRE2_SIZE FStart = 0;
  PCRE2_SIZE FEnd = 0;
  int FGroups = 0;
};

// Runs a collector (below) over the matches of a pattern in a subject.
// Built-ins without flags refuse empty matches; with flags they count. A
// search that moves to a worker takes the collector along by value.
template <class C>
auto Search(const QString& pattern, const QString& subject, bool hasFlags, double flags, C collector)
    -> decltype(std::move(collector).Finish(subject)) {
  using R = decltype(std::move(collector).Finish(subject));
  const TCodePtr& code = Compile(pattern, hasFlags ? RegexOptionsFromFlags(flags) : 0);
  ClearUpperVectorHalves();
  const QString marked = LoneSurrogatesMarked(subject);
  const QString& matchable = marked.isNull() ? subject : marked;
  const std::uint32_t options = hasFlags ? 0u : std::uint32_t(PCRE2_NOTEMPTY);
  TPlace place;
  if (gSearchForTests != TRegexSearchForTests::OnWorker) {
    TMatcher m(*code, subject, matchable, options, place, true, nullptr);
    for (;;) {
      const TFound found = m.Next();
      if (found == TFound::Undecided) break;
      if (found == TFound::None || !collector.Take(m)) return std::move(collector).Finish(subject);
    }
    place = m.Place();
  }
  auto result = std::make_shared<R>();
  const bool done = RunOffThreadUnlessStopped(
      [state = TSearchState{code, subject, matchable, options, place}, collector = std::move(collector),
       result](const std::atomic<bool>& abandoned) mutable {
        TMatcher m(*state.code, state.subject, state.matchable, state.options, state.place, false, &abandoned);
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

int RegexHandOversForTests() { return gHandOvers.load(std::memory_order_relaxed); }

std::uint32_t RegexOptionsFromFlags(double flags) {
  return static_cast<std::uint32_t>(RoundToInt32(flags)) & 15u;
}

TStrList* NewRegexResultList() { return NewRegisteredStrList(QStringLiteral("BASIC_REGEX")); }

void RegisterRegexLib(TFunctionTable& table) { RegisterBuiltins(table, kBuiltins); }
