/*
 * Turns date-time values into calendar parts and text, and text back into values. The work goes
 * over one axis of whole milliseconds: ToMs puts a value on it, FloorDiv splits it into a day
 * number and a time of day, and FromMs leads back. EncodeDate and DecodeDate link day numbers with
 * year, month and day. Format takes a value apart once and walks the pattern, while the TryParse
 * functions run a scanner over the text and set their result only when all of it fits. Names and
 * separators come from a settings object.
 */
#include "core/datetime.h"

#include <QLocale>
#include <cmath>

#include "core/errors.h"
#include "core/formatsettings.h"
#include "core/numtext.h"

// ---- Settings ---------------------------------------------------------------

TDateTimeSettings::TDateTimeSettings() {
  static const char* const kMonths[12] = {"January", "February", "March",     "April",
                                          "May",     "June",     "July",      "August",
                                          "September", "October", "November", "December"};
  static const char* const kDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
  for (int i = 0; i < 12; ++i) {
    LongMonthNames[std::size_t(i)] = QLatin1String(kMonths[i]);
    // The short names are the first three letters of the long ones, so "September" gives "Sep".
    ShortMonthNames[std::size_t(i)] = QLatin1String(kMonths[i], 3);
  }
  for (int i = 0; i < 7; ++i) {
    LongDayNames[std::size_t(i)] = QLatin1String(kDays[i]);
    ShortDayNames[std::size_t(i)] = QLatin1String(kDays[i], 3);
  }
}

TDateTimeSettings DateTimeSettingsFromLocale(const QLocale& loc) {
  // Starts from the English defaults, so whatever the locale leaves empty below keeps a usable
  // text. The separators, the short date and both time patterns are not taken from the locale.
  TDateTimeSettings s;
  for (int i = 0; i < 12; ++i) {
    s.LongMonthNames[std::size_t(i)] = loc.monthName(i + 1, QLocale::LongFormat);
    s.ShortMonthNames[std::size_t(i)] = loc.monthName(i + 1, QLocale::ShortFormat);
  }
  for (int i = 0; i < 7; ++i) {
    const int qtDay = i == 0 ? 7 : i;  // Qt counts Monday = 1 .. Sunday = 7
    s.LongDayNames[std::size_t(i)] = loc.dayName(qtDay, QLocale::LongFormat);
    s.ShortDayNames[std::size_t(i)] = loc.dayName(qtDay, QLocale::ShortFormat);
  }
  if (!loc.amText().isEmpty()) s.TimeAMString = loc.amText();
  if (!loc.pmText().isEmpty()) s.TimePMString = loc.pmText();
  const QString longDate = DatePatternFromQt(loc.dateFormat(QLocale::LongFormat));
  if (!longDate.isEmpty()) s.LongDateFormat = longDate;
  return s;
}

const TDateTimeSettings& FixedDateTimeSettings() {
  // Built on the first call and kept until the process ends, so a later change of the system
  // locale does not show, and the reference may be held.
  static const TDateTimeSettings settings = DateTimeSettingsFromLocale(QLocale::system());
  return settings;
}

// ---- Calendar and millisecond axis ------------------------------------------

