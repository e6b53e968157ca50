#pragma once
// Paths of BASIC programs: a shape that paints the figure of its path data
// (lib/gui/frame/pathdata.h), built from SVG path text or drawing
// operations, placed in the shape by its wrap mode.

#include "lib/gui/frame/pathdata.h"
#include "lib/gui/shapes/shapecommon.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kPathKind;

enum class TPathWrapMode : std::uint8_t { Original, Fit, Stretch, Tile };

// 0 Original, 1 Fit, 3 Tile; every other number Stretch.
TPathWrapMode NumToPathWrapMode(int n);
inline int PathWrapModeToNum(TPathWrapMode m) { return int(m); }

// The copies of a tiled figure: a grid from the area's top left, row by
// row, as many as cover the area up to a budget (always the first).
struct TTiles {
  int Cols = 1, Rows = 1;
  std::size_t Count = 1;
  qreal W = 0, H = 0;  // a tile's size
  QPointF Offset(std::size_t k) const { return {qreal(k % std::size_t(Cols)) * W, qreal(k / std::size_t(Cols)) * H}; }
};
TTiles TilesOf(const TPathBounds& b, const QRectF& area, std::size_t budget);

class TBasPath : public TGuiShape {
public:
  // An empty path, stretched into the shape.
  TBasPath();
  QString ClassName() const override { return QStringLiteral("TBasPath"); }

  const TPathData& Data() const { return FData; }
  // Every change of the figure goes through here and repaints (at the next
  // turn of the event loop), also when the change throws part-way.
  template <class F>
  void Edit(F&& change) {
    struct TRepaint {
      TBasPath* P;
      ~TRepaint() { P->FigureChanged(); }
    } repaint{this};
    change(FData);
  }
  // False with the reason when the text is rejected; the points read
  // before the fault stay.
  bool SetDataText(const QString& text, QString* error);
  // A cubic curve whose first control point mirrors the point before the
  // current one about it; while the path holds at most two points, the
  // given second control point.
  void SmoothCurveTo(QPointF c2, QPointF end);

  TPathWrapMode WrapMode() const { return FWrapMode; }
  void SetWrapMode(TPathWrapMode m);

  // The figure as the wrap mode places it in the shape.
  QPainterPath FillPath() const override;
  // Tiles end at the bounds; the other modes reach as far as they draw.
  qreal PaintOverflow() const override;
  bool HitsAt(QPointF local) const override;
  // A figure the painter draws quickly is drawn as it is; a bigger one is
  // drawn once per change into a picture of what can show, at a resolution
  // that bounds the work, and the picture is drawn after that.
  void PaintContent(QPainter& painter) override;

  // More points placed than this (tiles count) make a big figure: drawn,
  // measured and hit-tested from the figure cut into polylines once per
  // change, never through the painter's path.
  static constexpr std::size_t kDirectPoints = 4096;
  // A small figure whose edges cross more pixels than this is drawn into
  // a picture too.
  static constexpr double kDirectWork = 500000;
  // The most work (edges and the pixels they cross) one making of the
  // picture takes: beyond it the picture is made at a lower resolution.
  static constexpr double kPictureWork = 2e7;
  // Curve pieces beyond this many become their chords, and tiles beyond
  // this many points are left out, when a big figure is drawn.
  static constexpr std::size_t kPicturePoints = 500000;
  // The most pixels the picture has.
  static constexpr double kPicturePixels = 4.0 * 1024 * 1024;
  // Whether the last paint drew the picture, and its scale (for tests).
  bool DrewPicture() const { return FPicture.Valid; }
  qreal PictureScale() const { return FPicture.Scale; }

private:
  void FigureChanged();
  // The figure's bounds, once per change.
  const TPathBounds& FigureBounds() const;
  // How the figure lies in the shape rectangle: its transform and its tiles.
  QTransform Placement() const;
  TTiles Tiles() const;
  bool Big() const;
  // Where the placed figure reaches, in local coordinates (tiles: the shape).
  QRectF PlacedBox() const;
  // The placed figure as a painter path (small figures), made once per
  // change of figure, wrap mode or shape rectangle.
  const QPainterPath& Placed() const;
  // How finely curves are cut for the size the figure is placed at.
  double Tolerance() const;
  // The figure cut into polylines, in its own coordinates (big figures),
  // finely enough for the size it is placed at; once per change.
  const std::vector<TPathPolyline>& Lines() const;
  // The figure is too much to draw directly with `device` as the painter's
  // transform.
  bool Heavy(const QTransform& device) const;
  void PaintPicture(QPainter& painter) const;

  TPathData FData;
  TPathWrapMode FWrapMode = TPathWrapMode::Stretch;
  std::uint64_t FFigureVersion = 0;  // counts the changes of figure and wrap mode
  mutable TPathBounds FBounds;
  mutable std::uint64_t FBoundsVersion = ~std::uint64_t(0);
  mutable QPainterPath FPlaced;
  mutable std::uint64_t FPlacedVersion = ~std::uint64_t(0);
  mutable QRectF FPlacedRect;
  mutable std::vector<TPathPolyline> FLines;
  mutable std::uint64_t FLinesVersion = ~std::uint64_t(0);
  mutable double FLinesTolerance = 0;
  mutable qreal FOverflow = 0;
  mutable std::uint64_t FOverflowLook = ~std::uint64_t(0);
  mutable QRectF FOverflowRect;
  // The picture of a heavy figure: made for one look, shape rectangle,
  // transform (whole pixels of translation aside) and area.
  struct TPicture {
    bool Valid = false;
    std::uint64_t Look = 0;
    QTransform Device;  // without its whole pixels of translation
    QRect Area;         // in device pixels, from those whole pixels
    QRectF Rect;
    qreal Scale = 1;  // picture pixels per device pixel
    QImage Image;
  };
  mutable TPicture FPicture;
};

// Where `mode` puts a figure with bounds `b` in `area`: the transform of its
// points (Original, Fit, Stretch), or of its first tile (Tile).
QTransform WrapTransform(const TPathBounds& b, TPathWrapMode mode, const QRectF& area);

// `figure` (whose bounds are `bounds`) placed in `area`: as it is
// (Original), scaled evenly and centred (Fit), scaled to fill (Stretch), or
// at its own size repeated from the area's top left (Tile). A side of no
// extent keeps its scale and is centred.
QPainterPath WrapPath(const QPainterPath& figure, const TPathBounds& bounds, TPathWrapMode mode, const QRectF& area);

void RegisterPathLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
