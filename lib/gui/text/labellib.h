#pragma once
// Labels of BASIC programs: a piece of static text that the control lays out
// and paints itself (so it rotates), with its own font, colour, alignment,
// word wrap and auto-size to the text, and eight input events.

#include <QFont>
#include <QSizeF>

#include "core/utils.h"
#include "lib/gui/frame/guiobject.h"

class TBasicEngine;
class TLineList;
class TFunctionTable;

extern const THandleKind kLabelKind;

// BASIC's numbers of the text alignments.
enum class TTextAlign : std::uint8_t { Center = 0, Leading = 1, Trailing = 2 };

// The layout of a label's text, as pure functions of its settings: the Qt
// alignment and wrap flags, and the size the text takes (wrapped at `width`
// when `wrap`).
int LabelTextFlags(TTextAlign horz, TTextAlign vert, bool wrap);
QSizeF LabelTextSize(const QFont& font, const QString& text, bool wrap, qreal width);

class TBasLabel : public TGuiControl {
public:
  // 120 by 17, empty text, the desktop's font family at size 12 in black,
  // leading and vertically centred, wrapping, auto-size off, and no hit
  // test: a label lets clicks through to what lies below until hit testing
  // is turned on.
  TBasLabel();
  QString ClassName() const override { return QStringLiteral("TBasLabel"); }

  const QString& Text() const { return FText; }
  void SetText(const QString& text);

  const QString& FontFamily() const { return FFamily; }
  void SetFontFamily(const QString& family);
  float FontSize() const { return FSize; }
  void SetFontSize(float size);
  TAlphaColor FontColor() const { return FColor; }
  void SetFontColor(TAlphaColor color);
  // QFont::Weight Bold and the like are not flags; these are.
  enum TStyle : std::uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
  bool HasStyle(TStyle s) const { return FStyles & s; }
  void SetStyle(TStyle s, bool on);

  TTextAlign HorzAlign() const { return FHorz; }
  TTextAlign VertAlign() const { return FVert; }
  void SetHorzAlign(TTextAlign a);
  void SetVertAlign(TTextAlign a);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool on);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool on);

  bool PaintsItself() const override { return true; }
  // Turned, the widget is the box around the turned control: its corners
  // pass input on.
  bool HitsAt(QPointF local) const override { return QRectF(0, 0, Width(), Height()).contains(local); }
  void PaintContent(QPainter& p) override;

protected:
  void SizeChanged(float oldW, float oldH) override;

private:
  // The font or the text changed: new layout, new size when auto-sized.
  void Relayout();
  void AdjustSize();
  bool Drawable() const;

  QString FText, FShown;  // as set; the part shown, with every line break as "\n"
  QString FFamily;
  float FSize = 12;
  TAlphaColor FColor = 0xFF000000;
  std::uint8_t FStyles = 0;
  TTextAlign FHorz = TTextAlign::Leading, FVert = TTextAlign::Center;
  bool FWordWrap = true, FAutoSize = false;
  bool FAdjusting = false;
  bool FAdjustAgain = false;  // resized while adjusting: fit once more
  QFont FFont;
};

void RegisterLabelLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
