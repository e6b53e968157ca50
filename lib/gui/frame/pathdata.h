#pragma once
// Path data: the figures of path shapes and path animations. A path is an
// ordered list of points in single precision, each a move, a line, a cubic
// curve point (three in a row: two control points and the end) or a close;
// everything else (horizontal and vertical lines, relative coordinates,
// quadratic curves, arcs, rectangles, ellipses) becomes these as it is
// added. Pure: no widgets, no painting.
//
// Text form (SVG path data): SetText reads all SVG commands, absolute and
// relative; ToText writes the stored points back as "M x,y", "L x,y",
// "C x1,y1 x2,y2 x,y" and "Z", each followed by one blank.

#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

enum class TPathPointKind : std::uint8_t { MoveTo, LineTo, CurveTo, Close };

struct TPathPoint {
  TPathPointKind Kind;
  float X, Y;
  bool operator==(const TPathPoint&) const = default;
};

// An affine matrix in single precision: (x, y) becomes
// (x*M11 + y*M21 + M31, x*M12 + y*M22 + M32), worked out in double.
struct TPathMatrix {
  float M11 = 1, M12 = 0, M21 = 0, M22 = 1, M31 = 0, M32 = 0;

  static TPathMatrix Scaling(float sx, float sy);
  static TPathMatrix Translation(float dx, float dy);
  // Clockwise on screen for a positive angle, since Y grows downwards.
  static TPathMatrix Rotation(float radians);
};

// The figure's bounding rectangle; all 0 for a path without points.
struct TPathBounds {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  float Width() const { return Right - Left; }
  float Height() const { return Bottom - Top; }
};

// One figure flattened into a polyline. A closed figure ends with its first
// point again (the closing line); Closed tells it apart from an open figure
// that happens to end where it began.
struct TPathPolyline {
  std::vector<QPointF> Points;
  bool Closed = false;
};

class TPathData {
public:
  // More points than this are refused (a figure that big is a runaway
  // program or hostile text): adding throws, SetText fails.
  static constexpr std::size_t kMaxPoints = std::size_t(1) << 22;

  const std::vector<TPathPoint>& Points() const { return FPoints; }
  int Count() const { return int(FPoints.size()); }
  bool IsEmpty() const { return FPoints.empty(); }
  void Clear();

  // The last point's coordinates ((0, 0) for an empty path): where the next
  // line or curve starts. A close point holds the start of its figure.
  QPointF LastPoint() const;

  // ---- building; each appends, and throws when the path is full ----
  void MoveTo(QPointF p);
  void LineTo(QPointF p);
  void HLineTo(float x);  // to (x, last y)
  void VLineTo(float y);  // to (last x, y)
  void CurveTo(QPointF c1, QPointF c2, QPointF end);
  // A quadratic curve, stored as the cubic curve that draws it.
  void QuadCurveTo(QPointF control, QPointF end);
  // Closes the current figure: a close point at the figure's start.
  void ClosePath();
  // A closed rectangle figure clockwise from the top left, all four
  // corners rounded with radii rx, ry (each limited to half the side; 0 or
  // less: square corners). Left may lie right of right, and so on.
  void AddRectangle(float left, float top, float right, float bottom, float rx, float ry);
  // The closed ellipse inscribed in the rectangle, clockwise from its
  // rightmost point.
  void AddEllipse(float left, float top, float right, float bottom);
  // An elliptical arc about (cx, cy) from `startDeg` through `sweepDeg`
  // (clockwise on screen when positive, at most one full turn). It joins
  // the current figure with a line, or starts a figure when there is none.
  void AddArc(QPointF centre, float rx, float ry, float startDeg, float sweepDeg);
  void ApplyMatrix(const TPathMatrix& m);

  // Worked out over the points added since the last call only: building a
  // figure point by point and reading its bounds after each costs constant
  // time per point. Points changed in place (a transform) are walked again.
  TPathBounds Bounds() const;
  // The points walked to work out the bounds so far (for tests).
  std::size_t BoundsWork() const { return FBoundsWork; }

  // Replaces the path with the figure of an SVG path-data text. On a bad
  // number or an incomplete command the reading stops there, the points
  // read so far stay, and false comes back with the reason in `error`.
  // Linear in the text; never loops on any text.
  bool SetText(QStringView text, QString* error = nullptr);
  QString ToText() const;

  // The figure for drawing (non-zero winding); points that are not finite
  // leave out the piece they belong to.
  QPainterPath ToPainterPath() const;

  // The figures as polylines: curves are cut into straight pieces that lie
  // within `tolerance` of the curve, at most `pieces` pieces in all (then
  // curves become their chords).
  std::vector<TPathPolyline> Flatten(double tolerance, std::size_t pieces = std::size_t(1) << 22) const;
  // The same polylines point by point, with no copy of the whole figure.
  class TSink {
  public:
    virtual void Begin(QPointF at) = 0;  // a new polyline
    virtual void Add(QPointF p) = 0;
    virtual void Close() = 0;  // the polyline so far closes
  protected:
    ~TSink() = default;
  };
  void FlattenInto(double tolerance, std::size_t pieces, TSink& sink) const;

private:
  void Add(TPathPointKind kind, QPointF p);
  // `end`, when given, replaces the last curve's computed end point.
  void Arc(QPointF centre, double rx, double ry, double phi, double theta, double dtheta,
           const QPointF* end = nullptr);
  void SvgArc(QPointF from, double rx, double ry, double phiDeg, bool large, bool sweep, QPointF to);
  // Points were changed or taken away: the bounds are worked out anew.
  void Changed() const;
  friend class TPathReader;

  std::vector<TPathPoint> FPoints;
  // The bounds of the first FSummed points, in double, as the walk over
  // them left them. Every operation appends whole pieces (a curve's three
  // points at once), so FSummed always ends a piece.
  struct TBoundsSum {
    double L = 0, T = 0, R = 0, B = 0;
    bool Any = false;      // a finite point was taken
    bool Started = false;  // a piece other than a leading curve was walked
  };
  mutable TBoundsSum FSum;
  mutable std::size_t FSummed = 0;
  mutable std::size_t FBoundsWork = 0;
};

// Number text as ToText writes it: the shortest text that reads back to the
// same single-precision value; whole numbers have no decimal point.
QString PathNumberText(float v);
