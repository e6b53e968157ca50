#pragma once
// Dates and times. A date-time is a number of days since 1899-12-30 00:00
// in the proleptic Gregorian calendar; the fraction is the time of day (for
// values below 0 the whole part counts back and the fraction is still read
// as a positive time: -1.25 is 1899-12-29 06:00). Resolution: 1 ms.

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

// Names and patterns that date-time text is formatted and read with.
// Patterns use the letters y, m, d, h, n, s, z, am/pm, a/p, ampm, c, t.
struct TDateTimeSettings {
  QChar DateSeparator = QLatin1Char('-');
  QChar TimeSeparator = QLatin1Char(':');
  QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
  QString LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
  QString ShortTimeFormat = QStringLiteral("hh:mm");
  QString LongTimeFormat = QStringLiteral("hh:mm:ss.zzz");
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");
  std::array<QString, 12> ShortMonthNames, LongMonthNames;
  std::array<QString, 7> ShortDayNames, LongDayNames;  // Sunday first

  TDateTimeSettings();  // English names
};

// The fixed settings of the date built-ins: the forms above with the month
// and day names, AM/PM texts and long date pattern of the user's locale.
const TDateTimeSettings& FixedDateTimeSettings();
// Fills the names, AM/PM texts and long date pattern from a locale.
TDateTimeSettings DateTimeSettingsFromLocale(const QLocale& locale);

namespace DateTime {

constexpr std::int64_t kMsPerDay = 86400000;

// Calendar.
bool IsLeapYear(std::int64_t year);
int DaysInAMonth(std::int64_t year, int month);  // month 1..12
// Day number (days since 1899-12-30) of a date and back.
std::int64_t EncodeDate(std::int64_t year, int month, int day);
void DecodeDate(std::int64_t days, std::int64_t& year, int& month, int& day);

// Milliseconds since 1899-12-30 00:00 on one linear axis: the whole part of
// the value times a day plus its fraction's time of day, rounded to 1 ms.
// Throws EBasicError for NaN, infinities and values beyond about 2.7
// million years.
std::int64_t ToMs(double value);
// The value of a millisecond count (the inverse of ToMs).
double FromMs(std::int64_t ms);
// Whether a millisecond count lies in the supported range.
bool MsInRange(std::int64_t ms);

// The value for a local Qt date-time and back.
double FromQDateTime(const QDateTime& dt);
QDateTime ToQDateTime(double value);
double Now();

// The value formatted by a pattern; an empty pattern means "c".
QString Format(QStringView pattern, double value, const TDateTimeSettings& s = FixedDateTimeSettings());

// Parts of a value.
struct TParts {
  std::int64_t days = 0;  // day number of the date
  std::int64_t year = 0;
  int month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, msec = 0;
  int timeMs = 0;  // time of day in milliseconds
};
TParts PartsOfMs(std::int64_t ms);
TParts Parts(double value);  // throws as ToMs does
// 1 = Sunday .. 7 = Saturday (day 0, 1899-12-30, was a Saturday).
int DayOfWeek(std::int64_t days);
// 1 = Monday .. 7 = Sunday.
int IsoDayOfWeek(std::int64_t days);
// ISO 8601 weeks: Monday to Sunday, week 1 holds the year's first Thursday.
int WeekOfTheYear(std::int64_t days);
int WeeksInAYear(std::int64_t year);
// Weeks run Monday to Sunday and belong to the month holding their Thursday.
int WeekOfTheMonth(const TParts& p);
// Position of a value on one linear day axis: the value itself from 0 up;
// below 0 the fraction counts forward from the whole part (-1.25 is -0.75).
double LinearDays(double value);

// Reading text: year-month-day with the date separator, hours:minutes
// with optional seconds, milliseconds and AM/PM, or both with a blank
// between. False when the text is not of that form.
bool TryParseDate(QStringView text, double& value, const TDateTimeSettings& s = FixedDateTimeSettings());
bool TryParseTime(QStringView text, double& value, const TDateTimeSettings& s = FixedDateTimeSettings());
bool TryParseDateTime(QStringView text, double& value,
                      const TDateTimeSettings& s = FixedDateTimeSettings());

}  // namespace DateTime

