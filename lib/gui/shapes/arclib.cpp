/*
 * Draws an open arc as the outline and the same arc closed for the fill, and registers the
 * built-ins that make and drive such shapes for BASIC.
 */
#include "lib/gui/shapes/arclib.h"

const THandleKind kArcKind{"arc", &kShapeKind};

namespace {

const TShapeTraits kTraits{
    .Word = "arc",
    .ReportWord = "Arc",
    .ErrorTexts = {"No error", "Invalid arc", "Invalid parent", "Invalid value", "Creation failed",
                   "Invalid callback", "Invalid color"},
    .BoundsOneCall = false,
};

TGuiFamily& ArcFamily() { return ShapeFamily<kArcKind, kTraits>(); }

}  // namespace

TBasArc::TBasArc() : TAngleShape(ArcFamily()) { SetFillOn(false); }

QPainterPath TBasArc::StrokePath() const { return ArcPath(ShapeRect(), StartAngle(), EndAngle()); }

QPainterPath TBasArc::FillPath() const {
  // Closing works on a copy, so the chord bounds the fill and StrokePath stays open.
  QPainterPath path = StrokePath();
  path.closeSubpath();  // the chord
  return path;
}

void RegisterArcLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, ArcFamily(), {engine, console});
  RegisterShapeRows(r, kTraits, {.Make = [] { return new TBasArc; }, .BeforeFill = AngleRows});
}
