#include "host/console.h"

#include <QFontMetricsF>
#include <QMetaObject>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// Scroll bars count in int and add a page to their range here and there.
constexpr qreal kMaxScrollRange = 1 << 30;

// Sets up a bar for a text area `extent` pixels long in a view `view` pixels
// long; returns the pixels one step of the bar moves.
qreal SetUpBar(QScrollBar* bar, qreal extent, int view, qreal step) {
  const qreal beyond = std::max<qreal>(0, extent - view);
  const qreal unit = beyond > kMaxScrollRange ? std::ceil(beyond / kMaxScrollRange) : 1;
  bar->setRange(0, int(std::ceil(beyond / unit)));
  bar->setPageStep(std::max(1, int(view / unit)));
  bar->setSingleStep(std::max(1, int(step / unit)));
  return unit;
}

// Columns drawn on either side of the view for glyphs that reach into it
// from outside their advance (marks, italics, wide fallback glyphs).
constexpr qreal kOverhangColumns = 8;

qint64 Fixed(qreal pixels) { return qRound64(pixels * 64); }

const QSet<QString>& KeywordTable() {
  static const QSet<QString> words = {
      "IF",     "THEN",     "ELSE",      "ENDIF",    "END",         "FOR",    "TO",
      "STEP",   "NEXT",     "ENDFOR",    "WHILE",    "ENDWHILE",    "WEND",   "DO",
      "LOOP",   "UNTIL",    "REPEAT",    "SELECT",   "CASE",        "ENDSELECT",
      "FUNCTION", "ENDFUNCTION", "RETURN", "LOCAL",  "GOTO",        "GOSUB",  "CALL",
      "ON",     "LET",      "PRINT",     "PRINTLN",  "INPUT",       "AND",    "OR",
      "NOT",    "MOD",      "TRUE",      "FALSE",    "CLS",         "BREAK",  "CONTINUE",
      "DIM",    "REM",      "ASSERT",    "BREAKPOINT", "DUMP",      "WATCH"};
  return words;
}

const QSet<QString>& DirectiveTable() {
  static const QSet<QString> words = {"DATA",     "READ",        "RESTORE", "TRACE",
                                      "TRACEON",  "TRACEOFF",    "REFRESHRATE", "UNWATCH"};
  return words;
}

QString AsciiUpper(QStringView s) {
  QString r = s.toString();
  for (QChar& c : r)
    if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 32);
  return r;
}

bool IsAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
bool IsAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

bool IsOperatorChar(QChar c) {
  switch (c.unicode()) {
    case '!': case '%': case '&': case '(': case ')': case '*': case '+': case ',':
    case '-': case '/': case ';': case '<': case '=': case '>': case '?': case '@':
    case '[': case ']': case '^': case '{': case '|': case '}':
      return true;
    default:
      return false;
  }
}

}  // namespace

QFont MonospaceFont(const QString& family, qreal pixelSize, bool bold) {
  QFont f;
  f.setFamilies({family, QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                 QStringLiteral("Monospace")});
  f.setStyleHint(QFont::TypeWriter);
  f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
  f.setBold(bold);
  return f;
}

TBasicConsole::TBasicConsole(QWidget* parent) : QAbstractScrollArea(parent) {
  FLines.OnChanged = [this] { LinesChanged(); };
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  MeasureFont();
  FollowLongLines();
  UpdateContentSize();
}

TBasicConsole::~TBasicConsole() { FLines.OnChanged = nullptr; }

void TBasicConsole::AddLine(const QString& text) { FLines.Add(text); }

void TBasicConsole::AppendToLastLine(const QString& text) { FLines.AppendToLast(text); }

void TBasicConsole::AddCodeLine(const QString& text) {
  QScopedValueRollback<bool> adding(FAddingCodeLine, true);
  FLines.Add(text);
}

void TBasicConsole::AddCodeLines(const QStringList& codeLines) {
  // Each append is handled incrementally, and painting waits for the event
  // loop, so a long listing costs no repaint per line.
  QScopedValueRollback<bool> adding(FAddingCodeLine, true);
  for (const QString& line : codeLines) FLines.Add(line);
}

void TBasicConsole::ClearLines() { FLines.Clear(); }

void TBasicConsole::GoToTextEnd() { ScrollToEnd(); }

QString TBasicConsole::GetAllText() const {
  QString all;
  for (const QString& line : FLines.Lines()) all += line + QStringLiteral("\r\n");
  return all;
}

