#include "lib/gui/shapes/ellipselib.h"

const THandleKind kEllipseKind{"ellipse", &kShapeKind};

namespace {

// Ellipses carry no drag events, let a failure inside a built-in end the
// run, set their bounds field by field and pass nothing with a paint.
const TShapeTraits kTraits{
    .Word = "ellipse",
    .ReportWord = "Ellipse",
    .ErrorTexts = {"No error", "Invalid ellipse", "Invalid parent", "Invalid value", "Creation failed",
                   "Invalid callback", "Invalid color"},
    .Fail = TFailRule::Raise,
    .DragEvents = false,
    .BoundsOneCall = false,
    .PaintCells = false,
};

TGuiFamily& EllipseFamily() { return ShapeFamily<kEllipseKind, kTraits>(); }

}  // namespace

TBasEllipse::TBasEllipse() : TGuiShape(EllipseFamily()) {}

QPainterPath TBasEllipse::FillPath() const {
  QPainterPath path;
  path.addEllipse(ShapeRect());
  return path;
}

void RegisterEllipseLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, EllipseFamily(), {engine, console});
  RegisterShapeRows(r, kTraits, {.Make = [] { return new TBasEllipse; }});
}
