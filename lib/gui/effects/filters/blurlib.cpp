#include "lib/gui/effects/filters/blurlib.h"

#include <cmath>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"

namespace {

enum { kSoftness };

// The deviation in pixels grows a little faster than the softness: 0.4 (a
// new blur) softens by 0.7 pixels, 1 blurs clearly but gently by 2 (a line
// two pixels wide still shows), 3 heavily by 8.4.
double Sigma(const TEffectValues& v, qreal scale) {
  const double s = v[kSoftness];
  return (1.6 + 0.4 * s) * s * scale;
}

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  return pix::BlurFilter(picture, Sigma(v, where.Scale));
}

int Padding(const TEffectValues& v) { return pix::BlurReach(Sigma(v, 1)); }

}  // namespace

void RegisterBlurEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit({
      .Prefix = "blur",
      .ClassName = "TBasBlurEffect",
      .Style = TEffectStyle::Preset,
      .Params = {{"Softness", 0.4}},
      .Keys = effects::Prop("_softness", kSoftness, TSetRule::Clamp, 0, 3),
      .Filter = Filter,
      .Padding = Padding,
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
