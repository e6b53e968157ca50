/*
 * Converts between text and numbers, dates, colours and lines, and loads and saves whole text
 * files. The line routines share one rule: CR LF is a single break, a lone CR or LF is one too,
 * and a break at the very end opens no further line. Mending takes two passes, LoneBreaks to count
 * and Terminated to build, and serves TerminateLines, OpenStr and SaveStr. Bad input is reported
 * in different ways, by an ok flag, a default, a negative code or EBasicError, so check which one
 * a routine uses before calling it.
 */
#include "core/utils.h"

#include <algorithm>
#include <optional>

#include "core/datetime.h"
#include "core/errors.h"
#include "core/fileio.h"
#include "core/formatsettings.h"
#include "core/interrupt.h"
#include "core/names.h"
#include "core/numtext.h"
#include "core/textslices.h"

// The sum is unsigned because signed overflow would be undefined. Order does not count: "AB" and
// "BA" both give 65 + 66 = 131.
std::int32_t TUtils::StringCode(QStringView s) {
  std::uint32_t sum = 0;
  for (QChar c : s) sum += c.unicode();
  return static_cast<std::int32_t>(sum);
}

std::int32_t TUtils::GPTStrHash(QStringView s) {
  // 64 bits hold every product: h stays below 2^32 and the factor is just above 2^24. An empty
  // text skips the loop and returns the start value, which reads as -2128831035 when signed.
  std::uint64_t h = 2166136261u;
  for (QChar c : s) h = ((h ^ c.unicode()) * 16777619u) % 2147483647u;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(h));
}

int TUtils::FindLine(QStringView text, int n) {
  int line = 1;
  const qsizetype end = std::min<qsizetype>(n, text.size());
  for (qsizetype i = 0; i < end; ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\r')) {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
        if (i + 1 < end) ++i;  // the pair counts once
        else continue;         // n sits on the LF of the pair: same line as the CR
      }
      ++line;
    } else if (c == QLatin1Char('\n')) {
      ++line;
    }
  }
  return line;
}

// With a decimal comma, "1,5" is rewritten to "1.5" first, while "1.5" holds no comma and is
// parsed as it stands. A failed parse returns 0, so only ok tells it from a real zero.
double TUtils::StrToFloat2(QStringView s, bool& ok) {
  const QChar sep = FormatSettings().DecimalSeparator;
  double v = 0;
  if (sep != QLatin1Char('.') && s.contains(sep)) {
    QString t = s.toString();
    t.replace(sep, QLatin1Char('.'));
    ok = ParseDecimal(t, v);
  } else {
    ok = ParseDecimal(s, v);
  }
  return ok ? v : 0;
}

// The point is fixed whatever the process separator is, so the text does not change with the
// settings.
QString TUtils::FloatToStr2(double d) { return FormatGeneral(d, 15, QLatin1Char('.'), -5); }

// Tabs and control characters go too, but a no-break space (code 160) stays, unlike with
// QStringView::trimmed. The result is a view into the caller's text and must not outlive it.
QStringView TUtils::TrimBlanks(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 32) ++b;
  while (e > b && s[e - 1].unicode() <= 32) --e;
  return s.mid(b, e - b);
}

// ---- lines ----------------------------------------------------------------

QStringList TUtils::SplitLines(QStringView text) {
  // "a\r\nb\r" gives "a" and "b": after the last break start equals n, so nothing is added. A text
  // of just "\n" gives one empty line.
  QStringList lines;
  const qsizetype n = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (c != u'\r' && c != u'\n') continue;
    lines.append(text.mid(start, i - start).toString());
    if (c == u'\r' && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < n) lines.append(text.mid(start).toString());
  return lines;
}

QString TUtils::JoinLines(const QStringList& lines) {
  // Two extra units for each line make the reservation exact, so the loop below never regrows the
  // text.
  qsizetype total = 0;
  for (const QString& l : lines) total += l.size() + 2;
  QString out;
  out.reserve(total);
  for (const QString& l : lines) {
    out += l;
    out += QLatin1String("\r\n");
  }
  return out;
}

