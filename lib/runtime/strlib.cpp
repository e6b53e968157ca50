/*
 * Implements the text built-ins and the conversions between numbers and text that they use. A
 * table near the end binds each built-in to a signature, mostly through the Resetting wrapper,
 * which clears the error code before the call; a failing built-in leaves a code for strerror@ to
 * read afterwards. Substring searches go through TSearch, where a search cut short by a stop looks
 * like a miss, so counting and replacing also ask whether a stop occurred. Line and word access
 * share two long-lived TPieceIndex objects, which must forget what they learnt from an interrupted
 * search.
 */
#include "lib/runtime/strlib.h"

#include <QLocale>
#include <QStringMatcher>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "core/extension.h"
#include "core/textencoding.h"
#include "core/formatsettings.h"
#include "core/interrupt.h"
#include "core/names.h"
#include "core/numtext.h"
#include "core/textslices.h"
#include "core/utils.h"
#include "lib/runtime/pieceindex.h"

namespace {

// Unit state: the string error code and the stop position of the last val@$.
int LastError = 0;
// 0 when the last val@$ read its whole text, else a position counted from 1. Other built-ins leave
// it alone, unlike LastError.
int LastValCode = 0;

// Programs see these numbers through strerror@, where 0 means no error, so changing one changes
// what they test for.
enum : int { errRange = 1, errValue = 2, errEmpty = 3, errFile = 4, errClipboard = 5 };

// Every built-in but strerror@ and valcode@ starts with a cleared code.
template <TBindFunction F>
TAsmData Resetting(TArgs a) {
  // Cleared before the call and not after it, because a code that F sets must survive the return.
  LastError = 0;
  return F(a);
}

TAsmData Num(double v) { return TAsmData::Number(v); }
TAsmData Txt(QString s) { return TAsmData::Text(std::move(s)); }
TAsmData Flag(bool b) { return TAsmData::Number(b ? 1 : 0); }
// Records the code and still returns a text, often the unchanged input. Built-ins with a numeric
// result, such as Asc and Val, set LastError themselves.
TAsmData Fail(int code, QString result = {}) {
  LastError = code;
  return Txt(std::move(result));
}

// Counts, positions, widths and codes: truncated and clamped to 32 bits.
int I(const TAsmData& a) { return TruncToInt32(a.n); }

// Covers tabs, line breaks and the other control codes as well as the space, but not the no-break
// space (160).
bool IsBlank(QChar c) { return c.unicode() <= 32; }

// Applies a per-character mapping to every code point; a mapping that would
// change the number of code units keeps the character.
template <class F>
QString MapCodePoints(QStringView s, F f) {
  // The copy is edited in place through d, which is why a mapping may not change the number of
  // code units. data() detaches the copy, so the caller's text is untouched.
  QString out = s.toString();
  char16_t* d = reinterpret_cast<char16_t*>(out.data());
  const qsizetype n = out.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (QChar::isHighSurrogate(d[i]) && i + 1 < n && QChar::isLowSurrogate(d[i + 1])) {
      const char32_t m = f(QChar::surrogateToUcs4(d[i], d[i + 1]));
      if (QChar::requiresSurrogates(m)) {
        d[i] = QChar::highSurrogate(m);
        d[i + 1] = QChar::lowSurrogate(m);
      }
      // Steps over the low half, which was handled together with the high one.
      ++i;
      continue;
    }
    // A surrogate without its partner arrives here and is passed to f as a plain code value.
    const char32_t m = f(char32_t(d[i]));
    if (!QChar::requiresSurrogates(m)) d[i] = char16_t(m);
  }
  return out;
}

QString UnicodeLower(QStringView s) { return MapCodePoints(s, [](char32_t c) { return QChar::toLower(c); }); }
// QChar maps one code point to one, so "ß" stays "ß" and does not become "SS".
QString UnicodeUpper(QStringView s) { return MapCodePoints(s, [](char32_t c) { return QChar::toUpper(c); }); }

// Calls f(code point) for each code point until f returns false.
template <class F>
bool AllCodePoints(QStringView s, F f) {
  // An empty text gives true without calling f; callers that want another answer for it must test
  // for it themselves.
  for (qsizetype i = 0; i < s.size(); ++i) {
    char32_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(s[i].unicode(), s[i + 1].unicode());
      ++i;
    }
    if (!f(c)) return false;
  }
  return true;
}

// Searches a text for one pattern. Qt's search may compare up to the text's
// length times the pattern's (a "b" and many "a" looked for in a text of
// "a"), so a long text is searched in slices of start positions, each of
// at most about kSliceWork comparisons, asking between them whether the
// run is being stopped; a stop ends the search as "not found".
// The pattern's text must outlive the search.
class TSearch {
public:
  // The slice length is kSliceWork divided by the largest power of two not above the pattern's
  // length. A pattern of 5 has bit width 3, so 2^24 is shifted by 2 and gives 4194304 start
  // positions. The `| 1` keeps the shift at 0 for an empty pattern, and the maximum with 1 keeps
  // the search moving for very long ones.
  explicit TSearch(QStringView pattern, Qt::CaseSensitivity cs = Qt::CaseSensitive)
      : FPattern(pattern),
        FCase(cs),
        // kSliceWork / the pattern's length, near enough, without a division
        FSlice(std::max<qsizetype>(kSliceWork >> (std::bit_width(std::size_t(pattern.size()) | 1) - 1), 1)) {}

