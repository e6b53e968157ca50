#pragma once
// TBasicConsole: the host's scrolling, read-only output surface. One string
// per line, never wrapped; code lines are painted with BASIC syntax colours.
// Text reaches it only through its line list, which program output, host
// messages and event error lines change; the console follows every change
// incrementally and paints only the lines in view, and of a long line only
// the blocks in view (host/longlines.h), laid out off the window's thread
// (host/linelayouts.h).

#include <QAbstractScrollArea>
#include <QFont>
#include <QList>
#include <QSizeF>
#include <QStringList>
#include <QtGui/qrgb.h>
#include <map>
#include <optional>
#include <vector>

#include "core/linelist.h"
#include "host/linelayouts.h"
#include "host/longlines.h"

enum TSyntaxTokenKind {
  stkDefault,
  stkKeyword,
  stkString,
  stkNumber,
  stkComment,
  stkFunction,
  stkOperator,
  stkLineNumber,
  stkLabel,
  stkDirective
};

struct TSyntaxToken {
  TSyntaxTokenKind Kind = stkDefault;
  int Start = 0;  // first UTF-16 code unit, 0-based
  int Len = 0;
  bool operator==(const TSyntaxToken&) const = default;
};

struct TSyntaxColors {
  QRgb Background = 0xFF0C1A0C;
  QRgb Default = 0xFF33FF33;
  QRgb Keyword = 0xFFFF6EC7;
  QRgb StringLit = 0xFF39FF14;
  QRgb Number = 0xFFBC13FE;
  QRgb Comment = 0xFF2A6A2A;
  QRgb FuncCall = 0xFFFFBD2E;
  QRgb Operator = 0xFFE0E0E0;
  QRgb LineNum = 0xFF3A7A3A;
  QRgb LabelColor = 0xFFBC13FE;
  QRgb Directive = 0xFFFF5F56;
  bool operator==(const TSyntaxColors&) const = default;
};

// A fixed-pitch font of the given pixel size: "Consolas" where installed,
// else the system's monospace face.
QFont MonospaceFont(const QString& family, qreal pixelSize, bool bold = false);

class TBasicConsole : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit TBasicConsole(QWidget* parent = nullptr);
  ~TBasicConsole() override;

  TLineList& Lines() { return FLines; }
  const TLineList& Lines() const { return FLines; }

  void AddLine(const QString& text);
  void AppendToLastLine(const QString& text);
  void AddCodeLine(const QString& text);
  void AddCodeLines(const QStringList& codeLines);
  void ClearLines();
  void GoToTextEnd();
  // Every line followed by CR LF.
  QString GetAllText() const;
  bool IsCodeLine(int index) const;

  static void TokenizeLine(const QString& line, QList<TSyntaxToken>& tokens);
  // Calls f(start, end, kind) for the pieces a code line is painted in, in
  // order: its tokens and the gaps between them, in the default colour.
  template <class F>
  static void ForEachCodePiece(const QString& line, F f) {
    QList<TSyntaxToken> tokens;
    TokenizeLine(line, tokens);
    qsizetype pos = 0;
    for (const TSyntaxToken& t : tokens) {
      if (pos < t.Start) f(pos, qsizetype(t.Start), stkDefault);
      f(qsizetype(t.Start), qsizetype(t.Start) + t.Len, t.Kind);
      pos = t.Start + t.Len;
    }
    if (pos < line.size()) f(pos, line.size(), stkDefault);
  }
  static bool IsKeyword(QStringView word);
  static bool IsDirective(QStringView word);
  QRgb GetColorForToken(TSyntaxTokenKind kind) const;

  const TSyntaxColors& Colors() const { return FColors; }
  // Does not repaint by itself: call UpdateBackground.
  void SetColors(const TSyntaxColors& colors) { FColors = colors; }
  void UpdateBackground();

  void SetFontFamily(const QString& family, qreal size);
  const QString& FontFamily() const { return FFontFamily; }
  qreal FontSize() const { return FFontSize; }
  qreal LineHeight() const { return FLineHeight; }
  qreal CharWidth() const { return FCharWidth; }
  qreal PaddingLeft() const { return FPaddingLeft; }
  qreal PaddingTop() const { return FPaddingTop; }
  void SetPadding(qreal left, qreal top);
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool on) { FAutoScroll = on; }

  qsizetype MaxCharCount() const { return FMaxCharCount; }
  // Size of the whole text area (at least the viewport's size).
  QSizeF ContentSize() const { return FContentSize; }
  // The text area's pixels left of and above the view.
  qreal HorizontalOffset() const;
  qreal VerticalOffset() const;
  // Lines laid out by the last paint: first index and count; the most code
  // units of one line it drew.
  int LastPaintFirst() const { return FLastPaintFirst; }
  int LastPaintCount() const { return FLastPaintCount; }
  qsizetype LastPaintColumns() const { return FLastPaintColumns; }
  // Whether the last paint drew all there is in view: no part of a long
  // line there waited for its layout.
  bool LastPaintWhole() const { return FLastPaintWhole; }
  // Whether a long line waits to be laid out.
  bool LayingOut() const { return !FLinesToLayOut.empty() || FLayouts.Busy(); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  void LinesChanged();
  void RescanMaxCharCount();
  void FollowLongLine(int index);
  void FollowLongLines();
  void LayOutLongLines();
  void LongLinesProgressed();
  void UpdateContentSize();
  void UpdateContentSizeKeepingEnd();
  void ScrollToEnd();
  void MeasureFont();
  void PaintLines();
  const QFont& FontFor(TSyntaxTokenKind kind) const;
  void PaintPlainLine(QPainter& p, const QString& text, qreal top, qreal dx);
  void PaintCodeLine(QPainter& p, const QString& text, qreal top, qreal dx);
  void PaintLongLine(QPainter& p, int index, qreal top, qreal dx);

  TLineList FLines;
  std::vector<bool> FIsCodeLine;
  bool FAddingCodeLine = false;
  TSyntaxColors FColors;
  QString FFontFamily = QStringLiteral("Consolas");
  qreal FFontSize = 14;
  QFont FFont;
  QFont FBoldFont;
  QFont FItalicFont;
  qreal FLineHeight = 20;
  qreal FCharWidth = 8;
  qreal FAscent = 14;
  qsizetype FMaxCharCount = 0;
  int FLongestIndex = -1;
  int FKnownCount = 0;
  quint64 FKnownRewrites = 0;
  // Lines of more than kLineBlock code units are handed over to FLayouts
  // as far as they changed once the event loop turns (lines in
  // FLinesToLayOut): a print continues the last line many times between two
  // turns. The advances of the console's font for drawing them, and the
  // widest drawn end of them (1/64 pixel), or its estimate.
  std::optional<TLineAdvance> FAdvance;
  qint64 FLongestDrawn = 0;
  // The most code units of a short line before the last one.
  qsizetype FWidestShortFixed = 0;
  std::vector<int> FLinesToLayOut;
  qreal FPaddingLeft = 8;
  qreal FPaddingTop = 6;
  bool FAutoScroll = true;
  QSizeF FContentSize;
  // Pixels a step of each scroll bar moves: more than one where the text
  // area passes the bars' int range.
  qreal FUnitX = 1;
  qreal FUnitY = 1;
  int FLastPaintFirst = 0;
  int FLastPaintCount = 0;
  qsizetype FLastPaintColumns = 0;
  bool FLastPaintWhole = true;
  // Last, so that its workers stop first.
  TLineLayouts FLayouts{this, [this] { LongLinesProgressed(); }};
};
