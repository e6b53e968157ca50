#include "lib/gui/effects/transitions/watertranslib.h"

#include <array>
#include <cmath>
#include <numbers>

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
  const trans::TMove ripple = trans::Through(box, [&](double x, double y) {
    const double ox = x - box.Left, oy = y - box.Top;
    QPointF p(x, y);
    for (const TWave& w : waves)
      p += QPointF(w.Dx, w.Dy) * (height * std::sin((ox * w.Dx + oy * w.Dy) * w.Frequency + w.Phase));
    return p;
  });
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
