#include "lib/gui/effects/filters/blurlib.h"

#include <cmath>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"

namespace {

enum { kSoftness };

// Softness 1 blurs with a deviation of eight pixels.
double Sigma(const TEffectValues& v, qreal scale) { return v[kSoftness] * 8.0 * scale; }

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
  });
  unit.Register(table);
}
