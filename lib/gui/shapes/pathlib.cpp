#include "lib/gui/shapes/pathlib.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

const THandleKind kPathKind{"path", &kShapeKind};

namespace {

const TShapeTraits kTraits{
    .Word = "path",
    .ReportWord = "Path",
    .ErrorTexts = {"No error", "Invalid path", "Invalid parent", "Invalid value", "Create failed",
                   "Invalid callback", "Invalid color", "Invalid path data"},
    .Wheel = TEventResult::HandledAlways,
    .DragOver = TEventResult::DragCopyAlways,
    .BoundsOneCall = false,
    .SizeCells = false,
    .PaintCells = false,
    .Int = TIntRule::HalfEven,
    .HandlerNeedsEngine = false,
};

constexpr int kDataErrorCode = 7;

// The point in arguments i and i + 1.
QPointF Point(const TGuiCall& c, std::size_t i) { return {c.Single(i), c.Single(i + 1)}; }

TGuiFamily& PathFamily() { return ShapeFamily<kPathKind, kTraits>(); }

}  // namespace

TPathWrapMode NumToPathWrapMode(int n) {
  return n == 0 || n == 1 || n == 3 ? TPathWrapMode(n) : TPathWrapMode::Stretch;
}

// ---------------------------------------------------------------- TBasPath

// The frame's stroke (opaque black, thickness 1) with an opaque white fill.
TBasPath::TBasPath() : TGuiShape(PathFamily()) { SetFillColor(0xFFFFFFFF); }

void TBasPath::FigureChanged() {
  FFigureValid = false;
  ShapeChanged();
}

bool TBasPath::SetDataText(const QString& text, QString* error) {
  bool ok = false;
  Edit([&](TPathData& d) { ok = d.SetText(text, error); });
  return ok;
}

void TBasPath::SmoothCurveTo(QPointF c2, QPointF end) {
  Edit([&](TPathData& d) {
    const auto& pts = d.Points();
    QPointF c1 = c2;
    if (pts.size() > 2) {
      const TPathPoint& before = pts[pts.size() - 2];
      c1 = d.LastPoint() * 2 - QPointF(before.X, before.Y);
    }
    d.CurveTo(c1, c2, end);
  });
}

void TBasPath::SetWrapMode(TPathWrapMode m) {
  FWrapMode = m;
  ShapeChanged();
}

QPainterPath TBasPath::FillPath() const {
  if (!FFigureValid) {
    FFigure = FData.ToPainterPath();
    FFigureBounds = FData.Bounds();
    FFigureValid = true;
  }
  return WrapPath(FFigure, FFigureBounds, FWrapMode, ShapeRect());
}

QPainterPath WrapPath(const QPainterPath& figure, const TPathBounds& b, TPathWrapMode mode, const QRectF& area) {
  if (figure.isEmpty() || mode == TPathWrapMode::Original) return figure;
  const qreal bw = b.Width(), bh = b.Height();
  if (mode == TPathWrapMode::Tile) {
    const QPainterPath tile = figure.translated(area.left() - b.Left, area.top() - b.Top);
    if (!(bw > 0 && bh > 0)) return tile;
    // Copies beyond a fixed number of path elements in all are left out:
    // a tiny figure in a large shape would otherwise cost without bound.
    const int budget = std::max(1, (1 << 20) / std::max(1, figure.elementCount()));
    const int cols = int(std::clamp(std::ceil(area.width() / bw), 1.0, 4096.0));
    const int rows = int(std::clamp(std::ceil(area.height() / bh), 1.0, 4096.0));
    QPainterPath out;
    out.setFillRule(figure.fillRule());
    int placed = 0;
    for (int j = 0; j < rows && placed < budget; ++j)
      for (int i = 0; i < cols && placed < budget; ++i, ++placed) out.addPath(tile.translated(i * bw, j * bh));
    return out;
  }
  qreal sx = bw > 0 ? area.width() / bw : 1, sy = bh > 0 ? area.height() / bh : 1;
  if (mode == TPathWrapMode::Fit) {
    const qreal s = bw > 0 && bh > 0 ? std::min(sx, sy) : bw > 0 ? sx : sy;
    sx = sy = s;
  }
  // Centre on centre: with Stretch the bounds land on the area exactly.
  QTransform t;
  t.translate(area.center().x(), area.center().y());
  t.scale(sx, sy);
  t.translate(-(qreal(b.Left) + b.Right) / 2, -(qreal(b.Top) + b.Bottom) / 2);
  QPainterPath out = t.map(figure);
  out.setFillRule(figure.fillRule());
  return out;
}

// ------------------------------------------------------------ registration

void RegisterPathLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  using P = TBasPath;
  TGuiRegistrar r(table, PathFamily(), {engine, console});
  TShapeRows rows;
  rows.Make = [] { return new TBasPath; };
  rows.BeforeFill = [](TGuiRegistrar& r) {
    // A change of the figure with the call's arguments.
    auto edit = [&r](const char* suffix, void (*change)(TPathData&, TGuiCall&)) {
      r.Set<P>(QString::fromLatin1(suffix),
               [change](P& s, TGuiCall& c) { s.Edit([&](TPathData& d) { change(d, c); }); });
    };
    r.Get<P>(QStringLiteral("_data$@#"), [](P& s) { return s.Data().ToText(); });
    r.Set<P>(QStringLiteral("_data#@#$"), [](P& s, TGuiCall& c) {
      QString error;
      if (!s.SetDataText(c.Text(1), &error)) c.Fail(kDataErrorCode, error);
    });
    edit("_moveto#@#nn", [](TPathData& d, TGuiCall& c) { d.MoveTo(Point(c, 1)); });
    edit("_lineto#@#nn", [](TPathData& d, TGuiCall& c) { d.LineTo(Point(c, 1)); });
    edit("_hlineto#@#n", [](TPathData& d, TGuiCall& c) { d.HLineTo(c.Single(1)); });
    edit("_vlineto#@#n", [](TPathData& d, TGuiCall& c) { d.VLineTo(c.Single(1)); });
    edit("_curveto#@#nnnnnn",
         [](TPathData& d, TGuiCall& c) { d.CurveTo(Point(c, 1), Point(c, 3), Point(c, 5)); });
    r.Set<P>(QStringLiteral("_smoothcurveto#@#nnnn"),
             [](P& s, TGuiCall& c) { s.SmoothCurveTo(Point(c, 1), Point(c, 3)); });
    edit("_quadcurveto#@#nnnn", [](TPathData& d, TGuiCall& c) { d.QuadCurveTo(Point(c, 1), Point(c, 3)); });
    edit("_closepath#@#", [](TPathData& d, TGuiCall&) { d.ClosePath(); });
    edit("_clear#@#", [](TPathData& d, TGuiCall&) { d.Clear(); });
    // Right and bottom are summed in double before they become single.
    edit("_addrectangle#@#nnnnnn", [](TPathData& d, TGuiCall& c) {
      d.AddRectangle(c.Single(1), c.Single(2), gui::ToSingle(c.Num(1) + c.Num(3)),
                     gui::ToSingle(c.Num(2) + c.Num(4)), c.Single(5), c.Single(6));
    });
    edit("_addellipse#@#nnnn", [](TPathData& d, TGuiCall& c) {
      d.AddEllipse(c.Single(1), c.Single(2), gui::ToSingle(c.Num(1) + c.Num(3)), gui::ToSingle(c.Num(2) + c.Num(4)));
    });
    edit("_addarc#@#nnnnnn", [](TPathData& d, TGuiCall& c) {
      d.AddArc(Point(c, 1), c.Single(3), c.Single(4), c.Single(5), c.Single(6));
    });
    edit("_scale#@#nn",
         [](TPathData& d, TGuiCall& c) { d.ApplyMatrix(TPathMatrix::Scaling(c.Single(1), c.Single(2))); });
    edit("_translate#@#nn",
         [](TPathData& d, TGuiCall& c) { d.ApplyMatrix(TPathMatrix::Translation(c.Single(1), c.Single(2))); });
    // Degrees to radians in double, then the angle in single precision.
    edit("_rotate#@#n", [](TPathData& d, TGuiCall& c) {
      d.ApplyMatrix(TPathMatrix::Rotation(gui::ToSingle(c.Num(1) * 0.017453292519943295)));
    });
    r.Get<P>(QStringLiteral("_pointcount@#"), [](P& s) { return s.Data().Count(); });
    r.Get<P>(QStringLiteral("_lastx@#"), [](P& s) { return float(s.Data().LastPoint().x()); });
    r.Get<P>(QStringLiteral("_lasty@#"), [](P& s) { return float(s.Data().LastPoint().y()); });
    r.Get<P>(QStringLiteral("_boundsx@#"), [](P& s) { return s.Data().Bounds().Left; });
    r.Get<P>(QStringLiteral("_boundsy@#"), [](P& s) { return s.Data().Bounds().Top; });
    r.Get<P>(QStringLiteral("_boundswidth@#"), [](P& s) { return s.Data().Bounds().Width(); });
    r.Get<P>(QStringLiteral("_boundsheight@#"), [](P& s) { return s.Data().Bounds().Height(); });
    r.Prop(QStringLiteral("_wrapmode"),
           TGuiProp<P, int>{[](P& s) { return PathWrapModeToNum(s.WrapMode()); },
                            [](P& s, int v) { s.SetWrapMode(NumToPathWrapMode(v)); }});
  };
  RegisterShapeRows(r, kTraits, rows);
}
