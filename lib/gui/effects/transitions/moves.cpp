#include "lib/gui/effects/transitions/moves.h"

#include <cmath>
#include <numbers>

#include "lib/gui/effects/pixels.h"

namespace trans {

TBox::TBox(const TEffectContext& where) : Rect(ObjectRect(where)) {
  Left = Rect.left();
  Top = Rect.top();
  Width = std::max(1, Rect.width());
  Height = std::max(1, Rect.height());
  CentreX = Left + Width / 2;
  CentreY = Top + Height / 2;
  Unit = std::min(Width, Height);
}

QImage Moved(const QImage& picture, QRect rect, const TMove& move) {
  if (!move.Fill) return Writable(picture);
  rect &= picture.rect();
  const int w = picture.width(), taps = std::clamp(move.Taps, 1, 16);
  return pix::Remap(picture, [&](int y, QPointF* points) {
    const bool inside = !rect.isEmpty() && y >= rect.top() && y <= rect.bottom();
    const int x0 = inside ? rect.left() : w, x1 = inside ? rect.right() + 1 : w;
    auto still = [&](int from, int to) {
      for (int x = from; x < to; ++x)
        for (int t = 0; t < taps; ++t) points[x * taps + t] = QPointF(x + 0.5, y + 0.5);
    };
    still(0, std::min(x0, w));
    still(x1, w);
    if (inside) move.Fill(y, x0, x1, points + x0 * taps);
  }, taps);
}

QImage MovedMix(const QImage& picture, const QImage& target, double progress, const TEffectContext& where,
                const TMove& forPicture, const TMove& forTarget) {
  const QRect rect = ObjectRect(where);
  const std::uint32_t w = Weight(progress);
  // At the ends only one of the two is seen: the other is not sampled.
  QImage out = w == 256 ? Writable(picture) : Moved(picture, rect, forPicture);
  if (w == 0) return out;
  MixInside(out, Moved(Fitted(target, out, where), rect, forTarget), w, rect);
  return out;
}

double Bump(double t) { return t <= 0 || t >= 1 ? 0.0 : std::sin(std::numbers::pi * t); }

double Peak(double t) { return t <= 0 || t >= 1 ? 0.0 : 1 - std::abs(2 * t - 1); }

std::uint32_t Hash(std::int64_t x, std::int64_t y, std::uint32_t seed) {
  return Scramble((std::uint32_t(x) * 0x8DA6B343u) ^ (std::uint32_t(y) * 0xD8163841u) ^ Scramble(seed + 0x9E3779B9u));
}

std::uint32_t SeedBits(double seed) {
  return std::uint32_t(std::uint64_t(std::llround(std::clamp(seed, 0.0, 1.0) * 4294967295.0)));
}

double Noise(double x, double y, bool smooth) {
  if (!(std::abs(x) < 1e9 && std::abs(y) < 1e9)) return 0.5;  // NaN too
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = std::int64_t(fx), iy = std::int64_t(fy);
  double tx = x - fx, ty = y - fy;
  if (smooth) {
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
  }
  auto at = [](std::int64_t i, std::int64_t j) { return Fraction(Hash(i, j, 0)); };
  const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
  const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

QPointF Crease(const TBox& box, double seed, double x, double y) {
  const double gx = (x - box.Left) * 7 / box.Unit + seed * 53.7, gy = (y - box.Top) * 7 / box.Unit + seed * 29.3;
  return {2 * Noise(gx, gy, false) - 1, 2 * Noise(gx + 31.3, gy + 17.9, false) - 1};
}

}  // namespace trans
