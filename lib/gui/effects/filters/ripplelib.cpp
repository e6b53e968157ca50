#include "lib/gui/effects/filters/ripplelib.h"

#include <algorithm>
#include <cmath>

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kAmplitude, kFrequency, kPhase, kAspect, kCenterX, kCenterY };

// How far a ripple's slope brightens or darkens the picture at most.
constexpr double kShine = 0.2;

// Rings of waves: a point at distance d shows what lies at d + a sin(f d + p)
// along its ray, a tenth of the amplitude in units of the parent's height,
// dying away (squared) toward distance 1; where the wave rises toward the
// centre the picture is lit and where it falls it is shaded, by its slope,
// as light plays on water. At the default amplitude and frequency the map
// does not fold.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const double a = v[kAmplitude] / 10, f = v[kFrequency], p = v[kPhase];
  if (a == 0) return picture;
  return distort::AboutCentre(
      picture, where, v[kCenterX], v[kCenterY], v[kAspect],
      [&](double d) {
        if (d >= 1 || d <= 0) return distort::TStep{};
        const double fade = (1 - d) * (1 - d);
        const double slope = std::clamp(a * f * std::cos(f * d + p) * fade, -1.0, 1.0);
        return distort::TStep{(d + a * std::sin(f * d + p) * fade) / d, 0, 1 + kShine * slope};
      },
      true);
}

}  // namespace

void RegisterRippleEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "ripple",
      .ClassName = "TRippleEffect",
      .Params = {{"Amplitude", 0.1, 0, 1},
                 {"Frequency", 70, 0, 100},
                 {"Phase", 0, -20, 20},
                 {"AspectRatio", 1.5, 0.5, 2},
                 distort::kCentreX,
                 distort::kCentreY},
      .Creation = {{kAmplitude, 0.1}, {kFrequency, 70}, {kPhase, 0}, {kAspect, 1.5}, {kCenterX, 0.5}, {kCenterY, 0.5}},
      .Keys = Rows({Prop("_amplitude", kAmplitude, TSetRule::Clamp, 0, 1),
                    Prop("_frequency", kFrequency, TSetRule::Clamp, 0, 100),
                    Prop("_phase", kPhase, TSetRule::Unbounded),
                    Prop("_aspectratio", kAspect, TSetRule::Clamp, 0.5, 2),
                    distort::CentreKeys(kCenterX, kCenterY, TSetRule::Clamp, 0, 1)}),
      .Filter = Filter,
  });
  unit.Register(table);
}
