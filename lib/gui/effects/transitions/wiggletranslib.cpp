#include "lib/gui/effects/transitions/wiggletranslib.h"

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
  const trans::TMove wiggle = trans::Through(box, [&](double x, double y) {
    const double u = (x - box.Left) / box.Width, w = (y - box.Top) / box.Height;
    return QPointF(x + reach * (2 * trans::Noise(w * 6 + seed, 0.5) - 1),
                   y + reach * (2 * trans::Noise(u * 6 + seed, 5.5) - 1));
  });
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
