/*
 * Holds what shapes have in common: drawing, hit testing, mouse tracking and the registration of
 * their built-ins. Changes of fill and stroke pass through SetFill or SetStroke to ShapeChanged,
 * which counts them and applies the geometry again. Painting, overflow and hit testing all ask
 * FillPath and StrokePath for the figure, so a subclass that overrides these changes all three
 * together. Mouse events enter at FilterEvent, which tests the figure and leaves it to Inside to
 * report a change. A family has to pass through SetupShapeFamily before RegisterShapeRows
 * registers its rows.
 */
#include "lib/gui/shapes/shapecommon.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

#include "lib/gui/frame/controlrows.h"
#include "lib/gui/frame/properties.h"

// ------------------------------------------------------------ stroke numbers

TStrokeDash NumToStrokeDash(int n) { return n >= 0 && n <= 4 ? TStrokeDash(n) : TStrokeDash::Solid; }
// Only 1 selects the round cap; 2, for example, gives Flat.
TStrokeCap NumToStrokeCap(int n) { return n == 1 ? TStrokeCap::Round : TStrokeCap::Flat; }
// The range test also keeps the value a valid index into the join table of StrokePen.
TStrokeJoin NumToStrokeJoin(int n) { return n == 1 || n == 2 ? TStrokeJoin(n) : TStrokeJoin::Miter; }

// ----------------------------------------------------------------- figures

namespace {

// A size BASIC set, as drawing takes it: NaN, infinities and negative sizes
// draw nothing.
qreal DrawnSize(float v) { return std::isfinite(v) && v > 0 ? qreal(v) : 0.0; }

}  // namespace

QSizeF CornerRadius(const QRectF& r, qreal rx, qreal ry) {
  // Written as a negated test because comparisons with NaN are false: asking for rx <= 0 instead
  // would let NaN through.
  if (!(rx > 0 && ry > 0)) return {0, 0};
  // Each radius has its own limit, so a corner may turn elliptical: radii of 30 in a rectangle of
  // 100 x 40 become 30 and 20.
  return {std::min(rx, r.width() / 2), std::min(ry, r.height() / 2)};
}

QPainterPath RoundedRectPath(const QRectF& r, qreal rx, qreal ry, int corners) {
  QPainterPath path;
  const QSizeF rad = CornerRadius(r, rx, ry);
  // Also taken when the rectangle has no width or height, since the limit then brings a radius
  // down to 0.
  if (rad.isEmpty() || (corners & 0xF) == 0) {
    path.addRect(r);
    return path;
  }
  auto radius = [&](int bit) { return corners & bit ? rad : QSizeF(0, 0); };
  // A corner left out has size 0, so the lines beside it run right up to the corner point and its
  // arc is skipped.
  const QSizeF tl = radius(1), tr = radius(2), bl = radius(4), br = radius(8);
  const qreal l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
  // Clockwise from the top left; each rounded corner is a quarter of the
  // ellipse in its corner box.
  path.moveTo(l + tl.width(), t);
  path.lineTo(rt - tr.width(), t);
  if (!tr.isEmpty()) path.arcTo(QRectF(rt - 2 * tr.width(), t, 2 * tr.width(), 2 * tr.height()), 90, -90);
  path.lineTo(rt, b - br.height());
  if (!br.isEmpty())
    path.arcTo(QRectF(rt - 2 * br.width(), b - 2 * br.height(), 2 * br.width(), 2 * br.height()), 0, -90);
  path.lineTo(l + bl.width(), b);
  // With the left at 0, the bottom at 60 and radii of 10, the box is 20 x 20 at 0, 40. The arc
  // starts at 270 degrees, the point 10, 60 where the line before it ended, and stops at 0, 50.
  if (!bl.isEmpty()) path.arcTo(QRectF(l, b - 2 * bl.height(), 2 * bl.width(), 2 * bl.height()), 270, -90);
  path.lineTo(l, t + tl.height());
  if (!tl.isEmpty()) path.arcTo(QRectF(l, t, 2 * tl.width(), 2 * tl.height()), 180, -90);
  // Closing gives the stroke a join at the start point, where an open path would show two caps.
  path.closeSubpath();
  return path;
}

// --------------------------------------------------------------- TGuiShape