bool TBasicConsole::IsCodeLine(int index) const {
  return index >= 0 && std::size_t(index) < FIsCodeLine.size() && FIsCodeLine[index];
}

bool TBasicConsole::IsKeyword(QStringView word) { return KeywordTable().contains(AsciiUpper(word)); }

bool TBasicConsole::IsDirective(QStringView word) {
  return DirectiveTable().contains(AsciiUpper(word));
}

QRgb TBasicConsole::GetColorForToken(TSyntaxTokenKind kind) const {
  switch (kind) {
    case stkKeyword: return FColors.Keyword;
    case stkString: return FColors.StringLit;
    case stkNumber: return FColors.Number;
    case stkComment: return FColors.Comment;
    case stkFunction: return FColors.FuncCall;
    case stkOperator: return FColors.Operator;
    case stkLineNumber: return FColors.LineNum;
    case stkLabel: return FColors.LabelColor;
    case stkDirective: return FColors.Directive;
    default: return FColors.Default;
  }
}

void TBasicConsole::TokenizeLine(const QString& line, QList<TSyntaxToken>& tokens) {
  const int n = int(line.size());
  if (n == 0) return;
  auto add = [&tokens](TSyntaxTokenKind kind, int start, int len) {
    tokens.append(TSyntaxToken{kind, start, len});
  };
  int p = 0;
  // A leading run of digits followed by a space or the end is a line number.
  while (p < n && line.at(p) == QLatin1Char(' ')) ++p;
  if (p < n && IsAsciiDigit(line.at(p))) {
    int q = p;
    while (q < n && IsAsciiDigit(line.at(q))) ++q;
    if (q == n || line.at(q) == QLatin1Char(' ')) {
      add(stkLineNumber, p, q - p);
      p = q;
    }
  }
  while (p < n) {
    const QChar c = line.at(p);
    if (c == QLatin1Char(' ')) {
      ++p;
    } else if (c == QLatin1Char('"')) {
      int q = p + 1;
      int end = n;
      while (q < n) {
        const QChar d = line.at(q);
        if (d == QLatin1Char('\\') && q + 1 < n) {
          q += 2;
          continue;
        }
        if (d == QLatin1Char('"')) {
          end = q + 1;
          break;
        }
        if (d == QLatin1Char('\r') || d == QLatin1Char('\n')) {
          end = q;
          break;
        }
        ++q;
      }
      add(stkString, p, end - p);
      p = end;
    } else if (c == QLatin1Char('\'')) {
      add(stkComment, p, n - p);
      return;
    } else if (IsAsciiDigit(c) || (c == QLatin1Char('.') && p + 1 < n && IsAsciiDigit(line.at(p + 1)))) {
      int q = p;
      while (q < n && IsAsciiDigit(line.at(q))) ++q;
      if (q < n && line.at(q) == QLatin1Char('.')) {
        ++q;
        while (q < n && IsAsciiDigit(line.at(q))) ++q;
      }
      if (q < n && (line.at(q) == QLatin1Char('E') || line.at(q) == QLatin1Char('e'))) {
        ++q;
        if (q < n && (line.at(q) == QLatin1Char('+') || line.at(q) == QLatin1Char('-'))) ++q;
        while (q < n && IsAsciiDigit(line.at(q))) ++q;
      }
      add(stkNumber, p, q - p);
      p = q;
    } else if (IsAsciiLetter(c) || c == QLatin1Char('_')) {
      int q = p;
      while (q < n) {
        const QChar d = line.at(q);
        if (IsAsciiLetter(d) || IsAsciiDigit(d) || d == QLatin1Char('_') || d == QLatin1Char('$') ||
            d == QLatin1Char('#') || d == QLatin1Char(':'))
          ++q;
        else
          break;
      }
      const QStringView word = QStringView(line).mid(p, q - p);
      if (word.size() > 1 && word.back() == QLatin1Char(':')) {
        add(stkLabel, p, q - p);
      } else if (AsciiUpper(word) == QLatin1String("REM")) {
        add(stkComment, p, n - p);
        return;
      } else {
        QStringView w = word;
        if (w.back() == QLatin1Char('$') || w.back() == QLatin1Char('#')) w.chop(1);
        int r = q;
        while (r < n && line.at(r) == QLatin1Char(' ')) ++r;
        const bool keyword = IsKeyword(w);
        const bool directive = !keyword && IsDirective(w);
        if (r < n && line.at(r) == QLatin1Char('(') && !keyword && !directive)
          add(stkFunction, p, q - p);
        else
          add(keyword ? stkKeyword : directive ? stkDirective : stkDefault, p, q - p);
      }
      p = q;
    } else if (IsOperatorChar(c)) {
      int len = 1;
      if (p + 1 < n) {
        const char16_t d = line.at(p + 1).unicode();
        switch (c.unicode()) {
          case '<': len = (d == '=' || d == '>') ? 2 : 1; break;
          case '>': len = d == '=' ? 2 : 1; break;
          case '?': len = (d == '<' || d == '>') ? 2 : 1; break;
          case '&': len = (d == '#' || d == '$') ? 2 : 1; break;
          default: break;
        }
      }
      add(stkOperator, p, len);
      p += len;
    } else {
      ++p;  // painted in the default colour
    }
  }
}