namespace DateTime {

namespace {

// This bound also keeps day counts times kMsPerDay, at most 8.64e16, well inside 64 bits.
constexpr std::int64_t kMaxDays = 1000000000;  // about 2.7 million years each way
constexpr std::int64_t kUnixDays = 25569;      // 1970-01-01 as a day number

// Division rounding down, where C++ rounds towards zero. One millisecond before day 0 must fall on
// day -1: -1 / 86400000 is 0 with a remainder of -1, and the differing signs take it to -1. The
// time of day left over is then never negative.
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

[[noreturn]] void InvalidValue(double v) {
  throw EBasicError(QStringLiteral("Invalid date-time value: ") + FormatGeneral(v, 15));
}

}  // namespace

bool IsLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInAMonth(std::int64_t year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  // The month is used as an index unchecked, so callers must have it within 1..12 first.
  return kDays[month - 1];
}

// Civil-date arithmetic on days since 1970-01-01 (H. Hinnant's algorithms).
std::int64_t EncodeDate(std::int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day comes last. For 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
  // 146097 + 135080 - 719468 is 0, which leaves 25569.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + kUnixDays;
}

void DecodeDate(std::int64_t days, std::int64_t& year, int& month, int& day) {
  const std::int64_t z = days - kUnixDays + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days gathered so far in the 400-year era before dividing by 365, so that
  // the last day of a leap year does not spill into the next year.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March = 0 to February = 11; the last two belong to the next calendar
  // year, which the year line below adds back.
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = yoe + era * 400 + (month <= 2);
}

std::int64_t ToMs(double v) {
  if (!std::isfinite(v) || std::fabs(v) > double(kMaxDays)) InvalidValue(v);
  // The fraction counts forward from the whole part on either side of 0: -1.25 gives -86400000 +
  // 21600000 = -64800000. A fraction that rounds up to a full day simply carries into the next
  // day. Values between -1 and 0 have a whole part of 0, so -0.25 and 0.25 give the same count.
  const double whole = std::trunc(v);
  const auto t = std::int64_t(std::llround(std::fabs(v - whole) * double(kMsPerDay)));
  return std::int64_t(whole) * kMsPerDay + t;
}

double FromMs(std::int64_t ms) {
  const std::int64_t days = FloorDiv(ms, kMsPerDay);
  const double t = double(ms - days * kMsPerDay) / double(kMsPerDay);
  // Below day 0 the time is subtracted, as the fraction there is read without its sign: -64800000
  // ms is day -1 with 0.25 of a day, which makes -1.25.
  return days >= 0 ? double(days) + t : double(days) - t;
}

bool MsInRange(std::int64_t ms) {
  return ms >= -kMaxDays * kMsPerDay && ms <= kMaxDays * kMsPerDay;
}

// Qt has no year 0: its year -1 is the calendar's year 0.
double FromQDateTime(const QDateTime& dt) {
  const QDate d = dt.date();
  const int y = d.year() < 0 ? d.year() + 1 : d.year();
  return FromMs(EncodeDate(y, d.month(), d.day()) * kMsPerDay + dt.time().msecsSinceStartOfDay());
}

QDateTime ToQDateTime(double value) {
  const std::int64_t ms = ToMs(value);
  const std::int64_t days = FloorDiv(ms, kMsPerDay);
  std::int64_t y;
  int m, d;
  DecodeDate(days, y, m, d);
  // Steps over Qt's missing year 0 the other way: calendar year 0 becomes -1 and year -1 becomes
  // -2.
  return QDateTime(QDate(int(y <= 0 ? y - 1 : y), m, d),
                   QTime::fromMSecsSinceStartOfDay(int(ms - days * kMsPerDay)));
}

double Now() { return FromQDateTime(QDateTime::currentDateTime()); }

// ---- Parts of a value -------------------------------------------------------

TParts PartsOfMs(std::int64_t ms) {
  TParts p;
  // Rounding down keeps timeMs within 0..86399999 for dates before day 0 too, so the hour, minute,
  // second and msec below need no sign handling.
  p.days = FloorDiv(ms, kMsPerDay);
  p.timeMs = int(ms - p.days * kMsPerDay);
  DecodeDate(p.days, p.year, p.month, p.day);
  p.hour = p.timeMs / 3600000;
  p.minute = p.timeMs / 60000 % 60;
  p.second = p.timeMs / 1000 % 60;
  p.msec = p.timeMs % 1000;
  return p;
}

TParts Parts(double v) { return PartsOfMs(ToMs(v)); }

// The second remainder lifts negative results: day 0 gives (-1 + 7) % 7 + 1 = 7.
int DayOfWeek(std::int64_t days) { return int(((days - 1) % 7 + 7) % 7) + 1; }
int IsoDayOfWeek(std::int64_t days) { return int(((days - 2) % 7 + 7) % 7) + 1; }

int WeekOfTheYear(std::int64_t days) {
  // A week belongs to the year of its Thursday, so the count is made from that day. 2021-01-01 is
  // a Friday; its Thursday is 2020-12-31, 365 days after January 1, and 365 / 7 + 1 gives week 53.
  const std::int64_t thursday = days + 4 - IsoDayOfWeek(days);
  std::int64_t y;
  int m, d;
  DecodeDate(thursday, y, m, d);
  return int((thursday - EncodeDate(y, 1, 1)) / 7 + 1);
}

int WeeksInAYear(std::int64_t year) {
  const int jan1 = IsoDayOfWeek(EncodeDate(year, 1, 1));
  // A year has 53 Thursdays when it starts on one, or when it is a leap year starting on a
  // Wednesday, as 2020 did.
  return (jan1 == 4 || (jan1 == 3 && IsLeapYear(year))) ? 53 : 52;
}

int WeekOfTheMonth(const TParts& p) {
  std::int64_t y = p.year;
  int m = p.month, d = p.day;
  for (;;) {
    const int w = IsoDayOfWeek(EncodeDate(y, m, 1));
    // f is the day's place counted from the Monday of week 1. When the 1st falls on Friday to
    // Sunday, its week still belongs to the month before, so week 1 starts a week later and f can
    // be 0 or less.
    const int f = w >= 5 ? d + w - 8 : d + w - 1;
    if (f <= 0) {
      if (--m == 0) { m = 12; --y; }
      // The month's last day lies in the same week, so it stands in for the date. The second pass
      // always returns: 2021-01-01 becomes 2020-12-31, f is 31 + 2 - 1 = 32, and (32 + 6) / 7
      // gives week 5.
      d = DaysInAMonth(y, m);
      continue;
    }
    const int last = DaysInAMonth(y, m);
    const int e = IsoDayOfWeek(EncodeDate(y, m, last));
    // When the month ends on Monday to Wednesday, the days of that last week have their Thursday
    // in the next month and are its week 1.
    if (e <= 3 && last - d < e) return 1;
    return (f + 6) / 7;
  }
}

double LinearDays(double v) {
  if (!(v < 0)) return v;
  const double whole = std::trunc(v);
  return whole + std::fabs(v - whole);
}

}  // namespace DateTime

