/*
 * Draws rectangles with a choice of rounded corners and of drawn sides, and offers them to BASIC
 * programs. The setters store a number and call ShapeChanged; FillPath and StrokePath build the
 * figure anew from the stored numbers each time they are called. The area stays closed whatever
 * the sides are, while RectSidesPath may break the outline into open lines. The constructor and
 * RegisterRectangleLib share one family object, set up on first use.
 */
#include "lib/gui/shapes/rectanglelib.h"

const THandleKind kRectangleKind{"rectangle", &kShapeKind};

namespace {

const TShapeTraits kTraits{
    .Word = "rectangle",
    .ReportWord = "Rectangle",
    .MessagePrefix = "rect",
    .ErrorTexts = {"No error", "Invalid or nil rectangle", "Invalid parent control", "Invalid value",
                   "Rectangle creation failed", "Invalid callback function", "Invalid color value"},
    .UnknownWithCode = true,
    .Wheel = TEventResult::Handled,
    .DragOver = TEventResult::DragMove,
};

TGuiFamily& RectangleFamily() {
  static TGuiFamily f("rectangle", kRectangleKind);
  // The comma expression runs the setup and yields true; being static, it runs once, after f
  // exists and before a caller gets it.
  static const bool ready = (SetupShapeFamily(f, kTraits), true);
  (void)ready;
  return f;
}

}  // namespace

// ----------------------------------------------------------- TBasRectangle

TBasRectangle::TBasRectangle() : TGuiShape(RectangleFamily()) {}

// Kept as given and limited only when drawn: on a shape 100 wide with a stroke of 1, a radius of
// 80 draws as 49.5, and as more once the shape is widened.
void TBasRectangle::SetXRadius(float r) {
  FXRadius = r;
  ShapeChanged();
}

void TBasRectangle::SetYRadius(float r) {
  FYRadius = r;
  ShapeChanged();
}

void TBasRectangle::SetCorners(int bits) {
  FCorners = FourBits(bits);
  ShapeChanged();
}

void TBasRectangle::SetSides(int bits) {
  FSides = FourBits(bits);
  ShapeChanged();
}

// The sides play no part here, so the filled area stays whole beside an undrawn side.
QPainterPath TBasRectangle::FillPath() const { return RoundedRectPath(ShapeRect(), FXRadius, FYRadius, FCorners); }

QPainterPath TBasRectangle::StrokePath() const {
  return RectSidesPath(ShapeRect(), FXRadius, FYRadius, FCorners, FSides);
}

