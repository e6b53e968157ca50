/*
 * Draws the largest circle that fits the bounds, centred in them, and registers its built-ins. The
 * square is worked out anew from the current bounds whenever the path is asked for.
 */
#include "lib/gui/shapes/circlelib.h"

const THandleKind kCircleKind{"circle", &kShapeKind};

namespace {

const TShapeTraits kTraits{
    .Word = "circle",
    .ReportWord = "Circle",
    .ErrorTexts = {"No error", "Invalid circle", "Invalid parent", "Invalid value", "Creation failed",
                   "Invalid callback", "Invalid color"},
};

TGuiFamily& CircleFamily() { return ShapeFamily<kCircleKind, kTraits>(); }

}  // namespace

TBasCircle::TBasCircle() : TGuiShape(CircleFamily()) {}

QRectF CenteredSquare(const QRectF& r) {
  const qreal d = std::min(r.width(), r.height());
  // Bounds 100 wide and 40 high from 0, 0 give d = 40 and a square at 30, 0.
  return {r.center().x() - d / 2, r.center().y() - d / 2, d, d};
}

QPainterPath TBasCircle::FillPath() const {
  QPainterPath path;
  path.addEllipse(CenteredSquare(ShapeRect()));
  return path;
}

void RegisterCircleLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, CircleFamily(), {engine, console});
  RegisterShapeRows(r, kTraits, {.Make = [] { return new TBasCircle; }});
}
