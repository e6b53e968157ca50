#include "lib/gui/effects/transitions/wavetranslib.h"

#include <cmath>
#include <numbers>

#include "lib/gui/effects/transitions/moves.h"

// The rows sway sideways in a wave three periods tall that travels up a
// period as the progress runs, by up to a twelfth of the width, most half
// way; both pictures sway alike and blend by the progress.
QImage wavetrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues&,
                        const TEffectContext& where) {
  const trans::TBox box(where);
  const double sway = box.Width / 12 * trans::Bump(progress);
  if (sway == 0) return trans::MovedMix(picture, target, progress, where, {}, {});
  const trans::TMove wave{[&](int y, int x0, int x1, QPointF* points) {
    const double py = y + 0.5, shift = sway * std::sin(2 * std::numbers::pi * (3 * (py - box.Top) / box.Height + progress));
    for (int x = x0; x < x1; ++x) *points++ = box.Inside(x + 0.5 + shift, py);
  }};
  return trans::MovedMix(picture, target, progress, where, wave, wave);
}

void RegisterWaveTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "wavetrans",
      .ClassName = "TWaveTransitionEffect",
      .Style = TTransitionStyle::C2,
      .Blend = wavetrans::Blend,
  });
  unit.Register(table);
}
