#include "lib/gui/effects/transitions/rippletranslib.h"

#include <cmath>
#include <numbers>

#include "lib/gui/effects/transitions/moves.h"

// Rings run out from the object's middle: every point moves toward or away
// from it by up to a twenty-fifth of the shorter side, most half way, in waves
// a sixth of the shorter side long that travel two lengths out as the
// progress runs; both pictures move alike and blend by the progress.
QImage rippletrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues&,
                          const TEffectContext& where) {
  const trans::TBox box(where);
  const double height = box.Unit / 25 * trans::Bump(progress), length = box.Unit / 6;
  if (height == 0) return trans::MovedMix(picture, target, progress, where, {}, {});
  const QPointF c(box.CentreX, box.CentreY);
  const auto [lo, hi] = box.Distances(c);
  // How far a point moves out at the distance d.
  const trans::TRadial<double> out(lo, hi, 8, [&](double d) {
    return height * std::sin(2 * std::numbers::pi * (d / length - 2 * progress));
  });
  const trans::TMove rings = trans::Through(box, [&](double x, double y) {
    const double dx = x - c.x(), dy = y - c.y(), d = std::sqrt(dx * dx + dy * dy);
    if (d < 1e-9) return QPointF(x, y);
    const double k = 1 + out(d) / d;
    return QPointF(c.x() + dx * k, c.y() + dy * k);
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
