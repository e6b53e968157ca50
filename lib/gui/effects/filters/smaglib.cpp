/*
 * Magnifies the picture about a centre by giving the shared distortion helper a factor for the
 * distance at which to read the source. The factor is constant in the inner disc, climbs to 1
 * across the ring around it and stays there beyond.
 */
#include "lib/gui/effects/filters/smaglib.h"

#include <algorithm>

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kCenterX, kCenterY, kMagnification, kInner, kOuter, kAspect };

// A lens magnified inside the inner radius and untouched beyond the outer
// one; between them the magnification eases off (smoothstep), so the rim
// has no edge.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  // Raising the outer radius to at least the inner one keeps the ring from having a negative
  // width. When the two are equal, the first two tests below catch every distance and the division
  // by their difference is not reached.
  const double m = v[kMagnification], inner = v[kInner], outer = std::max(inner, v[kOuter]);
  if (m == 1 || outer <= 0) return picture;
  return distort::AboutCentre(picture, where, v[kCenterX], v[kCenterY], v[kAspect], [&](double d) {
    if (d >= outer) return distort::TStep{};
    if (d <= inner) return distort::TStep{1 / m};
    const double t = (d - inner) / (outer - inner), ease = t * t * (3 - 2 * t);
    // With magnification 2 and radii 0.1 and 0.2, a point at 0.15 has ease 0.5 and factor 0.75, so
    // it shows what lies at 0.1125.
    return distort::TStep{1 / m + (1 - 1 / m) * ease};
  });
}

}  // namespace

void RegisterSmoothMagnifyEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "smag",
      .ClassName = "TSmoothMagnifyEffect",
      .Params = {distort::kCentreX,
                 distort::kCentreY,
                 {"Magnification", 2, 1, 5},
                 {"InnerRadius", 0.2, 0, 1},
                 {"OuterRadius", 0.4, 0, 1},
                 {"AspectRatio", 1, 0.5, 2}},
      .Creation = {{kCenterX, 0.5}, {kCenterY, 0.5}, {kMagnification, 2}, {kInner, 0.1}, {kOuter, 0.2}, {kAspect, 1}},
      .Keys = Rows({distort::CentreKeys(kCenterX, kCenterY, TSetRule::Unbounded),
                    Prop("_mag", kMagnification, TSetRule::Unbounded), Prop("_inner", kInner, TSetRule::Unbounded),
                    Prop("_outer", kOuter, TSetRule::Unbounded), Prop("_aspect", kAspect, TSetRule::Unbounded)}),
      .Filter = Filter,
  });
  unit.Register(table);
}
