#include "lib/data/regexlib.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "core/interrupt.h"
#include "core/numtext.h"
#include "lib/runtime/strlistlib.h"

namespace {

// Thrown when a pattern does not compile, a match fails inside PCRE2 or a
// stop cuts a search short; the built-in then gives its empty result.
struct ERegexFail {
  QString message;
};

using TClock = std::chrono::steady_clock;

// A subject longer than this is searched in slices of start positions, the
// calls in each bounded by PCRE2's offset limit, with a stop check between
// them: a pattern that backtracks at every start can take a minute over a
// long text in one call. The first slice is short; each slice that passes
// quickly doubles the next, up to a length whose starts cost little where a
// text turns costly after a long cheap stretch (the JIT's scan for a start
// stops at the offset limit, so short slices cost no more over cheap text).
constexpr qsizetype kSlicedFrom = 4096;
constexpr PCRE2_SIZE kFirstSlice = 16;
constexpr PCRE2_SIZE kLongestSlice = 1024;
constexpr auto kSliceFast = std::chrono::milliseconds(4);
constexpr auto kSliceSlow = std::chrono::milliseconds(16);
constexpr auto kStopCheckEvery = std::chrono::milliseconds(10);
// Reading the clock costs as much as a short PCRE2 call: after calls that
// end at a match it is read only every so many, more of them while they
// are quick.
constexpr unsigned kMostCallsUnlooked = 128;
constexpr auto kLooksQuick = std::chrono::milliseconds(1);
constexpr auto kLooksSlow = std::chrono::milliseconds(4);
// A search that must be one call is watched through callouts, the clock
// read every so many of them.
constexpr unsigned kCalloutsPerLook = 256;
// Fixed slices from the unit tests, 0 for the usual ones.
PCRE2_SIZE gFixedSlice = 0;

// The code a pattern is compiled to, by how the search over a subject goes.
enum class TSearch {
  Whole,    // one call nothing stops, over a short subject
  Sliced,   // slices bounded by an offset limit
  Watched,  // one call over a long subject, with a callout before every item
};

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
  QString out;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (!QChar::isSurrogate(c)) continue;
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      ++i;
      continue;
    }
    if (out.isNull()) out = text;
    out[i] = QChar(char16_t(c + 0x1000));
  }
  return out.isNull() ? text : out;
}

// Compiles a pattern with the fixed settings (UTF-16, any line break ends a
// line) and the given options, for the given kind of search. Recent
// patterns are kept compiled.
TCodePtr Compile(const QString& pattern, std::uint32_t options, TSearch search = TSearch::Whole) {
  if (pattern.isEmpty())
    throw ERegexFail{QStringLiteral("A regular expression specified in RegEx is required")};
  static QHash<QString, TCodePtr> cache[48];
  QHash<QString, TCodePtr>& slot = cache[(options & 15) | (int(search) << 4)];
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
  if (search == TSearch::Sliced) pcreOptions |= PCRE2_USE_OFFSET_LIMIT;
  if (search == TSearch::Watched) pcreOptions |= PCRE2_AUTO_CALLOUT;
  int error = 0;
  PCRE2_SIZE offset = 0;
  const QString matchable = Matchable(pattern);
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(matchable.utf16()),
                                   PCRE2_SIZE(matchable.size()), pcreOptions, &error, &offset, context);
  if (!code)
    throw ERegexFail{QStringLiteral("Error in regular expression at offset %1: %2")
                         .arg(qulonglong(offset))
                         .arg(ErrorText(error))};
  // The interpreter serves when JIT is unavailable, and for a callout
  // before an assertion condition, which the JIT does not take.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  auto compiled = std::make_shared<const TCode>(code);
  if (slot.size() >= 64) slot.clear();
  slot.insert(pattern, compiled);
  return compiled;
}

