#include "host/longlines.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <optional>

namespace {

// Qt's width of an object it has no size for: its item's initial width.
constexpr qint64 kObjectAdvance = -64;

// Code units of item texts whose advances are kept at most.
constexpr qsizetype kCachedUnits = qsizetype(1) << 22;

qint64 Fixed(qreal advance) { return qRound64(advance * 64); }

// Scripts whose shaping leaves each character of the basic plane as it is
// alone, but for what its font does between two glyphs (kerning, ligatures):
// no joining, no reordering, no syllables.
bool SimpleScript(QChar::Script script) {
  switch (script) {
    case QChar::Script_Common: case QChar::Script_Latin: case QChar::Script_Greek: case QChar::Script_Cyrillic:
    case QChar::Script_Armenian: case QChar::Script_Hebrew: case QChar::Script_Georgian:
    case QChar::Script_Hiragana: case QChar::Script_Katakana: case QChar::Script_Bopomofo: case QChar::Script_Han:
    case QChar::Script_Hangul:
      return true;
    default:
      return false;
  }
}

// A code unit that is a cluster of its own wherever it stands: no surrogate,
// mark, format or control character, nothing that joins, no conjoining jamo.
bool StandsAlone(char16_t c) {
  switch (QChar::category(char32_t(c))) {
    case QChar::Mark_NonSpacing: case QChar::Mark_SpacingCombining: case QChar::Mark_Enclosing:
    case QChar::Other_Control: case QChar::Other_Format: case QChar::Other_Surrogate:
    case QChar::Separator_Line: case QChar::Separator_Paragraph:
      return false;
    default:
      break;
  }
  if ((c >= 0x1100 && c < 0x1200) || (c >= 0xA960 && c < 0xA980) || (c >= 0xD7B0 && c < 0xD800)) return false;
  return QChar::joiningType(char32_t(c)) == QChar::Joining_None;
}

}  // namespace

