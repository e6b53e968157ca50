#pragma once
// Geometry shared by the effects that move pixels: where the parent lies in
// the picture a filter gets, and the inverse mappings they are made of
// (about a centre, by a projective matrix, and the halving rounds of the
// path blurs). The sampling itself is pix::Remap.

#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>
#include <functional>
#include <vector>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"
#include "lib/gui/frame/effectstack.h"

namespace distort {

// The two coordinates of an effect class's centre point, relative to the
// parent, with the range and starting value the classes give them.
inline const TEffectParam kCentreX{"Center.X", 150, 0, 65535};
inline const TEffectParam kCentreY{"Center.Y", 150, 0, 65535};
// "_centerx" and "_centery", setter then getter, both by one rule.
QVector<TEffectKey> CentreKeys(int x, int y, TSetRule rule, double lo = 0, double hi = 0);

// The parent's rectangle in the picture, in pixels.
QRectF ParentRect(const TEffectContext& where);

// What a distortion about a centre does to the point at distance d: the
// source point is the point turned by `Turn` radians (clockwise on screen)
// and moved `Scale` times as far from the centre; its colour is then
// brightened (above 1) or darkened by `Light`.
struct TStep {
  double Scale = 1;
  double Turn = 0;
  double Light = 1;
};

// The steps of a distortion about a centre worked out for a picture of
// `size`, arguments as AboutCentre's below: where each pixel centre takes
// its colour from, for remaps that sample their own way (the transitions).
// The steps are worked out on several threads at once: step() may only
// read what it captures.
class TCentreMap {
public:
  TCentreMap(QSize size, const TEffectContext& where, double cx, double cy, double aspect,
             const std::function<TStep(double d)>& step);
  // False when the parent or the aspect is empty: nothing moves.
  bool Moves() const { return !FTurns.empty(); }
  // The point the pixel centre (px, py) takes its colour from; its light
  // goes to `light` when asked for.
  QPointF From(double px, double py, float* light = nullptr) const;
  // The same for the pixel centres x0 + 0.5 .. x1 - 0.5 of row y, into
  // points (and lights, where not null), in a loop the compiler vectorises.
  void Row(int y, int x0, int x1, QPointF* points, float* lights = nullptr) const;

private:
  double FOx = 0, FOy = 0, FW = 1, FH = 1, FAspect = 1, FSpacing = 1;
  // Each step as the matrix it applies, scale times the turn (its cosine
  // and sine parts side by side, so a pixel reads its two steps in one
  // load), and its light, at every FSpacing of distance.
  std::vector<double> FTurns;
  std::vector<float> FLight;
};

// Remaps the picture about the centre (cx, cy), given relative to the
// parent (0 to 1 on each axis). Distances are in units of the parent's
// height with x stretched by `aspect` (a circle when the aspect is the
// parent's width over its height); step(d) says what happens at distance d.
// The steps are taken at every sixteenth of a pixel's distance and
// interpolated between, so a costly step (a power, a turn) is paid a few
// thousand times, not once a pixel, on several threads at once (step() may
// only read what it captures). Lights are applied only when `lit`.
QImage AboutCentre(const QImage& picture, const TEffectContext& where, double cx, double cy, double aspect,
                   const std::function<TStep(double d)>& step, bool lit = false);

// Remaps the picture by a matrix from picture pixels to source pixels
// (pixel centres at .5), projective or not; a point behind the matrix's
// horizon samples nothing.
QImage ByMatrix(const QImage& picture, const QTransform& toSource);

// A blur along a path through every pixel, in rounds of two-tap means:
// round j (from 1) averages the two points that pair(step, y, points) gives
// for each pixel of row y with step 2^-j, symmetric about the pixel. The
// rounds together average 2^rounds points evenly spread over the path, at
// the cost of two samples a round; `reach` (pixels, the farthest the path
// goes) sets the rounds so that neighbouring points lie a pixel apart.
using TPairMap = std::function<void(double step, int y, QPointF* points)>;
QImage HalvingBlur(const QImage& picture, double reach, const TPairMap& pair);

// How far a figure reaches outside the rectangle (0, 0, size), in whole
// units, at most 2048; 0 when it stays inside.
int Overreach(const QPolygonF& figure, QSizeF size);

}  // namespace distort
