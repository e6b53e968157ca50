#include "lib/gui/effects/filters/swirllib.h"

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kStrength, kCenterX, kCenterY, kAspect };

// A spiral: a point at distance d (in units of the parent's height) shows
// what lies `strength` times d radians further round, so the centre stays
// and the turn grows outward; strength 0 changes nothing.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const double k = v[kStrength];
  if (k == 0) return picture;
  return distort::AboutCentre(picture, where, v[kCenterX], v[kCenterY], v[kAspect],
                              [&](double d) { return distort::TStep{1, k * d}; });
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
