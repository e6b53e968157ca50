/*
 * Turns a handful of numbers set from BASIC into the outline of a speech balloon. Each property
 * setter copies the geometry, changes its part and hands the whole back to SetGeometry, which
 * stores it and reports the change. The numbers are stored unclamped and limited only in
 * CalloutPath, so a length too large for the present bounds reads back as set and takes full
 * effect once the shape grows.
 */
#include "lib/gui/shapes/calloutlib.h"

#include <algorithm>
#include <cmath>

const THandleKind kCalloutKind{"callout", &kShapeKind};

namespace {

const TShapeTraits kTraits{
    .Word = "callout",
    .ReportWord = "Callout",
    .ErrorTexts = {"No error", "Invalid callout", "Invalid parent", "Invalid value", "Create failed",
                   "Invalid callback", "Invalid color"},
    .Wheel = TEventResult::HandledAlways,
    .DragOver = TEventResult::DragCopyAlways,
    .BoundsOneCall = false,
    .SizeCells = false,
    .PaintCells = false,
    .Int = TIntRule::HalfEven,
    .HandlerNeedsEngine = false,
};

TGuiFamily& CalloutFamily() { return ShapeFamily<kCalloutKind, kTraits>(); }

// v within 0..hi; NaN gives 0.
qreal Within(qreal v, qreal hi) { return v > 0 ? std::min(v, std::max(hi, 0.0)) : 0.0; }

}  // namespace

TCalloutPosition NumToCalloutPosition(int n) {
  // 2 needs no test, being Bottom's own value; a number such as 7 also ends there, so the cast
  // never makes a value outside the enum.
  return n == 0 || n == 1 || n == 3 ? TCalloutPosition(n) : TCalloutPosition::Bottom;
}

// ---------------------------------------------------- TBasCalloutRectangle

// The frame's stroke (opaque black, thickness 1) with an opaque white fill.
TBasCalloutRectangle::TBasCalloutRectangle() : TGuiShape(CalloutFamily()) { SetFillColor(0xFFFFFFFF); }

void TBasCalloutRectangle::SetGeometry(const TCalloutGeometry& g) {
  FGeometry = g;
  ShapeChanged();
}

QPainterPath TBasCalloutRectangle::FillPath() const { return CalloutPath(ShapeRect(), FGeometry); }

