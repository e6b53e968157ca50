#pragma once
// What the transitions that move pixels share: the object's box in the
// picture, sampling a picture at moved points (pix::Remap, kept inside the
// object), the common blend of a moved picture and a moved target, the
// amount curves, and a seeded value noise.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <functional>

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
};

// Where each pixel takes its colour from: fills `points` for the pixels
// [x0, x1) of row y, Taps points a pixel in turn, in picture pixels with
// pixel centres at .5. No fill means no move.
struct TMove {
  std::function<void(int y, int x0, int x1, QPointF* points)> Fill;
  int Taps = 1;  // points averaged per pixel, 1 to 16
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

// The picture sampled through `move` inside `rect`, as it is outside.
QImage Moved(const QImage& picture, QRect rect, const TMove& move);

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
// eased between them (smooth) or straight (creased).
double Noise(double x, double y, bool smooth = true);

// The creases of crumpled paper at the pixel centre (x, y): a shift of -1
// to 1 on each axis from creased noise on a grid seven cells across the
// box's shorter side, read at `seed` (a RandomSeed from 0 to 1).
QPointF Crease(const TBox& box, double seed, double x, double y);

}  // namespace trans