TGuiShape::TGuiShape(TGuiFamily& family) : TGuiControl(family) {
  SetWidget(new TPaintedWidget, true);
  // Entering and leaving the figure inside the widget are seen only through
  // mouse moves, whether events or triggers watch them.
  Widget()->setMouseTracking(true);
  // The subclass part is not built yet, so a virtual call made from here reaches the figure of
  // TGuiShape, not that of the subclass.
  SetBounds(0, 0, 50, 50);
}

void TGuiShape::SetFill(const TShapeFill& fill) {
  FFill = fill;
  ShapeChanged();
}

void TGuiShape::SetStroke(const TShapeStroke& stroke) {
  FStroke = stroke;
  ShapeChanged();
}

void TGuiShape::SetFillColor(TAlphaColor c) { SetFill({c, true}); }

void TGuiShape::SetFillOn(bool on) { SetFill({FFill.Color, on}); }

// Unlike SetStrokePart with the colour alone, this brings back a stroke that was turned off.
void TGuiShape::SetStrokeColor(TAlphaColor c) {
  TShapeStroke s = FStroke;
  s.Color = c;
  s.On = true;
  SetStroke(s);
}

// The stored thickness is untouched: after setting -3 the getter still gives -3, while 0 is drawn.
float TGuiShape::DrawnThickness() const {
  return FStroke.On ? float(DrawnSize(FStroke.Thickness)) : 0.0f;
}

QPen TGuiShape::StrokePen() const {
  // The three tables are indexed by the enum values, so their order must match TStrokeDash,
  // TStrokeCap and TStrokeJoin, and a new member needs an entry here.
  static const Qt::PenStyle kDash[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                       Qt::DashDotDotLine};
  static const Qt::PenCapStyle kCap[] = {Qt::FlatCap, Qt::RoundCap};
  static const Qt::PenJoinStyle kJoin[] = {Qt::MiterJoin, Qt::RoundJoin, Qt::BevelJoin};
  // Qt draws a pen of width 0 as a hairline, so callers test DrawnThickness before they stroke
  // with it.
  return QPen(QBrush(QColor::fromRgba(FStroke.Color)), DrawnThickness(), kDash[int(FStroke.Dash)],
              kCap[int(FStroke.Cap)], kJoin[int(FStroke.Join)]);
}

QRectF TGuiShape::ShapeRect() const {
  const qreal w = DrawnSize(Width()), h = DrawnSize(Height()), t = DrawnThickness();
  // A stroke thicker than the shape collapses the rectangle onto its centre
  // line rather than turning it inside out.
  const qreal iw = std::max(0.0, w - t), ih = std::max(0.0, h - t);
  // At 50 x 50 with a stroke of 4 this is 46 x 46 at 2, 2, and the outer half of the stroke ends
  // at the bounds. With a stroke of 60 it is an empty rectangle at 25, 25.
  return {(w - iw) / 2, (h - ih) / 2, iw, ih};
}

QPainterPath TGuiShape::FillPath() const {
  QPainterPath path;
  path.addRect(ShapeRect());
  return path;
}

qreal TGuiShape::PaintOverflow() const {
  // The area counts even while the fill is off.
  QRectF drawn = FillPath().boundingRect();
  if (DrawnThickness() > 0) {
    QPen pen = StrokePen();
    pen.setStyle(Qt::SolidLine);  // dashes reach no further
    drawn = drawn.united(QPainterPathStroker(pen).createStroke(StrokePath()).boundingRect());
  }
  const qreal w = DrawnSize(Width()), h = DrawnSize(Height());
  // Local coordinates start at 0, 0, so a negative left or top is reach beyond the bounds. The
  // largest of the four sides wins: a right edge at 53.2 in a width of 50 gives 3.2, rounded up to
  // 4.
  const qreal over = std::max({0.0, -drawn.left(), -drawn.top(), drawn.right() - w, drawn.bottom() - h});
  // Rounding noise of curves is no reach.
  return std::isfinite(over) && over > 1e-3 ? std::ceil(over) : 0.0;
}

bool TGuiShape::HitsAt(QPointF local) const {
  // The cheapest test comes first. At 50 x 50 with a stroke of 1 the area starts at 0.5, so a
  // point at 0.2, 25 misses it and is found only by the stroked outline below.
  if (FillPath().contains(local)) return true;
  const float t = DrawnThickness();
  // Without a drawn stroke the area alone takes hits.
  if (t <= 0) return false;
  // The outline is hit whether dashed or not: the dashes of a huge figure
  // number millions, made again on every mouse move.
  QPen pen = StrokePen();
  pen.setStyle(Qt::SolidLine);
  const QPainterPath outline = StrokePath();
  // Turns away points far from the outline before the costly stroker runs. The control points
  // enclose the curves, and the margin is the full thickness, though a straight edge reaches out
  // only half of it.
  if (!outline.controlPointRect().adjusted(-t, -t, t, t).contains(local)) return false;
  return QPainterPathStroker(pen).createStroke(outline).contains(local);
}