namespace {

// Code units between two questions whether the run is being stopped, in
// the line mending of a text that may be at the text cap.
constexpr qsizetype kLineSlice = qsizetype(1) << 20;

// The lone CRs and LFs of d (each grows by one unit when mended); -1 when
// `stoppable` and the run is being stopped.
qint64 LoneBreaks(const char16_t* d, qsizetype size, bool stoppable) {
  // "a\rb\r\nc\n" gives 2: the CR after a and the last LF. The CR LF already has its final size
  // and is stepped over as one.
  qint64 lone = 0;
  for (qsizetype i = 0; i < size;) {
    if (stoppable && i > 0 && CutShortByStop()) return -1;
    // A CR LF straddling the slice's end is taken whole: i runs on past it.
    for (const qsizetype end = std::min(size, i + kLineSlice); i < end; ++i) {
      if (d[i] == u'\r') {
        if (i + 1 < size && d[i + 1] == u'\n') ++i;
        else ++lone;
      } else if (d[i] == u'\n') {
        ++lone;
      }
    }
  }
  return lone;
}

// An empty text does not count as open, so mending leaves it empty instead of adding a break.
bool OpenAtEnd(const char16_t* d, qsizetype size) {
  return size > 0 && d[size - 1] != u'\r' && d[size - 1] != u'\n';
}

// d with every break made CR LF and a last open line ended; nullopt when
// `stoppable` and the run is being stopped.
std::optional<QString> Terminated(const char16_t* d, qsizetype size, qint64 lone, bool stoppable) {
  const bool open = OpenAtEnd(d, size);
  QString out;
  // The size is exact, as TSlicedAppend needs: "a\nb" takes 3 units, 1 for the lone LF and 2 for
  // the missing end, and becomes the 6 units of "a\r\nb\r\n".
  out.reserve(size + lone + (open ? 2 : 0));
  // A long line goes in slices too: the last line is the whole text when
  // it holds no break.
  TSlicedAppend append(out, stoppable);
  const QStringView crlf = u"\r\n";
  qsizetype start = 0;
  for (qsizetype i = 0; i < size;) {
    // Asked here as well as in append, because scanning a long line copies nothing until its break
    // is found.
    if (stoppable && i > 0 && CutShortByStop()) return std::nullopt;
    for (const qsizetype end = std::min(size, i + kLineSlice); i < end; ++i) {
      if (d[i] != u'\r' && d[i] != u'\n') continue;
      if (!append(QStringView(d + start, i - start)) || !append(crlf)) return std::nullopt;
      if (d[i] == u'\r' && i + 1 < size && d[i + 1] == u'\n') ++i;
      // start marks the first unit not yet copied and survives the change of slice, so a line may
      // span several slices.
      start = i + 1;
    }
  }
  // Copies what follows the last break; this piece is empty when the text ends with one.
  if (!append(QStringView(d + start, size - start)) || (open && !append(crlf))) return std::nullopt;
  return out;
}

// Sets `mended` to s with every break made CR LF and a last open line
// ended, or leaves it empty when s needs no change; false when `stoppable`
// and the run is being stopped, or when the mended text would pass `cap`
// code units (no cap when negative).
bool MendLines(QStringView s, bool stoppable, std::optional<QString>& mended, qint64 cap = -1) {
  const char16_t* d = s.utf16();
  // Counting first means a text already in order is never copied.
  const qint64 lone = LoneBreaks(d, s.size(), stoppable);
  if (lone < 0) return false;
  const bool open = OpenAtEnd(d, s.size());
  if (lone == 0 && !open) return true;
  // Checked before anything is allocated. A text exactly at the cap that lacks its last break
  // needs 2 units more and fails.
  if (cap >= 0 && s.size() + lone + (open ? 2 : 0) > cap) return false;
  mended = Terminated(d, s.size(), lone, stoppable);
  return mended.has_value();
}

}  // namespace

