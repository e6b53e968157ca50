#pragma once
// What every shape family shares: the shape class (a control that paints
// itself with a fill and a stroke and hit-tests on the figure it draws), the
// stroke number tables, a family's settings as data (TShapeTraits) and the
// common rows every shape family registers (RegisterShapeRows).
//
// A shape family writes its kind, its traits, a subclass of TGuiShape that
// gives its figure (FillPath/StrokePath, or PaintContent for more), and its
// own rows; the registration routine is then
//
//   TGuiRegistrar r(table, Family(), {engine, console});
//   RegisterShapeRows(r, kTraits, {.Make = [] { return new TBasCircle; },
//                                  .BeforeFill = ..., .AfterStroke = ...});

#include <QPainterPath>
#include <QPen>
#include <array>
#include <functional>

#include "core/utils.h"
#include "lib/gui/frame/family.h"
#include "lib/gui/frame/guiobject.h"
#include "lib/gui/frame/properties.h"

// ---- stroke numbers ------------------------------------------------------

enum class TStrokeDash : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot };
enum class TStrokeCap : std::uint8_t { Flat, Round };
enum class TStrokeJoin : std::uint8_t { Miter, Round, Bevel };

// A number without a row gives row 0 (Solid, Flat, Miter).
TStrokeDash NumToStrokeDash(int n);
TStrokeCap NumToStrokeCap(int n);
TStrokeJoin NumToStrokeJoin(int n);
inline int StrokeDashToNum(TStrokeDash d) { return int(d); }
inline int StrokeCapToNum(TStrokeCap c) { return int(c); }
inline int StrokeJoinToNum(TStrokeJoin j) { return int(j); }

// A set of four members exchanged as bits 1, 2, 4, 8 (corners, sides): only
// the four lowest bits of the number count, in two's complement (-1 is all
// four, 16 none).
inline int FourBits(int n) { return n & 0xF; }

// ---- the shape -----------------------------------------------------------

struct TShapeFill {
  TAlphaColor Color = 0xFFE0E0E0;
  bool On = true;  // solid; false: no fill, the colour kept
};

struct TShapeStroke {
  TAlphaColor Color = 0xFF000000;
  bool On = true;
  float Thickness = 1;
  TStrokeDash Dash = TStrokeDash::Solid;
  TStrokeCap Cap = TStrokeCap::Flat;
  TStrokeJoin Join = TStrokeJoin::Miter;
};

class TGuiShape : public TGuiControl {
public:
  // A shape of 50 x 50 at 0, 0 with a light grey fill and a black stroke of
  // thickness 1; families change what differs in their constructor.
  explicit TGuiShape(TGuiFamily& family);

  const TShapeFill& Fill() const { return FFill; }
  const TShapeStroke& Stroke() const { return FStroke; }
  // Each repaints when the look changes.
  void SetFill(const TShapeFill& fill);
  void SetStroke(const TShapeStroke& stroke);
  void SetFillColor(TAlphaColor c);  // and makes the fill solid
  void SetFillOn(bool on);
  void SetStrokeColor(TAlphaColor c);  // and makes the stroke solid
  // One part of the stroke: SetStrokePart(&TShapeStroke::Dash, TStrokeDash::Dot).
  template <class V>
  void SetStrokePart(V TShapeStroke::*part, V value) {
    TShapeStroke s = FStroke;
    s.*part = value;
    SetStroke(s);
  }

  // The thickness the stroke draws with: 0 while no stroke is drawn, and
  // never negative or NaN.
  float DrawnThickness() const;
  // The pen of the stroke (cosmetic settings aside, as stored).
  QPen StrokePen() const;
  // Where the figure is drawn: the local bounds, inset by half the drawn
  // thickness so the outline stays inside them.
  QRectF ShapeRect() const;

  // The figure in local coordinates: its area (filled, and what a hit
  // takes) and its outline (stroked; may be open). Both default to the
  // shape rectangle.
  virtual QPainterPath FillPath() const;
  virtual QPainterPath StrokePath() const { return FillPath(); }

  // A point hits the shape inside its area or on its outline, whether or
  // not fill and stroke are drawn.
  bool HitsAt(QPointF local) const override;

  bool PaintsItself() const override { return true; }
  // How far the drawn figure reaches past the bounds: miter tips at sharp
  // corners, a figure placed outside them (a path in its own coordinates).
  qreal PaintOverflow() const override;
  // Draws the fill, then the stroke over it.
  void PaintContent(QPainter& painter) override;