namespace {

using namespace DateTime;

// ---- Formatting ---------------------------------------------------------------

class TFormatter {
public:
  TFormatter(const TParts& p, const TDateTimeSettings& s) : P(p), S(s) {}
  QString out;

  void Append(QStringView fmt, int level) {
    // Format starts at level 0. The limit also ends the recursion when a named pattern refers to
    // itself.
    if (level >= 2) return;  // nested named formats expand one level deep
    ++level;
    char16_t last = u' ';
    const qsizetype n = fmt.size();
    qsizetype i = 0;
    while (i < n) {
      const QChar c = fmt[i];
      char16_t tok = c.unicode();
      if (tok >= u'a' && tok <= u'z') tok = char16_t(tok - 32);
      if (tok >= u'A' && tok <= u'Z') {
        // An m run whose previous letter was h means minutes. Separators leave `last` alone, so
        // "hh:mm" gives minutes while "yyyy-MM" gives the month.
        if (tok == u'M' && last == u'H') tok = u'N';
        last = tok;
      }
      const qsizetype start = i;
      auto count = [&] {
        while (i + 1 < n && fmt[i + 1] == c) ++i;
        ++i;
        return int(i - start);
      };
      switch (tok) {
        case u'Y': {
          const int k = count();
          // The remainder is lifted above 0 for years before 0: year -1 gives 99.
          if (k <= 2) Number(((P.year % 100) + 100) % 100, 2);
          else Number(P.year, 4);
          break;
        }
        case u'M': {
          const int k = count();
          if (k <= 2) Number(P.month, k);
          else if (k == 3) out += S.ShortMonthNames[std::size_t(P.month - 1)];
          else out += S.LongMonthNames[std::size_t(P.month - 1)];
          break;
        }
        case u'D': {
          const int k = count();
          const std::size_t dow = std::size_t(DayOfWeek(P.days) - 1);
          if (k <= 2) Number(P.day, k);
          else if (k == 3) out += S.ShortDayNames[dow];
          else if (k == 4) out += S.LongDayNames[dow];
          else if (k == 5) Append(S.ShortDateFormat, level);
          else Append(S.LongDateFormat, level);
          break;
        }
        case u'H': {
          const int k = count();
          int h = P.hour;
          // Looks only at the pattern after this hour run. At 13:05 "h:nn am/pm" gives "1:05 pm",
          // and midnight shows as 12.
          if (TwelveHourAhead(fmt.mid(i))) h = h == 0 ? 12 : h > 12 ? h - 12 : h;
          Number(h, k > 2 ? 2 : k);
          break;
        }
        case u'N': {
          const int k = count();
          Number(P.minute, k > 2 ? 2 : k);
          break;
        }
        case u'S': {
          const int k = count();
          Number(P.second, k > 2 ? 2 : k);
          break;
        }
        case u'Z': {
          const int k = count();
          Number(P.msec, k > 3 ? 3 : k);
          break;
        }
        case u'T': {
          const int k = count();
          Append(k == 1 ? S.ShortTimeFormat : S.LongTimeFormat, level);
          break;
        }
        case u'C': {
          count();
          Append(S.ShortDateFormat, level);
          // Exactly at midnight the date stands alone, without a blank or a time.
          if (P.timeMs != 0) {
            out += QLatin1Char(' ');
            Append(S.LongTimeFormat, level);
          }
          break;
        }
        case u'A': {
          const QStringView rest = fmt.mid(i);
          const bool pm = P.hour >= 12;
          if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
            // The letters are copied from the pattern itself and so keep its case: "AM/PM" gives
            // "PM" where "am/pm" gives "pm". Only "ampm" uses the texts of the settings.
            out += rest.mid(pm ? 3 : 0, 2);
            i += 5;
          } else if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
            out += rest.mid(pm ? 2 : 0, 1);
            i += 3;
          } else if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
            out += pm ? S.TimePMString : S.TimeAMString;
            i += 4;
          } else {
            out += c;
            ++i;
          }
          break;
        }
        case u'/':
          out += S.DateSeparator;
          ++i;
          break;
        case u':':
          out += S.TimeSeparator;
          ++i;
          break;
        case u'"':
        case u'\'': {
          // Copies up to the next quote of the same kind, so the other kind can stand inside.
          // Without a closing quote the rest of the pattern is literal.
          ++i;
          while (i < n && fmt[i] != c) out += fmt[i++];
          if (i < n) ++i;
          break;
        }
        default:
          out += c;
          ++i;
      }
    }
  }