void TGuiShape::PaintContent(QPainter& p) {
  if (FFill.On) p.fillPath(FillPath(), QColor::fromRgba(FFill.Color));
  // The test keeps a stroke of thickness 0 from appearing as a hairline.
  if (DrawnThickness() > 0) p.strokePath(StrokePath(), StrokePen());
}

void TGuiShape::Inside(bool inside) {
  // Mouse moves arrive constantly; only a change of side goes on to triggers and events.
  if (inside == FInside) return;
  // Stored before any function runs, so a mouse event handled during the callback sees the new
  // state and does not report the same change twice.
  FInside = inside;
  // The state triggers watch, then the event; a trigger's function may free
  // the shape.
  if (!SetMouseOver(inside)) return;
  // Stays last: the function called may free the shape, so no member may be touched after it.
  Fire(inside ? TEventId::MouseEnter : TEventId::MouseLeave);
}

bool TGuiShape::FilterEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter: {
      const QPointF p = WidgetToLocal(static_cast<QEnterEvent*>(event)->position());
      // Entering the widget is not yet entering the figure: the pointer may come in at a cut-off
      // corner, and a later move then reports the enter.
      Inside(TakesMouse() && HitsAt(p));
      return true;
    }
    case QEvent::Leave:
      // Outside the widget no point needs testing. If the pointer had already left the figure,
      // Inside does nothing.
      Inside(false);
      return true;
    case QEvent::MouseMove: {
      const QPointF p = WidgetToLocal(static_cast<QMouseEvent*>(event)->position());
      // Copied to a local first, because once Inside has run, the object may be gone and its
      // members unreadable.
      const THandle self = Handle();
      Inside(TakesMouse() && HitsAt(p));
      // An enter or leave function may have freed the shape.
      return !THandleTable::IsLive(self);
    }
    default:
      return false;
  }
}

// ------------------------------------------------------------- the family

void SetupShapeFamily(TGuiFamily& f, const TShapeTraits& t) {
  // Without a prefix in the traits the family keeps the one it already has.
  if (t.MessagePrefix) f.MessagePrefix = QString::fromLatin1(t.MessagePrefix);
  const QString word = QString::fromLatin1(t.Word);
  const QString nil = QStringLiteral(": Nil ") + word + QStringLiteral(" pointer");
  // Both branches build the texts from Word; with two texts, the second and third cases of a check
  // share one.
  if (t.TwoTextChecks) {
    const QString other = QStringLiteral(": Not a ") + word + QStringLiteral(" object");
    f.HandleTexts = {nil, other, other, 1, 1, 1};
    f.ParentTexts = {QStringLiteral(": Nil parent pointer"), QStringLiteral(": Not a valid parent object"),
                     QStringLiteral(": Not a valid parent object"), 2, 2, 2};
  } else {
    f.HandleTexts = {nil, QStringLiteral(": Invalid ") + word + QStringLiteral(" object"),
                     QStringLiteral(": Invalid ") + word + QStringLiteral(" pointer"), 1, 1, 1};
    f.ParentTexts = {QStringLiteral(": Nil parent pointer"), QStringLiteral(": Invalid parent object"),
                     QStringLiteral(": Invalid parent pointer"), 2, 2, 2};
  }
  f.ErrorTexts.clear();
  // The code is the place in the array. Places without a text are skipped: the rectangle fills 0
  // to 6, so code 7 gets no entry.
  for (int code = 0; code < int(t.ErrorTexts.size()); ++code)
    if (t.ErrorTexts[std::size_t(code)]) f.ErrorTexts.insert(code, QString::fromUtf8(t.ErrorTexts[std::size_t(code)]));
  f.UnknownText = QStringLiteral("Unknown error");
  f.UnknownWithCode = t.UnknownWithCode;
  f.Int = t.Int;
  // Made an integer by the family's rule, then taken as a 32-bit integer.
  f.CodeRule = t.Int == TIntRule::Trunc ? TCodeRule::TruncLow32 : TCodeRule::HalfEvenLow32;
  f.Flag = TFlagRule::NonZero;
  f.Clear = t.ClearOnCheck ? TClearRule::OnCheck : TClearRule::Never;
  f.SetterResult = TSetterResult::Handle;
  f.Fail = t.Fail;
  // Must stay the place of the creation text in ErrorTexts, as it is for the rectangle and the
  // round rectangle.
  f.CreateFailCode = 4;
  f.FreeFailCode = 1;
  f.FreeResult = 0;
  f.AlignMap = TAlignMap::Full;
  using E = TEventId;
  // An empty string means that the handler gets no size.
  const char* size = t.SizeCells ? "WH" : "";
  f.Events = {
      {"click", E::Click},
      {"dblclick", E::DblClick},
      {"mousedown", E::MouseDown, "bxys"},
      {"mouseup", E::MouseUp, "bxys"},
      {"mousemove", E::MouseMove, "xys"},
      {"mouseenter", E::MouseEnter},
      {"mouseleave", E::MouseLeave},
      {"mousewheel", E::MouseWheel, "ws", t.Wheel},
      {"resize", E::Resize, size},
      // Carried by the object, set by no built-in.
      {"resized", E::Resized, size, TEventResult::Ignored, false},
      {"paint", E::Paint, t.PaintCells ? "P" : "", TEventResult::Ignored, false},
  };
  // Added only for families that carry them; of the four, only dragover takes its result from the
  // traits.
  if (t.DragEvents) {
    f.Events.append({"dragenter", E::DragEnter, "xy", TEventResult::Ignored, false});
    f.Events.append({"dragover", E::DragOver, "xy", t.DragOver, false});
    f.Events.append({"dragdrop", E::DragDrop, "xy", TEventResult::Ignored, false});
    f.Events.append({"dragleave", E::DragLeave, "", TEventResult::Ignored, false});
  }
  f.Input.ShiftLetters = "SCAMLRX";
  f.ReportWord = QString::fromLatin1(t.ReportWord);
  f.ResultReportWord = QString();
  f.ReportThreeLines = true;
  f.HandlerNeedsEngine = t.HandlerNeedsEngine;
}