  // Mouse enter and leave follow the figure, not the widget's rectangle.
  bool FilterEvent(QEvent* event) override;

protected:
  // Something the figure depends on changed: repaint, with the widget grown
  // or shrunk to what the figure now reaches.
  void ShapeChanged() {
    ++FLook;
    ApplyGeometry();
  }
  // As ShapeChanged, for a figure that may change many times in a row
  // (point by point): the widget follows once per turn of the event loop.
  void ShapeChangedLater() {
    ++FLook;
    ApplyGeometryLater();
  }
  // Counts the changes of figure, fill and stroke, for what a shape keeps
  // drawn.
  std::uint64_t Look() const { return FLook; }

private:
  void Inside(bool inside);

  std::uint64_t FLook = 0;
  TShapeFill FFill;
  TShapeStroke FStroke;
  bool FInside = false;  // the mouse is over the figure
};

// ---- a shape family as data ----------------------------------------------

// How one shape family differs from the others. Every field is one of the
// family's settings; the defaults are those most shape families share.
struct TShapeTraits {
  const char* Word;        // in the check texts: ": Nil rectangle pointer"
  const char* ReportWord;  // "*** Rectangle Event Callback Error ***"
  const char* MessagePrefix = nullptr;    // in messages, when not the key prefix ("rect")
  std::array<const char*, 8> ErrorTexts{};  // _strerror$ by code; nullptr: none
  bool UnknownWithCode = false;           // "Unknown error: 7" rather than "Unknown error"
  TFailRule Fail = TFailRule::Swallow;    // a platform failure after a passed check
  bool DragEvents = true;                 // the object carries the four drag events
  TEventResult Wheel = TEventResult::HandledAlways;
  TEventResult DragOver = TEventResult::DragMove;
  // Handle check "Nil <word> pointer" / "Not a <word> object" (and parent
  // "Not a valid parent object") instead of three texts each.
  bool TwoTextChecks = false;
  bool BoundsOneCall = true;              // _bounds# as one change, else x, y, width, height
  bool ClearOnCheck = true;               // else the error clears only by _clearerror, creation, free
  bool SizeCells = true;                  // resize and resized pass width and height
  bool PaintCells = true;                 // paint passes the paint rectangle
  TIntRule Int = TIntRule::Trunc;         // numbers made integers, _strerror$ codes included
  bool HandlerNeedsEngine = true;         // else a handler tests only the name
};

// Sets up a family from its traits: texts, rules, the event catalogue and
// its input encoding. Call once, where the family is defined.
void SetupShapeFamily(TGuiFamily& fam, const TShapeTraits& traits);

// The family of a kind and its traits, set up on first use; the kind's
// name is the key prefix. Use it as the family's only instance:
//   TGuiFamily& CircleFamily() { return ShapeFamily<kCircleKind, kTraits>(); }
template <const THandleKind& Kind, const TShapeTraits& Traits>
TGuiFamily& ShapeFamily() {
  static TGuiFamily f(Kind.name, Kind);
  static const bool ready = (SetupShapeFamily(f, Traits), true);
  (void)ready;
  return f;
}

// What RegisterShapeRows needs beyond the traits.
struct TShapeRows {
  // A new shape with every default of the family set; no parent yet.
  std::function<TGuiShape*()> Make{};
  // The size "#@#" gives; none keeps the shape's own.
  float CreateWidth = 0, CreateHeight = 0;
  bool FillRows = true;  // _fill$, _fill#, _fillnone
  // The family's own rows: before the fill rows (or where they would be),
  // and after the stroke rows.
  std::function<void(TGuiRegistrar&)> BeforeFill{}, AfterStroke{};
};

// Registers the common rows in their order: the error built-ins, the three
// creators, free, BeforeFill, the fill and stroke rows, AfterStroke, then
// geometry, align, margins, flags, opacity, hit test, tag, rotation, parent,
// z-order, invalidate, the nine event pairs and _clearcallbacks.
void RegisterShapeRows(TGuiRegistrar& r, const TShapeTraits& traits, const TShapeRows& rows);

// The getter and setter rows of a property that animations also change, under
// the platform's name of it ("XRadius", "EndAngle").
template <class T>
void AnimatedProp(TGuiRegistrar& r, const QString& name, const char* property, TGuiProp<T, float> p) {
  r.Prop(name, p);
  RegisterProperty(*r.Fam.Kind, QString::fromLatin1(property), p);
}

// The radii a rounded corner of `r` is drawn with: rx and ry limited to
// half the width and height; none (0, 0) when either is 0 or less or NaN.
QSizeF CornerRadius(const QRectF& r, qreal rx, qreal ry);

// The figure of a rectangle in `r` whose corners in `corners` (bits 1 top
// left, 2 top right, 4 bottom left, 8 bottom right) are rounded with radii
// rx and ry, each limited to half the side; a radius of 0 or less gives
// square corners.
QPainterPath RoundedRectPath(const QRectF& r, qreal rx, qreal ry, int corners);
