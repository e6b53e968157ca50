#pragma once
// Drawing of figures too big for the platform painter to draw in bounded
// time (a path of millions of points, or long edges crossing the whole
// shape again and again): antialiased coverage by signed-area
// accumulation, whose work is the number of edges plus the pixels they
// cross, and stroke outlines as one quad per piece. Non-zero winding, as
// the painter fills. Pure: polygons in, an image out.

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRgb>
#include <QTransform>
#include <cstdint>
#include <vector>

#include "lib/gui/frame/pathdata.h"

// Coverage of closed outlines in a w x h area, 0 (none) to 1 (whole pixel).
class TCoverage {
public:
  TCoverage(int w, int h);
  int Width() const { return FW; }
  int Height() const { return FH; }
  // One directed edge of a closed outline; edges that are not finite are
  // left out. Parts outside the area cost nothing but what they cross.
  void Edge(QPointF a, QPointF b);
  // A closed outline (the last point joins the first).
  void Polygon(const QPointF* p, qsizetype n);
  // Row y's coverage, one value per pixel.
  void Row(int y, float* out) const;

private:
  int FW, FH;
  // Per row: W + 2 area deltas in fixed point, each edge's adding up
  // exactly: a million edges overlaid leave no rounding behind that would
  // colour the pixels after them.
  std::vector<std::uint32_t> FA;
};

// How a figure's stroke is drawn, in pixels of the image.
struct TRasterStroke {
  qreal Width = 0;            // 0: no stroke
  bool RoundJoins = false;    // else bevelled
  bool RoundCaps = false;     // else flat
  std::vector<qreal> Dashes;  // on, off, on, ... lengths; empty: solid
};

// Outlines of a stroke: each piece of the polylines as a quad, joins and
// caps as small polygons; dashes cut the polylines first. A polygon whose
// last point is its first is closed.
void AddStroke(TCoverage& c, const QList<QPolygonF>& polys, const TRasterStroke& stroke);

// The work (edges plus pixels crossed) of drawing the figure into an area
// of w x h pixels, for choosing a resolution before drawing.
double RasterWork(const QList<QPolygonF>& polys, int w, int h, bool fill, const TRasterStroke& stroke);

// A polyline made point by point, leaving out what does not show: points
// within `tolerance` of the point kept before them (the last point stays),
// a piece gone over back and forth again, points that are not finite.
class TThinLine {
public:
  TThinLine(QPolygonF& out, qreal tolerance);  // empties `out`
  void Add(QPointF p);
  // The polyline is complete; false when it has no piece (a figure smaller
  // than the tolerance keeps two points, a dot).
  bool Finish();

private:
  bool Near(QPointF a, QPointF b) const;
  void Keep(QPointF p);
  QPolygonF& FOut;
  qreal FT2;
  QPointF FLast, FHeld;  // the last point added; one that may start a retrace
  bool FLastKept = false, FHolding = false;
  qsizetype FCount = 0;
};
// Each polygon thinned as TThinLine does; those without a piece go.
void ThinPolygons(QList<QPolygonF>& polys, qreal tolerance);


// The figure filled with `fill` (when fillOn) and stroked with `strokeColour`
// over it, in a transparent w x h image (premultiplied).
QImage RasteriseFigure(const QList<QPolygonF>& polys, int w, int h, QRgb fill, bool fillOn, QRgb strokeColour,
                       const TRasterStroke& stroke);

// Hit tests, linear in the points and without allocation: p inside the
// polylines (each closed, non-zero winding), or within `halfWidth` of them
// as mapped by `t` (a polyline whose last point is its first is closed).
bool InsidePolygons(const std::vector<TPathPolyline>& lines, QPointF p);
bool NearPolylines(const std::vector<TPathPolyline>& lines, QPointF p, qreal halfWidth, const QTransform& t = {});