void TBasicConsole::UpdateBackground() { viewport()->update(); }

void TBasicConsole::SetFontFamily(const QString& family, qreal size) {
  FFontFamily = family;
  FFontSize = size;
  MeasureFont();
  FollowLongLines();
  UpdateContentSize();
  viewport()->update();
}

void TBasicConsole::SetPadding(qreal left, qreal top) {
  FPaddingLeft = left;
  FPaddingTop = top;
  UpdateContentSize();
  viewport()->update();
}

void TBasicConsole::MeasureFont() {
  FFont = MonospaceFont(FFontFamily, FFontSize);
  FBoldFont = FFont;
  FBoldFont.setBold(true);
  FItalicFont = FFont;
  FItalicFont.setItalic(true);
  const QFontMetricsF fm(FFont);
  FLineHeight = fm.boundingRect(QStringLiteral("Wg|q")).height() + 3;
  if (FLineHeight < 12) FLineHeight = FFontSize + 6;
  FCharWidth = fm.horizontalAdvance(QStringLiteral("MMMMMMMMMM")) / 10;
  if (FCharWidth < 1) FCharWidth = FFontSize * 0.6;
  FAscent = fm.ascent();
  FAdvance.reset();
}

void TBasicConsole::RescanMaxCharCount() {
  FMaxCharCount = 0;
  FLongestIndex = -1;
  const QStringList& lines = FLines.Lines();
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i].size() > FMaxCharCount || FLongestIndex < 0) {
      FMaxCharCount = lines[i].size();
      FLongestIndex = i;
    }
  }
}

void TBasicConsole::LinesChanged() {
  // The line list only appends and continues its last line, but for the
  // rewrites it counts, so only the last known line and the new ones need a
  // look.
  const int n = FLines.Count();
  const bool rewritten = FLines.Rewrites() != FKnownRewrites;
  FKnownRewrites = FLines.Rewrites();
  if (n < FKnownCount) {
    FIsCodeLine.resize(std::size_t(n));
    RescanMaxCharCount();
  } else {
    bool rescan = false;
    if (FKnownCount > 0) {
      const int last = FKnownCount - 1;
      const qsizetype len = FLines.At(last).size();
      if (len >= FMaxCharCount) {
        FMaxCharCount = len;
        FLongestIndex = last;
      } else if (FLongestIndex == last) {
        rescan = true;  // the longest line got shorter in place
      }
    }
    for (int i = FKnownCount; i < n; ++i) {
      FIsCodeLine.push_back(FAddingCodeLine);
      const qsizetype len = FLines.At(i).size();
      if (len > FMaxCharCount || FLongestIndex < 0) {
        FMaxCharCount = len;
        FLongestIndex = i;
      }
    }
    if (rescan) RescanMaxCharCount();
  }
  // Lines before the last no longer change.
  const int fixedFrom = rewritten ? 0 : std::max(0, FKnownCount - 1);
  if (rewritten) FWidestShortFixed = 0;
  for (int i = fixedFrom; i < n - 1; ++i)
    if (FLines.At(i).size() <= kLineBlock) FWidestShortFixed = std::max(FWidestShortFixed, FLines.At(i).size());
  if (rewritten) {
    FKnownCount = n;
    FollowLongLines();
  } else {
    for (int i = fixedFrom; i < n; ++i) FollowLongLine(i);
    FKnownCount = n;
  }
  UpdateContentSize();
  viewport()->update();
  if (FAutoScroll) ScrollToEnd();
}