namespace {

using S = TGuiShape;

// One pair serves both the animated property and _strokethickness, so the two cannot drift apart.
const TGuiProp<S, float> kStrokeThickness{[](S& s) { return s.Stroke().Thickness; },
                                          [](S& s, float v) { s.SetStrokePart(&TShapeStroke::Thickness, v); }};

TGuiShape* Place(TGuiShape* s, TGuiObject* parent) {
  s->SetParent(parent);
  return s;
}

}  // namespace

// Make has to be set, as every creator calls it and an empty std::function throws. BeforeFill and
// AfterStroke may stay empty. The animated properties go under kShapeKind rather than the family's
// own kind, so their functions must work on any TGuiShape.
void RegisterShapeRows(TGuiRegistrar& r, const TShapeTraits& t, const TShapeRows& rows) {
  // What animations change on every shape. A colour only, whether or not the
  // fill or stroke is drawn.
  RegisterProperty(kShapeKind, QStringLiteral("Fill.Color"),
                   TGuiProp<S, TAlphaColor>{[](S& s) { return s.Fill().Color; },
                                            [](S& s, TAlphaColor c) { s.SetFill({c, s.Fill().On}); }});
  RegisterProperty(kShapeKind, QStringLiteral("Stroke.Color"),
                   TGuiProp<S, TAlphaColor>{[](S& s) { return s.Stroke().Color; },
                                            [](S& s, TAlphaColor c) { s.SetStrokePart(&TShapeStroke::Color, c); }});
  RegisterProperty(kShapeKind, QStringLiteral("Stroke.Thickness"), kStrokeThickness);
  r.ErrorBuiltins();
  // Copied out of rows because the creators run long after this call, when the caller's TShapeRows
  // is gone.
  const auto make = rows.Make;
  const float cw = rows.CreateWidth, ch = rows.CreateHeight;
  r.Creator(QStringLiteral("#@#"), [make, cw, ch](TGuiCall&, TGuiObject* parent) {
    TGuiShape* s = Place(make(), parent);
    // One positive size is enough to set both, so a family that gives only a width would get a
    // height of 0. With neither, the shape keeps the size from its constructor.
    if (cw > 0 || ch > 0) {
      s->SetWidth(cw);
      s->SetHeight(ch);
    }
    return s;
  });
  r.Creator(QStringLiteral("#@#nn"), [make](TGuiCall& c, TGuiObject* parent) {
    TGuiShape* s = Place(make(), parent);
    s->SetWidth(c.Single(1));
    s->SetHeight(c.Single(2));
    return s;
  });
  // The numbers are x, y, width and height, applied one at a time once the parent is set.
  r.Creator(QStringLiteral("#@#nnnn"), [make](TGuiCall& c, TGuiObject* parent) {
    TGuiShape* s = Place(make(), parent);
    s->SetX(c.Single(1));
    s->SetY(c.Single(2));
    s->SetWidth(c.Single(3));
    s->SetHeight(c.Single(4));
    return s;
  });
  r.Free();
  if (rows.BeforeFill) rows.BeforeFill(r);
  if (rows.FillRows) {
    r.Get<S>(QStringLiteral("_fill$@#"), [](S& s) { return TUtils::AlphaColorToStr(s.Fill().Color); });
    // Setting a colour also turns the fill on, which undoes _fillnone.
    r.Set<S>(QStringLiteral("_fill#@#$"),
             [](S& s, TGuiCall& c) { s.SetFillColor(TUtils::ColorToAlphaColor(c.Text(1))); });
    r.Set<S>(QStringLiteral("_fillnone#@#"), [](S& s, TGuiCall&) { s.SetFillOn(false); });
  }
  r.Get<S>(QStringLiteral("_stroke$@#"), [](S& s) { return TUtils::AlphaColorToStr(s.Stroke().Color); });
  r.Set<S>(QStringLiteral("_stroke#@#$"),
           [](S& s, TGuiCall& c) { s.SetStrokeColor(TUtils::ColorToAlphaColor(c.Text(1))); });
  // Only the switch changes, so colour, thickness and dash are still there when the stroke
  // returns.
  r.Set<S>(QStringLiteral("_strokenone#@#"), [](S& s, TGuiCall&) { s.SetStrokePart(&TShapeStroke::On, false); });
  r.Prop(QStringLiteral("_strokethickness"), kStrokeThickness);
  r.Get<S>(QStringLiteral("_strokedash@#"), [](S& s) { return StrokeDashToNum(s.Stroke().Dash); });
  // A number outside 0 to 4 is stored as Solid, so after setting 9 the getter gives 0.
  r.Set<S>(QStringLiteral("_strokedash#@#n"),
           [](S& s, TGuiCall& c) { s.SetStrokePart(&TShapeStroke::Dash, NumToStrokeDash(c.Int(1))); });
  r.Get<S>(QStringLiteral("_strokecap@#"), [](S& s) { return StrokeCapToNum(s.Stroke().Cap); });
  r.Set<S>(QStringLiteral("_strokecap#@#n"),
           [](S& s, TGuiCall& c) { s.SetStrokePart(&TShapeStroke::Cap, NumToStrokeCap(c.Int(1))); });
  r.Get<S>(QStringLiteral("_strokejoin@#"), [](S& s) { return StrokeJoinToNum(s.Stroke().Join); });
  r.Set<S>(QStringLiteral("_strokejoin#@#n"),
           [](S& s, TGuiCall& c) { s.SetStrokePart(&TShapeStroke::Join, NumToStrokeJoin(c.Int(1))); });
  // The rectangle adds its radii, corners and sides at this point.
  if (rows.AfterStroke) rows.AfterStroke(r);
  gui::PositionProps(r);
  gui::Bounds(r, QStringLiteral("_bounds#@#nnnn"), t.BoundsOneCall);
  gui::Size(r, QStringLiteral("_size#@#nn"));
  gui::Move(r, QStringLiteral("_move#@#nn"));
  gui::AlignProp(r, QStringLiteral("_align"));
  gui::MarginProps(r);
  r.Prop(QStringLiteral("_visible"), gui::Visible);
  r.Prop(QStringLiteral("_enabled"), gui::Enabled);
  r.Prop(QStringLiteral("_opacity"), gui::Opacity);
  r.Prop(QStringLiteral("_hittest"), gui::HitTest);
  r.Prop(QStringLiteral("_tag"), gui::Tag);
  r.Prop(QStringLiteral("_rotation"), gui::RotationAngle);
  gui::ParentGet(r);
  gui::ParentSet(r);
  gui::BringToFront(r);
  gui::SendToBack(r);
  gui::Invalidate(r);
  // Rests on the event list from SetupShapeFamily: nine entries get a pair, while resized, paint
  // and the drag events are marked false there and get none.
  r.Events();
  r.ClearCallbacks();
}
