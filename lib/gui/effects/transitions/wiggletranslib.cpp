#include "lib/gui/effects/transitions/wiggletranslib.h"

#include <vector>

#include "lib/gui/effects/transitions/moves.h"

using namespace wiggletrans;

// Each row moves sideways and each column up or down by an amount of its
// own from a noise line read at RandomSeed (six turns across the object),
// up to a twentieth of the shorter side, most half way; both pictures move
// alike and blend by the progress.
QImage wiggletrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                          const TEffectContext& where) {
  const trans::TBox box(where);
  const double reach = box.Unit / 20 * trans::Bump(progress);
  if (reach == 0) return trans::MovedMix(picture, target, progress, where, {}, {});
  const double seed = v[kSeed] * 47.9;
  // Each column's move down, worked out once.
  std::vector<double> down(std::size_t(std::max(0, box.Rect.width())));
  for (std::size_t i = 0; i < down.size(); ++i)
    down[i] = reach * (2 * trans::Noise((double(i) + 0.5) / box.Width * 6 + seed, 5.5) - 1);
  const trans::TMove wiggle{[&](int y, int x0, int x1, QPointF* points) {
    const double py = y + 0.5, aside = reach * (2 * trans::Noise((py - box.Top) / box.Height * 6 + seed, 0.5) - 1);
    for (int x = x0; x < x1; ++x) *points++ = box.Inside(x + 0.5 + aside, py + down[std::size_t(x - box.Rect.left())]);
  }};
  return trans::MovedMix(picture, target, progress, where, wiggle, wiggle);
}

void RegisterWiggleTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "wiggletrans",
      .ClassName = "TWiggleTransitionEffect",
      .Style = TTransitionStyle::C2,
      .Params = {{"RandomSeed", 0.3, 0, 1}},
      .Keys = effects::Prop("_randomseed", kSeed, TSetRule::Unbounded),
      .Blend = wiggletrans::Blend,
  });
  unit.Register(table);
}