private:
  const TParts P;
  const TDateTimeSettings& S;

  void Number(std::int64_t v, int digits) {
    // The sign goes first and is not counted in the width, so -5 in four digits is "-0005". Longer
    // numbers are not cut.
    if (v < 0) {
      out += QLatin1Char('-');
      v = -v;
    }
    out += QString::number(v).rightJustified(digits, QLatin1Char('0'));
  }

  // An hour uses the 12-hour clock when the next A/a outside quotes, before
  // the next hour letter, starts an AM/PM pattern.
  static bool TwelveHourAhead(QStringView rest) {
    bool quoted = false;
    for (qsizetype j = 0; j < rest.size(); ++j) {
      const char16_t ch = rest[j].unicode();
      if (ch == u'"' || ch == u'\'') quoted = !quoted;
      else if (quoted) continue;
      else if (ch == u'H' || ch == u'h') return false;
      else if (ch == u'A' || ch == u'a') {
        const QStringView r = rest.mid(j);
        return r.startsWith(u"am/pm", Qt::CaseInsensitive) || r.startsWith(u"a/p", Qt::CaseInsensitive) ||
               r.startsWith(u"ampm", Qt::CaseInsensitive);
      }
    }
    return false;
  }
};

// ---- Reading ----------------------------------------------------------------

struct TScanner {
  QStringView s;
  qsizetype pos = 0;

