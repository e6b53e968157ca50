#include "lib/gui/effects/filters/bswirllib.h"

#include <cmath>
#include <numbers>

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kCenterX, kCenterY, kBands, kStrength, kAspect };

// Rings about the centre turned one way and the other: a point at distance
// d (in units of the parent's height) turns by strength sin(pi bands d)
// radians, so `bands` rings fit in distance 1 and each turns against its
// neighbours, smoothly, with the centre at rest.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const double bands = v[kBands], k = v[kStrength];
  if (bands == 0 || k == 0) return picture;
  return distort::AboutCentre(picture, where, v[kCenterX], v[kCenterY], v[kAspect], [&](double d) {
    return distort::TStep{1, k * std::sin(std::numbers::pi * bands * d)};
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
