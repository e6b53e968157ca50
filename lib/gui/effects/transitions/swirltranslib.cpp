#include "lib/gui/effects/transitions/swirltranslib.h"

#include <cmath>
#include <numbers>

#include "lib/gui/effects/transitions/moves.h"

using namespace swirltrans;

// The picture swirls about the object's middle: a point turns by Strength
// half turns times (1 - its distance over half the diagonal) squared,
// times the amount, most at the middle and not at all at the corners. The
// picture swirls further as the progress grows, the target, swirled back
// the same way, comes to rest, and the two blend by the progress.
QImage swirltrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                         const TEffectContext& where) {
  const trans::TBox box(where);
  const double reach = std::hypot(box.Width, box.Height) / 2;
  auto swirl = [&](double amount) -> trans::TMove {
    const double most = amount * v[kStrength] * std::numbers::pi;
    if (most == 0) return {};
    return trans::AboutCentre(box, where, picture.size(), 0.5, 0.5, [&](double d) {
      const double near = std::max(0.0, 1 - d / reach);
      return distort::TStep{.Turn = most * near * near};
    });
  };
  return trans::MovedMix(picture, target, progress, where, swirl(progress), swirl(progress - 1));
}

// Also held by the runtime-object registry: a new registry frees what the
// last run left.
void RegisterSwirlTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "swirltrans",
      .ClassName = "TSwirlTransitionEffect",
      .Style = TTransitionStyle::C2,
      .Params = {{"Strength", 1, 0, 10}},
      .Keys = effects::Prop("_strength", kStrength, TSetRule::Unbounded),
      .Blend = swirltrans::Blend,
      .InRegistry = true,
  });
  unit.Register(table);
}