QString TUtils::TerminateLines(QString text) {
  std::optional<QString> mended;
  // Without a stop or a cap MendLines cannot fail, so its result is not looked at.
  MendLines(text, false, mended);
  return mended ? std::move(*mended) : text;
}

QString TUtils::StrLine(QStringView text, int n) {
  if (n < 0 || text.isEmpty()) return {};
  qsizetype start = 0;
  // Each step jumps to the next line's start, and -1 means that line n does not exist. In
  // "a\r\nb", n = 1 moves start to 3 and returns "b"; n = 2 returns an empty text. The walk starts
  // at the top on each call, so reading line after line this way costs quadratic time; use LineEnd
  // for that.
  for (; n > 0; --n)
    if ((start = LineEnd(text, start).next) < 0) return {};
  return text.sliced(start, LineEnd(text, start).end - start).toString();
}

TPieceEnd TUtils::LineEnd(QStringView text, qsizetype start) {
  const qsizetype size = text.size();
  const char16_t* d = text.utf16();
  for (qsizetype i = start; i < size; ++i) {
    const char16_t c = d[i];
    if (c != u'\r' && c != u'\n') continue;
    const qsizetype next = c == u'\r' && i + 1 < size && d[i + 1] == u'\n' ? i + 2 : i + 1;
    // In "a\n" the break ends at 2, the text's size, so next is -1 and a walk over the lines stops
    // there.
    return {i, next < size ? next : -1};
  }
  return {size, -1};
}

// A line is counted at its break, or at the text's end when it has none, which agrees with
// SplitLines: "a\n\nb" has 3 rows and "a\n" has 1.
int TUtils::CountRows(QStringView text) {
  const qsizetype size = text.size();
  qint64 rows = 0;
  qsizetype i = 0;
  while (i < size) {
    const char16_t c = text[i].unicode();
    if (c == u'\r' || c == u'\n') {
      ++rows;
      if (c == u'\r' && i + 1 < size && text[i + 1] == QLatin1Char('\n')) ++i;
      ++i;
      continue;
    }
    ++i;
    if (i == size) ++rows;  // last line without a break
  }
  // The count is kept in 64 bits so that one beyond int can be noticed and turned into -1.
  return rows > 2147483647 ? -1 : int(rows);
}

// ---- small conversions ----------------------------------------------------

int TUtils::LimitRound(double& d, int mn, int mx) {
  // Rounding comes before clamping. If mn is above mx, the second test wins and the result is mx.
  int r = RoundToInt32(d);
  if (r < mn) r = mn;
  if (r > mx) r = mx;
  d = r;
  return r;
}