  void Blanks() {
    while (pos < s.size() && s[pos] == QLatin1Char(' ')) ++pos;
  }
  bool AtEnd() const { return pos >= s.size(); }
  bool Char(QChar c) {
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  bool Text(QStringView t) {
    // An empty text must not match, or settings with an empty AM text would make every time read
    // as AM.
    if (t.isEmpty() || !s.mid(pos).startsWith(t, Qt::CaseInsensitive)) return false;
    pos += t.size();
    return true;
  }
  // Up to 9 decimal digits; `digits` receives how many were read.
  bool Number(int& value, int* digits = nullptr) {
    const qsizetype start = pos;
    std::int64_t v = 0;
    // Nine digits always fit an int; a tenth stays unread and is left for the caller's next check
    // to meet.
    while (pos < s.size() && pos - start < 9 && s[pos] >= QLatin1Char('0') && s[pos] <= QLatin1Char('9'))
      v = v * 10 + (s[pos++].unicode() - '0');
    if (pos == start) return false;
    if (digits) *digits = int(pos - start);
    value = int(v);
    return true;
  }
};

// Year, month and day in that order; the year may be left out (the current
// one) and a year of one or two digits lies within 50 years of the current one.
bool ScanDate(TScanner& sc, std::int64_t& days, const TDateTimeSettings& s) {
  sc.Blanks();
  int n1, n2, n3, digits1 = 0;
  if (!sc.Number(n1, &digits1) || !sc.Char(s.DateSeparator) || !sc.Number(n2)) return false;
  std::int64_t y;
  int m, d;
  if (sc.Char(s.DateSeparator)) {
    if (!sc.Number(n3)) return false;
    y = n1;
    m = n2;
    d = n3;
    // Goes by the digits written, not the value, so "0024" stays year 24. With 2024 as the current
    // year, base is 1974: 74 becomes 1974, while 70 gives 1970, which is too early, and so 2070.
    if (digits1 <= 2) {
      const int current = QDate::currentDate().year();
      const int base = current - 50;
      y += base / 100 * 100;
      if (y < base) y += 100;
    }
  } else {
    y = QDate::currentDate().year();
    m = n1;
    d = n2;
  }
  // The month test must stand before DaysInAMonth, which indexes a table with it.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInAMonth(y, m)) return false;
  days = EncodeDate(y, m, d);
  sc.Blanks();
  return true;
}

// Hours with optional minutes, seconds and a fraction of a second, and an
// optional AM/PM text before or after.
bool ScanTime(TScanner& sc, int& timeMs, const TDateTimeSettings& s) {
  auto ampm = [&]() -> int {
    if (sc.Text(s.TimeAMString) || sc.Text(u"AM")) return 1;
    if (sc.Text(s.TimePMString) || sc.Text(u"PM")) return 2;
    return 0;
  };
  sc.Blanks();
  // 1 means AM, 2 means PM and 0 neither; the text is looked for after the time only if none stood
  // before it.
  int half = ampm();
  if (half) sc.Blanks();
  int h = 0, mi = 0, se = 0, ms = 0;
  if (!sc.Number(h)) return false;
  if (sc.Char(s.TimeSeparator)) {
    if (!sc.Number(mi)) return false;
    if (sc.Char(s.TimeSeparator)) {
      if (!sc.Number(se)) return false;
      if (sc.Char(QLatin1Char('.'))) {
        int frac, digits;
        if (!sc.Number(frac, &digits)) return false;
        // Brings the fraction to three digits: ".5" becomes 500, and ".1234" is cut to 123, not
        // rounded.
        while (digits < 3) { frac *= 10; ++digits; }
        while (digits > 3) { frac /= 10; --digits; }
        ms = frac;
      }
    }
  }
  sc.Blanks();
  if (!half) half = ampm();
  if (half) {
    // With AM or PM the hour must be 1..12. 12 AM becomes 0, 12 PM stays 12.
    if (h == 0 || h > 12) return false;
    if (half == 1 && h == 12) h = 0;
    else if (half == 2 && h < 12) h += 12;
  }
  if (h > 23 || mi > 59 || se > 59) return false;
  timeMs = ((h * 60 + mi) * 60 + se) * 1000 + ms;
  sc.Blanks();
  return true;
}

}  // namespace

namespace DateTime {

QString Format(QStringView pattern, double value, const TDateTimeSettings& s) {
  // Throws EBasicError through Parts when the value is out of range. The formatter keeps a
  // reference to the settings, which live through the call.
  TFormatter f(Parts(value), s);
  f.Append(pattern.isEmpty() ? QStringView(u"c") : pattern, 0);
  return f.out;
}

bool TryParseDate(QStringView text, double& value, const TDateTimeSettings& s) {
  TScanner sc{text};
  std::int64_t days;
  if (!ScanDate(sc, days, s) || !sc.AtEnd()) return false;
  value = double(days);
  return true;
}

bool TryParseTime(QStringView text, double& value, const TDateTimeSettings& s) {
  TScanner sc{text};
  int t;
  if (!ScanTime(sc, t, s) || !sc.AtEnd()) return false;
  value = double(t) / double(kMsPerDay);
  return true;
}

bool TryParseDateTime(QStringView text, double& value, const TDateTimeSettings& s) {
  TScanner sc{text};
  std::int64_t days;
  if (!ScanDate(sc, days, s)) return false;
  int t = 0;
  if (!sc.AtEnd()) {
    // ScanDate has already skipped the blanks after the date, so the character before pos tells
    // whether there was one. This refuses "2024-01-02PM 3:00".
    if (sc.pos == 0 || text[sc.pos - 1] != QLatin1Char(' ')) return false;
    if (!ScanTime(sc, t, s) || !sc.AtEnd()) return false;
  }
  // Goes through FromMs rather than adding a fraction to the day, as before day 0 the time must be
  // subtracted: 1899-12-29 06:00 is -1.25. A date alone gets time 0.
  value = FromMs(days * kMsPerDay + t);
  return true;
}

}  // namespace DateTime