// Whether `pattern` holds the escape \`letter` (not an escaped backslash
// before the letter).
bool HasEscape(const QString& pattern, char16_t letter) {
  for (qsizetype i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != u'\\') continue;
    if (pattern[i + 1] == letter) return true;
    ++i;
  }
  return false;
}

// Whether a search in slices finds what one call over the whole subject
// finds. Not for an anchored pattern (one start only), nor for what holds
// or acts where a call starts or across its start positions: \G, the verbs
// (*COMMIT), (*SKIP) and (*PRUNE) (at a place the JIT bumped along to, its
// (*PRUNE) may give another match than a call that starts there), and
// (*NOTEMPTY_ATSTART). Nor for the CR LF newline of (*CRLF), whose starts
// after a line break the JIT gets wrong near an offset limit.
bool SliceableSearch(const QString& pattern, const pcre2_code* code) {
  std::uint32_t all = 0, newline = 0;
  pcre2_pattern_info(code, PCRE2_INFO_ALLOPTIONS, &all);
  pcre2_pattern_info(code, PCRE2_INFO_NEWLINE, &newline);
  if ((all & PCRE2_ANCHORED) || newline == PCRE2_NEWLINE_CRLF) return false;
  for (const char* item : {"(*COMMIT", "(*SKIP", "(*PRUNE", "(*NOTEMPTY_ATSTART)"})
    if (pattern.contains(QLatin1String(item))) return false;
  return !HasEscape(pattern, u'G');
}

// The state of a watched search, which its callouts see.
struct TWatch {
  unsigned calls = 0;
  TClock::time_point checked;
  bool stopped = false;
};

// Every callout of a watched search: a stop abandons the match. Nothing
// may be thrown through PCRE2's frames.
int WatchCallout(pcre2_callout_block*, void* data) {
  auto& watch = *static_cast<TWatch*>(data);
  if (++watch.calls < kCalloutsPerLook) return 0;
  watch.calls = 0;
  try {
    const TClock::time_point now = TClock::now();
    if (now - watch.checked < kStopCheckEvery) return 0;
    watch.checked = now;
    watch.stopped = CutShortByStop();
  } catch (...) {
    watch.stopped = true;
  }
  return watch.stopped ? PCRE2_ERROR_CALLOUT : 0;
}

// One search over a subject: the first match, or every match in turn.
class TMatcher {
public:
  // Built-ins without flags refuse empty matches; with flags they count.
  TMatcher(const QString& pattern, const QString& subject, bool hasFlags, double flags)
      : FCode(Compile(pattern, hasFlags ? RegexOptionsFromFlags(flags) : 0)),
        FSubject(subject),
        FMatchable(Matchable(subject)),
        FMatchOptions(hasFlags ? 0 : PCRE2_NOTEMPTY) {
    const qsizetype slicedFrom = gFixedSlice ? qsizetype(gFixedSlice) : kSlicedFrom;
    if (subject.size() > slicedFrom) {
      const std::uint32_t options = hasFlags ? RegexOptionsFromFlags(flags) : 0;
      FSearch = SliceableSearch(pattern, FCode->get()) ? TSearch::Sliced : TSearch::Watched;
      try {
        FCode = Compile(pattern, options, FSearch);
      } catch (const ERegexFail&) {
        // Too large with its callouts: one call nothing stops, as before.
        FSearch = TSearch::Whole;
      }
    }
    if (FSearch != TSearch::Whole) {
      FContext = pcre2_match_context_create(nullptr);
      if (!FContext) throw ERegexFail{QStringLiteral("out of memory")};
      FSlice = gFixedSlice ? gFixedSlice : kFirstSlice;
      FLooked = FChecked = FWatch.checked = TClock::now();
      if (FSearch == TSearch::Watched) pcre2_set_callout(FContext, WatchCallout, &FWatch);
    }
    FData = pcre2_match_data_create_from_pattern(FCode->get(), nullptr);
    if (!FData) {
      pcre2_match_context_free(FContext);
      throw ERegexFail{QStringLiteral("out of memory")};
    }
    std::size_t jitSize = 0;
    pcre2_pattern_info(FCode->get(), PCRE2_INFO_JITSIZE, &jitSize);
    FJit = jitSize > 0;
  }
  ~TMatcher() {
    pcre2_match_data_free(FData);
    pcre2_match_context_free(FContext);
  }
  TMatcher(const TMatcher&) = delete;
  TMatcher& operator=(const TMatcher&) = delete;

