#pragma once
// What the transitions that move pixels share: the object's box in the
// picture, sampling a picture at moved points (pix::RemapMix, kept inside
// the object; about a centre by distort::TCentreMap), the common blend of a
// changed picture and a changed target, the amount curves, and seeded
// noise.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "lib/gui/effects/filters/distortion.h"
#include "lib/gui/effects/pixels.h"
#include "lib/gui/effects/transitions/transitionframe.h"

namespace trans {

// The object's rectangle in the picture in pixels, with its centre and
// the length the blends measure in: the shorter side.
struct TBox {
  explicit TBox(const TEffectContext& where);
  QRect Rect;
  double Left, Top, Width, Height;
  double CentreX, CentreY;
  double Unit;
  // A point given in fractions of the object's size, in pixels.
  QPointF At(double u, double v) const { return {Left + u * Width, Top + v * Height}; }
  // The point moved into the object, no nearer its edge than the outer
  // pixels' centres, so a move never samples what lies outside it.
  QPointF Inside(double x, double y) const {
    return {std::clamp(x, Left + 0.5, Left + Width - 0.5), std::clamp(y, Top + 0.5, Top + Height - 0.5)};
  }
  // Inside() for n points in place, in a loop the compiler vectorises.
  void KeepInside(QPointF* points, int n) const;
};

// Where each pixel takes its colour from: fills `points` for the pixels
// [x0, x1) of row y, in picture pixels with pixel centres at .5. An empty
// move moves nothing.
using TMove = pix::TSpanMap;

// A move that samples each pixel centre (x, y) at from(x, y), kept inside
// the box. The box must outlive the move.
template <class F>
TMove Through(const TBox& box, F from) {
  return {[&box, from](int y, int x0, int x1, QPointF* points) {
    const double py = y + 0.5;
    for (int x = x0; x < x1; ++x) {
      const QPointF p = from(x + 0.5, py);
      *points++ = box.Inside(p.x(), p.y());
    }
  }};
}

// A move about the point (cx, cy) of the object (in fractions of its
// size) by distort::TCentreMap, for pictures of `size`: step(d) says what
// happens at the distance of d pixels (its light is not used). Kept inside
// the box, which must outlive the move.
TMove AboutCentre(const TBox& box, const TEffectContext& where, QSize size, double cx, double cy,
                  const std::function<distort::TStep(double d)>& step);

// The blend of two changed pictures: change(image, false) gives the picture
// as it shows at the progress, change(image, true) the target; the two mix
// by the progress. At the ends only the one seen is changed.
QImage MixChanged(const QImage& picture, const QImage& target, double progress, const TEffectContext& where,
                  const std::function<QImage(const QImage& image, bool isTarget)>& change);

// The distortions' blend: the picture moved by `forPicture` and the target
// by `forTarget`, mixed by the progress, in one pass (pix::RemapMix; one
// move given for both is worked out once). Give no move at an amount of 0,
// so the picture comes back exactly at 0 and the target at 1.
QImage MovedMix(const QImage& picture, const QImage& target, double progress, const TEffectContext& where,
                const TMove& forPicture, const TMove& forTarget);

// sin(pi t): 0 at both ends (exactly), 1 half way.
double Bump(double t);
// 1 - |2t - 1|: 0 at both ends, 1 half way, straight in between.
double Peak(double t);

// Mixes the bits of a 32-bit number so that near numbers land far apart.
inline std::uint32_t Scramble(std::uint32_t h) {
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
// A 32-bit hash of two integers and a seed.
std::uint32_t Hash(std::int64_t x, std::int64_t y, std::uint32_t seed);
// The hash as a fraction from 0 to below 1.
inline double Fraction(std::uint32_t h) { return h / 4294967296.0; }
// The bits a RandomSeed from 0 to 1 gives to Hash.
std::uint32_t SeedBits(double seed);
// Value noise from 0 to 1 over the plane: random values at whole points,
// eased between them.
double Noise(double x, double y);

// The creases of crumpled paper over a box: at each pixel centre a shift
// of -1 to 1 on each axis, random at the corners of a grid seven cells
// across the box's shorter side and straight between them, read at `seed`
// (a RandomSeed from 0 to 1). The grid's values are worked out once.
class TCreases {
public:
  TCreases(const TBox& box, double seed);
  QPointF operator()(double x, double y) const;
  // A move by the creases: each pixel centre p, turned about the box's
  // centre by the angle whose cosine and sine are cs and sn when `turned`,
  // plus the shift at p times `reach`, kept inside the box. The points are
  // those operator() gives, worked out a cell at a time, in loops the
  // compiler vectorises. The box and the creases must outlive the move.
  TMove Move(const TBox& box, double reach, bool turned = false, double cs = 1, double sn = 0) const;

private:
  // Where the pixel centre x lies across the grid (a column and the way to
  // the next), and the column of the cell that holds it.
  double Across(double x) const;
  int Column(double gx) const { return std::min(int(gx), FColumns - 2); }

  double FLeft, FTop, FPerPixel, FShiftX, FShiftY;
  int FColumns, FRows;
  std::vector<QPointF> FCorners;  // row by row
};

}  // namespace trans
