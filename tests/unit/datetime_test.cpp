// Dates and times on the day-count axis (days since 1899-12-30).
#include <gtest/gtest.h>

#include "core/formatsettings.h"
#include "lib/runtime/datetimelib.h"
#include "tests/unit/builtin_call.h"

namespace {

// Registers the date functions in the fixture's table, so the tests call them by key as a BASIC
// program would. GoogleTest builds a new fixture for each test, so the registration runs anew each
// time.
class DateTimeLib : public TBuiltinTest {
protected:
  DateTimeLib() { RegisterDateTimeLib(Table); }
};

// Gives the day count of a calendar date as a double with no fraction, so tests can add a time of
// day to it.
double Date(int y, int m, int d) { return double(DateTime::EncodeDate(y, m, d)); }

TEST_F(DateTimeLib, DayCountOriginAndRange) {
  struct Case { double v; const char* text; };
  // The whole part picks the day and the fraction counts forward from its midnight, even below 0:
  // -1.25 is day -1 (December 29) plus a quarter day, 06:00. A time is printed only when it is not
  // midnight. 0.999999999 is less than 0.1 ms short of day 1, so it rounds up to that midnight and
  // prints without a time.
  const Case cases[] = {
      {0, "1899-12-30"},          {1, "1899-12-31"},           {-1, "1899-12-29"},
      {45000, "2023-03-15"},      {-693593, "0001-01-01"},     {2958465, "9999-12-31"},
      {-1.25, "1899-12-29 06:00:00.000"}, {45000.5, "2023-03-15 12:00:00.000"},
      {-36522, "1800-01-01"},     {59, "1900-02-27"},          {61, "1900-03-01"},  // 1900 is no leap year
      {36585, "2000-02-29"},      {0.999999999, "1899-12-31"},  // rounds to the next midnight
  };
  for (const Case& c : cases) EXPECT_EQ(Text("datetimetostr$@n", {N(c.v)}), c.text) << c.v;
  EXPECT_EQ(Text("datetostr$@n", {N(45000.5)}), "2023-03-15");
  EXPECT_EQ(Text("timetostr$@n", {N(45000.5)}), "12:00:00.000");
  // The sign belongs to the day alone: the fraction .75 means 18:00 here just as it would in 1.75.
  EXPECT_EQ(Text("timetostr$@n", {N(-1.75)}), "18:00:00.000");
  // NaN and a count far beyond 9999-12-31 are refused with an error that quotes the value in
  // general number format.
  EXPECT_EQ(Error("yearof@n", {N(std::nan(""))}), "Invalid date-time value: NAN");
  EXPECT_EQ(Error("datetostr$@n", {N(1e15)}), "Invalid date-time value: 1E15");
}

TEST_F(DateTimeLib, ReadingText) {
  struct Case { const char* key; const char* text; double want; };
  // Blanks around a date and single-digit months and days are accepted. The am/pm mark may stand
  // before or after the time, and 12 is the hour that wraps: 12:00 AM is 0 and 12:00 PM is 0.5. A
  // date before the origin takes its time forward, so December 29 at 06:00 reads as -1.25.
  const Case cases[] = {
      {"strtodate@$", "2023-03-15", 45000},        {"strtodate@$", " 2023-3-5 ", Date(2023, 3, 5)},
      {"strtodate@$", "1899-12-29", -1},            {"strtodate@$", "2024-02-29", Date(2024, 2, 29)},
      {"strtotime@$", "12:00", 0.5},                {"strtotime@$", "18:00:00.000", 0.75},
      {"strtotime@$", "06:00 PM", 0.75},            {"strtotime@$", "pm 6:00", 0.75},
      {"strtotime@$", "12:00 AM", 0},               {"strtotime@$", "12:00 PM", 0.5},
      {"strtotime@$", "00:00:01.5", 1500 / 86400000.0},
      {"strtodatetime@$", "2023-03-15 12:00", 45000.5}, {"strtodatetime@$", "2023-03-15", 45000},
      {"strtodatetime@$", "1899-12-29 06:00", -1.25},
  };
  for (const Case& c : cases) EXPECT_EQ(Num(c.key, {S(c.text)}), c.want) << c.key << " " << c.text;

  // Some of these have the right shape but name nothing real: February 29 in 2023, month 13, hour
  // 24, minute 61, and hour 13 together with PM. The others leave text over, stop early or use a
  // different layout. The kind in the message follows the function called, not the part that
  // failed.
  const struct { const char* key; const char* text; const char* kind; } bad[] = {
      {"strtodate@$", "15.03.2023", "date"},  {"strtodate@$", "2023-02-29", "date"},
      {"strtodate@$", "2023-13-01", "date"},  {"strtodate@$", "2023-03-15x", "date"},
      {"strtodate@$", "", "date"},            {"strtotime@$", "24:00", "time"},
      {"strtotime@$", "10:61", "time"},       {"strtotime@$", "13:00 PM", "time"},
      {"strtotime@$", "12:", "time"},         {"strtodatetime@$", "2023-03-15T12:00", "date and time"},
      {"strtodatetime@$", "2023-03-15 25:00", "date and time"},
  };
  for (const auto& b : bad)
    EXPECT_EQ(Error(b.key, {S(b.text)}), "'" + std::string(b.text) + "' is not a valid " + b.kind) << b.text;
}

TEST_F(DateTimeLib, TextRoundTrips) {
  // The step of 997.25 days walks through the whole range while changing month and weekday.
  // Quarters are exact in binary, so d gathers no rounding error; trunc then drops the fraction,
  // because a date text carries none.
  for (double d = -693593; d <= 2958465; d += 997.25) {
    const double day = std::trunc(d);
    ASSERT_EQ(Num("strtodate@$", {S(Call("datetostr$@n", {N(day)}).s)}), day) << day;
  }
  // Every millisecond count reads back to the same value.
  for (std::int64_t ms = -5 * DateTime::kMsPerDay; ms < 5 * DateTime::kMsPerDay; ms += 7777777) {
    const double v = DateTime::FromMs(ms);
    ASSERT_EQ(DateTime::ToMs(v), ms);
    // An exact comparison is possible because both sides come from a whole number of milliseconds.
    ASSERT_EQ(Num("strtodatetime@$", {S(Call("datetimetostr$@n", {N(v)}).s)}), v) << ms;
  }
}

TEST_F(DateTimeLib, PartsAndCalendar) {
  // 2023-03-15 at 13:04:05.006, with a different number in each part so that a mix-up of two parts
  // shows.
  const double v = 45000 + (13 * 3600000 + 4 * 60000 + 5 * 1000 + 6) / 86400000.0;
  struct Case { const char* key; double arg; double want; };
  // dayofweek counts from Sunday as 1 and dayoftheweek from Monday as 1, so Wednesday, day 45000,
  // is 4 and 3. Weeks run from Monday and belong to the year or month that holds their Thursday.
  // 2021-01-01 is a Friday whose Thursday is December 31, so it lies in week 53 of 2020 and in
  // week 5 of December; 2021-03-31 has its Thursday on April 1 and counts as week 1. daysinyear
  // takes a date, daysinayear a year number.
  const Case cases[] = {
      {"yearof@n", v, 2023},        {"monthof@n", v, 3},           {"dayof@n", v, 15},
      {"dayoftheyear@n", v, 74},    {"hourof@n", v, 13},           {"minuteof@n", v, 4},
      {"secondof@n", v, 5},         {"millisecondof@n", v, 6},     {"isam@n", v, 0},
      {"ispm@n", v, 1},             {"dayofweek@n", 45000, 4},     {"dayoftheweek@n", 45000, 3},
      {"dayofweek@n", 1, 1},        {"dayoftheweek@n", 0, 6},      {"dayofweek@n", -1.5, 6},
      {"isinleapyear@n", Date(2024, 7, 1), 1}, {"isinleapyear@n", Date(1900, 7, 1), 0},
      {"isinleapyear@n", Date(2000, 7, 1), 1}, {"daysinmonth@n", Date(2023, 2, 10), 28},
      {"daysinyear@n", Date(2024, 1, 1), 366}, {"daysinayear@n", 2100, 365},
      {"dayoftheyear@n", Date(2024, 12, 31), 366},
      {"weeksinayear@n", 2020, 53}, {"weeksinayear@n", 2021, 52},  {"weeksinayear@n", 2004, 53},
      {"weeksinyear@n", Date(2015, 6, 1), 53},
      {"weekof@n", Date(2021, 1, 1), 53}, {"weekof@n", Date(2021, 1, 4), 1},
      {"weekoftheyear@n", Date(2019, 12, 30), 1}, {"weekof@n", Date(2022, 1, 2), 52},
      {"weekof@n", Date(2026, 12, 31), 53},
      {"weekofthemonth@n", Date(2021, 3, 31), 1}, {"weekofthemonth@n", Date(2021, 3, 1), 1},
      {"weekofthemonth@n", Date(2021, 3, 28), 4}, {"weekofthemonth@n", Date(2021, 1, 1), 5},
      {"weekofthemonth@n", Date(2021, 5, 10), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Num(c.key, {N(c.arg)}), c.want) << c.key << " " << c.arg;
  EXPECT_EQ(Num("daysinamonth@nn", {N(2024), N(2)}), 29);
  // Fractions are cut off, not rounded: 1900.9 and 2.9 mean February 1900, which has 28 days.
  // Rounding would ask for March 1901 and get 31.
  EXPECT_EQ(Num("daysinamonth@nn", {N(1900.9), N(2.9)}), 28);
  EXPECT_EQ(Error("daysinamonth@nn", {N(2024), N(13)}), "daysinamonth: Invalid month 13 (valid: 1..12)");
}

TEST_F(DateTimeLib, DistancesAndSpans) {
  struct Case { const char* key; double a, b, want; };
  // The "between" functions count complete units and the "span" functions keep the fraction;
  // neither depends on the order of the arguments. Months and years have fixed average lengths of
  // 30.4375 and 365.25 days, so the 366 days of 2020 make a full year. For -1.25 to 0, plain
  // subtraction would give 1.25 days or 30 hours, so values must first be put on an even time line
  // to get 18.
  const Case cases[] = {
      {"daysbetween@nn", 1.9, 0, 1},           {"daysbetween@nn", 0, 1.9, 1},
      {"dayspan@nn", 1.9, 0, 1.9},             {"hoursbetween@nn", 0, 0.99999, 23},
      {"millisecondsbetween@nn", 0, 1.5, 129600000},
      {"minutesbetween@nn", 45000, 45000.5, 720}, {"secondsbetween@nn", 0, 1, 86400},
      {"weeksbetween@nn", 0, 13.9, 1},         {"monthsbetween@nn", 0, 30.4375, 1},
      {"monthsbetween@nn", 0, 30.43, 0},       {"yearsbetween@nn", Date(2020, 1, 1), Date(2021, 1, 1), 1},
      {"yearsbetween@nn", Date(2021, 1, 1), Date(2022, 1, 1), 0},  // 365 days < 365.25
      {"hourspan@nn", 0, 0.25, 6},             {"weekspan@nn", 0, 14, 2},
      {"yearspan@nn", 0, 730.5, 2},            {"millisecondspan@nn", 0.5, 0, 43200000},
      // Below 0 the fraction still counts forward: 1899-12-29 06:00 is 18 hours before the origin.
      {"hoursbetween@nn", -1.25, 0, 18},       {"hourspan@nn", -1.25, 0, 18},
      {"issameday@nn", 45000.99, 45000.2, 1},  {"issameday@nn", 45001, 45000.2, 0},
      {"issameday@nn", -1.25, -1.9, 1},        {"issameday@nn", -1.25, 0, 0},
  };
  // The spans are computed fractions, so the comparison allows the last few bits to differ.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Num(c.key, {N(c.a), N(c.b)}), c.want) << c.key << " " << c.a << " " << c.b;
}

TEST_F(DateTimeLib, Arithmetic) {
  auto text = [this](double v) { return Text("datetimetostr$@n", {N(v)}); };
  // February 29 has no counterpart in 2025, so the day drops to the 28th while the time of day is
  // kept; four years back is a leap year again and the 29th stays.
  EXPECT_EQ(text(Num("incyear@nn", {N(Date(2024, 2, 29) + 0.25), N(1)})), "2025-02-28 06:00:00.000");
  EXPECT_EQ(text(Num("incyear@nn", {N(Date(2024, 2, 29)), N(-4)})), "2020-02-29");
  // The count loses its fraction toward zero, so -1.7 moves back one day and leaves 12:00
  // untouched.
  EXPECT_EQ(text(Num("incday@nn", {N(45000.5), N(-1.7)})), "2023-03-14 12:00:00.000");
  EXPECT_EQ(text(Num("incweek@nn", {N(45000), N(2)})), "2023-03-29");
  EXPECT_EQ(text(Num("inchour@nn", {N(0), N(-18)})), "1899-12-29 06:00:00.000");
  // Eighteen hours before the origin is -1.25, not -0.75: day -1 plus a quarter. Adding 18 * 60
  // minutes to it below leads back to 0.
  EXPECT_EQ(Num("inchour@nn", {N(0), N(-18)}), -1.25);
  EXPECT_EQ(text(Num("incminute@nn", {N(-1.25), N(18 * 60)})), "1899-12-30");
  EXPECT_EQ(text(Num("incsecond@nn", {N(45000), N(-1)})), "2023-03-14 23:59:59.000");
  EXPECT_EQ(text(Num("incmillisecond@nn", {N(45000), N(1)})), "2023-03-15 00:00:00.001");
  // A result outside the supported range has an error text of its own instead of quoting the
  // number.
  EXPECT_EQ(Error("incday@nn", {N(0), N(1e18)}), "Invalid date-time value: result out of range");
}

TEST_F(DateTimeLib, FormatPatterns) {
  // Passed to Format directly, so the expected names and separators do not depend on the machine's
  // locale.
  const TDateTimeSettings en;  // English names, fixed forms
  const double v = 45000 + (13 * 3600000 + 4 * 60000 + 5 * 1000 + 6) / 86400000.0;
  const double morning = 45000 + (0 * 3600000 + 7 * 60000) / 86400000.0;
  struct Case { const char* pattern; double v; const char* want; };
  // An am/pm mark anywhere in the pattern switches the hours to 12-hour form, even those before
  // it, and the output copies the mark's letter case: 13:04 with "Am/Pm" gives "Pm". "/" stands
  // for the date separator, here "-". Quoted text is copied as it is, and so are letters without a
  // meaning, as in "x#q". An empty pattern acts like "c", which leaves out the time at midnight.
  const Case cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", v, "2023-03-15 13:04:05.006"},
      {"d/m/yy h:n:s.z", v, "15-3-23 13:4:5.6"},
      {"dddd, d mmmm yyyy", v, "Wednesday, 15 March 2023"},
      {"ddd mmm", v, "Wed Mar"},
      {"hh:mm", v, "13:04"},           // mm after an hour is minutes
      {"h:mm am/pm", v, "1:04 pm"},    {"h:mm AM/PM", morning, "12:07 AM"},
      {"hh a/p", v, "01 p"},           {"h ampm", morning, "12 AM"},
      {"HH:MM", v, "13:04"},           {"'hh' \"mm\" hh", v, "hh mm 13"},
      {"c", v, "2023-03-15 13:04:05.006"}, {"c", 45000, "2023-03-15"}, {"", 45000.5, "2023-03-15 12:00:00.000"},
      {"ddddd", v, "2023-03-15"},      {"dddddd", v, "Wednesday, 15 March 2023"},
      {"t", v, "13:04"},               {"tt", v, "13:04:05.006"},
      {"yy", Date(2005, 1, 1), "05"},  {"yyyy", Date(33, 1, 1), "0033"},
      {"x#q", v, "x#q"},               {"Am/Pm", v, "Pm"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DateTime::Format(QString::fromUtf8(c.pattern), c.v, en).toStdString(), c.want) << c.pattern;
  EXPECT_EQ(Text("formatdatetime$@$n", {S("yyyy/mm/dd"), N(45000)}), "2023-03-15");
}

TEST_F(DateTimeLib, QtPatternsInDateLetters) {
  struct Case { const char* qt; const char* want; };
  // Qt tells months from minutes by case, M against m; the patterns here ignore case, so minutes
  // become n. AP and ap both turn into ampm, the time zone letter t is dropped with the blank
  // before it, and quoted text passes through unchanged.
  const Case cases[] = {
      {"dd.MM.yyyy HH:mm", "dd.mm.yyyy hh:nn"}, {"h:mm:ss AP t", "h:nn:ss ampm"},
      {"d 'de' MMMM 'de' yyyy", "d 'de' mmmm 'de' yyyy"}, {"h:mm ap", "h:nn ampm"},
      {"M/d/yy", "m/d/yy"},
  };
  for (const Case& c : cases) EXPECT_EQ(DatePatternFromQt(QString::fromUtf8(c.qt)).toStdString(), c.want) << c.qt;
}

TEST_F(DateTimeLib, QDateTimeConversion) {
  const QDateTime dt(QDate(2023, 3, 15), QTime(12, 30, 0, 250));
  // 12.5 hours and 250 ms are added as one count of milliseconds before the division, which keeps
  // the exact comparison valid.
  EXPECT_EQ(DateTime::FromQDateTime(dt), 45000 + (12.5 * 3600000 + 250) / 86400000.0);
  EXPECT_EQ(DateTime::ToQDateTime(DateTime::FromQDateTime(dt)), dt);
  // Qt counts no year 0: 1 BC is Qt's year -1 and the calendar's year 0.
  const QDateTime bc(QDate(-1, 12, 31), QTime(0, 0));
  // The day before 0001-01-01 is -693594. The conversion must step over the missing year 0 in both
  // directions, or dates before year 1 would be off by a year.
  EXPECT_EQ(DateTime::FromQDateTime(bc), Date(1, 1, 1) - 1);
  EXPECT_EQ(DateTime::ToQDateTime(Date(1, 1, 1) - 1), bc);
}

}  // namespace