  // The first occurrence at or after `from`; -1 when there is none.
  qsizetype In(QStringView s, qsizetype from = 0) {
    const qsizetype n = FPattern.size();
    // A case-sensitive search that fits in one slice goes straight to Qt, with no poll and no
    // matcher built.
    if (s.size() - from < FSlice + n && FCase == Qt::CaseSensitive) return s.indexOf(FPattern, from);
    for (qsizetype at = from; at + n <= s.size();) {
      // Not asked before the first slice, so a search that ends there costs no poll. The -1
      // returned here differs from a real miss only through Stopped().
      if (at != from && FStop()) return -1;
      const qsizetype end = SliceEnd(s, at, FSlice);  // this slice's start positions end there
      // Cuts keep pairs whole, and a search from inside one (a caller's
      // `from`) still sees its high half: folding case, the matcher takes a
      // low surrogate after a high one as part of the pair, as in the whole.
      const qsizetype back = PartsPair(s, at) ? 1 : 0;
      // The part reaches n - 1 units past the last start position so that a match beginning there
      // fits. With n = 3 and end = 100, the last start is 99, its match covers 99 to 101, and the
      // part ends before 102.
      const QStringView part = s.sliced(at - back, std::min(s.size(), end + n - 1) - (at - back));
      // The first slice with Qt's own search, which needs no table (the
      // matcher alone folds case, as the text built-ins always have).
      const qsizetype hit = at == from && FCase == Qt::CaseSensitive ? part.indexOf(FPattern, back)
                                                                      : Matcher().indexIn(part, back);
      // The hit counts from the start of the part, which lies `back` units before `at`. Slices are
      // taken from left to right, so the first hit is the leftmost in the text.
      if (hit >= 0) return at - back + hit;
      at = end;
    }
    return -1;
  }
  // The last occurrence that starts at or before `from`; -1 when none.
  qsizetype LastIn(QStringView s, qsizetype from) {
    const qsizetype n = FPattern.size();
    // Capped so that the pattern fits behind the start. A pattern longer than the text makes this
    // negative, and the loop is skipped.
    const qsizetype start = std::min(from, s.size() - n);
    for (qsizetype last = start; last >= 0;) {
      if (last != start && FStop()) return -1;
      const qsizetype first = SliceStart(s, last + 1, FSlice);
      // The part holds exactly the start positions first to last: the match at `last` needs n
      // units, hence the length last - first + n.
      const qsizetype hit = s.sliced(first, last - first + n).lastIndexOf(FPattern, -1, FCase);
      if (hit >= 0) return first + hit;
      last = first - 1;
    }
    return -1;
  }
  // Lets a caller tell a -1 caused by a stop from one that means "not found".
  bool Stopped() const { return FStop.Stopped(); }

private:
  static constexpr qsizetype kSliceWork = qsizetype(1) << 24;
  // Built on first use, because the matcher prepares a table that a search ending in its first
  // case-sensitive slice never needs.
  const QStringMatcher& Matcher() {
    if (!FMatcher) FMatcher.emplace(FPattern, FCase);
    return *FMatcher;
  }

  QStringView FPattern;
  Qt::CaseSensitivity FCase;
  qsizetype FSlice;
  std::optional<QStringMatcher> FMatcher;
  TStopPoll FStop{1};
};

// A text with many matches takes many short searches, which ask for no
// stop: the loops over the matches ask once every so many of them.
constexpr unsigned kMatchesPerStopPoll = 1u << 16;

// Occurrences of t in s from the left, without overlap; -1 when a stop cut
// the count short.
qint64 CountNonOverlapping(QStringView s, QStringView t) {
  // The empty pattern must leave here: the loop below advances by t.size() and would not move on.
  if (t.isEmpty() || t.size() > s.size()) return 0;
  TSearch search(t);
  TStopPoll stop(kMatchesPerStopPoll);
  qint64 count = 0;
  // Continuing behind each match keeps matches from overlapping: "aa" is counted twice in "aaaa",
  // at 0 and at 2.
  for (qsizetype i = search.In(s); i >= 0 && !stop(); i = search.In(s, i + t.size())) ++count;
  return search.Stopped() || stop.Stopped() ? -1 : count;
}

// ---- case and trimming ------------------------------------------------------

TAsmData StrError(TArgs) { return Num(LastError); }
TAsmData LCase(TArgs a) { return Txt(LowerName(a[0].s)); }
TAsmData UCase(TArgs a) { return Txt(UpperName(a[0].s)); }
TAsmData ALCase(TArgs a) { return Txt(UnicodeLower(a[0].s)); }
TAsmData AUCase(TArgs a) { return Txt(UnicodeUpper(a[0].s)); }

// Lowers the whole text by the default locale, then raises the first letter after the start, a
// space, a hyphen or an apostrophe. Digits do not use up the pending capital: "2ND o'hara" becomes
// "2Nd O'Hara". The flag carries over from one code point to the next, so this relies on
// MapCodePoints going from left to right.
TAsmData Proper(TArgs a) {
  QString s = QLocale().toLower(a[0].s);
  bool raise = true;
  return Txt(MapCodePoints(s, [&raise](char32_t c) -> char32_t {
    if (QChar::isLetter(c)) {
      const char32_t r = raise ? QChar::toUpper(c) : c;
      raise = false;
      return r;
    }
    if (QChar::isSpace(c) || c == U'-' || c == U'\'') raise = true;
    return c;
  }));
}

