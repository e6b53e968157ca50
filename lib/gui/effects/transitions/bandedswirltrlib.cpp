#include "lib/gui/effects/transitions/bandedswirltrlib.h"

#include <cmath>
#include <numbers>

#include "lib/gui/effects/transitions/moves.h"

using namespace bandedswirltr;

// Every ring around Center (in fractions of the object's size) turns by
// Strength radians times the sine of its distance, Frequency periods to
// the shorter side, times the amount; beyond the first period the turn
// shrinks with the distance so that no ring moves further along itself than
// the first one does (Strength periods at most), and the rings stay rings
// instead of breaking into noise. The picture turns further as the
// progress grows, the target, turned back the same way, comes to rest, and
// the two blend by the progress.
QImage bandedswirltr::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                            const TEffectContext& where) {
  const trans::TBox box(where);
  const double strength = v[kStrength], frequency = 2 * std::numbers::pi * v[kFrequency] / box.Unit;
  const double period = v[kFrequency] > 0 ? box.Unit / v[kFrequency] : 0;
  auto twist = [&](double amount) -> trans::TMove {
    const double most = amount * strength;
    if (most == 0) return {};
    return trans::AboutCentre(box, where, picture.size(), v[kCenterX], v[kCenterY], [&](double d) {
      const double near = d > period ? period / d : 1;
      return distort::TStep{.Turn = most * near * std::sin(frequency * d)};
    });
  };
  return trans::MovedMix(picture, target, progress, where, twist(progress), twist(progress - 1));
}

void RegisterBandedSwirlTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "bandedswirltr",
      .ClassName = "TBandedSwirlTransitionEffect",
      .Style = TTransitionStyle::B,
      .Params = {{"Strength", 1, 0, 10},
                 {"Frequency", 20, 0, 100},
                 {"Center.X", 150, 0, 65535},
                 {"Center.Y", 150, 0, 65535}},
      .Keys = effects::Rows({effects::Prop("_strength", kStrength, TSetRule::Unbounded),
                             effects::Prop("_frequency", kFrequency, TSetRule::Unbounded),
                             effects::Prop("_centerx", kCenterX, TSetRule::Unbounded),
                             effects::Prop("_centery", kCenterY, TSetRule::Unbounded)}),
      .Blend = bandedswirltr::Blend,
  });
  unit.Register(table);
}