TLineAdvance::TLineAdvance(const QFont& font) : FFont(font), FMetrics(font) {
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

bool TLineAdvance::Additive(const TLineItem& item) const {
  return FAsciiAdds && item.printableAscii && !item.RightToLeft() && item.scriptSource < 0;
}

qint64 TLineAdvance::ItemAdvance(QStringView line, const TLineItem& item) {
  if (Additive(item)) {
    if (FAsciiUniform) return (item.end - item.start) * FAscii[0];
    qint64 x = 0;
    for (qsizetype i = item.start; i < item.end; ++i) x += CharAdvance(line[i]);
    return x;
  }
  const QStringView text = line.sliced(item.start, item.end - item.start);
  const auto found = FItems.find(TKeyView{text, item.script, item.RightToLeft()});
  if (found != FItems.end()) return found->second;
  const std::optional<qint64> sum = SumOfCharacters(line, item);
  const qint64 advance = sum ? *sum : Measure(Shaped(line, item, item.start, item.end));
  if (FItemUnits + text.size() <= kCachedUnits) {
    FItems.emplace(TKey{text.toString(), item.script, item.RightToLeft()}, advance);
    FItemUnits += text.size();
  }
  return advance;
}

// Where each character of the item stands alone in a simple script, the
// item's advance is the sum of its characters', each measured alone once,
// if every two side by side in it were seen to measure as the sum of theirs
// (in its script and direction, in whichever fonts draw them): kerning and
// ligatures act on pairs. Where too many of its pairs are new (text of a
// large alphabet, as ideographs), measuring them costs more than measuring
// the item: it is measured instead.
std::optional<qint64> TLineAdvance::SumOfCharacters(QStringView line, const TLineItem& item) {
  if (!SimpleScript(item.script)) return std::nullopt;
  qsizetype newPairs = 4 + (item.end - item.start) / 256;
  const quint64 kind = quint64(item.script) << 33 | quint64(item.RightToLeft()) << 32;
  auto measured = [&](qsizetype from, qsizetype to) {
    TLineItem part = item;
    part.start = from;
    part.end = to;
    return Measure(Shaped(line, part, from, to));
  };
  auto advanceOf = [&](qsizetype at) {
    const quint64 key = kind | line[at].unicode();
    auto found = FCharacters.find(key);
    if (found == FCharacters.end()) found = FCharacters.emplace(key, measured(at, at + 1)).first;
    return found->second;
  };
  qint64 sum = 0;
  for (qsizetype at = item.start; at < item.end; ++at) {
    if (!StandsAlone(line[at].unicode())) return std::nullopt;
    const qint64 advance = advanceOf(at);
    sum += advance;
    if (at == item.start) continue;
    const quint64 pair = kind | quint64(line[at - 1].unicode()) << 16 | line[at].unicode();
    auto seen = FPairs.find(pair);
    if (seen == FPairs.end()) {
      if (--newPairs < 0) return std::nullopt;
      seen = FPairs.emplace(pair, measured(at - 1, at + 1) == advanceOf(at - 1) + advance).first;
    }
    if (!seen->second) return std::nullopt;
  }
  return sum;
}

// Alone, an item's text is a paragraph of its own, where the bidirectional
// algorithm could give its characters levels of their own. An override
// keeps them all at one level of the item's parity; where the item holds
// embedding marks of its own, overrides reach the deepest level of that
// parity and more count past it, so that those marks change nothing, as in
// the line. An object replacement character after the item parts it from
// the closing marks at the item's level: a removed character at the item's
// end keeps that level, where the marks would lower it, and whitespace there
// does not fall to level 0 (rule L1). The marks have no advance; the object
// has Qt's 1 pixel less than none, and where the item's level reverses it,
// it stands before the item.
//
// An item alone also takes its script from its own text: where that would
// be another than the one it has in its line (it continues a run of that
// script without a character of it), a character of that script and two
// tabs go before it. Its script carries over the tabs, which part it from
// that character; the drawing clips the character away.
TLineAdvance::TShaped TLineAdvance::Shaped(QStringView line, const TLineItem& item, qsizetype from,
                                           qsizetype to) const {
  const QStringView text = line.sliced(from, to - from);
  TShaped shaped{text.toString(), 0, 0};
  if (item.level > 0 || item.scriptSource >= 0) {
    qsizetype pushes = 0, isolates = 0, pops = 0;
    for (const QChar c : text) {
      switch (c.unicode()) {
        case 0x202A: case 0x202B: case 0x202D: case 0x202E: ++pushes; break;
        case 0x2066: case 0x2067: case 0x2068: ++isolates; break;
        case 0x202C: ++pops; break;
        default: break;
      }
    }
    // Right-to-left overrides reach level 125, left-to-right ones 124.
    const qsizetype overrides = pushes + isolates + pops > 0 ? (item.RightToLeft() ? 63 : 62) + pops + 1 : 1;
    shaped.text.prepend(QString(overrides, QChar(item.RightToLeft() ? 0x202E : 0x202D)));
    shaped.text += QString(QChar(0xFFFC)) + QString(isolates, QChar(0x2069)) +
                   QString(overrides + pushes, QChar(0x202C));
    shaped.tail = kObjectAdvance;
  }
  if (item.scriptSource < 0) return shaped;
  const qsizetype at = item.scriptSource;
  const bool pair = at + 1 < line.size() && line[at].isHighSurrogate() && line[at + 1].isLowSurrogate();
  const QString source = line.sliced(at, pair ? 2 : 1).toString();
  // Tab widths count in the line's order, from the character on.
  shaped.lead = AfterTab(Measure({source, 0, 0})) + kTab;
  shaped.text.prepend(source + QStringLiteral("\t\t"));
  return shaped;
}

qint64 TLineAdvance::Measure(const TShaped& shaped) const {
  // A layout of one line, as drawText's own; its advance leaves out the
  // last glyph's overhang, as drawText does.
  QTextLayout layout(shaped.text, FFont);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e7);
  layout.endLayout();
  return Fixed(line.horizontalAdvance()) - shaped.lead - shaped.tail;
}