QPainterPath RectSidesPath(const QRectF& r, qreal rx, qreal ry, int corners, int sides) {
  sides = FourBits(sides);
  if (sides == 0xF) return RoundedRectPath(r, rx, ry, corners);
  QPainterPath path;
  // Has to leave before the search for a start below, which would find no drawn piece and never
  // end. The full set, which has no gap to find, has already left above.
  if (sides == 0) return path;
  const QSizeF rad = CornerRadius(r, rx, ry);
  auto radius = [&](int bit) { return corners & bit ? rad : QSizeF(0, 0); };
  const QSizeF tl = radius(rcTopLeft), tr = radius(rcTopRight), bl = radius(rcBottomLeft), br = radius(rcBottomRight);
  const qreal l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
  // The outline clockwise from the top left, as eight pieces: each side and
  // the corner after it. A corner goes with either side next to it.
  struct TPiece {
    int Sides;
    QPointF From, To;
    QRectF Arc;  // empty: a straight piece
    qreal Start;
  };
  // Arc is the box of the whole ellipse, hence twice the radii. Start counts degrees
  // counterclockwise from three o'clock, and the sweep of -90 runs clockwise from From to To.
  const TPiece pieces[8] = {
      {rsTop, {l + tl.width(), t}, {rt - tr.width(), t}, {}, 0},
      {rsTop | rsRight, {rt - tr.width(), t}, {rt, t + tr.height()},
       {rt - 2 * tr.width(), t, 2 * tr.width(), 2 * tr.height()}, 90},
      {rsRight, {rt, t + tr.height()}, {rt, b - br.height()}, {}, 0},
      {rsRight | rsBottom, {rt, b - br.height()}, {rt - br.width(), b},
       {rt - 2 * br.width(), b - 2 * br.height(), 2 * br.width(), 2 * br.height()}, 0},
      {rsBottom, {rt - br.width(), b}, {l + bl.width(), b}, {}, 0},
      {rsBottom | rsLeft, {l + bl.width(), b}, {l, b - bl.height()},
       {l, b - 2 * bl.height(), 2 * bl.width(), 2 * bl.height()}, 270},
      {rsLeft, {l, b - bl.height()}, {l, t + tl.height()}, {}, 0},
      {rsLeft | rsTop, {l, t + tl.height()}, {l + tl.width(), t}, {l, t, 2 * tl.width(), 2 * tl.height()}, 180},
  };
  // Indexes run past 7 and wrap, so start + 7 is the piece before start. With top and left drawn
  // (3), pieces 5, 6, 7, 0 and 1 count; the search stops at 5, and the five make one line.
  auto drawn = [&](int i) { return (pieces[i % 8].Sides & sides) != 0; };
  // Start after a gap, so a line across the start point stays one line.
  int start = 0;
  while (!(drawn(start) && !drawn(start + 7))) ++start;
  bool open = false;
  for (int i = start; i < start + 8; ++i) {
    if (!drawn(i)) {
      open = false;
      continue;
    }
    const TPiece& p = pieces[i % 8];
    // Only the first piece after a gap moves the pen; the next ones continue the line, so the
    // stroker joins them instead of capping each.
    if (!open) path.moveTo(p.From);
    open = true;
    // A square corner adds no length: a zero-length piece would give the
    // stroker a join without a direction.
    if (!p.Arc.isEmpty()) path.arcTo(p.Arc, p.Start, -90);
    else if (p.From != p.To) path.lineTo(p.To);
  }
  return path;
}

// ------------------------------------------------------------ registration

void RegisterRectangleLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  using R = TBasRectangle;
  TGuiRegistrar r(table, RectangleFamily(), {engine, console});
  TShapeRows rows;
  rows.Make = [] {
    auto* s = new TBasRectangle;
    s->SetAlign(TAlignLayout::None);
    s->SetFillColor(0xFFFFFFFF);
    s->SetStrokeColor(0xFF000000);
    s->SetStrokePart(&TShapeStroke::Thickness, 1.0f);
    return s;
  };
  // Only the creator without numbers uses this size; the object itself starts at 50 x 50.
  rows.CreateWidth = 100;
  rows.CreateHeight = 100;
  rows.AfterStroke = [](TGuiRegistrar& r) {
    AnimatedProp(r, QStringLiteral("_xradius"), "XRadius",
                 TGuiProp<R, float>{[](R& s) { return s.XRadius(); }, [](R& s, float v) { s.SetXRadius(v); }});
    AnimatedProp(r, QStringLiteral("_yradius"), "YRadius",
                 TGuiProp<R, float>{[](R& s) { return s.YRadius(); }, [](R& s, float v) { s.SetYRadius(v); }});
    // Sets the radii, not the set of corners. If either is 0, all corners are drawn square.
    r.Set<R>(QStringLiteral("_corners#@#nn"), [](R& s, TGuiCall& c) {
      s.SetXRadius(c.Single(1));
      s.SetYRadius(c.Single(2));
    });
    // Bit sets: the number truncated to 64 bits, its four lowest bits.
    r.Prop(QStringLiteral("_sides"),
           TGuiProp<R, std::int64_t>{[](R& s) { return std::int64_t(s.Sides()); },
                                     [](R& s, std::int64_t v) { s.SetSides(int(v & 0xF)); }});
    // Masked before the cast, so a number beyond 32 bits still gives its lowest four.
    r.Prop(QStringLiteral("_cornersflags"),
           TGuiProp<R, std::int64_t>{[](R& s) { return std::int64_t(s.Corners()); },
                                     [](R& s, std::int64_t v) { s.SetCorners(int(v & 0xF)); }});
  };
  RegisterShapeRows(r, kTraits, rows);
}
