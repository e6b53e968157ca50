#include "lib/gui/shapes/pathlib.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <optional>

#include "lib/gui/shapes/pathraster.h"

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
  ++FFigureVersion;
  // Measuring how far the figure reaches walks all of it: once per turn of
  // the event loop, not once per point added.
  ShapeChangedLater();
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
  FigureChanged();
}

const TPathBounds& TBasPath::FigureBounds() const {
  if (FBoundsVersion != FFigureVersion) {
    FBounds = FData.Bounds();
    FBoundsVersion = FFigureVersion;
  }
  return FBounds;
}

QTransform TBasPath::Placement() const { return WrapTransform(FigureBounds(), FWrapMode, ShapeRect()); }

TTiles TBasPath::Tiles() const {
  if (FWrapMode != TPathWrapMode::Tile) return {};
  // Copies beyond what one picture draws are left out.
  return TilesOf(FigureBounds(), ShapeRect(), kPicturePoints / std::max<std::size_t>(1, FData.Points().size()));
}

bool TBasPath::Big() const { return FData.Points().size() * Tiles().Count > kDirectPoints; }

QRectF TBasPath::PlacedBox() const {
  if (FWrapMode == TPathWrapMode::Tile) return ShapeRect();
  const TPathBounds& b = FigureBounds();
  return Placement().mapRect(QRectF(QPointF(b.Left, b.Top), QPointF(b.Right, b.Bottom)));
}

const QPainterPath& TBasPath::Placed() const {
  const QRectF rect = ShapeRect();
  if (FPlacedVersion != FFigureVersion || FPlacedRect != rect) {
    FPlaced = WrapPath(FData.ToPainterPath(), FigureBounds(), FWrapMode, rect);
    FPlacedVersion = FFigureVersion;
    FPlacedRect = rect;
  }
  return FPlaced;
}

double TBasPath::Tolerance() const {
  // Within a fifth of a pixel at the size the figure is placed at.
  const QTransform t = Placement();
  const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
  return scale > 0 && std::isfinite(scale) ? 0.2 / scale : 0.25;
}

const std::vector<TPathPolyline>& TBasPath::Lines() const {
  const double tolerance = Tolerance();
  if (FLinesVersion == FFigureVersion && FLinesTolerance == tolerance) return FLines;
  // Every point counts: striding through them would alias a figure that
  // goes back and forth. What bounds the drawing is its resolution.
  FLines = FData.Flatten(tolerance, kPicturePoints);
  FLinesVersion = FFigureVersion;
  FLinesTolerance = tolerance;
  return FLines;
}

QPainterPath TBasPath::FillPath() const { return Placed(); }

qreal TBasPath::PaintOverflow() const {
  if (FWrapMode == TPathWrapMode::Tile) return 0.0;
  const QRectF rect = ShapeRect();
  if (FOverflowLook != Look() || FOverflowRect != rect) {
    if (!Big()) {
      FOverflow = TGuiShape::PaintOverflow();
    } else {
      // Stroking a big figure to measure it costs as much as drawing it: its
      // bounds and the thickness, which holds the miter tips too, will do.
      const qreal t = DrawnThickness();
      const QRectF drawn = PlacedBox().adjusted(-t, -t, t, t);
      const qreal w = std::max(0.0f, Width()), h = std::max(0.0f, Height());
      const qreal over = std::max({0.0, -drawn.left(), -drawn.top(), drawn.right() - w, drawn.bottom() - h});
      FOverflow = std::isfinite(over) && over > 1e-3 ? std::ceil(over) : 0.0;
    }
    FOverflowLook = Look();
    FOverflowRect = rect;
  }
  return FOverflow;
}