void TLineAdvance::Draw(QPainter& p, const QFont& font, QPointF at, QStringView line, const TLineItem& item,
                        qsizetype from, qsizetype to) const {
  const TShaped shaped = Shaped(line, item, from, to);
  // Where the item starts in the drawn text: after what goes before it, and
  // in a right-to-left item after what follows it too.
  const qint64 start = shaped.lead + (item.RightToLeft() ? shaped.tail : 0);
  const QPointF origin(at.x() - qreal(start) / 64, at.y());
  p.setFont(font);
  // The console's lines are left-to-right paragraphs, whatever the painter's.
  if (shaped.lead == 0) {
    p.drawText(origin, shaped.text, Qt::TextForceLeftToRight, 0);
    return;
  }
  p.save();
  p.setClipRect(QRectF(QPointF(at.x() - qreal(kTab) / 128, -1e6), QPointF(at.x() + 1e7, 1e6)), Qt::IntersectClip);
  p.drawText(origin, shaped.text, Qt::TextForceLeftToRight, 0);
  p.restore();
}

qint64 TLineAdvance::Advance(QStringView line, const TLineItem& item, qint64 x, qint64 paragraphX) {
  switch (item.kind) {
    case TLineItem::Text: return ItemAdvance(line, item);
    case TLineItem::Tab: return AfterTab(x - paragraphX) + paragraphX - x;
    case TLineItem::Object: return kObjectAdvance;
    case TLineItem::Separator: return 0;
  }
  return 0;
}


std::vector<int> TLineShape::Order() const {
  std::vector<int> order;
  order.reserve(blocks.size());
  for (int b = 0; b < int(blocks.size());) {
    const int r = blocks[std::size_t(b)].run;
    if (r < 0 || !runs[std::size_t(r)].reversed) {
      order.push_back(b++);
      continue;
    }
    for (int c = runs[std::size_t(r)].end; c-- > b;) order.push_back(c);
    b = runs[std::size_t(r)].end;
  }
  return order;
}

TBlockSpan TLineShape::Span(QStringView line, int b) const {
  const TBlock& block = blocks[std::size_t(b)];
  TBlockSpan span{line, levels.empty() ? nullptr : levels.data(), block.start, BlockEnd(b), block.scripts, {}};
  for (int p = block.paragraph + 1; p < int(paragraphs.size()) && paragraphs[std::size_t(p)].start < span.to; ++p)
    span.paragraphStarts.emplace_back(paragraphs[std::size_t(p)].start, paragraphs[std::size_t(p)].scripts);
  return span;
}

// The copy holds the block and the code unit after it, which the cutter
// reads where the block ends in the high half of a pair; before them, each
// character a script state comes from that lies elsewhere.
TBlockCopy::TBlockCopy(QStringView line, const TLineShape& shape, int b) : FSpan(shape.Span(line, b)) {
  const qsizetype from = FSpan.from, to = FSpan.to;
  const qsizetype copyEnd = std::min(line.size(), to + 1);
  std::vector<TScriptState*> states{&FSpan.scripts};
  for (auto& start : FSpan.paragraphStarts) states.push_back(&start.second);
  std::vector<std::pair<qsizetype, qsizetype>> elsewhere;  // a source outside, and where its copy is
  for (TScriptState* s : states) {
    if (s->source < 0 || (s->source >= from && s->source < to)) continue;
    auto copied = std::find_if(elsewhere.begin(), elsewhere.end(), [&](const auto& e) { return e.first == s->source; });
    if (copied == elsewhere.end()) {
      const qsizetype at = s->source;
      const bool pair = at + 1 < line.size() && line[at].isHighSurrogate() && line[at + 1].isLowSurrogate();
      elsewhere.emplace_back(at, FText.size());
      FText += line.sliced(at, pair ? 2 : 1);
      copied = elsewhere.end() - 1;
    }
    s->source = -2 - copied->second;  // marked: mapped below
  }
  const qsizetype lead = FText.size();
  FText += line.sliced(from, copyEnd - from);
  for (TScriptState* s : states)
    s->source = s->source <= -2 ? -2 - s->source : s->source >= 0 ? s->source - from + lead : s->source;
  for (auto& start : FSpan.paragraphStarts) start.first += lead - from;
  if (FSpan.levels) {
    FLevels.assign(std::size_t(lead), 0);
    FLevels.insert(FLevels.end(), FSpan.levels + from, FSpan.levels + copyEnd);
  }
  FSpan.from = lead;
  FSpan.to = lead + (to - from);
}

