#include "lib/gui/effects/transitions/crumpletranslib.h"

#include "lib/gui/effects/transitions/moves.h"

using namespace crumpletrans;

// Every point moves along the creases read at RandomSeed by up to a fifth
// of the shorter side times the amount: the picture crumples as the
// progress grows, the target smooths out, and the two blend by the progress.
QImage crumpletrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                           const TEffectContext& where) {
  const trans::TBox box(where);
  const trans::TCreases creases(box, v[kSeed]);
  auto crumple = [&](double amount) -> trans::TMove {
    if (amount == 0) return {};
    const double reach = 0.2 * box.Unit * amount;
    return creases.Move(box, reach);
  };
  return trans::MovedMix(picture, target, progress, where, crumple(progress), crumple(1 - progress));
}

void RegisterCrumpleTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "crumpletrans",
      .ClassName = "TCrumpleTransitionEffect",
      .Style = TTransitionStyle::C1,
      .Params = {{"RandomSeed", 0.3, 0, 1}},
      .Keys = effects::Prop("_randomseed", kSeed, TSetRule::Unbounded),
      .Blend = crumpletrans::Blend,
  });
  unit.Register(table);
}
