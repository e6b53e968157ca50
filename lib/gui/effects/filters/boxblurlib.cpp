/*
 * Blurs a picture with a horizontal box pass followed by a vertical one, which together cover a
 * square around each pixel. Radius serves both the filter, at the picture's scale, and the
 * padding, at scale 1.
 */
#include "lib/gui/effects/filters/boxblurlib.h"

#include <cmath>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"

namespace {

enum { kAmount };

// Blur amount 1 is a box ten pixels either side of the pixel.
int Radius(const TEffectValues& v, qreal scale) { return int(std::lround(v[kAmount] * 10 * scale)); }

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  // At scale 1 a new effect's 0.1 gives radius 1, and amounts below 0.05 round to 0.
  const int r = Radius(v, where.Scale);
  return pix::BoxPassV(pix::BoxPassH(picture, r), r);
}

int Padding(const TEffectValues& v) { return Radius(v, 1); }

}  // namespace

void RegisterBoxBlurEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit({
      .Prefix = "boxblur",
      .ClassName = "TBoxBlurEffect",
      .Params = {{"BlurAmount", 1, 0.01, 10}},
      .Creation = {{kAmount, 0.1}},
      .Keys = effects::Prop("_bluramount", kAmount, TSetRule::Clamp, 0, 10),
      .Filter = Filter,
      .Padding = Padding,
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
