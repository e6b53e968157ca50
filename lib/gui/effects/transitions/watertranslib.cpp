#include "lib/gui/effects/transitions/watertranslib.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "lib/gui/effects/transitions/moves.h"

using namespace watertrans;

namespace {

struct TWave {
  double Dx, Dy;     // its direction
  double Frequency;  // radians a pixel along it
  double Phase;
};

}  // namespace

// Both pictures are seen through moving water: three waves, their
// directions, lengths (an eighth to a third of the shorter side) and phases
// drawn from RandomSeed, each push a point along its direction by up to a
// fiftieth of the shorter side, most half way, as they travel a length on;
// the pictures blend by the progress.
QImage watertrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                         const TEffectContext& where) {
  const trans::TBox box(where);
  const double height = box.Unit / 50 * trans::Bump(progress);
  if (height == 0) return trans::MovedMix(picture, target, progress, where, {}, {});
  const std::uint32_t seed = trans::SeedBits(v[kSeed]);
  std::array<TWave, 3> waves;
  for (int i = 0; i < 3; ++i) {
    const double angle = 2 * std::numbers::pi * trans::Fraction(trans::Hash(i, 0, seed));
    const double length = box.Unit * (0.125 + 0.2 * trans::Fraction(trans::Hash(i, 1, seed)));
    waves[std::size_t(i)] = {std::cos(angle), std::sin(angle), 2 * std::numbers::pi / length,
                             2 * std::numbers::pi * (trans::Fraction(trans::Hash(i, 2, seed)) + progress)};
  }
  // sin(a + b) = sin a cos b + cos a sin b: the columns' parts worked out
  // once, the rows' once a row.
  const std::size_t columns = std::size_t(std::max(0, box.Rect.width()));
  std::vector<std::array<double, 6>> across(columns);
  for (std::size_t i = 0; i < columns; ++i)
    for (std::size_t k = 0; k < 3; ++k) {
      const double a = (double(i) + 0.5) * waves[k].Dx * waves[k].Frequency;
      across[i][2 * k] = std::sin(a);
      across[i][2 * k + 1] = std::cos(a);
    }
  const trans::TMove ripple{[&](int y, int x0, int x1, QPointF* points) {
    const double py = y + 0.5;
    std::array<double, 6> down;
    for (std::size_t k = 0; k < 3; ++k) {
      const double b = (py - box.Top) * waves[k].Dy * waves[k].Frequency + waves[k].Phase;
      down[2 * k] = height * std::sin(b);
      down[2 * k + 1] = height * std::cos(b);
    }
    for (int x = x0; x < x1; ++x) {
      const std::array<double, 6>& a = across[std::size_t(x - box.Rect.left())];
      double px = x + 0.5, qy = py;
      for (std::size_t k = 0; k < 3; ++k) {
        const double push = a[2 * k] * down[2 * k + 1] + a[2 * k + 1] * down[2 * k];
        px += waves[k].Dx * push;
        qy += waves[k].Dy * push;
      }
      *points++ = box.Inside(px, qy);
    }
  }};
  return trans::MovedMix(picture, target, progress, where, ripple, ripple);
}

void RegisterWaterTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "watertrans",
      .ClassName = "TWaterTransitionEffect",
      .Style = TTransitionStyle::C2,
      .Params = {{"RandomSeed", 0.3, 0, 1}},
      .Keys = effects::Prop("_randomseed", kSeed, TSetRule::Unbounded),
      .Blend = watertrans::Blend,
  });
  unit.Register(table);
}
