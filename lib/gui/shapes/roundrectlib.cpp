/*
 * Draws a rectangle whose corner radius follows from its size, so BASIC sets only which corners
 * are rounded. StrokePath is not overridden, so the outline is the same closed figure as the area.
 */
#include "lib/gui/shapes/roundrectlib.h"

const THandleKind kRoundRectKind{"roundrect", &kShapeKind};

namespace {

// The drag-over result is left as it is; bounds are set field by field.
const TShapeTraits kTraits{
    .Word = "roundrect",
    .ReportWord = "RoundRect",
    .ErrorTexts = {"No error", "Invalid roundrect", "Invalid parent", "Invalid value", "Creation failed",
                   "Invalid callback", "Invalid color"},
    .DragOver = TEventResult::Ignored,
    .BoundsOneCall = false,
};

TGuiFamily& RoundRectFamily() { return ShapeFamily<kRoundRectKind, kTraits>(); }

}  // namespace

TBasRoundRect::TBasRoundRect() : TGuiShape(RoundRectFamily()) {}

void TBasRoundRect::SetCorners(int bits) {
  FCorners = FourBits(bits);
  ShapeChanged();
}

QPainterPath TBasRoundRect::FillPath() const {
  const QRectF r = ShapeRect();
  // Worked out on each call, so it follows every resize. At 100 x 50 with a stroke of 1 the
  // rectangle is 99 x 49 and the radius 24.5, which makes both ends half circles.
  const qreal radius = std::min(r.width(), r.height()) / 2;
  return RoundedRectPath(r, radius, radius, FCorners);
}

void RegisterRoundRectLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  using R = TBasRoundRect;
  TGuiRegistrar r(table, RoundRectFamily(), {engine, console});
  TShapeRows rows;
  // Needs no settings of its own: the shape keeps the common colours and, with no creation size
  // given, its 50 x 50.
  rows.Make = [] { return new TBasRoundRect; };
  rows.BeforeFill = [](TGuiRegistrar& r) {
    // The number truncated to 64 bits, its four lowest bits.
    r.Prop(QStringLiteral("_corners"),
           TGuiProp<R, std::int64_t>{[](R& s) { return std::int64_t(s.Corners()); },
                                     [](R& s, std::int64_t v) { s.SetCorners(int(v & 0xF)); }});
  };
  RegisterShapeRows(r, kTraits, rows);
}
