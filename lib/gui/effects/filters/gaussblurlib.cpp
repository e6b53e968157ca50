/*
 * Defines a Gaussian blur whose single parameter decides both the deviation of the blur and how
 * far it draws outside the parent.
 */
#include "lib/gui/effects/filters/gaussblurlib.h"

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"

namespace {

enum { kAmount };

// Blur amount 1 blurs with a deviation of ten pixels.
double Sigma(const TEffectValues& v, qreal scale) { return v[kAmount] * 10 * scale; }

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  return pix::GaussianBlur(picture, Sigma(v, where.Scale));
}

// Paddings are in pixels at scale 1, hence the fixed scale; the creator's 0.1 gives a deviation of
// 1.
int Padding(const TEffectValues& v) { return pix::BlurReach(Sigma(v, 1)); }

}  // namespace

void RegisterGaussianBlurEffectLib(TFunctionTable& table) {
  // The static keeps the unit alive for the rows that point to it.
  static const TEffectUnit unit({
      .Prefix = "gaussblur",
      .ClassName = "TGaussianBlurEffect",
      .Params = {{"BlurAmount", 1, 0.01, 10}},
      .Creation = {{kAmount, 0.1}},
      .Keys = effects::Prop("_bluramount", kAmount, TSetRule::Clamp, 0, 10),
      .Filter = Filter,
      .Padding = Padding,
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