  // The next match after the previous one; false when there is none.
  bool Next() {
    const auto len = PCRE2_SIZE(FMatchable.size());
    while (FOffset <= len) {
      PCRE2_SIZE limit = len;
      if (FSearch == TSearch::Sliced) {
        // A slice holds all the calls that start in it, after each match.
        if (FOffset >= FPastSlice) {
          FSliceTimed = FUnlooked == 0;
          FSliceBegan = FLooked;
          FPastSlice = SliceEnd(FOffset) + 1;
          pcre2_set_offset_limit(FContext, FPastSlice - 1);
        }
        limit = FPastSlice - 1;
      }
      // The matchable copy is valid UTF-16, so PCRE2 need not check it on
      // every call; the JIT's own entry skips the rest of the checks, but
      // takes no anchoring at match time.
      const std::uint32_t options = FMatchOptions | FRetryOptions | PCRE2_NO_UTF_CHECK;
      const int rc = FJit && !FRetryOptions
                         ? pcre2_jit_match(FCode->get(), FText, len, FOffset, options, FData, FContext)
                         : pcre2_match(FCode->get(), FText, len, FOffset, options, FData, FContext);
      if (rc == PCRE2_ERROR_NOMATCH) {
        if (FRetryOptions) {
          // The empty match at FOffset may not repeat: move one character on.
          FRetryOptions = 0;
          FOffset += CharLength(FOffset);
          Called();
          continue;
        }
        if (limit >= len) return false;
        // No match starts in the rest of this slice: the next begins after it.
        const TClock::time_point now = TClock::now();
        if (FSliceTimed && !gFixedSlice) {
          const auto took = now - FSliceBegan;
          if (took < kSliceFast) FSlice = std::min(FSlice * 2, kLongestSlice);
          else if (took > kSliceSlow) FSlice = std::max<PCRE2_SIZE>(1, FSlice / 4);
        }
        Looked(now);
        FOffset = limit + 1;
        continue;
      }
      if (rc < 0) throw ERegexFail{FWatch.stopped ? QString() : ErrorText(rc)};
      FGroups = rc;
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(FData);
      FStart = ov[0];
      FEnd = std::max(ov[0], ov[1]);
      FRetryOptions = FEnd == FStart ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
      FOffset = FEnd;
      Called();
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
  // Whether a CR LF pair or a surrogate pair starts at `at`.
  bool PairAt(PCRE2_SIZE at) const {
    if (at + 1 >= PCRE2_SIZE(FMatchable.size())) return false;
    const QChar c = FMatchable[qsizetype(at)], d = FMatchable[qsizetype(at + 1)];
    return (c == u'\r' && d == u'\n') || (c.isHighSurrogate() && d.isLowSurrogate());
  }

  // The last start position of the slice from `from`: on neither half of a
  // CR LF pair or a surrogate pair. One call passes over such a pair as a
  // whole, so the next slice may not start between its halves; and the JIT,
  // its offset limit on the LF of a pair, tries starts at and after it.
  PCRE2_SIZE SliceEnd(PCRE2_SIZE from) const {
    const auto len = PCRE2_SIZE(FMatchable.size());
    if (len - from <= FSlice) return len;
    PCRE2_SIZE last = from + FSlice - 1;
    while (PairAt(last) || (last > 0 && PairAt(last - 1))) ++last;
    return last;
  }

  PCRE2_SIZE CharLength(PCRE2_SIZE at) const { return PairAt(at) ? 2 : 1; }

  // After a call of a search in slices that did not end a slice.
  void Called() {
    if (FSearch != TSearch::Sliced || ++FUnlooked < FLookEvery) return;
    const TClock::time_point now = TClock::now();
    const auto took = now - FLooked;
    if (took < kLooksQuick) FLookEvery = std::min(FLookEvery * 2, kMostCallsUnlooked);
    else if (took > kLooksSlow) FLookEvery = 1;
    Looked(now);
  }

  void Looked(TClock::time_point now) {
    FLooked = now;
    FUnlooked = 0;
    if (now - FChecked < kStopCheckEvery) return;
    FChecked = now;
    if (CutShortByStop()) throw ERegexFail{};
  }

  TCodePtr FCode;
  const QString& FSubject;  // texts are cut from here
  const QString FMatchable; // and matched here
  const PCRE2_SPTR FText = reinterpret_cast<PCRE2_SPTR>(FMatchable.utf16());
  std::uint32_t FMatchOptions;
  std::uint32_t FRetryOptions = 0;
  TSearch FSearch = TSearch::Whole;
  pcre2_match_data* FData = nullptr;
  pcre2_match_context* FContext = nullptr;  // a long subject's only
  bool FJit = false;
  PCRE2_SIZE FSlice = 0;
  PCRE2_SIZE FPastSlice = 0;    // the first start after the slice
  bool FSliceTimed = false;     // whether it began at FSliceBegan
  TClock::time_point FSliceBegan;
  TClock::time_point FLooked;   // the last look at the clock
  unsigned FUnlooked = 0;       // calls since
  unsigned FLookEvery = 1;
  TClock::time_point FChecked;  // the last stop check
  TWatch FWatch;
  PCRE2_SIZE FOffset = 0;
  PCRE2_SIZE FStart = 0;
  PCRE2_SIZE FEnd = 0;
  int FGroups = 0;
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

template <bool Flags>
TAsmData Match(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    TMatcher m(a[0].s, a[1].s, Flags, Flags ? a[2].n : 0);
    return Num(m.Next() ? 1 : 0);
  });
}

template <bool Flags>
TAsmData MatchFull(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    TMatcher m(a[0].s, a[1].s, Flags, Flags ? a[2].n : 0);
    return Num(m.Next() && m.Start() == 0 && m.End() == a[1].s.size() ? 1 : 0);
  });
}