TAsmData SwapCase(TArgs a) {
  return Txt(MapCodePoints(a[0].s, [](char32_t c) -> char32_t {
    if (QChar::isUpper(c)) return QChar::toLower(c);
    if (QChar::isLower(c)) return QChar::toUpper(c);
    return c;
  }));
}

TAsmData LTrim(TArgs a) {
  const QString& s = a[0].s;
  qsizetype b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return Txt(b ? s.mid(b) : s);
}

TAsmData RTrim(TArgs a) {
  const QString& s = a[0].s;
  qsizetype e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return Txt(e < s.size() ? s.left(e) : s);
}

// When nothing was cut the argument itself is returned, which shares its data and saves a copy.
TAsmData Trim(TArgs a) {
  const QStringView t = TUtils::TrimBlanks(a[0].s);
  return Txt(t.size() == a[0].s.size() ? a[0].s : t.toString());
}

// ---- characters and codes ---------------------------------------------------

TAsmData ChrCode(TArgs a) {
  // PRINTLN calls this twice per line: ASCII texts are built once and shared.
  static const auto kAscii = [] {
    std::array<QString, 128> t;
    for (int i = 0; i < 128; ++i) t[std::size_t(i)] = QString(QChar(char16_t(i)));
    return t;
  }();
  const int c = I(a[0]);
  // The result is a single UTF-16 unit, so higher code points are refused; they take two calls,
  // one for each surrogate.
  if (c < 0 || c > 65535) return Fail(errValue);
  return Txt(c < 128 ? kAscii[std::size_t(c)] : QString(QChar(char16_t(c))));
}

TAsmData ChrAt(TArgs a) {
  const QString& s = a[0].s;
  const int i = I(a[1]);
  // Tested before the range so that an empty text reports errEmpty, whatever the position.
  // Positions count from 0.
  if (s.isEmpty()) return Fail(errEmpty);
  if (i < 0 || i >= s.size()) return Fail(errRange);
  return Txt(QString(s[i]));
}

TAsmData ChrReplace(TArgs a) {
  QString s = a[0].s;
  const int i = I(a[1]);
  if (s.isEmpty()) return Fail(errEmpty);
  if (i < 0 || i >= s.size()) return Fail(errRange, s);
  if (a[2].s.isEmpty()) return Fail(errValue, s);
  // Just the first unit of the replacement is used, so the length stays the same.
  s[i] = a[2].s[0];
  return Txt(std::move(s));
}

TAsmData Asc(TArgs a) {
  // Both an empty text and a leading character of code 0 return 0; strerror@ tells them apart.
  if (a[0].s.isEmpty()) {
    LastError = errEmpty;
    return Num(0);
  }
  return Num(a[0].s[0].unicode());
}

// Counts UTF-16 units, so a character outside the basic plane counts as 2, in line with the
// positions used by mid$ and instr.
TAsmData Len(TArgs a) { return Num(double(a[0].s.size())); }

// Value truncated to 64 bits in base 2, 8 or 16; "-" and the magnitude for
// negatives; at least minDigits digits.
QString BaseText(double v, int base, int minDigits) {
  const std::int64_t x = TruncToInt64(v);
  // Negated in unsigned arithmetic because -x overflows for the smallest 64-bit value. In base 16,
  // -255.7 is truncated to -255 and written "-FF".
  const std::uint64_t mag = x < 0 ? std::uint64_t(0) - std::uint64_t(x) : std::uint64_t(x);
  QString digits = QString::number(mag, base).toUpper();
  // The minus sign is not counted: hex$ of -5 with 4 digits gives "-0005".
  if (digits.size() < minDigits) digits.prepend(QString(minDigits - digits.size(), QLatin1Char('0')));
  return x < 0 ? QLatin1Char('-') + digits : digits;
}

TAsmData Hex(TArgs a) { return Txt(BaseText(a[0].n, 16, 1)); }
TAsmData HexDigits(TArgs a) { return Txt(BaseText(a[0].n, 16, std::clamp(I(a[1]), 1, 16))); }
TAsmData Oct(TArgs a) { return Txt(BaseText(a[0].n, 8, 1)); }
TAsmData Bin(TArgs a) { return Txt(BaseText(a[0].n, 2, 1)); }

// ---- number text ------------------------------------------------------------

TAsmData Str(TArgs a) { return Txt(FormatGeneral(a[0].n, 15, FormatSettings().DecimalSeparator, -4)); }
TAsmData StrFixed(TArgs a) {
  return Txt(FixedNumberText(a[0].n, I(a[1]), FormatSettings().DecimalSeparator));
}
TAsmData StrI(TArgs a) { return Txt(FormatGeneral(a[0].n, 15, QLatin1Char('.'), -4)); }
TAsmData StrIFixed(TArgs a) { return Txt(FixedNumberText(a[0].n, I(a[1]), QLatin1Char('.'))); }

