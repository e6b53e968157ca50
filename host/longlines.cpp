#include "host/longlines.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

// The tab stop Qt's text engine takes when the text option sets none (the
// option of QPainter::drawText does not), in pixels.
constexpr qint64 kTabStop = 80;

qint64 Fixed(qreal advance) { return qRound64(advance * 64); }

bool PrintableAscii(char16_t c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

TLineAdvance::TLineAdvance(const QFont& font) : FMetrics(font), FTab(kTabStop * 64) {
  QString pairs;
  pairs.reserve(2 * 95 * 95);
  for (char16_t c = 0x20; c < 0x7F; ++c) {
    FAscii[c - 0x20] = Fixed(FMetrics.horizontalAdvance(QString(QChar(c))));
    for (char16_t d = 0x20; d < 0x7F; ++d) pairs += QChar(c), pairs += QChar(d);
  }
  // Every ordered pair of printable characters stands side by side in
  // `pairs`: where it measures as the sum of its characters, no pair kerns.
  qint64 sum = 0;
  for (QChar c : pairs) sum += CharAdvance(c);
  FAsciiAdds = Fixed(FMetrics.horizontalAdvance(pairs)) == sum;
  FAsciiUniform = std::all_of(FAscii.begin(), FAscii.end(), [&](qint64 a) { return a == FAscii[0]; });
}

bool TLineAdvance::Additive(QStringView run) const {
  if (!FAsciiAdds) return false;
  bool printable = true;
  for (QChar c : run) printable &= PrintableAscii(c.unicode());
  return printable;
}

qint64 TLineAdvance::RunAdvance(QStringView run) const {
  if (Additive(run)) {
    if (FAsciiUniform) return run.size() * FAscii[0];
    qint64 x = 0;
    for (QChar c : run) x += CharAdvance(c);
    return x;
  }
  QString text = run.toString();
  // QFontMetricsF ends a text at U+009C (the mark between the variants of a
  // multi-length string) where drawText draws it as any other C1 control.
  text.replace(QChar(0x9C), QChar(0x9B));
  return Fixed(FMetrics.horizontalAdvance(text));
}

qint64 TLineAdvance::After(QStringView text, qint64 x) const {
  for (qsizetype at = 0; at < text.size();) {
    if (text[at] == u'\t') {
      x = AfterTab(x);
      ++at;
      continue;
    }
    qsizetype end = text.indexOf(u'\t', at);
    if (end < 0) end = text.size();
    x += RunAdvance(text.sliced(at, end - at));
    at = end;
  }
  return x;
}

qsizetype NextBlockStart(QStringView line, qsizetype start) {
  const qsizetype limit = start + kLineBlock;
  if (line.size() <= limit) return -1;
  const char16_t before = line[limit - 1].unicode();
  const char16_t after = line[limit].unicode();
  if (before < 0x80 && after < 0x80 && !(before == u'\r' && after == u'\n')) return limit;
  // The block's own text is the finder's, so the search costs its length.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line.constData() + start, kLineBlock + 1);
  finder.setPosition(kLineBlock);
  if (finder.isAtBoundary()) return limit;
  const qsizetype previous = finder.toPreviousBoundary();
  if (previous > 0) return start + previous;
  // One cluster longer than a block (a letter under thousands of marks) is
  // cut, though never inside a surrogate pair.
  return QChar::isHighSurrogate(before) && QChar::isLowSurrogate(after) ? limit - 1 : limit;
}

void TLongLine::Extend(QStringView line, const TLineAdvance& advance) {
  for (;;) {
    const qsizetype start = FStarts.back();
    const qsizetype next = NextBlockStart(line, start);
    if (next < 0) return;
    FXs.push_back(advance.After(line.sliced(start, next - start), FXs.back()));
    FStarts.push_back(next);
  }
}

qint64 TLongLine::MeasureEnd(QStringView line, const TLineAdvance& advance) {
  if (FEndOf != line.size()) {
    const qsizetype start = FStarts.back();
    FEnd = advance.After(line.sliced(start), FXs.back());
    FEndOf = line.size();
  }
  return FEnd;
}

qsizetype TLongLine::BlockAt(qint64 x) const {
  const auto after = std::upper_bound(FXs.begin(), FXs.end(), x);
  return after == FXs.begin() ? 0 : qsizetype(after - FXs.begin()) - 1;
}
