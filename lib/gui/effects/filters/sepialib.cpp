/*
 * Passes the picture to the shared sepia routine with one amount, which its setter clamps to 0 to
 * 1; neither the filter nor the registration depends on the drawing scale.
 */
#include "lib/gui/effects/filters/sepialib.h"

#include "lib/gui/effects/colourpixels.h"
#include "lib/gui/effects/filters/effectframe.h"

namespace {

enum { kAmount };

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext&) {
  return pix::SepiaFilter(picture, v[kAmount]);
}

}  // namespace

void RegisterSepiaEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit({
      .Prefix = "sepia",
      .ClassName = "TSepiaEffect",
      .Params = {{"Amount", 0.5, 0, 1}},
      .Creation = {{kAmount, 1}},
      .Keys = effects::Prop("_amount", kAmount, TSetRule::Clamp, 0, 1),
      .Filter = Filter,
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