// The number read so far is returned even when the text goes on: "12abc" gives 12 with valcode 3
// and errValue.
TAsmData Val(TArgs a) {
  int stop = 0;
  const double v = ReadBasicNumber(a[0].s, stop);
  LastValCode = stop;
  if (stop != 0) LastError = errValue;
  return Num(v);
}

TAsmData ValCode(TArgs) { return Num(LastValCode); }

// ---- sub-strings --------------------------------------------------------------

TAsmData MidFrom(TArgs a) {
  const QString& s = a[0].s;
  const int p = std::max(I(a[1]), 0);
  if (p >= s.size()) return Txt({});
  return Txt(p == 0 ? s : s.mid(p));
}

TAsmData MidCount(TArgs a) {
  const QString& s = a[0].s;
  // A negative start moves to 0 without shortening the count: start -2 with count 3 takes the
  // first three units.
  const int p = std::max(I(a[1]), 0), k = I(a[2]);
  if (k < 1 || p >= s.size()) return Txt({});
  return Txt(s.mid(p, k));
}

TAsmData LeftN(TArgs a) {
  const int k = I(a[1]);
  // The test is needed because QString::left returns the whole text for a negative count; right()
  // in RightN does the same.
  return Txt(k < 1 ? QString() : a[0].s.left(k));
}
TAsmData Left1(TArgs a) { return Txt(a[0].s.left(1)); }

TAsmData RightN(TArgs a) {
  const int k = I(a[1]);
  return Txt(k < 1 ? QString() : a[0].s.right(k));
}
TAsmData Right1(TArgs a) { return Txt(a[0].s.right(1)); }

TAsmData Insert(TArgs a) {
  const QString& s = a[0].s;
  const QString& t = a[1].s;
  // A position past the end appends, and a negative one inserts in front.
  const qsizetype p = std::clamp<qsizetype>(I(a[2]), 0, s.size());
  // Added up in 64 bits and checked before any memory is reserved.
  TUtils::CheckTextLength(qint64(s.size()) + t.size(), "insert$");
  QString r;
  r.reserve(s.size() + t.size());
  r.append(QStringView(s).left(p)).append(t).append(QStringView(s).mid(p));
  return Txt(std::move(r));
}

TAsmData Delete(TArgs a) {
  const QString& s = a[0].s;
  const int p = std::max(I(a[1]), 0), k = I(a[2]);
  if (k < 1 || p >= s.size()) return Txt(s);
  QString r = s;
  r.remove(p, std::min<qsizetype>(k, s.size() - p));
  return Txt(std::move(r));
}

// The position counts from 1 here, unlike in insert$ and delete$. For "abcdef", position 2, count
// 3 and "X", tail is 4 and the result is "aXef". A result that would be too long returns the text
// unchanged with errValue.
TAsmData StuffString(TArgs a) {
  const QString& s = a[0].s;
  const QString& t = a[3].s;
  const qsizetype p = std::clamp<qsizetype>(I(a[1]), 1, s.size() + 1);
  const qsizetype k = std::max(I(a[2]), 0);
  const qsizetype tail = std::min<qsizetype>(p - 1 + k, s.size());
  if (qint64(p - 1) + t.size() + (s.size() - tail) > TUtils::MaxTextLength) return Fail(errValue, s);
  return Txt(QStringView(s).left(p - 1) + t + QStringView(s).mid(tail));
}

TAsmData Reverse(TArgs a) {
  QString r = a[0].s;
  std::reverse(r.begin(), r.end());
  return Txt(std::move(r));
}

// ---- padding and repetition -------------------------------------------------

// t padded with c to width w, in front or behind.
QString Pad(QStringView t, int w, QChar c, bool front, const char* who) {
  // A text already wide enough is returned whole and never cut, which also covers negative widths.
  if (t.size() >= w) return t.toString();
  TUtils::CheckTextLength(w, who);
  const QString fill(w - t.size(), c);
  return front ? QString(fill + t) : QString(t + fill);
}

// Blanks at both ends are trimmed before padding, so " 42 " in width 5 becomes three spaces and
// "42".
TAsmData LTab(TArgs a) { return Txt(Pad(TUtils::TrimBlanks(a[0].s), I(a[1]), QLatin1Char(' '), true, "ltab$")); }
TAsmData RTab(TArgs a) { return Txt(Pad(TUtils::TrimBlanks(a[0].s), I(a[1]), QLatin1Char(' '), false, "rtab$")); }
TAsmData LFill(TArgs a) {
  // The cast keeps the low 16 bits of the fill code, so 65601 pads with "A" (65); string$ clamps
  // its code instead.
  return Txt(Pad(TUtils::TrimBlanks(a[0].s), I(a[1]), QChar(char16_t(I(a[2]))), true, "lfill$"));
}
TAsmData RFill(TArgs a) {
  return Txt(Pad(TUtils::TrimBlanks(a[0].s), I(a[1]), QChar(char16_t(I(a[2]))), false, "rfill$"));
}

QString Center(const QString& s, int w, QChar c) {
  if (s.size() >= w) return s;
  TUtils::CheckTextLength(w, "center$");
  // An odd remainder goes behind: "ab" in width 5 gets one fill character before and two after.
  // Unlike the padding built-ins, the text is not trimmed first.
  const qsizetype before = (w - s.size()) / 2;
  return QString(before, c) + s + QString(w - s.size() - before, c);
}

