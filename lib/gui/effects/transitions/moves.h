#pragma once
// What the transitions that move pixels share: the object's box in the
// picture, sampling a picture at moved points (pix::Remap, kept inside the
// object), the common blend of a moved picture and a moved target, the
// amount curves, and a seeded value noise.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
  // The nearest and the farthest distance from c to the box.
  std::pair<double, double> Distances(QPointF c) const;
};

// f(d) for the distances d from lo to hi, worked out once in steps of
// 1 / perPixel (at most 2^18 steps) and read back straight between them:
// the moves that depend on the distance from a point alone.
template <class T>
class TRadial {
public:
  template <class F>
  TRadial(double lo, double hi, double perPixel, F f) : FLo(lo) {
    const double span = std::max(hi - lo, 0.0);
    const int steps = int(std::clamp(std::ceil(span * perPixel), 1.0, double(1 << 18)));
    FPerStep = steps / std::max(span, 1e-9);
    FValues.reserve(std::size_t(steps) + 2);
    for (int i = 0; i <= steps + 1; ++i) FValues.push_back(f(lo + i / FPerStep));
  }
  T operator()(double d) const {
    const double at = std::clamp((d - FLo) * FPerStep, 0.0, double(FValues.size() - 2));
    const auto i = std::size_t(at);
    return FValues[i] + (FValues[i + 1] - FValues[i]) * (at - double(i));
  }

private:
  double FLo, FPerStep = 1;
  std::vector<T> FValues;
};

// Where each pixel takes its colour from: fills `points` for the pixels
// [x0, x1) of row y, Taps points a pixel in turn, in picture pixels with
// pixel centres at .5. No fill means no move.
struct TMove {
  std::function<void(int y, int x0, int x1, QPointF* points)> Fill;
  int Taps = 1;  // points averaged per pixel: 1, 2, 4, 8 or 16 (as pix::Remap)
};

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

// A turn about the point c by turn(d) radians (clockwise on screen) at the
// distance d, at most `slope` radians a pixel, kept inside the box. The box
// must outlive the move.
template <class F>
TMove TurnAbout(const TBox& box, QPointF c, double slope, F turn) {
  const auto [lo, hi] = box.Distances(c);
  // Steps of at most a fiftieth of a radian, and 8 a pixel at least.
  auto spin = std::make_shared<TRadial<QPointF>>(lo, hi, std::max(8.0, slope * 50), [&turn](double d) {
    const double a = turn(d);
    return QPointF(std::cos(a), std::sin(a));
  });
  return {[&box, c, spin](int y, int x0, int x1, QPointF* points) {
    const double dy = y + 0.5 - c.y();
    for (int x = x0; x < x1; ++x) {
      const double dx = x + 0.5 - c.x();
      const QPointF m = (*spin)(std::sqrt(dx * dx + dy * dy));
      *points++ = box.Inside(c.x() + dx * m.x() - dy * m.y(), c.y() + dx * m.y() + dy * m.x());
    }
  }};
}

// The picture sampled through `move` inside `rect`, as it is outside.
QImage Moved(const QImage& picture, QRect rect, const TMove& move);

// The blend of two changed pictures: change(image, false) gives the picture
// as it shows at the progress, change(image, true) the target; the two mix
// by the progress. At the ends only the one seen is changed.
QImage MixChanged(const QImage& picture, const QImage& target, double progress, const TEffectContext& where,
                  const std::function<QImage(const QImage& image, bool isTarget)>& change);

// The distortions' blend: the picture moved by `forPicture` and the target
// by `forTarget`, mixed by the progress. Give no move at an amount of 0, so
// the picture comes back exactly at 0 and the target at 1.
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

private:
  double FLeft, FTop, FPerPixel, FShiftX, FShiftY;
  int FColumns, FRows;
  std::vector<QPointF> FCorners;  // row by row
};

}  // namespace trans
