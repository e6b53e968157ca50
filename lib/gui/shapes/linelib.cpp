#include "lib/gui/shapes/linelib.h"

#include <QPainterPathStroker>
#include <cmath>

const THandleKind kLineKind{"line", &kShapeKind};

namespace {

// Lines round numbers half to even, always hand out Copy on a drag over,
// pass themselves alone with resizes and paints, and call their handlers
// on the name alone.
const TShapeTraits kTraits{
    .Word = "line",
    .ReportWord = "Line",
    .ErrorTexts = {"No error", "Invalid line", "Invalid parent", "Invalid value", "Create failed",
                   "Invalid callback", "Invalid color"},
    .DragOver = TEventResult::DragCopyAlways,
    .BoundsOneCall = false,
    .SizeCells = false,
    .PaintCells = false,
    .Int = TIntRule::HalfEven,
    .HandlerNeedsEngine = false,
};

// Half the width of the band around a line that takes a hit.
constexpr qreal kHitSlop = 3;

TGuiFamily& LineFamily() { return ShapeFamily<kLineKind, kTraits>(); }

}  // namespace

TBasLine::TBasLine() : TGuiShape(LineFamily()) {}

void TBasLine::SetLineType(TLineType t) {
  FType = t;
  ShapeChanged();
}

QPainterPath TBasLine::StrokePath() const {
  const QRectF r = ShapeRect();
  QPainterPath path;
  path.moveTo(r.topLeft());
  switch (FType) {
    case TLineType::Diagonal: path.lineTo(r.bottomRight()); break;
    case TLineType::Top: path.lineTo(r.topRight()); break;
    case TLineType::Left: path.lineTo(r.bottomLeft()); break;
  }
  return path;
}

bool TBasLine::HitsAt(QPointF local) const {
  const float t = Stroke().Thickness;
  QPainterPathStroker stroker;
  stroker.setWidth(std::max(std::isfinite(t) ? qreal(t) : 0.0, 2 * kHitSlop));
  stroker.setCapStyle(Qt::FlatCap);
  return stroker.createStroke(StrokePath()).contains(local);
}

qreal TBasLine::PaintOverflow() const {
  const float t = Stroke().Thickness;
  return std::max(std::isfinite(t) ? qreal(t) / 2 : 0.0, kHitSlop) + 1;
}

void RegisterLineLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  using L = TBasLine;
  TGuiRegistrar r(table, LineFamily(), {engine, console});
  TShapeRows rows;
  rows.Make = [] { return new TBasLine; };
  rows.FillRows = false;
  rows.BeforeFill = [](TGuiRegistrar& r) {
    r.Prop(QStringLiteral("_linetype"), TGuiProp<L, int>{[](L& s) { return LineTypeToNum(s.LineType()); },
                                                         [](L& s, int v) { s.SetLineType(NumToLineType(v)); }});
  };
  RegisterShapeRows(r, kTraits, rows);
}