TBlockSpan TBlockCopy::Span() const {
  TBlockSpan span = FSpan;
  span.text = FText;
  span.levels = FLevels.empty() ? nullptr : FLevels.data();
  return span;
}

TBlockAdvance::TBlockAdvance(const TBlockSpan& span, TLineAdvance& advance) {
  int piece = 0;
  ForEachItemOfSpan(span, [&](const TLineItem& item, int p) {
    for (; piece < p; ++piece) FSteps.emplace_back(Paragraph, 0);
    if (item.kind == TLineItem::Tab) {
      FSteps.emplace_back(Tab, 0);
      return;
    }
    (FSteps.empty() ? FLead : FSteps.back().second) += advance.Advance(span.text, item, 0, 0);
  });
}

void TBlockAdvance::Apply(qint64& x, qint64& paragraphX) const {
  x += FLead;
  for (const auto& [step, after] : FSteps) {
    if (step == Tab) x = paragraphX + TLineAdvance::AfterTab(x - paragraphX);
    else paragraphX = x;
    x += after;
  }
}

TLevelRestarts TLineCut::LevelsFor(QStringView line) {
  const qsizetype n = line.size();
  std::vector<quint8>& levels = FShape.levels;
  TLevelRestarts restarts;
  if (FShape.paragraphs.size() > 1) {
    // A code line: each token and gap is a paragraph of its own.
    levels.clear();
    for (int p = 0; p < int(FShape.paragraphs.size()); ++p) {
      const qsizetype from = FShape.paragraphs[std::size_t(p)].start;
      const QStringView text = line.sliced(from, FShape.ParagraphEnd(p) - from);
      if (!NeedsBidi(text)) continue;
      if (levels.empty()) levels.assign(std::size_t(n), 0);
      ResolveLevels(text, levels.data() + from);
    }
    restarts.positions.push_back(n);
    return restarts;
  }
  if (levels.empty()) {
    if (!NeedsBidi(line.sliced(FBidiScanned))) {
      FBidiScanned = n;
      restarts.positions.push_back(n);
      return restarts;
    }
    // All before was at level 0, and stays there; the brackets in it wait
    // for pairs, so the first resolution reads the whole paragraph.
    FBidiFrom = 0;
  }
  levels.resize(std::size_t(n));
  restarts = ResolveLevelsWithRestarts(line.sliced(FBidiFrom), levels.data() + FBidiFrom, kLineBlock);
  for (qsizetype& p : restarts.positions) p += FBidiFrom;
  return restarts;
}