bool TBasPath::HitsAt(QPointF local) const {
  if (!Big()) return TGuiShape::HitsAt(local);
  // In the figure's own coordinates, linear in its points, without making
  // its stroke; with tiles, in the tile under the point and those around it.
  const std::vector<TPathPolyline>& lines = Lines();
  const QTransform place = Placement();
  const TTiles tiles = Tiles();
  const qreal half = DrawnThickness() / 2;
  auto hits = [&](QPointF offset) {
    const QTransform t = place * QTransform::fromTranslate(offset.x(), offset.y());
    bool invertible = false;
    const QTransform back = t.inverted(&invertible);
    return (invertible && InsidePolygons(lines, back.map(local))) || NearPolylines(lines, local, half, t);
  };
  if (tiles.Count == 1) return hits(QPointF());
  const QRectF rect = ShapeRect();
  const int col = int(std::floor((local.x() - rect.left()) / tiles.W)),
            row = int(std::floor((local.y() - rect.top()) / tiles.H));
  for (int j = row - 1; j <= row + 1; ++j)
    for (int i = col - 1; i <= col + 1; ++i) {
      if (i < 0 || j < 0 || i >= tiles.Cols) continue;
      const std::size_t k = std::size_t(j) * std::size_t(tiles.Cols) + std::size_t(i);
      if (k < tiles.Count && hits(tiles.Offset(k))) return true;
    }
  return false;
}

bool TBasPath::Heavy(const QTransform& device) const {
  if (Big()) return true;
  // Few points, but long edges crossing the shape again and again cost the
  // painter as much.
  const QPainterPath& placed = Placed();
  const QRectF box = device.mapRect(placed.controlPointRect());
  const int w = int(std::clamp(box.width(), 1.0, 1e5)), h = int(std::clamp(box.height(), 1.0, 1e5));
  const QList<QPolygonF> polys = placed.toSubpathPolygons(device * QTransform::fromTranslate(-box.left(), -box.top()));
  TRasterStroke stroke;
  stroke.Width = DrawnThickness() * std::sqrt(std::abs(device.determinant()));
  return RasterWork(polys, w, h, Fill().On, stroke) > kDirectWork;
}

void TBasPath::PaintContent(QPainter& p) {
  if (FData.IsEmpty() || (!Fill().On && DrawnThickness() <= 0)) {
    FPicture = {};
    return;
  }
  if (!Heavy(p.deviceTransform())) {
    FPicture = {};
    TGuiShape::PaintContent(p);
    return;
  }
  PaintPicture(p);
}

namespace {

// The polylines of a big figure for its picture, each mapped by `t` and
// thinned as it comes.
class TPictureLines final : public TPathData::TSink {
public:
  explicit TPictureLines(QList<QPolygonF>& out) : FOut(out) {}
  ~TPictureLines() { End(); }
  QTransform T;
  void Begin(QPointF at) override {
    End();
    FFirst = at;
    FThin.emplace(FPoly, 0.25);
    FThin->Add(T.map(at));
  }
  void Add(QPointF p) override { FThin->Add(T.map(p)); }
  void Close() override {
    Add(FFirst);
    End();
  }

private:
  void End() {
    if (FThin && FThin->Finish()) FOut << std::move(FPoly);
    FThin.reset();
  }
  QList<QPolygonF>& FOut;
  QPolygonF FPoly;
  QPointF FFirst;
  std::optional<TThinLine> FThin;
};

// The tiles of a big figure that reach into the picture.
std::vector<std::size_t> ShownTiles(const QRectF& figureBox, const QTransform& place, const TTiles& tiles,
                                    const QTransform& toPicture, const QRectF& picture) {
  if (tiles.Count == 1) return {0};
  // The tiles form a grid: the columns and rows under the picture.
  bool invertible = false;
  const QRectF inLocal = toPicture.inverted(&invertible).mapRect(picture);
  const QRectF first = place.mapRect(figureBox);
  if (!invertible) return {};
  auto range = [](qreal from, qreal to, qreal start, qreal size, int count) {
    const double lo = std::floor((from - start) / size) - 1, hi = std::ceil((to - start) / size) + 1;
    return std::pair<int, int>(int(std::clamp(lo, 0.0, double(count))), int(std::clamp(hi, 0.0, double(count))));
  };
  const auto [c0, c1] = range(inLocal.left(), inLocal.right(), first.left(), tiles.W, tiles.Cols);
  const auto [r0, r1] = range(inLocal.top(), inLocal.bottom(), first.top(), tiles.H, tiles.Rows);
  std::vector<std::size_t> shown;
  for (int j = r0; j < r1; ++j)
    for (int i = c0; i < c1; ++i) {
      const std::size_t k = std::size_t(j) * std::size_t(tiles.Cols) + std::size_t(i);
      if (k < tiles.Count) shown.push_back(k);
    }
  return shown;
}

}  // namespace

