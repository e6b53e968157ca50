#include "lib/gui/shapes/pielib.h"

const THandleKind kPieKind{"pie", &kShapeKind};

namespace {

// Pies keep an error until it is cleared, created or freed away, check with
// two texts each, and pass themselves alone with resizes and paints.
const TShapeTraits kTraits{
    .Word = "pie",
    .ReportWord = "Pie",
    .ErrorTexts = {"No error", "Invalid pie", "Invalid parent", "Invalid value", "Creation failed",
                   "Invalid callback", "Invalid color"},
    .DragOver = TEventResult::DragCopy,
    .TwoTextChecks = true,
    .ClearOnCheck = false,
    .SizeCells = false,
    .PaintCells = false,
};

TGuiFamily& PieFamily() { return ShapeFamily<kPieKind, kTraits>(); }

}  // namespace

TBasPie::TBasPie() : TAngleShape(PieFamily()) {}

QPainterPath TBasPie::FillPath() const {
  return PiePath(ShapeRect(), StartAngle(), double(EndAngle()) - double(StartAngle()));
}

void RegisterPieLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, PieFamily(), {engine, console});
  RegisterShapeRows(r, kTraits, {.Make = [] { return new TBasPie; }, .BeforeFill = AngleRows});
}
