#include "lib/gui/effects/filters/pinchlib.h"

#include <cmath>

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kCenterX, kCenterY, kRadius, kStrength, kAspect };

// Inside the radius a point at t (0 at the centre, 1 at the rim) shows what
// lies at t^(1 / (1 + k(1 - t))): further out, so the picture is drawn in
// toward the centre. The map rises steadily and meets the rim with slope 1,
// so nothing folds and the rim leaves no seam; strength 0 changes nothing.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const double r = v[kRadius], k = v[kStrength];
  if (r <= 0 || k <= 0) return picture;
  return distort::AboutCentre(picture, where, v[kCenterX], v[kCenterY], v[kAspect], [&](double d) {
    if (d >= r || d <= 0) return distort::TStep{};
    const double t = d / r;
    return distort::TStep{std::pow(t, 1 / (1 + k * (1 - t))) / t};
  });
}

}  // namespace

void RegisterPinchEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "pinch",
      .ClassName = "TPinchEffect",
      .Params = {distort::kCentreX,
                 distort::kCentreY,
                 {"Radius", 0.25, 0, 1},
                 {"Strength", 0.5, 0, 20},
                 {"AspectRatio", 1, 0.5, 2}},
      .Creation = {{kCenterX, 0.5}, {kCenterY, 0.5}, {kRadius, 0.25}, {kStrength, 0.5}, {kAspect, 1}},
      .Keys = Rows({distort::CentreKeys(kCenterX, kCenterY, TSetRule::Unbounded),
                    Prop("_radius", kRadius, TSetRule::Unbounded), Prop("_strength", kStrength, TSetRule::Unbounded),
                    Prop("_aspect", kAspect, TSetRule::Unbounded)}),
      .Filter = Filter,
  });
  unit.Register(table);
}
