#pragma once
// Where the text of a long console line lies when drawn. Laying out a whole
// line on every paint costs time in its length, so a line of more than
// kLineBlock code units is cut into blocks, and the drawn advance at each
// block's start is measured once, as the line grows: a paint lays out only
// the blocks in view and puts each where one QPainter::drawText of the
// whole line would put its text. Positions count 1/64 pixel, the painter's
// own fixed point, so sums of advances are exact.

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>
#include <array>
#include <vector>

inline constexpr qsizetype kLineBlock = 4096;

// Advances of text in one font as QPainter::drawText makes them. A tab
// reaches the next multiple of the default tab stop counted from the line's
// start, as in a whole line drawn in one call.
class TLineAdvance {
public:
  explicit TLineAdvance(const QFont& font);

  // The position after `text` drawn from position x of its line.
  qint64 After(QStringView text, qint64 x) const;
  qint64 AfterTab(qint64 x) const { return (x / FTab + 1) * FTab; }
  // The advance of a run without tabs.
  qint64 RunAdvance(QStringView run) const;
  // Whether the run's advance is the sum of its characters' (CharAdvance):
  // printable ASCII, in a font whose pairs of them do not kern. Such a run
  // may be drawn in any part at the part's own position.
  bool Additive(QStringView run) const;
  qint64 CharAdvance(QChar c) const { return FAscii[c.unicode() - 0x20]; }

private:
  QFontMetricsF FMetrics;
  std::array<qint64, 95> FAscii{};
  bool FAsciiAdds = false;
  bool FAsciiUniform = false;  // all of one advance, as in a fixed-pitch face
  qint64 FTab = 0;
};

// The start of the block after the one that starts at `start`: the last
// grapheme cluster boundary at most kLineBlock code units on, so that no
// block parts a cluster and none is longer than Qt lays out as one item
// (it splits a longer run of one script every 4096 code units, parting a
// surrogate pair or a mark from its letter there). -1 while the line does
// not yet reach past that: a boundary there depends on what follows.
qsizetype NextBlockStart(QStringView line, qsizetype start);

// The blocks of one long line and the drawn advance at each one's start.
class TLongLine {
public:
  // Measures each block that the line's text completes since the last call.
  void Extend(QStringView line, const TLineAdvance& advance);
  // The advance at the line's end (its last block measured again when the
  // line changed since).
  qint64 MeasureEnd(QStringView line, const TLineAdvance& advance);
  // The advance at the end as last measured, and the length it was for.
  qint64 End() const { return FEnd; }
  qsizetype EndOf() const { return FEndOf; }

  qsizetype Blocks() const { return qsizetype(FStarts.size()); }
  qsizetype Start(qsizetype block) const { return FStarts[std::size_t(block)]; }
  qint64 X(qsizetype block) const { return FXs[std::size_t(block)]; }
  // The block where position x lies: the last one starting at or before it.
  qsizetype BlockAt(qint64 x) const;

private:
  std::vector<qsizetype> FStarts{0};
  std::vector<qint64> FXs{0};
  qint64 FEnd = 0;
  qsizetype FEndOf = -1;
};