void TBasPath::PaintPicture(QPainter& p) const {
  // Whole pixels of translation move the picture, they do not make it anew.
  QTransform device = p.deviceTransform();
  const QPointF whole(std::floor(device.dx()), std::floor(device.dy()));
  if (!std::isfinite(whole.x()) || !std::isfinite(whole.y())) return;
  device.setMatrix(device.m11(), device.m12(), device.m13(), device.m21(), device.m22(), device.m23(),
                   device.dx() - whole.x(), device.dy() - whole.y(), device.m33());
  const bool big = Big();
  // What can show: the widget, where the figure is.
  const qreal reach = DrawnThickness() + 1;
  QRectF local = (big ? PlacedBox() : Placed().controlPointRect()).adjusted(-reach, -reach, reach, reach);
  if (const QWidget* w = Widget()) {
    bool invertible = false;
    const QTransform toLocal = LocalToWidget().inverted(&invertible);
    if (invertible) local &= toLocal.mapRect(QRectF(w->rect()));
  }
  const QRectF box = device.mapRect(local);
  if (!(box.width() > 0 && box.height() > 0) || !std::isfinite(box.width()) || !std::isfinite(box.height())) return;
  const QRect area = box.toAlignedRect();
  const QRectF rect = ShapeRect();
  if (!FPicture.Valid || FPicture.Look != Look() || FPicture.Device != device || FPicture.Area != area ||
      FPicture.Rect != rect) {
    const double pixels = double(area.width()) * area.height();
    qreal scale = pixels > kPicturePixels ? std::sqrt(kPicturePixels / pixels) : 1.0;
    const QPen pen = StrokePen();
    const qreal unit = std::sqrt(std::abs(device.determinant()));
    TRasterStroke stroke;
    stroke.RoundJoins = pen.joinStyle() == Qt::RoundJoin;
    stroke.RoundCaps = pen.capStyle() == Qt::RoundCap;
    const TPathBounds& b = FigureBounds();
    const QRectF figureBox(QPointF(b.Left, b.Top), QPointF(b.Right, b.Bottom));
    QList<QPolygonF> polys;
    int w = 0, h = 0;
    // At most two tries: the work measured at full resolution sets the
    // resolution that keeps it within bounds.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const QTransform toPicture =
          device * QTransform::fromTranslate(-area.left(), -area.top()) * QTransform::fromScale(scale, scale);
      w = std::max(1, int(std::ceil(area.width() * scale)));
      h = std::max(1, int(std::ceil(area.height() * scale)));
      stroke.Width = DrawnThickness() * unit * scale;
      if (big) {
        polys.clear();
        const TTiles tiles = Tiles();
        const QTransform place = Placement();
        TPictureLines sink(polys);
        if (tiles.Count == 1) {
          // Straight from the points: a figure of millions of points is
          // seldom more than a few thousand at the picture's resolution.
          sink.T = place * toPicture;
          FData.FlattenInto(Tolerance(), kPicturePoints, sink);
        } else {
          // Few points (the tiles' budget): cut once, placed per tile.
          const QRectF shows = QRectF(0, 0, w, h).adjusted(-stroke.Width, -stroke.Width, stroke.Width, stroke.Width);
          for (std::size_t k : ShownTiles(figureBox, place, tiles, toPicture, shows)) {
            const QPointF o = tiles.Offset(k);
            sink.T = place * QTransform::fromTranslate(o.x(), o.y()) * toPicture;
            for (const TPathPolyline& line : Lines()) {
              sink.Begin(line.Points.front());
              for (std::size_t i = 1; i < line.Points.size(); ++i) sink.Add(line.Points[i]);
            }
          }
        }
      } else {
        polys = Placed().toSubpathPolygons(toPicture);
        ThinPolygons(polys, 0.25);
      }
      stroke.Dashes.clear();
      if (pen.style() != Qt::SolidLine)
        for (qreal d : pen.dashPattern()) stroke.Dashes.push_back(d * std::max<qreal>(stroke.Width, 1));
      const double work = RasterWork(polys, w, h, Fill().On, stroke);
      if (work <= kPictureWork || attempt == 1) break;
      scale *= std::max(1.0 / 64, kPictureWork / work);
    }
    FPicture.Image = RasteriseFigure(polys, w, h, Fill().Color, Fill().On, Stroke().Color, stroke);
    FPicture.Look = Look();
    FPicture.Device = device;
    FPicture.Area = area;
    FPicture.Rect = rect;
    FPicture.Scale = scale;
    FPicture.Valid = true;
  }
  // Picture pixels to device pixels, then back through what the painter
  // adds to its world transform on the way to the device.
  bool invertible = false;
  const QTransform base = p.worldTransform().inverted(&invertible) * p.deviceTransform();
  if (!invertible) return;
  const QTransform place = QTransform::fromScale(1 / FPicture.Scale, 1 / FPicture.Scale) *
                           QTransform::fromTranslate(FPicture.Area.left() + whole.x(), FPicture.Area.top() + whole.y());
  p.save();
  p.setWorldTransform(place * base.inverted());
  p.setRenderHint(QPainter::SmoothPixmapTransform, FPicture.Scale < 1);
  p.drawImage(QPointF(0, 0), FPicture.Image);
  p.restore();
}