TLineCut::TChange TLineCut::Follow(QStringView line, const std::vector<TParagraph>& paragraphs) {
  const qsizetype n = line.size();
  if (!paragraphs.empty() || n < FShape.length) {
    *this = TLineCut();
    if (!paragraphs.empty()) FShape.paragraphs = paragraphs;
  }
  if (n == FShape.length) return {int(FShape.blocks.size()), n, n};
  // The leading run of the line had no script to take so far: the first
  // one changes it from the start.
  if (FLeadUnresolved && TItemCutter::ParagraphStart(line, FShape.length, n).source >= 0) *this = TLineCut();

  // The levels as they were where they may change, to tell which stayed.
  const qsizetype before = FShape.length;
  const qsizetype rewriteFrom = FShape.levels.empty() ? 0 : FBidiFrom;
  std::vector<quint8> old(FShape.levels.begin() + std::min(rewriteFrom, qsizetype(FShape.levels.size())),
                          FShape.levels.end());
  FShape.length = n;
  TLevelRestarts restarts = LevelsFor(line);
  if (restarts.bracketsOverflowed && FBidiFrom > 0) {
    // The overflow unpairs every bracket before too.
    *this = TLineCut();
    FShape.length = n;
    restarts = LevelsFor(line);
  }
  TChange change;  // all cut anew
  if (!FShape.blocks.empty()) {
    // Levels were rewritten from rewriteFrom on, where they were once, or
    // none were (all 0); those of code units before `before` that read as
    // they did are kept.
    change.levelsFrom = FShape.levels.empty() ? n : rewriteFrom;
    change.levelsKept = FShape.levels.empty() ? before : rewriteFrom;
    auto was = [&](qsizetype i) {
      return i - rewriteFrom < qsizetype(old.size()) ? old[std::size_t(i - rewriteFrom)] : quint8(0);
    };
    while (change.levelsKept < before && FShape.levels[std::size_t(change.levelsKept)] == was(change.levelsKept))
      ++change.levelsKept;
  }
  // Levels before the last place to start again are settled.
  const qsizetype settledBefore = restarts.positions.empty() ? FBidiFrom : restarts.positions.back();

  TLineShape::TBlock at;
  if (FSettled < int(FShape.blocks.size())) {
    at = FShape.blocks[std::size_t(FSettled)];
    at.run = -1;
  } else {
    for (int p = 0; p < int(FShape.paragraphs.size()); ++p) {
      TParagraph& paragraph = FShape.paragraphs[std::size_t(p)];
      paragraph.scripts = TItemCutter::ParagraphStart(line, paragraph.start, FShape.ParagraphEnd(p));
    }
    at = {0, FShape.paragraphs[0].scripts, 0, -1};
    FLeadUnresolved = FShape.paragraphs.size() == 1 && at.scripts.source < 0;
  }
  change.keptBlocks = FSettled;
  FShape.blocks.resize(std::size_t(FSettled));
  while (!FShape.runs.empty() && FShape.runs.back().first >= FSettled) FShape.runs.pop_back();
  CutBlocks(line, at);

  // Blocks settle where their items and the place after them do, a long
  // run only as a whole.
  const auto& blocks = FShape.blocks;
  while (FSettled + 1 < int(blocks.size())) {
    const TLineShape::TBlock& block = blocks[std::size_t(FSettled)];
    const qsizetype end = blocks[std::size_t(FSettled) + 1].start;
    if (end >= settledBefore) break;
    if (block.run >= 0) {
      const int runEnd = FShape.runs[std::size_t(block.run)].end;
      if (runEnd >= int(blocks.size()) || blocks[std::size_t(runEnd)].start >= settledBefore) break;
    }
    ++FSettled;
  }
  if (!FShape.levels.empty() && !restarts.bracketsOverflowed) {
    const qsizetype next = blocks[std::size_t(FSettled)].start;
    for (const qsizetype p : restarts.positions)
      if (p <= next) FBidiFrom = std::max(FBidiFrom, p);
  }
  return change;
}

