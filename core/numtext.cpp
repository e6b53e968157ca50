/*
 * Converts doubles to text, text to doubles and doubles to integers without consulting the locale.
 * Formatting to a given precision splits the value into digits and an exponent, then lays the
 * digits out in fixed or scientific form; shortest formatting keeps the digits the library picks
 * and rewrites only the exponent. Parsing checks the shape of the text before converting it. The
 * integer conversions round or truncate first and then share one clamp.
 */
#include "core/numtext.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

// The sign is not held here, and the point belongs after the first digit: 1500 becomes digits "15"
// with exponent 3.
struct SciParts {
  std::string digits;  // significant digits, no point, trailing zeros stripped
  int exponent = 0;    // decimal exponent of the first digit
};

// Splits |value| rounded to `precision` digits into digits and exponent.
SciParts Scientific(double value, int precision) {
  char buf[64];
  // The last argument counts digits after the point, one fewer than the significant digits.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                           precision - 1);
  std::string text(buf, res.ptr);
  SciParts parts;
  const auto e = text.find('e');
  for (std::size_t i = 0; i < e; ++i)
    if (text[i] != '.') parts.digits.push_back(text[i]);
  parts.exponent = std::stoi(text.substr(e + 1));
  while (parts.digits.size() > 1 && parts.digits.back() == '0') parts.digits.pop_back();
  return parts;
}

}  // namespace

QString FormatGeneral(double value, int precision, QChar decimalSeparator, int smallExponent) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  // Catches negative zero too, since -0.0 == 0, so no sign is written.
  if (value == 0) return QStringLiteral("0");
  if (precision < 1) precision = 1;
  // Also keeps the index into kPow10 within its last entry.
  if (precision > 17) precision = 17;

  // Whole numbers of at most `precision` digits need no rounding: their
  // digits as they are (the common case of counters and indices).
  static constexpr double kPow10[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                      1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
  constexpr double kExactWhole = 9007199254740992.0;  // 2^53
  const double magnitude = std::fabs(value);
  // A positive smallExponent could send a whole number to scientific form, so it bypasses this
  // shortcut. With precision 5, 12345 passes and 123456 goes on to be rounded.
  if (smallExponent <= 0 && magnitude < kPow10[precision] && magnitude < kExactWhole && value == std::trunc(value)) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    return QString::fromLatin1(buf, int(res.ptr - buf));
  }

  const SciParts p = Scientific(value, precision);
  const bool negative = value < 0;
  QString out;
  if (negative) out += QLatin1Char('-');
  const int nd = int(p.digits.size());
  // The exponent is the one after rounding: 999.9 at precision 3 becomes 1.00e+03, so 3 >= 3 gives
  // "1E3".
  if (p.exponent >= precision || p.exponent < smallExponent) {
    out += QLatin1Char(p.digits[0]);
    if (nd > 1) {
      out += decimalSeparator;
      out += QLatin1String(p.digits.data() + 1, nd - 1);
    }
    out += QLatin1Char('E');
    out += QString::number(p.exponent);
    return out;
  }
  if (p.exponent >= 0) {
    const int intDigits = p.exponent + 1;
    // Puts back stripped zeros before the point: 99.96 at precision 3 leaves digit "1" with
    // exponent 2, giving "100".
    for (int i = 0; i < intDigits; ++i) out += QLatin1Char(i < nd ? p.digits[i] : '0');
    if (nd > intDigits) {
      out += decimalSeparator;
      out += QLatin1String(p.digits.data() + intDigits, nd - intDigits);
    }
  } else {
    out += QLatin1Char('0');
    out += decimalSeparator;
    // 0.00123 has exponent -3, so two zeros go between the separator and "123".
    for (int i = 0; i < -p.exponent - 1; ++i) out += QLatin1Char('0');
    out += QLatin1String(p.digits.data(), nd);
  }
  return out;
}

QString ShortestNumberText(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  // Beyond the range of a double, so ParseDecimal reads it back as infinity.
  if (std::isinf(value)) return value > 0 ? QStringLiteral("1E999") : QStringLiteral("-1E999");
  if (value == 0) return QStringLiteral("0");
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  QString text = QString::fromLatin1(buf, int(res.ptr - buf));
  // "5e+05" -> "5E5", "1e-07" -> "1E-7"
  const qsizetype e = text.indexOf(QLatin1Char('e'));
  if (e < 0) return text;
  QString exponent = text.mid(e + 1);
  const bool negative = exponent.startsWith(QLatin1Char('-'));
  if (negative || exponent.startsWith(QLatin1Char('+'))) exponent.remove(0, 1);
  while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0'))) exponent.remove(0, 1);
  return text.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
}

bool ParseDecimal(QStringView text, double& value) {
  value = 0;
  qsizetype i = 0;
  while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
  std::string s;
  s.reserve(std::size_t(text.size() - i));
  // Kept apart because from_chars accepts no leading plus; applied at the end, so "-0" gives
  // negative zero.
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  // Validate the shape ourselves so that "inf", "nan" and hex are refused.
  bool digitsSeen = false;
  qsizetype j = i;
  while (j < text.size() && text[j].isDigit() && text[j].unicode() < 128) { ++j; digitsSeen = true; }
  if (j < text.size() && text[j] == QLatin1Char('.')) {
    ++j;
    while (j < text.size() && text[j].unicode() >= '0' && text[j].unicode() <= '9') { ++j; digitsSeen = true; }
  }
  if (!digitsSeen) return false;
  if (j < text.size() && (text[j] == QLatin1Char('e') || text[j] == QLatin1Char('E'))) {
    ++j;
    if (j < text.size() && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-'))) ++j;
    bool expDigits = false;
    while (j < text.size() && text[j].unicode() >= '0' && text[j].unicode() <= '9') { ++j; expDigits = true; }
    if (!expDigits) return false;
  }
  // Anything left over refuses the text, a trailing blank included.
  if (j != text.size()) return false;
  for (qsizetype k = i; k < j; ++k) s.push_back(char(text[k].unicode()));
  double v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Decide between overflow and underflow from the exponent's sign.
    const auto e = s.find_first_of("eE");
    // "1e400" has no minus after the e and becomes infinity; "1e-400" becomes 0.
    const bool hugeExp = e != std::string::npos && s.find('-', e) == std::string::npos;
    v = hugeExp ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
    return false;
  }
  value = negative ? -v : v;
  return true;
}

namespace {
template <typename T>
T Clamp(double v) {
  if (std::isnan(v)) return 0;
  // The int64 maximum turns into 2^63 as a double, one above the real limit, so >= is needed to
  // keep that value from the cast, where it would be undefined behaviour.
  if (v >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  if (v <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  return static_cast<T>(v);
}
}  // namespace

std::int32_t TruncToInt32Slow(double v) { return Clamp<std::int32_t>(std::trunc(v)); }
std::int64_t TruncToInt64(double v) { return Clamp<std::int64_t>(std::trunc(v)); }
// nearbyint follows the current rounding mode; under the default one 2.5 gives 2 and 3.5 gives 4.
std::int32_t RoundToInt32Slow(double v) { return Clamp<std::int32_t>(std::nearbyint(v)); }
std::int64_t RoundToInt64(double v) { return Clamp<std::int64_t>(std::nearbyint(v)); }

bool FitsInt32(double v) {
  // Truncation comes before the test, so 2147483647.9 fits and 2147483648.0 does not.
  return std::isfinite(v) && std::trunc(v) >= -2147483648.0 && std::trunc(v) <= 2147483647.0;
}
