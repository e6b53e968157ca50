#include "lib/gui/effects/transitions/magnifytranslib.h"

#include "lib/gui/effects/transitions/moves.h"

using namespace magnifytrans;

// The picture is magnified about Center (in fractions of the object's
// size) by 1 + 3 times the amount: it grows to four times its size as the
// progress grows, the target shrinks from four times to its own, and the
// two blend by the progress.
QImage magnifytrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                           const TEffectContext& where) {
  const trans::TBox box(where);
  const QPointF c = box.At(v[kCenterX], v[kCenterY]);
  auto magnify = [&](double amount) -> trans::TMove {
    if (amount == 0) return {};
    const double shrink = 1 / (1 + 3 * amount);
    return trans::Through(box, [&c, shrink](double x, double y) { return c + (QPointF(x, y) - c) * shrink; });
  };
  return trans::MovedMix(picture, target, progress, where, magnify(progress), magnify(1 - progress));
}

void RegisterMagnifyTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "magnifytrans",
      .ClassName = "TMagnifyTransitionEffect",
      .Style = TTransitionStyle::C1,
      .Params = {{"Center.X", 150, 0, 65535}, {"Center.Y", 150, 0, 65535}},
      .Keys = effects::Rows({effects::Prop("_centerx", kCenterX, TSetRule::Unbounded),
                             effects::Prop("_centery", kCenterY, TSetRule::Unbounded)}),
      .Blend = magnifytrans::Blend,
  });
  unit.Register(table);
}
