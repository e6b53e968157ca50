#pragma once
// Where the text of a long console line lies when drawn. Laying out a whole
// line on every paint costs time in its length, so a line of more than
// kLineBlock code units is laid out once, as it grows, into blocks of whole
// items (host/lineitems.h) with the drawn advance before each: a paint lays
// out only the blocks in view and draws each item where one
// QPainter::drawText of the whole line draws it. Positions count 1/64
// pixel, the painter's own fixed point, so sums of advances are exact.
//
// Blocks end where at least one side is at the paragraph's level, so that
// the bidirectional reordering never crosses them: the blocks stand side by
// side in their order. A right-to-left run longer than a block is cut
// where its lowest level is on one side; its blocks then stand from right
// to left.

#include <QFont>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QPointF>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

#include "host/lineitems.h"

class QPainter;

inline constexpr qsizetype kLineBlock = 4096;

// Advances of text in one font as QPainter::drawText makes them, and the
// drawing of one item as it looks inside its line. A tab reaches the next
// multiple of the default tab stop counted from its paragraph's start.
class TLineAdvance {
public:
  explicit TLineAdvance(const QFont& font);

  // The position after a tab at x, counted from its paragraph's start: the
  // next stop after x, where Qt's fixed point rounds x / stop to a 64th
  // first, so that a tab less than about half a pixel short of a stop goes
  // on to the next.
  qint64 AfterTab(qint64 x) const { return ((x * 64 + FTab / 2) / FTab / 64 + 1) * FTab; }
  // The advance of an item of `line` at x, in a paragraph starting at
  // paragraphX.
  qint64 Advance(QStringView line, const TLineItem& item, qint64 x, qint64 paragraphX);
  // Whether the item's advance is the sum of its characters' (CharAdvance):
  // printable ASCII, in a font whose pairs of them do not kern. Such an
  // item may be drawn in any part at the part's own position.
  bool Additive(const TLineItem& item) const;
  qint64 CharAdvance(QChar c) const { return FAscii[c.unicode() - 0x20]; }
  // Draws [from, to) of a text item with its left edge at x (pixels) on the
  // baseline, in `font` (the face of a code line's token; advances are the
  // regular face's). Only an Additive item may be drawn in part.
  void Draw(QPainter& p, const QFont& font, QPointF at, QStringView line, const TLineItem& item, qsizetype from,
            qsizetype to) const;

private:
  // The advance of a text item. Texts met before are not shaped again.
  qint64 ItemAdvance(QStringView line, const TLineItem& item);
  std::optional<qint64> SumOfCharacters(QStringView line, const TLineItem& item);

  struct TShaped {
    QString text;  // what drawText is given
    qint64 lead;   // where the item starts in it
    qint64 tail;   // the advance of what follows the item in it
  };
  TShaped Shaped(QStringView line, const TLineItem& item, qsizetype from, qsizetype to) const;
  qint64 Measure(const TShaped& shaped) const;

  // Advances of item texts met before, by text, script and direction;
  // looked up by a view of the text without copying it.
  struct TKeyView {
    QStringView text;
    QChar::Script script;
    bool rtl;
  };
  struct TKey {
    QString text;
    QChar::Script script;
    bool rtl;
  };
  struct TKeyHash {
    using is_transparent = void;
    size_t operator()(const TKeyView& k) const { return qHashMulti(0, k.text, int(k.script), k.rtl); }
    size_t operator()(const TKey& k) const { return (*this)(TKeyView{k.text, k.script, k.rtl}); }
  };
  struct TKeyEqual {
    using is_transparent = void;
    static TKeyView View(const TKey& k) { return {k.text, k.script, k.rtl}; }
    static TKeyView View(const TKeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      const TKeyView x = View(a), y = View(b);
      return x.script == y.script && x.rtl == y.rtl && x.text == y.text;
    }
  };

  QFont FFont;
  QFontMetricsF FMetrics;
  std::array<qint64, 95> FAscii{};
  bool FAsciiAdds = false;
  bool FAsciiUniform = false;  // all of one advance, as in a fixed-pitch face
  qint64 FTab = 0;
  std::unordered_map<TKey, qint64, TKeyHash, TKeyEqual> FItems;
  qsizetype FItemUnits = 0;  // code units the cache holds
  // By script, direction and code unit: each character's advance alone;
  // each pair's, whether it adds up.
  std::unordered_map<quint64, qint64> FCharacters;
  std::unordered_map<quint64, bool> FPairs;
};

// The paragraphs of a line: each is laid out and drawn as one drawText of
// its own, from where the one before ends. A plain line is one paragraph; a
// code line's tokens and the gaps between them are each one, in the face
// and colour of their kind (`style`).
struct TParagraph {
  qsizetype start = 0;
  quint8 style = 0;
};

// The layout of one long line.
class TLongLine {
public:
  // Lays out what changed since the last call, where the line only grew:
  // the blocks whose items are settled are kept. `paragraphs` is empty for a
  // plain line; a code line is laid out whole every time.
  void Follow(QStringView line, const std::vector<TParagraph>& paragraphs, TLineAdvance& advance);
  // The drawn advance of the whole line, as last laid out.
  qint64 End() const { return FEnd; }

  // Calls f(item, x, style) for every text item of the line laid out that
  // is drawn between left and right (line positions), with x its left edge
  // there.
  template <class F>
  void ForEachItemIn(QStringView line, TLineAdvance& advance, qint64 left, qint64 right, F f) const;

private:
  struct TBlock {
    qsizetype start;
    qint64 x;              // the advance of the line before it, in its order
    TScriptState scripts;  // at its start
    int paragraph;         // the one it starts in
    qint64 paragraphX;     // where that paragraph starts
    int run;               // the long right-to-left run it lies in, or -1
  };
  // A run of levels above the paragraph's longer than a block, cut into
  // blocks [first, end).
  struct TRun {
    int first, end;
    bool reversed;  // its lowest level is odd: its blocks stand from right to left
  };

