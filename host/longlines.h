#pragma once
// Where the text of a long console line lies when drawn. Laying out a whole
// line on every paint costs time in its length, so a line of more than
// kLineBlock code units is cut, as it grows, into blocks of whole items
// (host/lineitems.h) and each block's advance is measured once: a paint
// lays out only the blocks in view and draws each item where one
// QPainter::drawText of the whole line draws it. Positions count 1/64
// pixel, the painter's own fixed point, so sums of advances are exact.
//
// Blocks end where at least one side is at the paragraph's level, so that
// the bidirectional reordering never crosses them: the blocks stand side by
// side in their order. A right-to-left run longer than a block is cut
// where its lowest level is on one side; its blocks then stand from right
// to left.
//
// Cutting (TLineCut) needs no advance, and a block's advance needs only its
// own text (TBlockCopy), so both may be done off the window's thread
// (host/linelayouts.h). A TLongLine places blocks from the left as far as
// the blocks before them are measured.

#include <QFont>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QPointF>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <unordered_map>
#include <utility>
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
  static qint64 AfterTab(qint64 x) { return ((x * 64 + kTab / 2) / kTab / 64 + 1) * kTab; }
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
  // The tab stop Qt's text engine takes when the text option sets none (the
  // option of QPainter::drawText does not): 80 pixels.
  static constexpr qint64 kTab = 80 * 64;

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
  TScriptState scripts;  // at its start; the cut sets it
};

// Part of a line to cut into items: [from, to) of `text`, with the levels of
// text's code units (null where all are 0), the script state at `from`, and
// where paragraphs start inside it with theirs.
struct TBlockSpan {
  QStringView text;
  const quint8* levels = nullptr;
  qsizetype from = 0;
  qsizetype to = 0;
  TScriptState scripts;
  std::vector<std::pair<qsizetype, TScriptState>> paragraphStarts;
};

// Calls f(item, piece) for the items of the span in the line's order; piece
// counts the span's paragraphs from 0.
template <class F>
void ForEachItemOfSpan(const TBlockSpan& span, F f) {
  const TItemCutter cutter(span.text, span.levels);
  TScriptState scripts = span.scripts;
  qsizetype from = span.from;
  for (std::size_t piece = 0;; ++piece) {
    const bool last = piece == span.paragraphStarts.size();
    const qsizetype to = last ? span.to : span.paragraphStarts[piece].first;
    cutter.Cut(from, to, scripts, [&](const TLineItem& item) { f(item, int(piece)); });
    if (last) return;
    from = to;
    scripts = span.paragraphStarts[piece].second;
  }
}

// How a long line is cut: its length, paragraphs and levels, its blocks and
// its right-to-left runs longer than a block.
struct TLineShape {
  struct TBlock {
    qsizetype start;
    TScriptState scripts;  // at its start
    int paragraph;         // the one it starts in
    int run;               // the long right-to-left run it lies in, or -1
  };
  // A run of levels above the paragraph's longer than a block, cut into
  // blocks [first, end).
  struct TRun {
    int first, end;
    bool reversed;  // its lowest level is odd: its blocks stand from right to left
  };

  qsizetype length = 0;
  std::vector<TParagraph> paragraphs = std::vector<TParagraph>(1);
  std::vector<quint8> levels;  // empty while every level is 0
  std::vector<TBlock> blocks;
  std::vector<TRun> runs;

  qsizetype BlockEnd(int b) const {
    return b + 1 < int(blocks.size()) ? blocks[std::size_t(b) + 1].start : length;
  }
  qsizetype ParagraphEnd(int paragraph) const {
    return paragraph + 1 < int(paragraphs.size()) ? paragraphs[std::size_t(paragraph) + 1].start : length;
  }
  // The blocks in the order they stand from the left: a reversed run's
  // backwards.
  std::vector<int> Order() const;
  // Block b of `line` (the line cut, or one it continues).
  TBlockSpan Span(QStringView line, int b) const;
};

// Block b of a line and the characters its script states come from, copied
// with its levels, so that it may be measured while the line changes.
class TBlockCopy {
public:
  TBlockCopy(QStringView line, const TLineShape& shape, int b);
  TBlockSpan Span() const;

private:
  QString FText;
  std::vector<quint8> FLevels;
  TBlockSpan FSpan;  // its views point into FText and FLevels once spanned
};

// A block's advance: its items' advances added up, where its tabs go to
// their stops and paragraphs start in it.
class TBlockAdvance {
public:
  TBlockAdvance() = default;
  // Measures the items of a span.
  TBlockAdvance(const TBlockSpan& span, TLineAdvance& advance);
  // Moves x, and the start of the paragraph it is in, over the block.
  void Apply(qint64& x, qint64& paragraphX) const;

private:
  enum TStep : quint8 { Tab, Paragraph };
  qint64 FLead = 0;  // the advance before the first step
  std::vector<std::pair<TStep, qint64>> FSteps;  // each with the advance after it
};

// Cuts a line into blocks as it grows. Blocks whose items no text to come
// can change are kept, with their levels.
class TLineCut {
public:
  // What the last Follow kept: the blocks before `keptBlocks`, and levels
  // rewritten from `levelsFrom` on but equal before `levelsKept`.
  struct TChange {
    int keptBlocks = 0;
    qsizetype levelsFrom = 0;
    qsizetype levelsKept = 0;
  };
  // Cuts what changed since the last call, where the line only grew.
  // `paragraphs` is empty for a plain line; a code line is cut whole every
  // time.
  TChange Follow(QStringView line, const std::vector<TParagraph>& paragraphs);
  const TLineShape& Shape() const { return FShape; }

private:
  // Resolves the levels that text added since may change; where they are
  // settled.
  TLevelRestarts LevelsFor(QStringView line);
  void CutBlocks(QStringView line, TLineShape::TBlock at);

