#include "lib/data/regexlib.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <utility>

#include "core/longcall.h"
#include "core/numtext.h"
#include "lib/runtime/strlistlib.h"

namespace {

// Thrown when a pattern does not compile, a match fails inside PCRE2 or a
// stop cuts a search short; the built-in then gives its empty result.
struct ERegexFail {
  QString message;
};

// A search makes the calls one plain PCRE2 search makes, each from where
// the match before it ended, on the run's thread. Nothing tells before a
// call how long it will take (PCRE2's match limit counts backtracking, not
// reading: a lookahead over .* may read the rest of the subject many times
// for one counted step, and optional assertions double the paths at every
// start uncounted), so each call is a long call (core/longcall.h): the user
// interface is polled while it runs and a stop leaves it at once.

// The JIT's stack: a match that needs more than its first 32 KiB (a group
// repeated about a thousand times) runs again on one that grows to this,
// reserved, not committed, as it is used.
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMost = std::size_t(1) << 30;

QString ErrorText(int code) {
  PCRE2_UCHAR buf[256];
  const int n = pcre2_get_error_message(code, buf, 256);
  return n < 0 ? QStringLiteral("error %1").arg(code)
               : QString::fromUtf16(reinterpret_cast<const char16_t*>(buf), n);
}

// Qt's hash of a text under its per-process seed (the look-up of a
// compiled pattern) leaves the upper halves of the vector registers in
// use on a CPU with AVX, and every SSE instruction after it then waits on
// them until they are cleared: the scan below ran four times slower.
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

// PCRE2 takes a lone surrogate for no character at all: "." skips it and an
// escaped text holding one does not match itself. Patterns and subjects are
// therefore matched as a copy of the same length in which each lone
// surrogate stands for itself as a private-use character (U+D800..U+DFFF
// become U+E800..U+EFFF), so positions stay those of the original, from
// which every returned text is cut, and one lone surrogate never matches
// another (as U+FFFD for all of them would). Without a lone surrogate the
// text itself is used, uncopied: the marked copy is null.
QString LoneSurrogatesMarked(const QString& text) {
  const char16_t* u = reinterpret_cast<const char16_t*>(text.constData());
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

void (*gMemoryHookForTests)() = nullptr;

// What a thread keeps for its searches, which never nest: their match
// context, and their match data, kept from one search to the next while
// it stays small. Every block of that match data's memory is known: a
// search cut short may leave PCRE2's interpreter between the steps of
// growing its frames, so its match data is then dropped block by block
// rather than through PCRE2. A block is made and freed held
// (core/longcall.h), so that no cut falls inside the allocator.
class TSearchKit {
public:
  static TSearchKit& OfThisThread() {
    [[gnu::tls_model("initial-exec")]] thread_local TSearchKit kit;
    return kit;
  }
  pcre2_match_context* MatchContext() const { return FMatchContext; }
  // Match data with room for the offsets of `pairs` groups; null when
  // memory runs out.
  pcre2_match_data* Data(std::uint32_t pairs) {
    if (FData && pcre2_get_ovector_count(FData) < pairs) Drop();
    if (!FData) FData = pcre2_match_data_create(std::max(pairs, kLeastPairs), FGeneral);
    return FData;
  }
  // After a search: its match data is kept unless its frames grew large.
  void Done() {
    if (FBytes > kMostKeptBytes) Drop();
  }
  // After a search cut short: every block is freed, the match data's
  // with the rest.
  void DropAll() {
    while (FHead.next != &FHead) {
      TBlock* b = FHead.next;
      Unlink(b);
      std::free(b);
    }
    FBytes = 0;
    FData = nullptr;
  }

private:
  static constexpr std::uint32_t kLeastPairs = 16;
  static constexpr std::size_t kMostKeptBytes = std::size_t(256) << 10;

  struct alignas(std::max_align_t) TBlock {
    TBlock* prev;
    TBlock* next;
    std::size_t size;
  };

  TSearchKit()
      : FGeneral(pcre2_general_context_create(Allocate, Free, this)),
        FMatchContext(pcre2_match_context_create(nullptr)) {
    // The context itself is no search's.
    if (FGeneral) {
      TBlock* b = static_cast<TBlock*>(static_cast<void*>(FGeneral)) - 1;
      FBytes -= b->size;
      Unlink(b);
    }
  }
  ~TSearchKit() {
    Drop();
    pcre2_match_context_free(FMatchContext);
    pcre2_general_context_free(FGeneral);
  }

  void Drop() {
    pcre2_match_data_free(FData);
    FData = nullptr;
  }

  static void* Allocate(PCRE2_SIZE size, void* self) {
    HoldLongCall();
    if (gMemoryHookForTests) gMemoryHookForTests();
    auto* b = static_cast<TBlock*>(std::malloc(sizeof(TBlock) + size));
    if (b) {
      TSearchKit& kit = *static_cast<TSearchKit*>(self);
      b->prev = &kit.FHead;
      b->next = kit.FHead.next;
      b->size = size;
      kit.FHead.next->prev = b;
      kit.FHead.next = b;
      kit.FBytes += size;
    }
    ReleaseLongCall();
    return b ? b + 1 : nullptr;
  }
  static void Free(void* p, void* self) {
    if (!p) return;
    HoldLongCall();
    if (gMemoryHookForTests) gMemoryHookForTests();
    TBlock* b = static_cast<TBlock*>(p) - 1;
    if (b->next != b) static_cast<TSearchKit*>(self)->FBytes -= b->size;
    Unlink(b);
    std::free(b);
    ReleaseLongCall();
  }
  static void Unlink(TBlock* b) {
    b->prev->next = b->next;
    b->next->prev = b->prev;
    b->prev = b->next = b;
  }

  TBlock FHead{&FHead, &FHead, 0};
  std::size_t FBytes = 0;
  pcre2_general_context* const FGeneral;
  pcre2_match_context* const FMatchContext;
  pcre2_match_data* FData = nullptr;
};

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
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(matchable.constData()), PCRE2_SIZE(matchable.size()),
                                   options, &error, &offset, context);
  if (!code)
    throw ERegexFail{QStringLiteral("Error in regular expression at offset %1: %2")
                         .arg(qulonglong(offset))
                         .arg(ErrorText(error))};
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // the interpreter serves when JIT is unavailable
  return code;
}

