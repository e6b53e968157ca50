#include "lib/gui/effects/filters/radblurlib.h"

#include <algorithm>
#include <cmath>

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kAmount, kCenterX, kCenterY };

// A zoom blur: each pixel is the mean of the points on its ray from the
// centre between 1/z and z times as far, where ln z is a hundredth of the
// blur amount (the most, 10, smears a tenth of the distance either way).
// It asks for no padding: what the zoom carries out of the picture is cut,
// as the smear of a real zoom leaves the frame.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const double spread = v[kAmount] / 100;
  const QRectF r = distort::ParentRect(where);
  const double cx = r.left() + v[kCenterX] * r.width(), cy = r.top() + v[kCenterY] * r.height();
  // The farthest corner sets how many rounds the blur takes.
  const double far = std::hypot(std::max(cx, picture.width() - cx), std::max(cy, picture.height() - cy));
  return pix::ZoomBlur(picture, picture.rect(), cx, cy, spread, far * spread);
}

}  // namespace

void RegisterRadialBlurEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "radblur",
      .ClassName = "TRadialBlurEffect",
      .Params = {{"BlurAmount", 1, 0.01, 10}, distort::kCentreX, distort::kCentreY},
      .Creation = {{kAmount, 10}, {kCenterX, 0.5}, {kCenterY, 0.5}},
      .Keys = Rows({Prop("_bluramount", kAmount, TSetRule::Clamp, 0, 100),
                    distort::CentreKeys(kCenterX, kCenterY, TSetRule::Clamp, 0, 1)}),
      .Filter = Filter,
  });
  unit.Register(table);
}