  qsizetype ParagraphEnd(int paragraph, qsizetype lineEnd) const;
  // Resolves the levels that text added since may change; where they are
  // settled.
  TLevelRestarts LevelsFor(QStringView line);
  void CutBlocks(QStringView line, TLineAdvance& advance, TBlock at);
  // The visual left edge of block b.
  qint64 BlockLeft(int b) const;
  qint64 BlockEnd(int b) const { return b + 1 < int(FBlocks.size()) ? FBlocks[std::size_t(b) + 1].x : FEnd; }
  template <class F>
  void ForEachItemOfBlock(QStringView line, TLineAdvance& advance, int b, qint64 left, qint64 right, F& f) const;

  std::vector<TParagraph> FParagraphs{{}};
  std::vector<TBlock> FBlocks;
  std::vector<TRun> FRuns;
  int FSettled = 0;  // blocks whose items no text to come can change
  std::vector<quint8> FLevels;  // empty while every level is 0
  qsizetype FBidiScanned = 0;   // code units known to need no bidirectional algorithm
  qsizetype FBidiFrom = 0;      // where resolving the levels again may start
  qsizetype FLength = 0;
  qint64 FEnd = 0;
  bool FLeadUnresolved = false;  // the first paragraph's leading run waits for its script
};

template <class F>
void TLongLine::ForEachItemIn(QStringView line, TLineAdvance& advance, qint64 left, qint64 right, F f) const {
  if (FBlocks.empty()) return;
  // Runs cover the same span whether read in their order or drawn, so the
  // block under `left` is found in the line's order, then mirrored within a
  // reversed run.
  auto blockAt = [&](qint64 x, int from, int to) {
    int lo = from, hi = to;  // the last block in [from, to) starting at or before x
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      if (FBlocks[std::size_t(mid)].x <= x) lo = mid; else hi = mid;
    }
    return lo;
  };
  int b = blockAt(left, 0, int(FBlocks.size()));
  while (b < int(FBlocks.size()) && FBlocks[std::size_t(b)].x < right) {
    const int r = FBlocks[std::size_t(b)].run;
    if (r < 0 || !FRuns[std::size_t(r)].reversed) {
      ForEachItemOfBlock(line, advance, b, left, right, f);
      ++b;
      continue;
    }
    // The run's blocks stand from right to left: those under [left, right)
    // are those under its mirror image.
    const TRun& run = FRuns[std::size_t(r)];
    const qint64 runLeft = FBlocks[std::size_t(run.first)].x;
    const qint64 runRight = BlockEnd(run.end - 1);
    const qint64 mirrorOfRight = runLeft + runRight - std::min(right, runRight);
    const qint64 mirrorOfLeft = runLeft + runRight - std::max(left, runLeft);
    for (int c = blockAt(mirrorOfRight, run.first, run.end); c < run.end && FBlocks[std::size_t(c)].x < mirrorOfLeft; ++c)
      ForEachItemOfBlock(line, advance, c, left, right, f);
    b = run.end;
  }
}

template <class F>
void TLongLine::ForEachItemOfBlock(QStringView line, TLineAdvance& advance, int b, qint64 left, qint64 right,
                                   F& f) const {
  const TBlock& block = FBlocks[std::size_t(b)];
  const qsizetype end = b + 1 < int(FBlocks.size()) ? FBlocks[std::size_t(b) + 1].start : FLength;
  const quint8* levels = FLevels.empty() ? nullptr : FLevels.data();
  // The block's items in the line's order, each with its advance; then
  // placed paragraph by paragraph in the order their levels give.
  struct TPlaced {
    TLineItem item;
    qint64 advance;
    quint8 style;
  };
  std::vector<TPlaced> items;
  TScriptState scripts = block.scripts;
  qint64 x = block.x;
  qint64 paragraphX = block.paragraphX;
  std::vector<std::pair<std::size_t, std::size_t>> paragraphs;  // item ranges
  for (int p = block.paragraph; p < int(FParagraphs.size()) && FParagraphs[std::size_t(p)].start < end; ++p) {
    const qsizetype from = std::max(block.start, FParagraphs[std::size_t(p)].start);
    const qsizetype to = std::min(end, ParagraphEnd(p, FLength));
    if (from > block.start) {
      scripts = TItemCutter::ParagraphStart(line, from, ParagraphEnd(p, FLength));
      paragraphX = x;
    }
    const std::size_t first = items.size();
    TItemCutter(line, levels).Cut(from, to, scripts, [&](const TLineItem& item) {
      const qint64 w = advance.Advance(line, item, x, paragraphX);
      x += w;
      items.push_back({item, w, FParagraphs[std::size_t(p)].style});
    });
    paragraphs.emplace_back(first, items.size());
  }
  qint64 at = BlockLeft(b);
  for (const auto& [first, last] : paragraphs) {
    std::vector<quint8> itemLevels;
    for (std::size_t i = first; i < last; ++i) itemLevels.push_back(items[i].item.level);
    for (const int k : VisualOrder(itemLevels)) {
      const TPlaced& placed = items[first + std::size_t(k)];
      if (placed.item.kind == TLineItem::Text && at < right && at + placed.advance > left)
        f(placed.item, at, placed.style);
      at += placed.advance;
    }
  }
}