// A compiled pattern.
class TCode {
public:
  TCode(const QString& pattern, std::uint32_t options) : FCode(CompileCode(Matchable(pattern), options)) {
    std::size_t jitSize = 0;
    pcre2_pattern_info(FCode, PCRE2_INFO_JITSIZE, &jitSize);
    pcre2_pattern_info(FCode, PCRE2_INFO_CAPTURECOUNT, &FPairs);
    ++FPairs;
    // pcre2_match passes (*NOTEMPTY) and (*NOTEMPTY_ATSTART) on to the
    // JIT's code as options; such a pattern is matched through it.
    FJit = jitSize > 0 && !pattern.contains(QLatin1String("(*NOTEMPTY"));
  }
  ~TCode() { pcre2_code_free(FCode); }
  TCode(const TCode&) = delete;
  TCode& operator=(const TCode&) = delete;
  pcre2_code* get() const { return FCode; }
  // Whether a call may go straight to the JIT's code, as pcre2_match would
  // send it, without pcre2_match's checks of what is known to be valid.
  bool Jit() const { return FJit; }
  // The groups a match has offsets for, the whole match among them.
  std::uint32_t Pairs() const { return FPairs; }

private:
  pcre2_code* const FCode;
  bool FJit = false;
  std::uint32_t FPairs = 0;
};

// Compiles a pattern with the given options (flags). Recent patterns are
// kept compiled, and the one returned stays so till the next call. The
// run's thread only.
const TCode& Compile(const QString& pattern, std::uint32_t options) {
  if (pattern.isEmpty())
    throw ERegexFail{QStringLiteral("A regular expression specified in RegEx is required")};
  static QHash<QString, std::shared_ptr<const TCode>> cache[16];
  QHash<QString, std::shared_ptr<const TCode>>& slot = cache[options & 15];
  if (auto it = slot.constFind(pattern); it != slot.constEnd()) return *it.value();
  std::uint32_t pcreOptions = PCRE2_UTF;
  if (options & 1) pcreOptions |= PCRE2_CASELESS;
  if (options & 2) pcreOptions |= PCRE2_MULTILINE;
  if (options & 4) pcreOptions |= PCRE2_DOTALL;
  if (options & 8) pcreOptions |= PCRE2_NO_AUTO_CAPTURE;
  auto compiled = std::make_shared<const TCode>(pattern, pcreOptions);
  if (slot.size() >= 64) slot.clear();
  return *slot.insert(pattern, std::move(compiled)).value();
}

// The match context of a search and, once a match needs it, a JIT stack
// larger than the default, which the search gives back when it ends.
class TMatchContext {
public:
  explicit TMatchContext(pcre2_match_context* context) : FContext(context) {
    if (!FContext) throw ERegexFail{QStringLiteral("out of memory")};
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
  pcre2_match_context* const FContext;
  pcre2_jit_stack* FStack = nullptr;
};

// A search over a subject: each match in turn, as one plain PCRE2 call
// after another gives them.
class TMatcher {
public:
  // Matches `code` in `matchable` (see Matchable), cutting texts from
  // `subject`, with the built-in's `options` (not empty, or none).
  TMatcher(const TCode& code, const QString& subject, const QString& matchable, std::uint32_t options)
      : FCode(code),
        FSubject(subject),
        FText(reinterpret_cast<PCRE2_SPTR>(matchable.constData())),
        FLength(PCRE2_SIZE(matchable.size())),
        FOptions(options),
        FKit(TSearchKit::OfThisThread()),
        FContext(FKit.MatchContext()),
        FData(FKit.Data(code.Pairs())),
        FOvector(FData ? pcre2_get_ovector_pointer(FData) : nullptr) {
    if (!FData) throw ERegexFail{QStringLiteral("out of memory")};
  }
  ~TMatcher() {
    if (FCut)
      FKit.DropAll();
    else
      FKit.Done();
  }
  TMatcher(const TMatcher&) = delete;
  TMatcher& operator=(const TMatcher&) = delete;