template <bool Flags>
TAsmData Find(TArgs a) {
  return Guarded(Txt(QString()), [&] {
    if (!Enough<2, Flags>(a)) return Txt(QString());
    TMatcher m(a[0].s, a[1].s, Flags, Flags ? a[2].n : 0);
    return Txt(m.Next() ? m.Text() : QString());
  });
}

template <bool Flags>
TAsmData FindPos(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    TMatcher m(a[0].s, a[1].s, Flags, Flags ? a[2].n : 0);
    return Num(m.Next() ? m.Start() + 1 : 0);
  });
}

template <bool Flags>
TAsmData FindLen(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    TMatcher m(a[0].s, a[1].s, Flags, Flags ? a[2].n : 0);
    return Num(m.Next() ? m.Length() : 0);
  });
}

// Built-ins returning a list: the list exists (and is registered) before
// the pattern is applied, and stays empty when it fails.
template <class F>
TAsmData ListResult(TArgs a, std::size_t count, F fill) {
  TStrList* list = NewRegexResultList();
  const TAsmData result = TAsmData::Handle(list->Handle());
  if (a.size() < count) return result;
  try {
    QStringList items;
    fill(items);
    list->Assign(items);
  } catch (const ERegexFail&) {
  } catch (const std::exception&) {
  }
  return result;
}

template <bool Flags>
TAsmData FindAll(TArgs a) {
  return ListResult(a, Flags ? 3 : 2, [&](QStringList& items) {
    TMatcher m(a[0].s, a[1].s, Flags, Flags ? a[2].n : 0);
    while (m.Next()) items.append(m.Text());
  });
}