QTransform WrapTransform(const TPathBounds& b, TPathWrapMode mode, const QRectF& area) {
  QTransform t;
  if (mode == TPathWrapMode::Original) return t;
  if (mode == TPathWrapMode::Tile) return QTransform::fromTranslate(area.left() - b.Left, area.top() - b.Top);
  const qreal bw = b.Width(), bh = b.Height();
  qreal sx = bw > 0 ? area.width() / bw : 1, sy = bh > 0 ? area.height() / bh : 1;
  if (mode == TPathWrapMode::Fit) {
    const qreal s = bw > 0 && bh > 0 ? std::min(sx, sy) : bw > 0 ? sx : sy;
    sx = sy = s;
  }
  // Centre on centre: with Stretch the bounds land on the area exactly.
  t.translate(area.center().x(), area.center().y());
  t.scale(sx, sy);
  t.translate(-(qreal(b.Left) + b.Right) / 2, -(qreal(b.Top) + b.Bottom) / 2);
  return t;
}

TTiles TilesOf(const TPathBounds& b, const QRectF& area, std::size_t budget) {
  TTiles tiles;
  tiles.W = b.Width();
  tiles.H = b.Height();
  if (!(tiles.W > 0 && tiles.H > 0)) return tiles;
  tiles.Cols = int(std::clamp(std::ceil(area.width() / tiles.W), 1.0, 4096.0));
  tiles.Rows = int(std::clamp(std::ceil(area.height() / tiles.H), 1.0, 4096.0));
  tiles.Count = std::clamp<std::size_t>(std::size_t(tiles.Cols) * std::size_t(tiles.Rows), 1, std::max<std::size_t>(1, budget));
  return tiles;
}

QPainterPath WrapPath(const QPainterPath& figure, const TPathBounds& b, TPathWrapMode mode, const QRectF& area) {
  if (figure.isEmpty() || mode == TPathWrapMode::Original) return figure;
  const QTransform t = WrapTransform(b, mode, area);
  // Point by point: mapping a whole path of many elements at once costs
  // the platform far more than once through them.
  QPainterPath placed = figure;
  for (int i = 0; i < placed.elementCount(); ++i) {
    const QPainterPath::Element e = placed.elementAt(i);
    const QPointF p = t.map(QPointF(e.x, e.y));
    placed.setElementPositionAt(i, p.x(), p.y());
  }
  if (mode != TPathWrapMode::Tile) return placed;
  // Copies beyond a fixed number of path elements in all are left out: a
  // tiny figure in a large shape would otherwise cost without bound.
  const TTiles tiles = TilesOf(b, area, std::size_t(std::max(1, (1 << 20) / std::max(1, figure.elementCount()))));
  if (tiles.Count == 1) return placed;
  QPainterPath out;
  out.setFillRule(figure.fillRule());
  for (std::size_t k = 0; k < tiles.Count; ++k) out.addPath(placed.translated(tiles.Offset(k)));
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