QString TUtils::BToStr(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// The words and the plain "0" and "1" are tried before the number parser, which then settles texts
// such as "0.0" (false) or "-1" (true).
bool TUtils::SToBool(QStringView value) {
  if (value.isEmpty() || value.compare(u"False", Qt::CaseInsensitive) == 0 || value == u"0")
    return false;
  if (value.compare(u"True", Qt::CaseInsensitive) == 0 || value == u"1") return true;
  bool ok = false;
  const double d = StrToFloat2(value, ok);
  if (ok) return d != 0;
  throw EBasicError(QStringLiteral("'%1' is not a valid boolean value").arg(value));
}

namespace {

// Reads 1..maxDigits decimal digits at i.
bool ReadNumber(QStringView s, qsizetype& i, int maxDigits, int& value) {
  // Digits beyond maxDigits stay unread for the next check to refuse: "123:00" reads 12, then
  // finds 3 where a colon must be. With at most four digits asked for, value cannot overflow.
  value = 0;
  int digits = 0;
  while (i < s.size() && digits < maxDigits && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) {
    value = value * 10 + (s[i].unicode() - '0');
    ++i;
    ++digits;
  }
  return digits > 0;
}

// i moves only on a match, so a caller can probe for an optional part and carry on from the same
// place.
bool Expect(QStringView s, qsizetype& i, char c) {
  if (i < s.size() && s[i] == QLatin1Char(c)) {
    ++i;
    return true;
  }
  return false;
}

// "hh:mm", "hh:mm:ss" or "hh:mm:ss.zzz" from i to the end, as milliseconds.
bool ReadTime(QStringView s, qsizetype i, qint64& ms) {
  int h = 0, m = 0, sec = 0, z = 0;
  if (!ReadNumber(s, i, 2, h) || !Expect(s, i, ':') || !ReadNumber(s, i, 2, m)) return false;
  if (Expect(s, i, ':')) {
    if (!ReadNumber(s, i, 2, sec)) return false;
    if (Expect(s, i, '.') && !ReadNumber(s, i, 3, z)) return false;
  }
  // Reaching the end is required, so trailing characters fail the whole time. "01:02:03.004" gives
  // ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004 ms; ms is set only on success.
  if (i != s.size() || h > 23 || m > 59 || sec > 59) return false;
  ms = ((h * 60LL + m) * 60 + sec) * 1000 + z;
  return true;
}

}  // namespace

double TUtils::ToDateTime(QStringView text) {
  const QStringView s = text.trimmed();
  qsizetype i = 0;
  int y = 0, mo = 0, d = 0;
  qint64 ms = 0;
  bool ok = false;
  std::int64_t days = 0;
  // The shape of the start picks the branch: "12:30" fails at the first dash and is read again
  // from 0 as a time alone, with days left at 0. Something shaped like a date but out of range,
  // such as month 13, is not retried and throws.
  if (ReadNumber(s, i, 4, y) && Expect(s, i, '-') && ReadNumber(s, i, 2, mo) && Expect(s, i, '-') &&
      ReadNumber(s, i, 2, d)) {
    // The month is checked before DaysInAMonth is called with it.
    if (y >= 1 && mo >= 1 && mo <= 12 && d >= 1 && d <= DateTime::DaysInAMonth(y, mo)) {
      days = DateTime::EncodeDate(y, mo, d);
      // Exactly one blank may separate date and time, as ReadTime must find a digit right after
      // it.
      ok = i == s.size() || (s[i] == QLatin1Char(' ') && ReadTime(s, i + 1, ms));
    }
  } else {
    ok = ReadTime(s, 0, ms);
  }
  if (!ok) throw EBasicError(QStringLiteral("'%1' is not a valid date and time").arg(text));
  return DateTime::FromMs(days * DateTime::kMsPerDay + ms);
}

// ---- text files -----------------------------------------------------------

bool TUtils::OpenStr(const QString& fileName, TTextEncoding enc, QString& s) {
  // Cleared first and filled only at the very end, so each early return leaves s empty.
  s.clear();
  QByteArray bytes;
  // A text over the cap fails the read, before or after its lines are mended.
  if (ReadWholeFile(NativePath(fileName), bytes, MostBytesOfText(MaxTextLength, enc)) != 0) return false;
  const QByteArray bom = EncodingPreamble(enc);
  QByteArrayView body(bytes);
  if (!bom.isEmpty() && body.startsWith(bom)) body = body.sliced(bom.size());
  // Only an answer equal to false goes on. Asking before decoding refuses an oversized text
  // without building it.
  if (DecodedTextSurelyPassesUnlessStopped(body, enc, MaxTextLength) != false) return false;  // a stop too
  // Stays empty for a UTF-16 body with an odd number of bytes, which cannot be whole code units,
  // and the test below then fails the read.
  std::optional<QString> text;
  // Bytes that are not UTF-8 fail the read instead of becoming U+FFFD.
  if (enc == TTextEncoding::Utf8) text = DecodeUtf8StrictlyUnlessStopped(body);
  else if ((enc != TTextEncoding::Utf16LE && enc != TTextEncoding::Utf16BE) || body.size() % 2 == 0)
    text = DecodeTextUnlessStopped(body, enc);
  // The size is tested again because the earlier check catches only texts that surely pass the
  // cap.
  if (!text || text->size() > MaxTextLength) return false;  // a stop as well
  bytes = QByteArray();  // the bytes go before the lines are mended
  std::optional<QString> mended;
  if (!MendLines(*text, true, mended, MaxTextLength)) return false;
  s = mended ? std::move(*mended) : std::move(*text);
  return true;
}

bool TUtils::SaveStr(const QString& fileName, TTextEncoding enc, QStringView s) {
  QByteArray bytes = EncodingPreamble(enc);
  // Each phase of a long text asks for a stop: the mending, the encoding
  // and the write.
  std::optional<QString> mended;
  // The text is mended and encoded in memory before the file is touched, so a stop in either phase
  // leaves an existing file as it was. No cap is passed, so the two added units cannot make a save
  // fail.
  if (!MendLines(s, true, mended) || !AppendEncodedUnlessStopped(bytes, mended ? QStringView(*mended) : s, enc))
    return false;
  return SaveWholeFile(NativePath(fileName), bytes) == 0;
}

// ---- colours --------------------------------------------------------------

namespace {

struct TColorName {
  const char16_t* name;
  TAlphaColor value;
};

// Searched from the top, ignoring case. Both spellings of the greys need an entry of their own,
// and the two names with alpha 00 are the only ones that are not opaque.
constexpr TColorName kColorNames[] = {
    {u"black", 0xFF000000},          {u"white", 0xFFFFFFFF},        {u"red", 0xFFFF0000},
    {u"green", 0xFF008000},          {u"blue", 0xFF0000FF},         {u"yellow", 0xFFFFFF00},
    {u"cyan", 0xFF00FFFF},           {u"magenta", 0xFFFF00FF},      {u"gray", 0xFF808080},
    {u"grey", 0xFF808080},           {u"silver", 0xFFC0C0C0},       {u"maroon", 0xFF800000},
    {u"olive", 0xFF808000},          {u"navy", 0xFF000080},         {u"purple", 0xFF800080},
    {u"teal", 0xFF008080},           {u"orange", 0xFFFFA500},       {u"pink", 0xFFFFC0CB},
    {u"brown", 0xFFA52A2A},          {u"lime", 0xFF00FF00},         {u"aqua", 0xFF00FFFF},
    {u"fuchsia", 0xFFFF00FF},        {u"gold", 0xFFFFD700},         {u"coral", 0xFFFF7F50},
    {u"crimson", 0xFFDC143C},        {u"indigo", 0xFF4B0082},       {u"ivory", 0xFFFFFFF0},
    {u"khaki", 0xFFF0E68C},          {u"lavender", 0xFFE6E6FA},     {u"salmon", 0xFFFA8072},
    {u"skyblue", 0xFF87CEEB},        {u"tan", 0xFFD2B48C},          {u"tomato", 0xFFFF6347},
    {u"turquoise", 0xFF40E0D0},      {u"violet", 0xFFEE82EE},       {u"wheat", 0xFFF5DEB3},
    {u"dodgerblue", 0xFF1E90FF},     {u"lightblue", 0xFFADD8E6},    {u"lightgreen", 0xFF90EE90},
    {u"lightgray", 0xFFD3D3D3},      {u"lightgrey", 0xFFD3D3D3},    {u"darkgray", 0xFFA9A9A9},
    {u"darkgrey", 0xFFA9A9A9},       {u"darkblue", 0xFF00008B},     {u"darkgreen", 0xFF006400},
    {u"darkred", 0xFF8B0000},        {u"hotpink", 0xFFFF69B4},      {u"deeppink", 0xFFFF1493},
    {u"orangered", 0xFFFF4500},      {u"greenyellow", 0xFFADFF2F},  {u"seagreen", 0xFF2E8B57},
    {u"mediumseagreen", 0xFF3CB371}, {u"slategray", 0xFF708090},    {u"slategrey", 0xFF708090},
    {u"steelblue", 0xFF4682B4},      {u"royalblue", 0xFF4169E1},    {u"midnightblue", 0xFF191970},
    {u"chocolate", 0xFFD2691E},      {u"sienna", 0xFFA0522D},       {u"peru", 0xFFCD853F},
    {u"beige", 0xFFF5F5DC},          {u"linen", 0xFFFAF0E6},        {u"snow", 0xFFFFFAFA},
    {u"honeydew", 0xFFF0FFF0},       {u"mintcream", 0xFFF5FFFA},    {u"aliceblue", 0xFFF0F8FF},
    {u"transparent", 0x00000000},    {u"null", 0x00000000},
};

// The result is -1 for any other character, so test the sign before combining digits.
int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

}  // namespace

TAlphaColor TUtils::ColorToAlphaColor(QStringView colorStr) {
  const QStringView s = TrimBlanks(colorStr);
  constexpr TAlphaColor kDefault = 0xFF000000;
  if (s.startsWith(QLatin1Char('#'))) {
    QString hex = s.mid(1).toString();
    // Six digits carry no alpha and get an opaque one: "#FF8000" becomes FFFF8000. Any other
    // length but eight gives the default.
    if (hex.size() == 6) hex.prepend(QLatin1String("FF"));
    if (hex.size() != 8) return kDefault;
    TAlphaColor c = 0;
    for (int k = 0; k < 4; ++k) {
      const int hi = HexDigit(hex[2 * k]), lo = HexDigit(hex[2 * k + 1]);
      // A pair with a bad digit spoils only its own byte, which becomes FF for alpha and 00 for a
      // colour: "#12G456" gives FF120056.
      const TAlphaColor byte = hi < 0 || lo < 0 ? (k == 0 ? 0xFFu : 0u) : TAlphaColor(hi * 16 + lo);
      c = (c << 8) | byte;
    }
    return c;
  }
  for (const TColorName& n : kColorNames)
    if (SameNameIgnoringCase(s, QStringView(n.name))) return n.value;
  // An unknown name gives the same value as "black", so the caller cannot tell them apart.
  return kDefault;
}

QString TUtils::AlphaColorToStr(TAlphaColor color) {
  // Padding to eight digits keeps a low alpha visible: 0x00FF8000 gives "#00FF8000", which
  // ColorToAlphaColor reads back unchanged.
  return QLatin1Char('#') + QStringLiteral("%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

int TUtils::LinearIndex(std::span<const int> dim, std::span<const int> idx) {
  // Equal lengths must be settled first, as the loop indexes both spans with one counter.
  if (dim.size() != idx.size()) return -1;
  if (dim.empty()) return -2;
  std::uint32_t index = 0, stride = 1;
  for (std::size_t k = 0; k < dim.size(); ++k) {
    if (idx[k] < 1 || idx[k] > dim[k]) return -3;
    // stride is the product of the dimensions before k. For dimensions 3 and 4, indices 2 and 3
    // give 1 * 1 + 2 * 3 = 7. The product of the dimensions must fit an int for the result to be
    // meaningful.
    index += std::uint32_t(idx[k] - 1) * stride;
    stride *= std::uint32_t(dim[k]);
  }
  return int(index);
}

QString TUtils::ShiftStateToString(std::uint32_t flags) {
  // The position in this table is the bit number, so it must keep the order of TShiftFlag, and a
  // new flag needs the loop bound raised too. Flags 5 give ssShift and ssCtrl; higher bits are
  // ignored.
  static const char* const kNames[] = {"ssShift", "ssAlt",    "ssCtrl",   "ssLeft",
                                       "ssRight", "ssMiddle", "ssDouble", "ssTouch",
                                       "ssPen",   "ssCommand", "ssHorizontal"};
  QStringList names;
  for (int bit = 0; bit < 11; ++bit)
    if (flags & (1u << bit)) names << QLatin1String(kNames[bit]);
  return names.join(QLatin1String("\r\n"));
}

void TUtils::CheckTextLength(qint64 length, const char* who) { CheckTextLength(length, who, MaxTextLength); }

void TUtils::CheckTextLength(qint64 length, const char* who, qint64 cap) {
  // A length equal to the cap passes. The arguments are filled in one after another, so who must
  // not contain markers such as %2.
  if (length > cap)
    throw EBasicError(QStringLiteral("%1: result too large (%2 characters, at most %3)")
                          .arg(QLatin1String(who))
                          .arg(length)
                          .arg(cap));
}
