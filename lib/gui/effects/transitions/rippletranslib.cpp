#include "lib/gui/effects/transitions/rippletranslib.h"

#include <cmath>
#include <numbers>

#include "lib/gui/effects/transitions/moves.h"

// Rings run out from the object's middle: every point moves toward or away
// from it in waves a sixth of the shorter side long that travel two
// lengths out as the progress runs, most half way, by up to 3/4 of a
// length over 2 pi: the steepest a wave can be without folding, which would
// smear a thin line into a blot. Both pictures move alike and blend by the
// progress.
QImage rippletrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues&,
                          const TEffectContext& where) {
  const trans::TBox box(where);
  const double length = box.Unit / 6, height = 0.75 * length / (2 * std::numbers::pi) * trans::Bump(progress);
  if (height == 0) return trans::MovedMix(picture, target, progress, where, {}, {});
  // A point d out moves by the wave there, so its distance is scaled by
  // 1 + wave / d.
  const trans::TMove rings = trans::AboutCentre(box, where, picture.size(), 0.5, 0.5, [&](double d) {
    if (d < 1e-9) return distort::TStep{};
    return distort::TStep{.Scale = 1 + height * std::sin(2 * std::numbers::pi * (d / length - 2 * progress)) / d};
  });
  return trans::MovedMix(picture, target, progress, where, rings, rings);
}

void RegisterRippleTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "rippletrans",
      .ClassName = "TRippleTransitionEffect",
      .Style = TTransitionStyle::C2,
      .Blend = rippletrans::Blend,
  });
  unit.Register(table);
}
