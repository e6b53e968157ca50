/*
 * Provides the date and time built-ins on values that count days, with the time of day as the
 * fraction. Each function is a thin step around the DateTime helpers: Parts() for calendar fields,
 * ToMs() and FromMs() for exact whole-millisecond arithmetic, and LinearDays() for comparisons and
 * fractional differences. The functions share only constants, so calls do not depend on one
 * another. Text that cannot be parsed and results outside the supported range raise EBasicError.
 */
#include "lib/runtime/datetimelib.h"

#include <cmath>

#include "core/errors.h"
#include "core/numtext.h"

using namespace DateTime;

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
  // The clock is read once; with two reads the whole days and the fraction could come from
  // different sides of midnight.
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
  // v has no value of its own before the parser succeeds, so the failure must raise before it is
  // read. The two functions below follow the same pattern.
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
  // Both terms are day numbers, and the 1 makes the count start at one: 1 January gives 1, and 1
  // February gives 31 + 1 = 32.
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
// Noon, hour 12, belongs to PM and midnight, hour 0, to AM.
TAsmData DtIsAm(TArgs a) { return Flag(Parts(a[0].n).hour < 12); }
TAsmData DtIsPm(TArgs a) { return Flag(Parts(a[0].n).hour >= 12); }
TAsmData DtIsInLeapYear(TArgs a) { return Flag(IsLeapYear(Parts(a[0].n).year)); }
// Same date as b: from b's midnight up to, not including, the next one.
bool SameDay(double a, double b) {
  // For b = 10.25 the day starts at 10, so 10.99 is the same day and 11 is not.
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
  // NaN and infinity are refused here whatever the truncation made of them; a finite 2024.9 counts
  // as year 2024.
  if (!std::isfinite(v) || y < -2000000 || y > 2000000)
    throw EBasicError(QLatin1String(name) + QStringLiteral(": Invalid year ") + FormatGeneral(v, 15));
  return y;
}
// Takes a year number, while daysinyear takes a date and finds its year first. The same split
// holds for the month and week forms.
TAsmData DtDaysInAYear(TArgs a) { return Num(IsLeapYear(TruncToInt64(a[0].n)) ? 366 : 365); }
TAsmData DtDaysInAMonth(TArgs a) {
  const std::int64_t y = TruncToInt64(a[0].n);
  const std::int32_t m = TruncToInt32(a[1].n);
  if (m < 1 || m > 12)
    throw EBasicError(QStringLiteral("daysinamonth: Invalid month %1 (valid: 1..12)").arg(m));
  return Num(DaysInAMonth(y, m));
}
TAsmData DtWeeksInAYear(TArgs a) { return Num(WeeksInAYear(YearArg(a[0].n, "weeksinayear"))); }

// Works on whole milliseconds, so rounding of day fractions does not reach the unit counts; the
// order of the two arguments does not matter.
std::int64_t MsBetween(TArgs a) {
  const std::int64_t d = ToMs(a[0].n) - ToMs(a[1].n);
  return d < 0 ? -d : d;
}
// The integer division counts completed units only: values 36 hours apart are 129600000 ms, which
// gives 1 day, where dayspan gives 1.5.
template <std::int64_t Unit>
TAsmData DtBetween(TArgs a) { return Num(double(MsBetween(a) / Unit)); }

double DaySpan(TArgs a) { return std::fabs(LinearDays(a[0].n) - LinearDays(a[1].n)); }
TAsmData DtDaySpan(TArgs a) { return Num(DaySpan(a)); }
TAsmData DtHourSpan(TArgs a) { return Num(DaySpan(a) * 24); }
TAsmData DtMinuteSpan(TArgs a) { return Num(DaySpan(a) * 1440); }
TAsmData DtSecondSpan(TArgs a) { return Num(DaySpan(a) * 86400); }
TAsmData DtMillisecondSpan(TArgs a) { return Num(DaySpan(a) * 86400000.0); }
TAsmData DtWeekSpan(TArgs a) { return Num(DaySpan(a) / 7); }
// An average month, 365.25 / 12 = 30.4375 days, in step with kMonth, so monthspan and
// monthsbetween measure by the same unit.
TAsmData DtMonthSpan(TArgs a) { return Num(DaySpan(a) / 30.4375); }
TAsmData DtYearSpan(TArgs a) { return Num(DaySpan(a) / 365.25); }
TAsmData DtIsSameDay(TArgs a) { return Flag(SameDay(a[0].n, a[1].n)); }

// Moves a value by n units exactly on the millisecond axis.
template <std::int64_t Unit>
TAsmData DtInc(TArgs a) {
  const std::int64_t n = TruncToInt64(a[1].n);
  std::int64_t delta, ms;
  // The order matters: delta is used only if the multiplication did not overflow, and ms is tested
  // only if the addition did not. A negative n moves back; 2 days add 172800000 ms.
  if (__builtin_mul_overflow(n, Unit, &delta) || __builtin_add_overflow(ToMs(a[0].n), delta, &ms) ||
      !MsInRange(ms))
    throw EBasicError(QStringLiteral("Invalid date-time value: result out of range"));
  return Num(FromMs(ms));
}

// Keeps month, day and time of day, and changes only the year.
TAsmData DtIncYear(TArgs a) {
  const TParts p = Parts(a[0].n);
  const std::int64_t n = TruncToInt64(a[1].n);
  std::int64_t y;
  if (__builtin_add_overflow(p.year, n, &y) || y < -2000000 || y > 2000000)
    throw EBasicError(QStringLiteral("Invalid date-time value: result out of range"));
  // 29 February has no place in a common year, so the day is cut to the month's length: 29
  // February 2024 plus 1 year gives min(29, 28), 28 February 2025.
  const int d = std::min(p.day, DaysInAMonth(y, p.month));
  return Num(FromMs(EncodeDate(y, p.month, d) * kMsPerDay + p.timeMs));
}

// Milliseconds per unit, with average lengths for month and year. They need 64 bits: kMonth is
// already above 2147483647.
constexpr std::int64_t kSecond = 1000, kMinute = 60000, kHour = 3600000, kDay = 86400000,
                       kWeek = 604800000, kMonth = 2629800000, kYear = 31557600000;

// Several names may share one function, as date and today do. The letters after "@" give the
// arguments, "n" for a number and "$" for text, and must match the fields the function reads.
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
// Adding or removing an entry must change this number too, so that one lost by accident stops the
// build.
static_assert(std::size(kBuiltins) == 66);

}  // namespace

void RegisterDateTimeLib(TFunctionTable& table) { RegisterBuiltins(table, kBuiltins); }
