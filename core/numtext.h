#pragma once
// Number text and number-to-integer conversion used everywhere: PRINT,
// tracing, str$, the intermediate code and the libraries.

#include <QChar>
#include <QString>
#include <QStringView>
#include <cstdint>

// General format: the value rounded to `precision` significant digits, in
// fixed notation (no trailing zeros, no separator when whole) for 0 and for
// magnitudes from 10^smallExponent up to below 10^precision, otherwise
// scientific ("1E-5", "1.5E20": no "+", no leading exponent zeros).
// NaN, +inf, -inf give "NAN", "INF", "-INF"; negative zero gives "0".
QString FormatGeneral(double value, int precision, QChar decimalSeparator = QLatin1Char('.'),
                      int smallExponent = -4);

// Shortest text that reads back to the same double, with "." as decimal
// point; what the compiler writes into intermediate code. Infinities are
// written as "1E999" and "-1E999"; NaN as "NAN".
QString ShortestNumberText(double value);

// Reads a whole decimal number with "." as the decimal point: optional
// leading blanks, optional sign, digits, optional fraction, optional
// exponent. Out-of-range magnitudes read as +-infinity or 0. False when
// anything else is in the text (the value is then 0).
bool ParseDecimal(QStringView text, double& value);

// The one conversion of BASIC numbers to integers. Truncating toward zero
// or rounding half to even; NaN gives 0; values beyond the range clamp to
// its ends (infinities included).
std::int32_t TruncToInt32Slow(double v);
std::int32_t RoundToInt32Slow(double v);
// In-range values take the inline path (the machine converts on hot paths).
inline std::int32_t TruncToInt32(double v) {
  if (v > -2147483649.0 && v < 2147483648.0) return static_cast<std::int32_t>(v);
  return TruncToInt32Slow(v);  // NaN and out of range
}
std::int64_t TruncToInt64(double v);
inline std::int32_t RoundToInt32(double v) {
  if (v >= -2147483648.0 && v <= 2147483647.0) {
    const auto t = static_cast<std::int32_t>(v);
    if (static_cast<double>(t) == v) return t;  // already whole
  }
  return RoundToInt32Slow(v);
}
std::int64_t RoundToInt64(double v);
// True when v is finite, whole after truncation and inside the int32 range.
bool FitsInt32(double v);
