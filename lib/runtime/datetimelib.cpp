#include "lib/runtime/datetimelib.h"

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
    ShortMonthNames[std::size_t(i)] = QLatin1String(kMonths[i], 3);
  }
  for (int i = 0; i < 7; ++i) {
    LongDayNames[std::size_t(i)] = QLatin1String(kDays[i]);
    ShortDayNames[std::size_t(i)] = QLatin1String(kDays[i], 3);
  }
}

TDateTimeSettings DateTimeSettingsFromLocale(const QLocale& loc) {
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
  static const TDateTimeSettings settings = DateTimeSettingsFromLocale(QLocale::system());
  return settings;
}

// ---- Calendar and millisecond axis ------------------------------------------

namespace DateTime {

namespace {

constexpr std::int64_t kMaxDays = 1000000000;  // about 2.7 million years each way
constexpr std::int64_t kUnixDays = 25569;      // 1970-01-01 as a day number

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
  return kDays[month - 1];
}

// Civil-date arithmetic on days since 1970-01-01 (H. Hinnant's algorithms).
std::int64_t EncodeDate(std::int64_t y, int m, int d) {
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
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = yoe + era * 400 + (month <= 2);
}

std::int64_t ToMs(double v) {
  if (!std::isfinite(v) || std::fabs(v) > double(kMaxDays)) InvalidValue(v);
  const double whole = std::trunc(v);
  const auto t = std::int64_t(std::llround(std::fabs(v - whole) * double(kMsPerDay)));
  return std::int64_t(whole) * kMsPerDay + t;
}

double FromMs(std::int64_t ms) {
  const std::int64_t days = FloorDiv(ms, kMsPerDay);
  const double t = double(ms - days * kMsPerDay) / double(kMsPerDay);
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
  return QDateTime(QDate(int(y <= 0 ? y - 1 : y), m, d),
                   QTime::fromMSecsSinceStartOfDay(int(ms - days * kMsPerDay)));
}

double Now() { return FromQDateTime(QDateTime::currentDateTime()); }

}  // namespace DateTime

// ---- Parts of a value -------------------------------------------------------

namespace {

using namespace DateTime;

struct TParts {
  std::int64_t days = 0;  // day number of the date
  std::int64_t year = 0;
  int month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, msec = 0;
  int timeMs = 0;
};

TParts PartsOfMs(std::int64_t ms) {
  TParts p;
  p.days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  p.timeMs = int(ms - p.days * kMsPerDay);
  DecodeDate(p.days, p.year, p.month, p.day);
  p.hour = p.timeMs / 3600000;
  p.minute = p.timeMs / 60000 % 60;
  p.second = p.timeMs / 1000 % 60;
  p.msec = p.timeMs % 1000;
  return p;
}

TParts Parts(double v) { return PartsOfMs(ToMs(v)); }

// 1 = Sunday .. 7 = Saturday; day 0 (1899-12-30) was a Saturday.
int DayOfWeek(std::int64_t days) { return int(((days - 1) % 7 + 7) % 7) + 1; }
// 1 = Monday .. 7 = Sunday.
int IsoDayOfWeek(std::int64_t days) { return int(((days - 2) % 7 + 7) % 7) + 1; }

int WeekOfTheYear(std::int64_t days) {
  const std::int64_t thursday = days + 4 - IsoDayOfWeek(days);
  std::int64_t y;
  int m, d;
  DecodeDate(thursday, y, m, d);
  return int((thursday - EncodeDate(y, 1, 1)) / 7 + 1);
}

int WeeksInAYear(std::int64_t year) {
  const int jan1 = IsoDayOfWeek(EncodeDate(year, 1, 1));
  return (jan1 == 4 || (jan1 == 3 && IsLeapYear(year))) ? 53 : 52;
}

// Weeks run Monday to Sunday and belong to the month holding their Thursday.
int WeekOfTheMonth(const TParts& p) {
  std::int64_t y = p.year;
  int m = p.month, d = p.day;
  for (;;) {
    const int w = IsoDayOfWeek(EncodeDate(y, m, 1));
    const int f = w >= 5 ? d + w - 8 : d + w - 1;
    if (f <= 0) {
      if (--m == 0) { m = 12; --y; }
      d = DaysInAMonth(y, m);
      continue;
    }
    const int last = DaysInAMonth(y, m);
    const int e = IsoDayOfWeek(EncodeDate(y, m, last));
    if (e <= 3 && last - d < e) return 1;
    return (f + 6) / 7;
  }
}

// Position of a value on one linear day axis (differs from the value itself
// only below 0, where the fraction counts forward from the whole part).
double LinearDays(double v) {
  if (!(v < 0)) return v;
  const double whole = std::trunc(v);
  return whole + std::fabs(v - whole);
}

// ---- Formatting ---------------------------------------------------------------

class TFormatter {
public:
  TFormatter(const TParts& p, const TDateTimeSettings& s) : P(p), S(s) {}
  QString out;