template <bool Flags>
TAsmData Count(TArgs a) {
  return Guarded(Num(0), [&] {
    if (!Enough<2, Flags>(a)) return Num(0);
    TMatcher m(a[0].s, a[1].s, Flags, Flags ? a[2].n : 0);
    int n = 0;
    while (m.Next()) ++n;
    return Num(n);
  });
}

template <bool Flags>
TAsmData Replace(TArgs a) {
  if (!Enough<3, Flags>(a)) return Txt(a.size() >= 2 ? a[1].s : QString());
  return Guarded(Txt(a[1].s), [&] {
    TMatcher m(a[0].s, a[1].s, Flags, Flags ? a[3].n : 0);
    QString out;
    int last = 0;
    while (m.Next()) {
      out += QStringView(a[1].s).mid(last, m.Start() - last);
      out += Expand(a[2].s, m);
      last = m.End();
    }
    out += QStringView(a[1].s).mid(last);
    return Txt(out);
  });
}

template <bool Flags>
TAsmData ReplaceFirst(TArgs a) {
  if (!Enough<3, Flags>(a)) return Txt(a.size() >= 2 ? a[1].s : QString());
  return Guarded(Txt(a[1].s), [&] {
    TMatcher m(a[0].s, a[1].s, Flags, Flags ? a[3].n : 0);
    if (!m.Next()) return Txt(a[1].s);
    return Txt(a[1].s.left(m.Start()) + a[2].s + a[1].s.mid(m.End()));
  });
}

template <bool Flags>
TAsmData Split(TArgs a) {
  return ListResult(a, Flags ? 3 : 2, [&](QStringList& items) {
    const QString& text = a[1].s;
    TMatcher m(a[0].s, text, Flags, Flags ? a[2].n : 0);
    if (text.isEmpty()) return;
    int last = 0;
    while (m.Next()) {
      items.append(text.mid(last, m.Start() - last));
      if (m.GroupCount() > 1) items.append(m.Group(m.GroupCount() - 1));
      last = m.End();
    }
    items.append(text.mid(last));
  });
}

template <bool Flags>
TAsmData Groups(TArgs a) {
  return ListResult(a, Flags ? 3 : 2, [&](QStringList& items) {
    TMatcher m(a[0].s, a[1].s, Flags, Flags ? a[2].n : 0);
    if (!m.Next()) return;
    for (int i = 0; i < m.GroupCount(); ++i) items.append(m.Group(i));
  });
}

template <bool Flags>
TAsmData Group(TArgs a) {
  return Guarded(Txt(QString()), [&] {
    if (!Enough<3, Flags>(a)) return Txt(QString());
    TMatcher m(a[0].s, a[1].s, Flags, Flags ? a[3].n : 0);
    if (!m.Next()) return Txt(QString());
    return Txt(m.Group(RoundToInt32(a[2].n)));
  });
}

TAsmData GroupCount(TArgs a) {
  return Guarded(Num(0), [&] {
    if (a.size() < 2) return Num(0);
    TMatcher m(a[0].s, a[1].s, false, 0);
    return Num(m.Next() ? m.GroupCount() : 0);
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

void SetRegexSliceForTests(qsizetype slice) { gFixedSlice = PCRE2_SIZE(std::max<qsizetype>(slice, 0)); }

bool RegexSlicesUseJitForTests() {
  std::size_t size = 0;
  pcre2_pattern_info(Compile(QStringLiteral("a"), 0, TSearch::Sliced)->get(), PCRE2_INFO_JITSIZE, &size);
  return size > 0;
}

std::uint32_t RegexOptionsFromFlags(double flags) {
  return static_cast<std::uint32_t>(RoundToInt32(flags)) & 15u;
}

TStrList* NewRegexResultList() { return NewRegisteredStrList(QStringLiteral("BASIC_REGEX")); }

void RegisterRegexLib(TFunctionTable& table) { RegisterBuiltins(table, kBuiltins); }