TAsmData CenterSpaces(TArgs a) { return Txt(Center(a[0].s, I(a[1]), QLatin1Char(' '))); }
TAsmData CenterChar(TArgs a) { return Txt(Center(a[0].s, I(a[1]), QChar(char16_t(I(a[2]))))); }

// Larger counts are cut to this limit without an error code.
constexpr int kMaxRepeat = 1000000;

TAsmData Space(TArgs a) { return Txt(QString(std::clamp(I(a[0]), 0, kMaxRepeat), QLatin1Char(' '))); }

TAsmData StringOf(TArgs a) {
  const int n = std::clamp(I(a[0]), 0, kMaxRepeat);
  const int c = std::clamp(I(a[1]), 0, 65535);
  return Txt(QString(n, QChar(char16_t(c))));
}

TAsmData MulString(TArgs a) {
  const int n = std::clamp(I(a[1]), 0, kMaxRepeat);
  // Multiplied in 64 bits, since 3000 units repeated 1000000 times would already overflow an int.
  TUtils::CheckTextLength(qint64(a[0].s.size()) * n, "mulstring$");
  return Txt(a[0].s.repeated(n));
}

// ---- tests --------------------------------------------------------------------

TAsmData IsNumeric(TArgs a) {
  // Trimming both ends makes "12 " numeric here, although val@$ stops at its trailing space and
  // reports position 3.
  const QStringView t = TUtils::TrimBlanks(a[0].s);
  int stop = 1;
  if (!t.isEmpty()) ReadBasicNumber(t, stop);
  return Flag(!t.isEmpty() && stop == 0);
}

// An empty text gives 0, where AllCodePoints alone would answer true.
template <class F>
TAsmData AllOf(const QString& s, F f) {
  return Flag(!s.isEmpty() && AllCodePoints(s, f));
}

TAsmData IsAlpha(TArgs a) { return AllOf(a[0].s, [](char32_t c) { return QChar::isLetter(c); }); }
TAsmData IsAlnum(TArgs a) {
  return AllOf(a[0].s, [](char32_t c) { return QChar::isLetter(c) || QChar::isDigit(c); });
}
TAsmData IsDigits(TArgs a) { return AllOf(a[0].s, [](char32_t c) { return QChar::isDigit(c); }); }
TAsmData IsSpace(TArgs a) { return AllOf(a[0].s, [](char32_t c) { return QChar::isSpace(c); }); }

// At least one letter and none of the other case.
TAsmData CaseTest(const QString& s, bool wantLower) {
  // Characters that are not letters are ignored, so "ab1" is lower case, but "123" fails both
  // tests for want of a letter. Letters without case pass either test.
  bool letter = false;
  const bool clean = AllCodePoints(s, [&](char32_t c) {
    if (!QChar::isLetter(c)) return true;
    letter = true;
    return wantLower ? !QChar::isUpper(c) : !QChar::isLower(c);
  });
  return Flag(letter && clean);
}

TAsmData IsLower(TArgs a) { return CaseTest(a[0].s, true); }
TAsmData IsUpper(TArgs a) { return CaseTest(a[0].s, false); }

// ---- search and comparison ----------------------------------------------------

bool Contains(QStringView s, QStringView t) { return t.isEmpty() || TSearch(t).In(s) >= 0; }

// Answers 1 or 0 and not a position. An empty pattern gives 0 here but 1 in containsstr.
TAsmData InStr(TArgs a) { return Flag(!a[1].s.isEmpty() && Contains(a[0].s, a[1].s)); }

TAsmData InStrFrom(TArgs a) {
  const QString &s = a[0].s, &t = a[1].s;
  const int p = I(a[2]);
  // Positions count from 0, so -1 can stand for "not found" and also answers an empty pattern or a
  // start outside the text.
  if (t.isEmpty() || p < 0 || p >= s.size()) return Num(-1);
  return Num(double(TSearch(t).In(s, p)));
}

qsizetype LastFrom(const QString& s, const QString& t, qsizetype from) {
  // Besides answering these cases, the length test keeps the upper bound of the clamp below from
  // falling under 0, which std::clamp does not allow.
  if (s.isEmpty() || t.isEmpty() || t.size() > s.size()) return -1;
  // A negative start becomes 0, so a match at the very beginning is still found; one past the end
  // becomes the last place where t fits.
  return TSearch(t).LastIn(s, std::clamp<qsizetype>(from, 0, s.size() - t.size()));
}

TAsmData InStrRev(TArgs a) { return Num(double(LastFrom(a[0].s, a[1].s, a[0].s.size()))); }
TAsmData InStrRevFrom(TArgs a) { return Num(double(LastFrom(a[0].s, a[1].s, I(a[2])))); }

