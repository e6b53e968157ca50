/*
 * Smears a picture along a straight line. Filter turns the amount and angle into a vector, and
 * distort::HalvingBlur calls back row by row for two points on either side of each pixel, at ever
 * smaller fractions of that vector.
 */
#include "lib/gui/effects/filters/dirblurlib.h"

#include <cmath>
#include <numbers>

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kAmount, kAngle };

// Blur amount 1 smears each pixel ten pixels either way along the angle
// (degrees, clockwise from the right).
double Reach(const TEffectValues& v, qreal scale) { return v[kAmount] * 10 * scale; }

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const double reach = Reach(v, where.Scale), a = v[kAngle] * std::numbers::pi / 180;
  // Picture rows run downwards, so a positive sine points down: 90 degrees gives (0, reach).
  const double ux = std::cos(a) * reach, uy = std::sin(a) * reach;
  const int width = picture.width();
  return distort::HalvingBlur(picture, reach, [&](double step, int y, QPointF* out) {
    const double dx = ux * step, dy = uy * step, py = y + 0.5;
    // Two points are written per pixel, matching the two taps HalvingBlur asks of its remap.
    for (int x = 0; x < width; ++x) {
      *out++ = QPointF(x + 0.5 - dx, py - dy);
      *out++ = QPointF(x + 0.5 + dx, py + dy);
    }
  });
}

// Rounded up so a fractional reach still fits: amount 0.25 reaches 2.5 and pads 3.
int Padding(const TEffectValues& v) { return int(std::ceil(Reach(v, 1))); }

}  // namespace

void RegisterDirectionalBlurEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "dirblur",
      .ClassName = "TDirectionalBlurEffect",
      .Params = {{"BlurAmount", 1, 0.01, 10}, {"Angle", 0, 0, 360}},
      .Creation = {{kAmount, 0.1}, {kAngle, 0}},
      .Keys = Rows({Prop("_bluramount", kAmount, TSetRule::Clamp, 0, 10), Prop("_angle", kAngle, TSetRule::Angle)}),
      .Filter = Filter,
      .Padding = Padding,
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