void TBasicConsole::FollowLongLine(int index) {
  if (FLines.At(index).size() <= kLineBlock) return;
  if (FLinesToLayOut.empty())
    QMetaObject::invokeMethod(this, &TBasicConsole::LayOutLongLines, Qt::QueuedConnection);
  if (FLinesToLayOut.empty() || FLinesToLayOut.back() != index) FLinesToLayOut.push_back(index);
}

void TBasicConsole::FollowLongLines() {
  FLayouts.Reset(FFont);
  FLongestDrawn = 0;
  FLinesToLayOut.clear();
  for (int i = 0; i < FKnownCount; ++i) FollowLongLine(i);
}

void TBasicConsole::LayOutLongLines() {
  // Nothing may escape into Qt; a line not handed over keeps the width of
  // what was laid out of it.
  try {
    for (const int i : FLinesToLayOut) {
      if (i >= FLines.Count() || FLines.At(i).size() <= kLineBlock) continue;
      const QString& text = FLines.At(i);
      // A code line's tokens and the gaps between them are drawn one by one.
      std::vector<TParagraph> pieces;
      if (IsCodeLine(i))
        ForEachCodePiece(text, [&](qsizetype start, qsizetype, TSyntaxTokenKind kind) {
          pieces.push_back({start, quint8(kind), {}});
        });
      FLayouts.Follow(i, text, pieces, i + 1 < FLines.Count());
    }
  } catch (...) {
  }
  FLinesToLayOut.clear();
}

void TBasicConsole::LongLinesProgressed() {
  FLongestDrawn = FLayouts.WidestEnd(Fixed(FCharWidth));
  UpdateContentSizeKeepingEnd();
  viewport()->update();
}

void TBasicConsole::UpdateContentSize() {
  const QSize view = viewport()->size();
  const qreal h = FPaddingTop + FKnownCount * FLineHeight + FPaddingTop;
  // A short line is as wide as its columns of the font's width; a long one
  // reaches its drawn end, which a print's last turn measures.
  qsizetype columns = FWidestShortFixed;
  if (FKnownCount > 0 && FLines.At(FKnownCount - 1).size() <= kLineBlock)
    columns = std::max(columns, FLines.At(FKnownCount - 1).size());
  const qreal w = FPaddingLeft + std::max(qreal(columns) * FCharWidth, qreal(FLongestDrawn) / 64) + FPaddingLeft;
  FContentSize = QSizeF(std::max<qreal>(view.width(), std::ceil(w)),
                        std::max<qreal>(view.height(), std::ceil(h)));
  FUnitY = SetUpBar(verticalScrollBar(), FContentSize.height(), view.height(), FLineHeight);
  FUnitX = SetUpBar(horizontalScrollBar(), FContentSize.width(), view.width(), FCharWidth);
}

qreal TBasicConsole::HorizontalOffset() const {
  const qreal beyond = std::max<qreal>(0, FContentSize.width() - viewport()->width());
  return std::min(horizontalScrollBar()->value() * FUnitX, beyond);
}

qreal TBasicConsole::VerticalOffset() const {
  const qreal beyond = std::max<qreal>(0, FContentSize.height() - viewport()->height());
  return std::min(verticalScrollBar()->value() * FUnitY, beyond);
}

void TBasicConsole::ScrollToEnd() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

void TBasicConsole::UpdateContentSizeKeepingEnd() {
  QScrollBar* bar = verticalScrollBar();
  const bool atEnd = bar->value() == bar->maximum();
  UpdateContentSize();
  if (FAutoScroll && atEnd) ScrollToEnd();  // the last line stays in view
}

void TBasicConsole::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateContentSizeKeepingEnd();
  viewport()->update();
}

void TBasicConsole::scrollContentsBy(int, int) { viewport()->update(); }

void TBasicConsole::paintEvent(QPaintEvent*) {
  // Nothing may escape into Qt; a failed paint cannot be reported on the
  // console it paints, so it only leaves the frame incomplete.
  try {
    PaintLines();
  } catch (...) {
  }
}

