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

class TBasPath : public TGuiShape {
public:
  // An empty path, stretched into the shape.
  TBasPath();
  QString ClassName() const override { return QStringLiteral("TBasPath"); }

  const TPathData& Data() const { return FData; }
  // Every change of the figure goes through here and repaints, also when
  // the change throws part-way.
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

private:
  void FigureChanged();

  TPathData FData;
  TPathWrapMode FWrapMode = TPathWrapMode::Stretch;
  // FData as a painter path and its bounds, made when first drawn after a
  // change (hit tests ask on every mouse move).
  mutable QPainterPath FFigure;
  mutable TPathBounds FFigureBounds;
  mutable bool FFigureValid = false;
};

// `figure` (whose bounds are `bounds`) placed in `area`: as it is
// (Original), scaled evenly and centred (Fit), scaled to fill (Stretch), or
// at its own size repeated from the area's top left (Tile). A side of no
// extent keeps its scale and is centred.
QPainterPath WrapPath(const QPainterPath& figure, const TPathBounds& bounds, TPathWrapMode mode, const QRectF& area);

void RegisterPathLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