  void Append(QStringView fmt, int level) {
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
    if (t.isEmpty() || !s.mid(pos).startsWith(t, Qt::CaseInsensitive)) return false;
    pos += t.size();
    return true;
  }
  // Up to 9 decimal digits; `digits` receives how many were read.
  bool Number(int& value, int* digits = nullptr) {
    const qsizetype start = pos;
    std::int64_t v = 0;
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
        while (digits < 3) { frac *= 10; ++digits; }
        while (digits > 3) { frac /= 10; --digits; }
        ms = frac;
      }
    }
  }
  sc.Blanks();
  if (!half) half = ampm();
  if (half) {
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
    if (sc.pos == 0 || text[sc.pos - 1] != QLatin1Char(' ')) return false;
    if (!ScanTime(sc, t, s) || !sc.AtEnd()) return false;
  }
  value = FromMs(days * kMsPerDay + t);
  return true;
}

}  // namespace DateTime

// ---- Built-ins ----------------------------------------------------------------

namespace {

inline TAsmData Num(double v) { return TAsmData::Number(v); }
inline TAsmData Text(QString s) { return TAsmData::Text(std::move(s)); }
inline TAsmData Flag(bool b) { return TAsmData::Number(b ? 1 : 0); }

const QString kDateForm = QStringLiteral("yyyy-MM-dd");
const QString kTimeForm = QStringLiteral("hh:mm:ss.zzz");

double Today() { return std::floor(LinearDays(Now())); }

TAsmData DtNow(TArgs) { return Num(Now()); }
TAsmData DtDate(TArgs) { return Num(Today()); }
TAsmData DtYesterday(TArgs) { return Num(Today() - 1); }
TAsmData DtTomorrow(TArgs) { return Num(Today() + 1); }
TAsmData DtTime(TArgs) {
  const double v = Now();
  return Num(v - std::trunc(v));
}
TAsmData DtDateText(TArgs) { return Text(Format(kDateForm, Now())); }
TAsmData DtTimeText(TArgs) { return Text(Format(kTimeForm, Now())); }
TAsmData DtDateTimeText(TArgs) { return Text(Format(u"c", Now())); }
TAsmData DtDateToStr(TArgs a) { return Text(Format(kDateForm, a[0].n)); }
TAsmData DtTimeToStr(TArgs a) { return Text(Format(kTimeForm, a[0].n)); }
TAsmData DtDateTimeToStr(TArgs a) { return Text(Format(u"c", a[0].n)); }
TAsmData DtFormat(TArgs a) { return Text(Format(a[0].s, a[1].n)); }

TAsmData DtStrToDate(TArgs a) {
  double v;
  if (!TryParseDate(a[0].s, v)) throw EBasicError(QStringLiteral("'%1' is not a valid date").arg(a[0].s));
  return Num(v);
}
TAsmData DtStrToTime(TArgs a) {
  double v;
  if (!TryParseTime(a[0].s, v)) throw EBasicError(QStringLiteral("'%1' is not a valid time").arg(a[0].s));
  return Num(v);
}
TAsmData DtStrToDateTime(TArgs a) {
  double v;
  if (!TryParseDateTime(a[0].s, v))
    throw EBasicError(QStringLiteral("'%1' is not a valid date and time").arg(a[0].s));
  return Num(v);
}

TAsmData DtYearOf(TArgs a) { return Num(double(Parts(a[0].n).year)); }
TAsmData DtMonthOf(TArgs a) { return Num(Parts(a[0].n).month); }
TAsmData DtDayOf(TArgs a) { return Num(Parts(a[0].n).day); }
TAsmData DtDayOfTheYear(TArgs a) {
  const TParts p = Parts(a[0].n);
  return Num(double(p.days - EncodeDate(p.year, 1, 1) + 1));
}
TAsmData DtDayOfWeek(TArgs a) { return Num(DayOfWeek(Parts(a[0].n).days)); }
TAsmData DtDayOfTheWeek(TArgs a) { return Num(IsoDayOfWeek(Parts(a[0].n).days)); }
TAsmData DtHourOf(TArgs a) { return Num(Parts(a[0].n).hour); }
TAsmData DtMinuteOf(TArgs a) { return Num(Parts(a[0].n).minute); }
TAsmData DtSecondOf(TArgs a) { return Num(Parts(a[0].n).second); }
TAsmData DtMillisecondOf(TArgs a) { return Num(Parts(a[0].n).msec); }
TAsmData DtWeekOf(TArgs a) { return Num(WeekOfTheYear(Parts(a[0].n).days)); }
TAsmData DtWeekOfTheMonth(TArgs a) { return Num(WeekOfTheMonth(Parts(a[0].n))); }
TAsmData DtIsAm(TArgs a) { return Flag(Parts(a[0].n).hour < 12); }
TAsmData DtIsPm(TArgs a) { return Flag(Parts(a[0].n).hour >= 12); }
TAsmData DtIsInLeapYear(TArgs a) { return Flag(IsLeapYear(Parts(a[0].n).year)); }
// Same date as b: from b's midnight up to, not including, the next one.
bool SameDay(double a, double b) {
  const double start = std::floor(LinearDays(b));
  const double x = LinearDays(a);
  return x >= start && x < start + 1;
}
TAsmData DtIsToday(TArgs a) { return Flag(SameDay(a[0].n, Now())); }
TAsmData DtDaysInMonth(TArgs a) {
  const TParts p = Parts(a[0].n);
  return Num(DaysInAMonth(p.year, p.month));
}
TAsmData DtDaysInYear(TArgs a) { return Num(IsLeapYear(Parts(a[0].n).year) ? 366 : 365); }
TAsmData DtWeeksInYear(TArgs a) { return Num(WeeksInAYear(Parts(a[0].n).year)); }

// Year arguments: truncated; bounded to the range the calendar code covers.
std::int64_t YearArg(double v, const char* name) {
  const std::int64_t y = TruncToInt64(v);
  if (!std::isfinite(v) || y < -2000000 || y > 2000000)
    throw EBasicError(QLatin1String(name) + QStringLiteral(": Invalid year ") + FormatGeneral(v, 15));
  return y;
}
TAsmData DtDaysInAYear(TArgs a) { return Num(IsLeapYear(TruncToInt64(a[0].n)) ? 366 : 365); }
TAsmData DtDaysInAMonth(TArgs a) {
  const std::int64_t y = TruncToInt64(a[0].n);
  const std::int32_t m = TruncToInt32(a[1].n);
  if (m < 1 || m > 12)
    throw EBasicError(QStringLiteral("daysinamonth: Invalid month %1 (valid: 1..12)").arg(m));
  return Num(DaysInAMonth(y, m));
}
TAsmData DtWeeksInAYear(TArgs a) { return Num(WeeksInAYear(YearArg(a[0].n, "weeksinayear"))); }

std::int64_t MsBetween(TArgs a) {
  const std::int64_t d = ToMs(a[0].n) - ToMs(a[1].n);
  return d < 0 ? -d : d;
}
template <std::int64_t Unit>
TAsmData DtBetween(TArgs a) { return Num(double(MsBetween(a) / Unit)); }

double DaySpan(TArgs a) { return std::fabs(LinearDays(a[0].n) - LinearDays(a[1].n)); }
TAsmData DtDaySpan(TArgs a) { return Num(DaySpan(a)); }
TAsmData DtHourSpan(TArgs a) { return Num(DaySpan(a) * 24); }
TAsmData DtMinuteSpan(TArgs a) { return Num(DaySpan(a) * 1440); }
TAsmData DtSecondSpan(TArgs a) { return Num(DaySpan(a) * 86400); }
TAsmData DtMillisecondSpan(TArgs a) { return Num(DaySpan(a) * 86400000.0); }
TAsmData DtWeekSpan(TArgs a) { return Num(DaySpan(a) / 7); }
TAsmData DtMonthSpan(TArgs a) { return Num(DaySpan(a) / 30.4375); }
TAsmData DtYearSpan(TArgs a) { return Num(DaySpan(a) / 365.25); }
TAsmData DtIsSameDay(TArgs a) { return Flag(SameDay(a[0].n, a[1].n)); }

// Moves a value by n units exactly on the millisecond axis.
template <std::int64_t Unit>
TAsmData DtInc(TArgs a) {
  const std::int64_t n = TruncToInt64(a[1].n);
  std::int64_t delta, ms;
  if (__builtin_mul_overflow(n, Unit, &delta) || __builtin_add_overflow(ToMs(a[0].n), delta, &ms) ||
      !MsInRange(ms))
    throw EBasicError(QStringLiteral("Invalid date-time value: result out of range"));
  return Num(FromMs(ms));
}

TAsmData DtIncYear(TArgs a) {
  const TParts p = Parts(a[0].n);
  const std::int64_t n = TruncToInt64(a[1].n);
  std::int64_t y;
  if (__builtin_add_overflow(p.year, n, &y) || y < -2000000 || y > 2000000)
    throw EBasicError(QStringLiteral("Invalid date-time value: result out of range"));
  const int d = std::min(p.day, DaysInAMonth(y, p.month));
  return Num(FromMs(EncodeDate(y, p.month, d) * kMsPerDay + p.timeMs));
}

constexpr std::int64_t kSecond = 1000, kMinute = 60000, kHour = 3600000, kDay = 86400000,
                       kWeek = 604800000, kMonth = 2629800000, kYear = 31557600000;

constexpr TBuiltin kBuiltins[] = {
    {"now@", DtNow},
    {"date@", DtDate},
    {"today@", DtDate},
    {"yesterday@", DtYesterday},
    {"tomorrow@", DtTomorrow},
    {"time@", DtTime},
    {"gettime@", DtTime},
    {"date$@", DtDateText},
    {"time$@", DtTimeText},
    {"datetime$@", DtDateTimeText},
    {"datetostr$@n", DtDateToStr},
    {"timetostr$@n", DtTimeToStr},
    {"datetimetostr$@n", DtDateTimeToStr},
    {"formatdatetime$@$n", DtFormat},
    {"strtodate@$", DtStrToDate},
    {"strtotime@$", DtStrToTime},
    {"strtodatetime@$", DtStrToDateTime},
    {"yearof@n", DtYearOf},
    {"monthof@n", DtMonthOf},
    {"monthoftheyear@n", DtMonthOf},
    {"dayof@n", DtDayOf},
    {"dayofthemonth@n", DtDayOf},
    {"dayoftheyear@n", DtDayOfTheYear},
    {"dayofweek@n", DtDayOfWeek},
    {"dayoftheweek@n", DtDayOfTheWeek},
    {"hourof@n", DtHourOf},
    {"minuteof@n", DtMinuteOf},
    {"secondof@n", DtSecondOf},
    {"millisecondof@n", DtMillisecondOf},
    {"weekof@n", DtWeekOf},
    {"weekoftheyear@n", DtWeekOf},
    {"weekofthemonth@n", DtWeekOfTheMonth},
    {"isam@n", DtIsAm},
    {"ispm@n", DtIsPm},
    {"isinleapyear@n", DtIsInLeapYear},
    {"istoday@n", DtIsToday},
    {"daysinmonth@n", DtDaysInMonth},
    {"daysinyear@n", DtDaysInYear},
    {"weeksinyear@n", DtWeeksInYear},
    {"daysinayear@n", DtDaysInAYear},
    {"daysinamonth@nn", DtDaysInAMonth},
    {"weeksinayear@n", DtWeeksInAYear},
    {"millisecondsbetween@nn", DtBetween<1>},
    {"secondsbetween@nn", DtBetween<kSecond>},
    {"minutesbetween@nn", DtBetween<kMinute>},
    {"hoursbetween@nn", DtBetween<kHour>},
    {"daysbetween@nn", DtBetween<kDay>},
    {"weeksbetween@nn", DtBetween<kWeek>},
    {"monthsbetween@nn", DtBetween<kMonth>},
    {"yearsbetween@nn", DtBetween<kYear>},
    {"dayspan@nn", DtDaySpan},
    {"hourspan@nn", DtHourSpan},
    {"minutespan@nn", DtMinuteSpan},
    {"secondspan@nn", DtSecondSpan},
    {"millisecondspan@nn", DtMillisecondSpan},
    {"weekspan@nn", DtWeekSpan},
    {"monthspan@nn", DtMonthSpan},
    {"yearspan@nn", DtYearSpan},
    {"issameday@nn", DtIsSameDay},
    {"incmillisecond@nn", DtInc<1>},
    {"incsecond@nn", DtInc<kSecond>},
    {"incminute@nn", DtInc<kMinute>},
    {"inchour@nn", DtInc<kHour>},
    {"incday@nn", DtInc<kDay>},
    {"incweek@nn", DtInc<kWeek>},
    {"incyear@nn", DtIncYear},
};
static_assert(std::size(kBuiltins) == 66);

}  // namespace

void RegisterDateTimeLib(TFunctionTable& table) { RegisterBuiltins(table, kBuiltins); }