QPainterPath CalloutPath(const QRectF& r, const TCalloutGeometry& g) {
  using P = TCalloutPosition;
  const bool upright = g.Position == P::Left || g.Position == P::Right;  // the pointer's side runs up and down
  // In bounds 100 wide and 50 high with the pointer on top, length 11 leaves a body 39 high;
  // length 80 is cut to 50 and leaves none.
  const qreal len = Within(g.Length, upright ? r.width() : r.height());
  QRectF body = r;
  switch (g.Position) {
    case P::Top: body.setTop(r.top() + len); break;
    case P::Bottom: body.setBottom(r.bottom() - len); break;
    case P::Left: body.setLeft(r.left() + len); break;
    case P::Right: body.setRight(r.right() - len); break;
  }
  // Taken from the body, not from the full bounds, so the corners fit what the pointer has left
  // over.
  const QSizeF rad = CornerRadius(body, g.XRadius, g.YRadius);
  // Along the pointer's side: its ends a, b and its straight part sa..sb.
  const qreal a = upright ? body.top() : body.left(), b = upright ? body.bottom() : body.right();
  const qreal inset = upright ? rad.height() : rad.width();
  const qreal sa = a + inset, sb = b - inset;
  // Where the corners use up the whole side, sb - sa is 0, the width becomes 0 and the pointer is
  // dropped.
  const qreal w = Within(g.Width, sb - sa);
  // NaN would fail both tests below and make the middle NaN, which the clamp lets through; as 0 it
  // centres the pointer.
  const qreal offset = std::isnan(g.Offset) ? 0.0 : qreal(g.Offset);
  // The offset runs from the body's end to the pointer's near edge, hence the half width. On a
  // side 0..100 with width 23, offset 10 gives middle 21.5 and base 10..33; offset -10 gives 78.5
  // and 67..90.
  qreal mid = offset == 0 ? (a + b) / 2 : offset > 0 ? a + offset + w / 2 : b + offset - w / 2;
  // Keeps the base off the rounded corners: with insets of 10, offset 2 would put the middle at
  // 13.5 and is moved to 21.5. The inner max keeps the upper limit from falling below the lower
  // one through rounding, which std::clamp does not allow.
  mid = std::clamp(mid, sa + w / 2, std::max(sa + w / 2, sb - w / 2));
  const qreal base0 = mid - w / 2, base1 = mid + w / 2;
  const bool pointer = len > 0 && w > 0;

  const qreal l = body.left(), t = body.top(), rt = body.right(), bm = body.bottom();
  const qreal rw = rad.width(), rh = rad.height();
  QPainterPath path;
  // Zero-length pieces would give the stroker joins without a direction.
  auto to = [&](qreal x, qreal y) {
    if (path.currentPosition() != QPointF(x, y)) path.lineTo(x, y);
  };
  auto corner = [&](qreal x, qreal y, qreal start) {
    // Qt counts angles counter-clockwise from three o'clock, so -90 sweeps a quarter turn
    // clockwise.
    if (!rad.isEmpty()) path.arcTo(QRectF(x, y, 2 * rw, 2 * rh), start, -90);
  };
  // The pointer, walked in the outline's direction along its side.
  auto tip = [&](P side, QPointF from, QPointF apex, QPointF back) {
    if (!pointer || g.Position != side) return;
    to(from.x(), from.y());
    to(apex.x(), apex.y());
    to(back.x(), back.y());
  };
  path.moveTo(l + rw, t);
  tip(P::Top, {base0, t}, {mid, r.top()}, {base1, t});
  to(rt - rw, t);
  corner(rt - 2 * rw, t, 90);
  tip(P::Right, {rt, base0}, {r.right(), mid}, {rt, base1});
  to(rt, bm - rh);
  corner(rt - 2 * rw, bm - 2 * rh, 0);
  // The bottom and left sides are walked towards smaller coordinates, so the base ends swap here;
  // in the other order the outline would cross itself.
  tip(P::Bottom, {base1, bm}, {mid, r.bottom()}, {base0, bm});
  to(l + rw, bm);
  corner(l, bm - 2 * rh, 270);
  tip(P::Left, {l, base1}, {r.left(), mid}, {l, base0});
  to(l, t + rh);
  corner(l, t, 180);
  path.closeSubpath();
  return path;
}

// ------------------------------------------------------------ registration

namespace {

using C = TBasCalloutRectangle;

// One field of the geometry as a property.
template <float TCalloutGeometry::*Field>
constexpr TGuiProp<C, float> kGeometryProp{[](C& s) { return s.Geometry().*Field; },
                                           [](C& s, float v) {
                                             TCalloutGeometry g = s.Geometry();
                                             g.*Field = v;
                                             s.SetGeometry(g);
                                           }};

}  // namespace

void RegisterCalloutRectangleLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, CalloutFamily(), {engine, console});
  TShapeRows rows;
  rows.Make = [] { return new TBasCalloutRectangle; };
  rows.BeforeFill = [](TGuiRegistrar& r) {
    r.Prop(QStringLiteral("_calloutlength"), kGeometryProp<&TCalloutGeometry::Length>);
    r.Prop(QStringLiteral("_calloutwidth"), kGeometryProp<&TCalloutGeometry::Width>);
    r.Prop(QStringLiteral("_calloutposition"),
           TGuiProp<C, int>{[](C& s) { return CalloutPositionToNum(s.Geometry().Position); },
                            [](C& s, int v) {
                              TCalloutGeometry g = s.Geometry();
                              g.Position = NumToCalloutPosition(v);
                              s.SetGeometry(g);
                            }});
    r.Prop(QStringLiteral("_calloutoffset"), kGeometryProp<&TCalloutGeometry::Offset>);
  };
  rows.AfterStroke = [](TGuiRegistrar& r) {
    r.Prop(QStringLiteral("_xradius"), kGeometryProp<&TCalloutGeometry::XRadius>);
    r.Prop(QStringLiteral("_yradius"), kGeometryProp<&TCalloutGeometry::YRadius>);
    // Both radii go in through one SetGeometry, so the shape reports one change, not two.
    r.Set<C>(QStringLiteral("_corners#@#nn"), [](C& s, TGuiCall& c) {
      TCalloutGeometry g = s.Geometry();
      g.XRadius = c.Single(1);
      g.YRadius = c.Single(2);
      s.SetGeometry(g);
    });
  };
  RegisterShapeRows(r, kTraits, rows);
}