// A count cut short by a stop comes back as -1 and is reported as 0.
TAsmData CountStr(TArgs a) { return Num(double(std::max<qint64>(0, CountNonOverlapping(a[0].s, a[1].s)))); }
TAsmData ContainsStr(TArgs a) { return Flag(Contains(a[0].s, a[1].s)); }
TAsmData ContainsText(TArgs a) { return Flag(Contains(UnicodeUpper(a[0].s), UnicodeUpper(a[1].s))); }
// The prefix is the first argument and the text the second, the reverse of instr and containsstr.
// The other starts and ends tests take the same order.
TAsmData StartsStr(TArgs a) { return Flag(a[1].s.startsWith(a[0].s)); }
TAsmData StartsText(TArgs a) { return Flag(a[1].s.startsWith(a[0].s, Qt::CaseInsensitive)); }
TAsmData EndsStr(TArgs a) { return Flag(a[1].s.endsWith(a[0].s)); }
TAsmData EndsText(TArgs a) { return Flag(a[1].s.endsWith(a[0].s, Qt::CaseInsensitive)); }

int Sign3(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

TAsmData StrCmp(TArgs a) { return Num(Sign3(QStringView(a[0].s).compare(a[1].s))); }

// Folds just A to Z, so accented letters of different case stay different. Folding goes to lower
// case, which puts "_" (95) before "A" (compared as 97).
TAsmData StrCmpI(TArgs a) {
  const QString &x = a[0].s, &y = a[1].s;
  const qsizetype n = std::min(x.size(), y.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t c = x[i].unicode(), d = y[i].unicode();
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (d >= u'A' && d <= u'Z') d = char16_t(d + 32);
    if (c != d) return Num(c < d ? -1 : 1);
  }
  // With equal common parts the shorter text comes first: "ab" against "abc" gives -1.
  return Num(Sign3(int(x.size() > y.size()) - int(x.size() < y.size())));
}

// ---- replacement ----------------------------------------------------------------

// Built in one pass into a result sized up front: QString::replace moves
// the rest of the text once per batch of matches, quadratic in their number
// when old and new differ in length.
QString ReplaceAll(const QString& s, const QString& from, const QString& to, Qt::CaseSensitivity cs,
                   const char* who) {
  if (from.isEmpty()) return s;  // nothing to look for: the text unchanged
  TSearch search(from, cs);
  // Searching before anything is allocated lets a text without a match return as it is.
  qsizetype hit = search.In(s);
  if (hit < 0) return s;
  TStopPoll stop(kMatchesPerStopPoll);
  qint64 size = s.size();
  // Just a growing text needs the counting pass; otherwise the old size is already enough.
  // Replacing "." with "--" in "a.b.c" finds 2 matches and reserves 5 + 2 * (2 - 1) = 7 units.
  if (to.size() > from.size()) {
    qint64 count = 0;
    for (qsizetype i = hit; i >= 0 && !stop(); i = search.In(s, i + from.size())) ++count;
    if (search.Stopped() || stop.Stopped()) return s;
    size += count * (qint64(to.size()) - from.size());
    TUtils::CheckTextLength(size, who);
  }
  QString r;
  r.reserve(qsizetype(size));
  qsizetype pos = 0;
  // Copies the stretch before each match and then the new text. The search goes on behind the
  // match in the source, so inserted text is never searched again.
  for (; hit >= 0 && !stop(); hit = search.In(s, pos)) {
    r.append(QStringView(s).sliced(pos, hit - pos));
    r.append(to);
    pos = hit + from.size();
  }
  // A stop drops the partial result and returns the original, so a caller gets all replacements or
  // none.
  if (search.Stopped() || stop.Stopped()) return s;
  r.append(QStringView(s).sliced(pos));
  return r;
}

TAsmData ReplaceStr(TArgs a) { return Txt(ReplaceAll(a[0].s, a[1].s, a[2].s, Qt::CaseSensitive, "replacestr$")); }
TAsmData ReplaceText(TArgs a) {
  return Txt(ReplaceAll(a[0].s, a[1].s, a[2].s, Qt::CaseInsensitive, "replacetext$"));
}

// ---- lines and words ------------------------------------------------------------

TPieceIndex LineScan([](QStringView s, QStringView, qsizetype start) { return TUtils::LineEnd(s, start); });
// Fields split at the occurrences of d found from the left, not overlapping.
TPieceIndex WordScan([](QStringView s, QStringView d, qsizetype start) {
  // A miss makes the rest of the text the last field, with -1 for "no next field"; a hit ends the
  // field there and starts the next behind the separator. In "a;b" the first field ends at 1 and
  // the next starts at 2.
  const qsizetype hit = TSearch(d).In(s, start);
  return hit < 0 ? TPieceEnd{s.size(), -1} : TPieceEnd{hit, hit + d.size()};
});

QString Slice(const QString& s, TPiece p) { return s.sliced(p.start, p.end - p.start); }

TAsmData Count(TArgs a) {
  return Num(double(LineScan.Count(a[0].s, {}, [&] { return TUtils::CountRows(a[0].s); })));
}

// Lines count from 0. One past the last gives empty text without an error code, whereas the
// replacing form and word$ report errRange.
TAsmData Line(TArgs a) {
  const int n = I(a[1]);
  if (n < 0) return Fail(errRange);
  if (a[0].s.isEmpty()) return Txt({});
  const TPiece line = LineScan.Find(a[0].s, {}, n);
  return Txt(line.start < 0 ? QString() : Slice(a[0].s, line));
}

TAsmData LineReplace(TArgs a) {
  const int n = I(a[1]);
  QStringList lines = TUtils::SplitLines(a[0].s);
  if (n < 0 || n >= lines.size()) return Fail(errRange, a[0].s);
  lines[n] = a[2].s;
  return Txt(TUtils::JoinLines(lines));
}

TAsmData Word(TArgs a) {
  const QString &s = a[0].s, &d = a[2].s;
  const int n = I(a[1]);
  if (n < 1) return Fail(errRange);
  // Without a separator the whole text is field 1. An empty text also has an empty field 1 here,
  // although wordcount reports 0 for it.
  if (s.isEmpty() || d.isEmpty()) return n == 1 ? Txt(s) : Fail(errRange);
  const TPiece field = WordScan.Find(s, d, n - 1);  // fields count from 1
  // A search a stop cut short found no separator where there may be one:
  // what the index learnt of this text is not to be trusted.
  if (StopRequested()) WordScan.Forget();
  return field.start < 0 ? Fail(errRange) : Txt(Slice(s, field));
}

TAsmData WordCount(TArgs a) {
  if (a[0].s.isEmpty()) return Num(0);
  const QString &s = a[0].s, &d = a[1].s;
  // A count a stop cut short (-1) is not kept.
  const qint64 n = WordScan.Count(s, d, [&] {
    // There is one field more than separators, and empty fields count: "a;;b" split at ";" has 3.
    // An empty separator gives 1.
    const qint64 separators = CountNonOverlapping(s, d);
    return separators < 0 ? -1 : 1 + separators;
  });
  return Num(double(std::max<qint64>(0, n)));
}

// ---- text files and clipboard ---------------------------------------------------

TAsmData OpenText(TArgs a) {
  QString text;
  // The error code is what tells an unreadable file from an empty one, as both return empty text.
  if (!TUtils::OpenStr(a[0].s, EncodingFromName(a[1].s), text)) return Fail(errFile);
  return Txt(std::move(text));
}

TAsmData SaveText(TArgs a) {
  if (!TUtils::SaveStr(a[0].s, EncodingFromName(a[1].s), a[2].s)) return Fail(errFile);
  return Txt(a[2].s);
}

// The clipboard belongs to the GUI application: the extension serves it.
TAsmData CopyText(TArgs a) {
  // Exceptions from the extension end here as errClipboard and do not reach the running program.
  try {
    if (!Extension().SetClipboardText(a[0].s)) return Fail(errClipboard);
    return Txt(a[0].s);
  } catch (...) {
    return Fail(errClipboard);
  }
}

TAsmData PasteText(TArgs) {
  try {
    QString text;
    switch (Extension().ReadClipboard(text)) {
      case TClipboardRead::Text: return Txt(std::move(text));
      // An empty clipboard is a normal result and sets no error code; a failed read leaves the
      // switch and does.
      case TClipboardRead::Empty: return Txt({});
      case TClipboardRead::Failed: break;
    }
    return Fail(errClipboard);
  } catch (...) {
    return Fail(errClipboard);
  }
}

// Instantiates the wrapper at compile time, so each entry is still a plain function. strerror@ is
// listed without it, as it would otherwise read a code just cleared.
#define R(key, fn) TBuiltin{key, Resetting<fn>}

// The signature is part of the key, so one name can serve several functions: "chr$@n" builds a
// character and "chr$@$n" picks one out of a text. Arguments are read by index without a count
// check, so the letters after @ must match what the function reads.
const TBuiltin kStrBuiltins[] = {
    {"strerror@", StrError},
    R("lcase$@$", LCase),
    R("alcase$@$", ALCase),
    R("ucase$@$", UCase),
    R("aucase$@$", AUCase),
    R("proper$@$", Proper),
    R("swapcase$@$", SwapCase),
    R("ltrim$@$", LTrim),
    R("rtrim$@$", RTrim),
    R("trim$@$", Trim),
    R("chr$@n", ChrCode),
    R("chr$@$n", ChrAt),
    R("chr$@$n$", ChrReplace),
    R("hex$@n", Hex),
    R("hex$@nn", HexDigits),
    R("oct$@n", Oct),
    R("bin$@n", Bin),
    R("str$@n", Str),
    R("str$@nn", StrFixed),
    R("stri$@n", StrI),
    R("stri$@nn", StrIFixed),
    R("mid$@$n", MidFrom),
    R("mid$@$nn", MidCount),
    R("left$@$n", LeftN),
    R("left$@$", Left1),
    R("right$@$n", RightN),
    R("right$@$", Right1),
    R("insert$@$$n", Insert),
    R("delete$@$nn", Delete),
    R("ltab$@$n", LTab),
    R("rtab$@$n", RTab),
    R("lfill$@$nn", LFill),
    R("rfill$@$nn", RFill),
    R("space$@n", Space),
    R("string$@nn", StringOf),
    R("center$@$n", CenterSpaces),
    R("center$@$nn", CenterChar),
    R("len@$", Len),
    R("asc@$", Asc),
    R("val@$", Val),
    {"valcode@", ValCode},
    R("mulstring$@$n", MulString),
    R("reverse$@$", Reverse),
    R("stuffstring$@$nn$", StuffString),
    R("isnumeric@$", IsNumeric),
    R("isalpha@$", IsAlpha),
    R("isalnum@$", IsAlnum),
    R("isdigits@$", IsDigits),
    R("isspace@$", IsSpace),
    R("islower@$", IsLower),
    R("isupper@$", IsUpper),
    R("instr@$$", InStr),
    R("instr@$$n", InStrFrom),
    R("instrrev@$$", InStrRev),
    R("instrrev@$$n", InStrRevFrom),
    R("countstr@$$", CountStr),
    R("containsstr@$$", ContainsStr),
    R("containstext@$$", ContainsText),
    R("startsstr@$$", StartsStr),
    R("startstext@$$", StartsText),
    R("endsstr@$$", EndsStr),
    R("endstext@$$", EndsText),
    R("strcmp@$$", StrCmp),
    R("strcmpi@$$", StrCmpI),
    R("replacestr$@$$$", ReplaceStr),
    R("replacetext$@$$$", ReplaceText),
    R("count@$", Count),
    R("line$@$n", Line),
    R("line$@$n$", LineReplace),
    R("word$@$n$", Word),
    R("wordcount@$$", WordCount),
    R("opentext$@$$", OpenText),
    R("savetext$@$$$", SaveText),
    R("copytext$@$", CopyText),
    R("pastetext$@", PasteText),
};

#undef R

}  // namespace