// Cuts the line from `at` to its end into blocks, each ending at the last
// place it may end at most kLineBlock code units on (or the first after).
void TLineCut::CutBlocks(QStringView line, TLineShape::TBlock at) {
  using TBlock = TLineShape::TBlock;
  const qsizetype n = line.size();
  const quint8* levels = FShape.levels.empty() ? nullptr : FShape.levels.data();
  auto level = [&](qsizetype i) { return levels ? levels[i] : quint8(0); };
  auto paragraphStart = [&](const TBlock& b) { return b.start == FShape.paragraphs[std::size_t(b.paragraph)].start; };
  // Moves `b` over the item at its start. A block that ends at its last
  // cut goes back over the item after it: the last step is kept for it.
  TBlock stepFrom{-1, {}, 0, -1}, stepTo = stepFrom;
  auto step = [&](TBlock& b) {
    if (b.start == stepFrom.start) {
      b = {stepTo.start, stepTo.scripts, stepTo.paragraph, b.run};
      return;
    }
    stepFrom = b;
    const qsizetype paragraphEnd = FShape.ParagraphEnd(b.paragraph);
    const TLineItem item = TItemCutter(line, levels).At(b.start, paragraphEnd, b.scripts);
    b.start = item.end;
    if (b.start == paragraphEnd && b.paragraph + 1 < int(FShape.paragraphs.size())) {
      ++b.paragraph;
      b.scripts = FShape.paragraphs[std::size_t(b.paragraph)].scripts;
    }
    stepTo = b;
  };
  // A right-to-left run (levels of 1 and more) starting at b that is
  // longer than a block: its end and lowest level.
  auto longRun = [&](const TBlock& b, qsizetype& end, quint8& lowest) {
    if (level(b.start) == 0 || (!paragraphStart(b) && level(b.start - 1) != 0)) return false;
    const qsizetype paragraphEnd = FShape.ParagraphEnd(b.paragraph);
    lowest = level(b.start);
    for (end = b.start; end < paragraphEnd && level(end) > 0; ++end) lowest = std::min(lowest, level(end));
    return end - b.start > kLineBlock;
  };
  // One block from `b`, where cuts are allowed where `cuttable` says, up to
  // `end` at most.
  auto block = [&](TBlock& b, qsizetype end, auto cuttable) {
    const qsizetype limit = b.start + kLineBlock;
    std::optional<TBlock> cut;
    TBlock walk = b;
    for (;;) {
      step(walk);
      if (walk.start >= end) {
        if (walk.start <= limit) cut.reset();  // the rest fits
        break;
      }
      if (!cuttable(walk)) continue;
      if (walk.start <= limit) {
        cut = walk;
        qsizetype runEnd;
        quint8 lowest;
        if (longRun(walk, runEnd, lowest) && walk.run < 0) break;
        continue;
      }
      if (!cut) cut = walk;
      break;
    }
    b = cut ? *cut : walk;
  };
  auto& blocks = FShape.blocks;
  auto& runs = FShape.runs;
  while (at.start < n) {
    qsizetype runEnd;
    quint8 lowest;
    if (longRun(at, runEnd, lowest)) {
      // The run's blocks part it where its lowest level is on one side.
      const int run = int(runs.size());
      runs.push_back({int(blocks.size()), 0, bool(lowest & 1)});
      at.run = run;
      while (at.start < runEnd) {
        blocks.push_back(at);
        block(at, runEnd, [&](const TBlock& b) { return std::min(level(b.start - 1), level(b.start)) == lowest; });
      }
      runs.back().end = int(blocks.size());
      at.run = -1;
      continue;
    }
    blocks.push_back(at);
    block(at, n, [&](const TBlock& b) { return paragraphStart(b) || level(b.start - 1) == 0 || level(b.start) == 0; });
  }
}

