/*
 * Builds the result in one left-to-right pass over the format. Ordinary characters are copied, and
 * each placeholder takes the next argument in order, padded with blanks to its width. Arguments
 * are already text, so "s" and "d" behave alike.
 */
#include "host/textformat.h"

#include <algorithm>

QString FormatText(const QString& format, std::initializer_list<TFormatArg> args) {
  QString out;
  out.reserve(format.size() + 16);
  auto next = args.begin();
  const qsizetype n = format.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = format.at(i);
    if (c != QLatin1Char('%')) {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < n && format.at(i + 1) == QLatin1Char('%')) {
      out += QLatin1Char('%');
      i += 2;
      continue;
    }
    // Parse "%", optional "-", digits, then "s" or "d".
    qsizetype j = i + 1;
    bool left = false;
    if (j < n && format.at(j) == QLatin1Char('-')) {
      left = true;
      ++j;
    }
    int width = 0;
    while (j < n && format.at(j).unicode() >= '0' && format.at(j).unicode() <= '9') {
      // Growth stops once the width reaches 1024, so a long run of digits cannot overflow: 1023
      // followed by a 9 gives 10239 at most, which the min below cuts to 1024.
      if (width < kMaxFormatWidth) width = width * 10 + (format.at(j).unicode() - '0');
      ++j;
    }
    width = std::min(width, kMaxFormatWidth);
    const bool isPlaceholder =
        j < n && (format.at(j) == QLatin1Char('s') || format.at(j) == QLatin1Char('d'));
    // In "50% off" the blank after "%" ends the parse, so just the "%" is copied and the scan
    // resumes at the blank.
    if (!isPlaceholder || next == args.end()) {
      // Not ours, or nothing left to put there: keep the text literally.
      const qsizetype end = isPlaceholder ? j + 1 : i + 1;
      out += QStringView(format).mid(i, end - i);
      i = end;
      continue;
    }
    const QString& text = (next++)->Text();
    if (text.size() >= width)
      out += text;
    else if (left)
      out += text + QString(width - text.size(), QLatin1Char(' '));
    else
      out += QString(width - text.size(), QLatin1Char(' ')) + text;
    i = j + 1;
  }
  return out;
}
