#pragma once
// String built-ins: case, trimming, characters and codes, number text,
// sub-strings, padding, tests, search, replacement, lines and words, text
// files and the clipboard. They keep one error code (strerror@) and the stop
// position of the last val@$ (valcode@).

#include <QString>
#include <QStringView>

#include "core/value.h"

void RegisterStrLib(TFunctionTable& table);

// Number text of str$@nn: exactly `decimals` (0..18) decimals, at most 17
// significant digits, the rest written as 0.
QString FixedNumberText(double value, int decimals, QChar decimalSeparator);

// The number reading of val@$: value and the 1-based stop position (0 when
// the whole text was read).
double ReadBasicNumber(QStringView text, int& stopPos);
