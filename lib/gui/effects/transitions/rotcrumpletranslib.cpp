#include "lib/gui/effects/transitions/rotcrumpletranslib.h"

#include <cmath>
#include <numbers>

#include "lib/gui/effects/transitions/moves.h"

using namespace rotcrumpletrans;

// The picture turns about the object's middle by up to a quarter turn and
// moves along the creases read at RandomSeed by up to a tenth of the
// shorter side, both times the amount: it turns and crumples as the
// progress grows, the target turns back and smooths out, and the two blend
// by the progress.
QImage rotcrumpletrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                              const TEffectContext& where) {
  const trans::TBox box(where);
  const trans::TCreases creases(box, v[kSeed]);
  auto crumple = [&](double amount) -> trans::TMove {
    if (amount == 0) return {};
    const double turn = amount * std::numbers::pi / 2, cs = std::cos(turn), sn = std::sin(turn);
    const double reach = 0.1 * box.Unit * amount;
    return creases.Move(box, reach, true, cs, sn);
  };
  return trans::MovedMix(picture, target, progress, where, crumple(progress), crumple(progress - 1));
}

void RegisterRotateCrumpleTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "rotcrumpletrans",
      .ClassName = "TRotateCrumpleTransitionEffect",
      .Style = TTransitionStyle::C2,
      .Params = {{"RandomSeed", 0.3, 0, 1}},
      .Keys = effects::Prop("_randomseed", kSeed, TSetRule::Unbounded),
      .Blend = rotcrumpletrans::Blend,
      .InvalidText = "Invalid",
  });
  unit.Register(table);
}
