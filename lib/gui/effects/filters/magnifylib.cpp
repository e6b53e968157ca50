/*
 * Magnifies a disc of the picture by telling the shared distortion helper, for a distance from the
 * centre, how far out to read the source.
 */
#include "lib/gui/effects/filters/magnifylib.h"

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kMagnification, kRadius, kCenterX, kCenterY, kAspect };

// A lens with a hard rim: inside the radius the picture is magnified about
// the centre, outside it is left alone.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const double m = v[kMagnification], r = v[kRadius];
  // Either case leaves the picture as it is, so the resampling is skipped.
  if (m == 1 || r <= 0) return picture;
  // The step is a factor on the distance: with magnification 2 and radius 0.25, a point at 0.2
  // shows what lies at 0.1, while one at 0.3 keeps factor 1.
  return distort::AboutCentre(picture, where, v[kCenterX], v[kCenterY], v[kAspect],
                              [&](double d) { return distort::TStep{d < r ? 1 / m : 1}; });
}

}  // namespace

void RegisterMagnifyEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "magnify",
      .ClassName = "TMagnifyEffect",
      .Params = {{"Magnification", 2, 1, 5},
                 {"Radius", 0.25, 0, 1},
                 distort::kCentreX,
                 distort::kCentreY,
                 {"AspectRatio", 1.5, 0.5, 2}},
      .Creation = {{kMagnification, 2}, {kRadius, 100}, {kCenterX, 0.5}, {kCenterY, 0.5}},
      .Keys = Rows({Prop("_magnification", kMagnification, TSetRule::Clamp, 1, 5),
                    Prop("_radius", kRadius, TSetRule::Clamp, 0, 200),
                    distort::CentreKeys(kCenterX, kCenterY, TSetRule::Clamp, 0, 1)}),
      .Filter = Filter,
  });
  unit.Register(table);
}
