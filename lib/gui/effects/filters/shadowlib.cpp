/*
 * Turns distance, direction and softness into a pixel offset and a blur deviation, then leaves the
 * drawing to the shared shadow routine. The filter uses the drawing scale, while the padding is
 * worked out at scale 1; both take the deviation from the same function, so they stay in step.
 */
#include "lib/gui/effects/filters/shadowlib.h"

#include <cmath>
#include <numbers>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"

namespace {

enum { kDistance, kDirection, kSoftness, kOpacity, kColor };

// Softness 1 blurs the shadow with a deviation of eight pixels.
double Sigma(const TEffectValues& v, qreal scale) { return v[kSoftness] * 8.0 * scale; }

// The direction in degrees turns clockwise from the right (45: down right).
QPoint Offset(const TEffectValues& v, qreal scale) {
  // Picture rows count downward, so a positive sine moves the shadow down. Distance 3 at 45
  // degrees and scale 1 gives 2.12 each way, rounded to 2.
  const double a = v[kDirection] * std::numbers::pi / 180.0, d = v[kDistance] * scale;
  return {int(std::lround(std::cos(a) * d)), int(std::lround(std::sin(a) * d))};
}

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  return pix::ShadowFilter(picture, Sigma(v, where.Scale), Offset(v, where.Scale), QRgb(v[kColor]),
                           float(v[kOpacity]));
}

// The full distance is reserved whatever the direction, so turning the shadow does not change the
// padding. At the defaults that is 3 plus the reach of a blur with deviation 2.4.
int Padding(const TEffectValues& v) { return int(std::ceil(v[kDistance])) + pix::BlurReach(Sigma(v, 1)); }

}  // namespace

void RegisterShadowEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit({
      .Prefix = "shadow",
      .ClassName = "TBasShadowEffect",
      .Style = TEffectStyle::Preset,
      .Params = {{"Distance", 3},
                 {"Direction", 45},
                 {"Softness", 0.3},
                 {"Opacity", 0.6},
                 {"ShadowColor", 0xFF000000u, 0, 0, TParamType::Color}},
      .Keys = effects::Rows({
          effects::Prop("_distance", kDistance, TSetRule::Clamp, 0, 50),
          effects::Prop("_direction", kDirection, TSetRule::Angle),
          effects::Prop("_softness", kSoftness, TSetRule::Clamp, 0, 1),
          effects::Prop("_opacity", kOpacity, TSetRule::Clamp, 0, 1),
          {effects::Setter("_color", kColor, TSetRule::HexColorText), effects::Getter("_color", kColor)},
      }),
      .ExtraErrors = {{6, "Invalid color value"}},
      .Filter = Filter,
      .Padding = Padding,
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