void TLongLine::Adopt(const TLineShape& shape, const TLineCut::TChange& change) {
  // Blocks cut again from levels as before, where they start, end and
  // begin in the same script state, measure as they did.
  struct TRecut {
    qsizetype end;
    TScriptState scripts;
    TBlockAdvance advance;
  };
  std::unordered_map<qsizetype, TRecut> recut;
  for (int b = change.keptBlocks; b < int(FShape.blocks.size()); ++b)
    if (FAdvances[std::size_t(b)] && FShape.BlockEnd(b) <= change.levelsKept)
      recut.emplace(FShape.blocks[std::size_t(b)].start,
                    TRecut{FShape.BlockEnd(b), FShape.blocks[std::size_t(b)].scripts, *FAdvances[std::size_t(b)]});

  const qsizetype levelsFrom = FShape.levels.empty() ? 0 : std::min(change.levelsFrom, qsizetype(FShape.levels.size()));
  if (shape.levels.empty()) {
    FShape.levels.clear();
  } else {
    FShape.levels.resize(shape.levels.size());
    std::copy(shape.levels.begin() + levelsFrom, shape.levels.end(), FShape.levels.begin() + levelsFrom);
  }
  FShape.length = shape.length;
  FShape.paragraphs = shape.paragraphs;
  FShape.blocks = shape.blocks;
  FShape.runs = shape.runs;
  FOrder = FShape.Order();

  FAdvances.resize(std::size_t(change.keptBlocks));
  FAdvances.resize(FShape.blocks.size());
  for (int b = change.keptBlocks; b < int(FShape.blocks.size()); ++b) {
    const auto found = recut.find(FShape.blocks[std::size_t(b)].start);
    if (found != recut.end() && found->second.end == FShape.BlockEnd(b) &&
        found->second.scripts == FShape.blocks[std::size_t(b)].scripts)
      FAdvances[std::size_t(b)] = std::move(found->second.advance);
  }
  // The places of the blocks kept stand: they and those left of them are
  // the same, as long runs are kept whole.
  FPlaced = std::min(FPlaced, change.keptBlocks);
  FLefts.resize(std::size_t(FPlaced) + 1);
  FParagraphXs.resize(std::size_t(FPlaced) + 1);
  FPlacedUnits = FPlaced < int(FShape.blocks.size()) ? FShape.blocks[std::size_t(FPlaced)].start : FShape.length;
  FMeasuredUnits = 0;
  FMeasuredAdvance = 0;
  for (int b = 0; b < int(FShape.blocks.size()); ++b) {
    if (!FAdvances[std::size_t(b)]) continue;
    qint64 x = 0, paragraphX = 0;
    FAdvances[std::size_t(b)]->Apply(x, paragraphX);
    FMeasuredUnits += FShape.BlockEnd(b) - FShape.blocks[std::size_t(b)].start;
    FMeasuredAdvance += x;
  }
  Place();
}

void TLongLine::SetAdvance(int b, TBlockAdvance advance) {
  qint64 x = 0, paragraphX = 0;
  advance.Apply(x, paragraphX);
  FMeasuredUnits += FShape.BlockEnd(b) - FShape.blocks[std::size_t(b)].start;
  FMeasuredAdvance += x;
  FAdvances[std::size_t(b)] = std::move(advance);
  Place();
}

void TLongLine::Place() {
  while (FPlaced < int(FOrder.size())) {
    const int b = FOrder[std::size_t(FPlaced)];
    const std::optional<TBlockAdvance>& advance = FAdvances[std::size_t(b)];
    if (!advance) break;
    qint64 x = FLefts[std::size_t(FPlaced)];
    qint64 paragraphX = FParagraphXs[std::size_t(FPlaced)];
    advance->Apply(x, paragraphX);
    FLefts.push_back(x);
    FParagraphXs.push_back(paragraphX);
    FPlacedUnits += FShape.BlockEnd(b) - FShape.blocks[std::size_t(b)].start;
    ++FPlaced;
  }
}

qint64 TLongLine::Estimate(qint64 unitAdvance) const {
  if (Complete()) return End();
  const qreal perUnit = FMeasuredUnits > 0 ? qreal(FMeasuredAdvance) / qreal(FMeasuredUnits) : qreal(unitAdvance);
  return End() + qRound64(qreal(FShape.length - FPlacedUnits) * perUnit);
}