  TLineShape FShape;
  int FSettled = 0;  // blocks whose items no text to come can change
  qsizetype FBidiScanned = 0;  // code units known to need no bidirectional algorithm
  qsizetype FBidiFrom = 0;     // where resolving the levels again may start
  bool FLeadUnresolved = false;  // the first paragraph's leading run waits for its script
};

// The layout of one long line: its shape, the advances of its blocks
// measured so far, and the places of those that stand left of every block
// not measured yet.
class TLongLine {
public:
  // Takes a shape, of which the last one's blocks before change.keptBlocks
  // and levels before change.levelsFrom are kept: their advances hold, and
  // so do those of blocks cut as before from levels as before.
  void Adopt(const TLineShape& shape, const TLineCut::TChange& change);
  const TLineShape& Shape() const { return FShape; }
  qsizetype Length() const { return FShape.length; }
  // The blocks from the left, as they are to be measured.
  const std::vector<int>& Order() const { return FOrder; }
  bool Measured(int b) const { return FAdvances[std::size_t(b)].has_value(); }
  void SetAdvance(int b, TBlockAdvance advance);

  // Every block measured and placed.
  bool Complete() const { return FPlaced == int(FOrder.size()); }
  // How far from the left the blocks placed reach: once Complete(), the
  // line's drawn advance.
  qint64 End() const { return FLefts[std::size_t(FPlaced)]; }
  // The line's drawn advance, or where the blocks not placed would end at
  // the mean advance of those measured (`unitAdvance` a code unit before
  // any is).
  qint64 Estimate(qint64 unitAdvance) const;

  // Calls f(item, x, style) for every text item of the line placed that is
  // drawn between left and right (line positions), with x its left edge
  // there.
  template <class F>
  void ForEachItemIn(QStringView line, TLineAdvance& advance, qint64 left, qint64 right, F f) const;

private:
  void Place();
  template <class F>
  void ForEachItemOfBlock(QStringView line, TLineAdvance& advance, int v, qint64 left, qint64 right, F& f) const;

  TLineShape FShape;
  std::vector<std::optional<TBlockAdvance>> FAdvances;  // by block
  std::vector<int> FOrder;
  // By place in FOrder, up to FPlaced: its left edge and the start of the
  // paragraph it starts in; one more entry for the end of those placed.
  std::vector<qint64> FLefts{0};
  std::vector<qint64> FParagraphXs{0};
  int FPlaced = 0;
  qsizetype FPlacedUnits = 0;
  // The blocks measured: their code units and advances from 0.
  qsizetype FMeasuredUnits = 0;
  qint64 FMeasuredAdvance = 0;
};

template <class F>
void TLongLine::ForEachItemIn(QStringView line, TLineAdvance& advance, qint64 left, qint64 right, F f) const {
  // Places rise from the left: the first block placed that ends after
  // `left`, and on while they start before `right`.
  int lo = 0, hi = FPlaced;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (FLefts[std::size_t(mid) + 1] <= left) lo = mid + 1; else hi = mid;
  }
  for (int v = lo; v < FPlaced && FLefts[std::size_t(v)] < right; ++v) ForEachItemOfBlock(line, advance, v, left, right, f);
}

template <class F>
void TLongLine::ForEachItemOfBlock(QStringView line, TLineAdvance& advance, int v, qint64 left, qint64 right,
                                   F& f) const {
  const int b = FOrder[std::size_t(v)];
  const int firstParagraph = FShape.blocks[std::size_t(b)].paragraph;
  // The block's items in the line's order, each with its advance; then
  // placed paragraph by paragraph in the order their levels give. Tabs
  // stand at the paragraph's level, outside reversed runs, where a block's
  // place is its place in the line's order.
  struct TPlaced {
    TLineItem item;
    qint64 advance;
    quint8 style;
  };
  std::vector<TPlaced> items;
  std::vector<std::size_t> pieces{0};  // where each paragraph's items start
  qint64 x = FLefts[std::size_t(v)];
  qint64 paragraphX = FParagraphXs[std::size_t(v)];
  ForEachItemOfSpan(FShape.Span(line, b), [&](const TLineItem& item, int piece) {
    while (int(pieces.size()) <= piece) {
      pieces.push_back(items.size());
      paragraphX = x;
    }
    const qint64 w = advance.Advance(line, item, x, paragraphX);
    x += w;
    items.push_back({item, w, FShape.paragraphs[std::size_t(firstParagraph + piece)].style});
  });
  pieces.push_back(items.size());
  qint64 at = FLefts[std::size_t(v)];
  for (std::size_t p = 0; p + 1 < pieces.size(); ++p) {
    std::vector<quint8> itemLevels;
    for (std::size_t i = pieces[p]; i < pieces[p + 1]; ++i) itemLevels.push_back(items[i].item.level);
    for (const int k : VisualOrder(itemLevels)) {
      const TPlaced& placed = items[pieces[p] + std::size_t(k)];
      if (placed.item.kind == TLineItem::Text && at < right && at + placed.advance > left)
        f(placed.item, at, placed.style);
      at += placed.advance;
    }
  }
}
