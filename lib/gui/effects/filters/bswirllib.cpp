#include "lib/gui/effects/filters/bswirllib.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kCenterX, kCenterY, kBands, kStrength, kAspect };

// Rings in the ellipse that fits the parent about the centre (a circle when
// the aspect is the parent's width over its height), turned one way and the
// other: a point at t of the way out turns by strength sin(pi bands t)
// radians, so `bands` rings fit in the ellipse and each turns against its
// neighbours, smoothly, with the centre at rest. Toward the rim the turns
// fade to nothing, so the rim leaves no seam and outside it (the corners
// among it) the picture stays where it is.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const double bands = v[kBands], k = v[kStrength], aspect = v[kAspect];
  if (bands == 0 || k == 0 || !(aspect > 0)) return picture;
  // Distances are in parent heights with x stretched by the aspect: the
  // ellipse reaches the nearer pair of the parent's sides.
  const double radius = 0.5 * std::min(1.0, aspect);
  return distort::AboutCentre(picture, where, v[kCenterX], v[kCenterY], aspect, [&](double d) {
    const double t = d / radius;
    if (t >= 1) return distort::TStep{};
    const double fade = (1 - t * t) * (1 - t * t);
    return distort::TStep{1, k * fade * std::sin(std::numbers::pi * bands * t)};
  });
}

}  // namespace

void RegisterBandedSwirlEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "bswirl",
      .ClassName = "TBandedSwirlEffect",
      .Params = {distort::kCentreX,
                 distort::kCentreY,
                 {"Bands", 1, 0, 20},
                 {"Strength", 0.5, -70, 70},
                 {"AspectRatio", 1, 0.5, 2}},
      .Creation = {{kCenterX, 0.5}, {kCenterY, 0.5}, {kBands, 3}, {kStrength, 0.5}, {kAspect, 1}},
      .Keys = Rows({distort::CentreKeys(kCenterX, kCenterY, TSetRule::Unbounded),
                    Prop("_bands", kBands, TSetRule::Unbounded), Prop("_strength", kStrength, TSetRule::Unbounded),
                    Prop("_aspect", kAspect, TSetRule::Unbounded)}),
      .Filter = Filter,
  });
  unit.Register(table);
}
