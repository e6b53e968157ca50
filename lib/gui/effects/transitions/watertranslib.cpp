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

// The points of the pixels [x0, x0 + n) of a row before they are kept
// inside: each column's parts of the three waves (`across`, counted from
// the object's `left`, part by part `columns` apart) with the row's, the
// pushes added wave by wave, in a loop the compiler vectorises.
PIX_VECTOR_CLONES void WaterRow(const double* __restrict across, std::size_t columns, int left, int x0, int n,
                                double py, const std::array<double, 6> down, const std::array<TWave, 3> waves,
                                double* __restrict out) {
  for (int i = 0; i < n; ++i) {
    const std::size_t c = std::size_t(x0 + i - left);
    double px = (x0 + i) + 0.5, qy = py;
    for (std::size_t k = 0; k < 3; ++k) {
      const double push = across[2 * k * columns + c] * down[2 * k + 1] + across[(2 * k + 1) * columns + c] * down[2 * k];
      px += waves[k].Dx * push;
      qy += waves[k].Dy * push;
    }
    out[2 * i] = px;
    out[2 * i + 1] = qy;
  }
}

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
  // once (each part a row of its own), the rows' once a row.
  const std::size_t columns = std::size_t(std::max(0, box.Rect.width()));
  std::vector<double> across(6 * columns);
  for (std::size_t i = 0; i < columns; ++i)
    for (std::size_t k = 0; k < 3; ++k) {
      const double a = (double(i) + 0.5) * waves[k].Dx * waves[k].Frequency;
      across[2 * k * columns + i] = std::sin(a);
      across[(2 * k + 1) * columns + i] = std::cos(a);
    }
  const int left = box.Rect.left();
  const trans::TMove ripple{[&](int y, int x0, int x1, QPointF* points) {
    const double py = y + 0.5;
    std::array<double, 6> down;
    for (std::size_t k = 0; k < 3; ++k) {
      const double b = (py - box.Top) * waves[k].Dy * waves[k].Frequency + waves[k].Phase;
      down[2 * k] = height * std::sin(b);
      down[2 * k + 1] = height * std::cos(b);
    }
    WaterRow(across.data(), columns, left, x0, x1 - x0, py, down, waves, reinterpret_cast<double*>(points));
    box.KeepInside(points, x1 - x0);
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
