#pragma once
// TUtils: small conversions shared by the language core and the libraries.
// A class of static functions only; it keeps no state.

#include <QString>
#include <QStringView>
#include <cstdint>

class TUtils {
public:
  TUtils() = delete;

  // Sum of the UTF-16 code units, wrapping, as a signed 32-bit number.
  static std::int32_t StringCode(QStringView s);
  // Label hash: FNV-style, reduced mod 2147483647 at every step.
  static std::int32_t GPTStrHash(QStringView s);
  // 1-based line of the character at 0-based index n; CR LF, a lone CR and a
  // lone LF each end one line.
  static int FindLine(QStringView text, int n);

  // Number read with "." (or the process decimal separator) as decimal point.
  static double StrToFloat2(QStringView s, bool& ok);
  // General format, 15 significant digits, "." as decimal point,
  // scientific below 1E-5.
  static QString FloatToStr2(double d);
};