void TBasicConsole::PaintLines() {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), QColor::fromRgba(FColors.Background));
  FLastPaintFirst = 0;
  FLastPaintCount = 0;
  FLastPaintColumns = 0;
  FLastPaintWhole = true;
  const int count = FLines.Count();
  if (count == 0) return;
  // Positions are the view's own, not the text area's: the painter keeps
  // glyph positions in fixed point, which far into a long line or a long
  // list would overflow.
  const qreal dx = HorizontalOffset();
  const qreal vy = VerticalOffset();
  const qreal h = viewport()->height();
  int first = int((vy - FPaddingTop) / FLineHeight);
  if (first < 0) first = 0;
  int last = int((vy + h - FPaddingTop) / FLineHeight) + 1;
  if (last >= count) last = count - 1;
  FLayouts.SetInView(first, last);
  for (int i = first; i <= last; ++i) {
    const qreal top = FPaddingTop + i * FLineHeight - vy;
    if (FLines.At(i).size() > kLineBlock)
      PaintLongLine(p, i, top, dx);
    else if (IsCodeLine(i))
      PaintCodeLine(p, FLines.At(i), top, dx);
    else
      PaintPlainLine(p, FLines.At(i), top, dx);
  }
  FLastPaintFirst = first;
  FLastPaintCount = std::max(0, last - first + 1);
}

const QFont& TBasicConsole::FontFor(TSyntaxTokenKind kind) const {
  return kind == stkKeyword || kind == stkDirective ? FBoldFont : kind == stkComment ? FItalicFont : FFont;
}

void TBasicConsole::PaintPlainLine(QPainter& p, const QString& text, qreal top, qreal dx) {
  FLastPaintColumns = std::max(FLastPaintColumns, text.size());
  p.setFont(FFont);
  p.setPen(QColor::fromRgba(FColors.Default));
  p.drawText(QPointF(FPaddingLeft - dx, top + FAscent), text);
}

void TBasicConsole::PaintCodeLine(QPainter& p, const QString& text, qreal top, qreal dx) {
  FLastPaintColumns = std::max(FLastPaintColumns, text.size());
  const QFontMetricsF fm(FFont);
  const qreal base = top + FAscent;
  // Each piece starts where the regular face ends the one before, so bold
  // and italic runs stay on the columns.
  qreal x = FPaddingLeft - dx;
  ForEachCodePiece(text, [&](qsizetype start, qsizetype end, TSyntaxTokenKind kind) {
    const QString piece = text.mid(start, end - start);
    p.setFont(FontFor(kind));
    p.setPen(QColor::fromRgba(GetColorForToken(kind)));
    p.drawText(QPointF(x, base), piece);
    x += fm.horizontalAdvance(piece);
  });
}

// A long line draws the items in view, each where its layout puts it; a
// code line's items take the plain line's places in the regular face, as a
// short code line's pieces do, drawn in their token's face and colour.
void TBasicConsole::PaintLongLine(QPainter& p, int index, qreal top, qreal dx) {
  if (!FAdvance) FAdvance.emplace(FFont);
  TLineAdvance& advance = *FAdvance;
  const QString& text = FLines.At(index);
  // The view in the line's positions, and the line's start in the view's.
  const qreal origin = FPaddingLeft - dx;
  const qint64 margin = Fixed(kOverhangColumns * FCharWidth);
  const qint64 left = Fixed(-origin) - margin;
  const qint64 right = Fixed(viewport()->width() - origin) + margin;
  const qreal base = top + FAscent;
  qsizetype drawn = 0;
  bool whole = false;
  FLayouts.With(index, [&](const TLongLine& layout) {
    // Drawn as laid out: the line may have grown since.
    const QStringView line = QStringView(text).first(std::min(text.size(), layout.Length()));
    layout.ForEachItemIn(line, advance, left, right, [&](const TLineItem& item, qint64 x, quint8 style) {
      const TSyntaxTokenKind kind = TSyntaxTokenKind(style);
      qsizetype from = item.start, to = item.end;
      if (advance.Additive(item)) {
        // Only the characters near the view: their places are sums.
        while (from < to && x + advance.CharAdvance(line[from]) <= left) x += advance.CharAdvance(line[from++]);
        qint64 after = x;
        for (to = from; to < item.end && after < right; ++to) after += advance.CharAdvance(line[to]);
      }
      if (from == to) return;
      p.setPen(QColor::fromRgba(GetColorForToken(kind)));
      advance.Draw(p, FontFor(kind), QPointF(origin + qreal(x) / 64, base), line, item, from, to);
      drawn += to - from;
    });
    whole = layout.Length() == text.size() && (layout.Complete() || layout.End() >= right);
  });
  FLastPaintColumns = std::max(FLastPaintColumns, drawn);
  FLastPaintWhole = FLastPaintWhole && whole;
}