void RegisterStrLib(TFunctionTable& table) { RegisterBuiltins(table, kStrBuiltins); }

QString FixedNumberText(double value, int decimals, QChar decimalSeparator) {
  // NaN, infinities and magnitudes from 1e17 up have no fixed form here. The limit also bounds the
  // fixed text at 17 digits before the point and 18 after, well within buf.
  if (!std::isfinite(value) || std::fabs(value) >= 1e17) return FormatGeneral(value, 17, decimalSeparator, -4);
  const int d = std::clamp(decimals, 0, 18);
  char buf[128];
  int e = 0;
  std::string digits;
  if (value != 0) {
    // One digit before the point and 16 after give 17 significant digits, with e as the power of
    // ten: 1234.5 yields "12345" followed by zeros, and e = 3.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 16);
    const std::string sci(buf, r.ptr);
    const auto ePos = sci.find('e');
    for (std::size_t i = 0; i < ePos; ++i)
      if (sci[i] != '.') digits.push_back(sci[i]);
    e = std::stoi(sci.substr(ePos + 1));
  }
  std::string out;
  // e + 1 + d is the number of significant digits asked for. 1234.5 with 2 decimals needs 3 + 1 +
  // 2 = 6 and is printed directly; with 18 decimals it needs 22 and takes the other branch.
  if (value == 0 || e + 1 + d <= 17) {
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, d);
    out.assign(buf, r.ptr);
  } else {
    // Beyond 17 significant digits every place is written as 0.
    std::string intPart = e >= 0 ? digits.substr(0, std::size_t(e) + 1) : std::string("0");
    std::string frac = e >= 0 ? digits.substr(std::size_t(e) + 1) : std::string(std::size_t(-e - 1), '0') + digits;
    // This only lengthens the fraction: for 1234.5 with 18 decimals, 13 of the 17 digits follow
    // the point and five zeros are added.
    frac.resize(std::size_t(d), '0');
    out = intPart;
    if (d > 0) out += '.' + frac;
  }
  // Keeps a minus sign off a value that rounds to zero: -0.004 with 2 decimals gives "0.00".
  const bool nonZero = out.find_first_of("123456789") != std::string::npos;
  QString text = QString::fromLatin1(out.data(), qsizetype(out.size()));
  if (decimalSeparator != QLatin1Char('.')) text.replace(QLatin1Char('.'), decimalSeparator);
  return value < 0 && nonZero ? QLatin1Char('-') + text : text;
}

