#include "lib/gui/effects/filters/swirllib.h"

#include <algorithm>

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kStrength, kCenterX, kCenterY, kAspect };

// A whirl in the circle that fits the parent about the centre: a point at
// distance d shows what lies strength (1 - d / radius)^2 radians further
// round, so the twist is strongest at the centre and fades smoothly to
// nothing at the circle, outside which the picture (its corners among it)
// stays where it is. The circle is round whatever the parent's shape: its
// radius is half the parent's shorter side. Strength 0 changes nothing.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const double k = v[kStrength];
  const QRectF r = distort::ParentRect(where);
  if (k == 0 || !(r.height() > 0)) return picture;
  // Distances are in parent heights, across stretched to a circle.
  const double aspect = r.width() / r.height(), radius = 0.5 * std::min(1.0, aspect);
  return distort::AboutCentre(picture, where, v[kCenterX], v[kCenterY], aspect, [&](double d) {
    const double fade = d < radius ? 1 - d / radius : 0;
    return distort::TStep{1, k * fade * fade};
  });
}

}  // namespace

void RegisterSwirlEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "swirl",
      .ClassName = "TSwirlEffect",
      .Params = {{"SpiralStrength", 1, -70, 70}, distort::kCentreX, distort::kCentreY, {"AspectRatio", 1.5, 0.5, 2}},
      .Creation = {{kStrength, 1}, {kCenterX, 0.5}, {kCenterY, 0.5}},
      .Keys = Rows({Prop("_strength", kStrength, TSetRule::Clamp, -10, 10),
                    distort::CentreKeys(kCenterX, kCenterY, TSetRule::Clamp, 0, 1)}),
      .Filter = Filter,
  });
  unit.Register(table);
}