  // The next match after the previous one; false when there is none.
  bool Next() {
    while (FOffset <= FLength) {
      const int rc = Call();
      if (rc == PCRE2_ERROR_NOMATCH) {
        if (!FRetry) return false;
        // The empty match at the offset may not repeat: move one character on.
        FRetry = 0;
        FOffset += CharLength(FOffset);
        continue;
      }
      if (rc < 0) throw ERegexFail{ErrorText(rc)};
      FGroups = rc;
      const PCRE2_SIZE* ov = FOvector;
      FStart = ov[0];
      FEnd = std::max(ov[0], ov[1]);
      FRetry = FEnd == FStart ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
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
    const PCRE2_SIZE* ov = FOvector;
    if (ov[2 * i] == PCRE2_UNSET) return QString();
    return FSubject.mid(qsizetype(ov[2 * i]), qsizetype(ov[2 * i + 1] - ov[2 * i]));
  }
  int CaptureCount() const { return int(FCode.Pairs()) - 1; }
  int GroupNumber(const QString& name) const {
    return pcre2_substring_number_from_name(FCode.get(), reinterpret_cast<PCRE2_SPTR>(name.utf16()));
  }
  const QString& Subject() const { return FSubject; }

private:
  // One PCRE2 call from the offset, as a long call; again on a larger JIT
  // stack when the default one ran out. A stop that cuts it fails the
  // search.
  int Call() {
    const std::uint32_t options = FOptions | FRetry;
    // An anchored retry takes the interpreter, as pcre2_match sends it.
    const bool jit = FCode.Jit() && !(options & PCRE2_ANCHORED);
    for (;;) {
      int rc = 0;
      const auto call = [&] {
        // The matchable copy is valid UTF-16, so PCRE2 need not check it on every call.
        rc = jit ? pcre2_jit_match(FCode.get(), FText, FLength, FOffset, options, FData, FContext.get())
                 : pcre2_match(FCode.get(), FText, FLength, FOffset, options | PCRE2_NO_UTF_CHECK, FData,
                               FContext.get());
      };
      if (!RunLongCall(call)) {
        FCut = true;
        throw ERegexFail{};
      }
      if (rc == PCRE2_ERROR_JIT_STACKLIMIT && FContext.GrowStack()) continue;
      return rc;
    }
  }

  // Whether `at` lies inside a CR LF or a surrogate pair.
  bool PartsPair(PCRE2_SIZE at) const {
    if (at == 0 || at >= FLength) return false;
    const char16_t c = FText[at - 1], d = FText[at];
    return (c == u'\r' && d == u'\n') || (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(d));
  }
  PCRE2_SIZE CharLength(PCRE2_SIZE at) const { return PartsPair(at + 1) ? 2 : 1; }

  const TCode& FCode;
  const QString& FSubject;  // texts are cut from here
  const PCRE2_SPTR FText;   // and matched here
  const PCRE2_SIZE FLength;
  const std::uint32_t FOptions;
  TSearchKit& FKit;
  TMatchContext FContext;
  pcre2_match_data* const FData;
  const PCRE2_SIZE* const FOvector;  // FData's
  bool FCut = false;
  std::uint32_t FRetry = 0;  // retries an empty match at the offset as not empty
  PCRE2_SIZE FOffset = 0;
  PCRE2_SIZE FStart = 0;
  PCRE2_SIZE FEnd = 0;
  int FGroups = 0;
};

// Runs a collector (below) over the matches of a pattern in a subject.
// Built-ins without flags refuse empty matches; with flags they count.
template <class C>
auto Search(const QString& pattern, const QString& subject, bool hasFlags, double flags, C collector)
    -> decltype(std::move(collector).Finish(subject)) {
  const TCode& code = Compile(pattern, hasFlags ? RegexOptionsFromFlags(flags) : 0);
  ClearUpperVectorHalves();
  const QString marked = LoneSurrogatesMarked(subject);
  TMatcher m(code, subject, marked.isNull() ? subject : marked, hasFlags ? 0u : std::uint32_t(PCRE2_NOTEMPTY));
  while (m.Next() && collector.Take(m)) {
  }
  return std::move(collector).Finish(subject);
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

void SetRegexMemoryHookForTests(void (*hook)()) { gMemoryHookForTests = hook; }

std::uint32_t RegexOptionsFromFlags(double flags) {
  return static_cast<std::uint32_t>(RoundToInt32(flags)) & 15u;
}

TStrList* NewRegexResultList() { return NewRegisteredStrList(QStringLiteral("BASIC_REGEX")); }

void RegisterRegexLib(TFunctionTable& table) { RegisterBuiltins(table, kBuiltins); }