// Reads leading spaces, a sign, digits with an optional point, and an exponent. stopPos becomes 0
// when the whole text was used, else the position, counted from 1, of the first unit not used.
// Digits on one side of the point are enough, so ".5" and "5." are both numbers.
double ReadBasicNumber(QStringView s, int& stopPos) {
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n && s[i] == QLatin1Char(' ')) ++i;
  const qsizetype start = i;
  auto digit = [&](qsizetype k) { return k < n && s[k] >= QLatin1Char('0') && s[k] <= QLatin1Char('9'); };
  if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) ++i;
  bool any = false;
  while (digit(i)) ++i, any = true;
  if (i < n && s[i] == QLatin1Char('.')) {
    ++i;
    while (digit(i)) ++i, any = true;
  }
  if (!any) {  // no number at all: stopped where it should have begun
    // Points behind the leading spaces, even if a sign or a point was read: "  abc" gives 3 and
    // "-" gives 1. The cap keeps the + 1 within int.
    stopPos = int(std::min<qsizetype>(start, 2147483646)) + 1;
    return 0;
  }
  if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
    qsizetype j = i + 1;
    if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) ++j;
    // An exponent is taken only if a digit follows, so "2e" gives 2 and stops at the "e", position
    // 2.
    if (digit(j)) {
      while (digit(j)) ++j;
      i = j;
    }
  }
  stopPos = i == n ? 0 : int(std::min<qsizetype>(i, 2147483646)) + 1;
  double v = 0;
  // Passes on just the recognised number, without the leading spaces or whatever stopped the scan.
  ParseDecimal(s.mid(start, i - start), v);
  return v;
}
