// Date and time texts: read as a date, a time and both, with the standard
// settings and with separators, AM/PM texts and patterns from the input;
// values (read or raw) formatted by a pattern from the input. A date-time
// that was read must read back from its full written form to the same
// millisecond.
//
// Input: a byte of flags, the date and time separators (a byte each),
// eight bytes of a raw value, then parts separated by a line "=====": the
// text to read, the pattern, the short date and long time patterns and the
// AM and PM texts of the changed settings.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "core/datetime.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const QString kFull = QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz");

QString Part(TFuzzReader& in) { return QString::fromUtf8(in.Part("\n=====\n")); }

// Formatting raises for values outside the supported range.
void FormatQuietly(QStringView pattern, double value, const TDateTimeSettings& s) {
  try {
    DateTime::Format(pattern, value, s);
  } catch (const std::exception&) {
  }
}

void ReadAll(const QString& text, QStringView pattern, const TDateTimeSettings& s) {
  double v = 0;
  if (DateTime::TryParseDate(text, v, s)) FormatQuietly(pattern, v, s);
  if (DateTime::TryParseTime(text, v, s)) FormatQuietly(pattern, v, s);
  if (DateTime::TryParseDateTime(text, v, s)) FormatQuietly(pattern, v, s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzReader in(data, size);
  const std::uint8_t flags = in.Byte();
  const QChar dateSep = QLatin1Char(char(in.Byte()));
  const QChar timeSep = QLatin1Char(char(in.Byte()));
  const double raw = in.Double();
  const QString text = Part(in);
  const QString pattern = Part(in);

  const TDateTimeSettings standard;
  double v = 0;
  if (DateTime::TryParseDateTime(text, v, standard)) {
    const QString full = DateTime::Format(kFull, v, standard);
    double again = 0;
    if (!DateTime::TryParseDateTime(full, again, standard) || DateTime::ToMs(again) != DateTime::ToMs(v))
      __builtin_trap();
  }
  ReadAll(text, pattern, standard);
  ReadAll(text, pattern, FixedDateTimeSettings());
  FormatQuietly(pattern, raw, standard);

  TDateTimeSettings changed;
  changed.DateSeparator = dateSep;
  changed.TimeSeparator = timeSep;
  changed.ShortDateFormat = Part(in);
  changed.LongTimeFormat = Part(in);
  changed.TimeAMString = Part(in);
  changed.TimePMString = Part(in);
  if (flags & 1) changed.LongDateFormat = changed.ShortDateFormat;
  ReadAll(text, pattern, changed);
  FormatQuietly(pattern, raw, changed);
  return 0;
}
