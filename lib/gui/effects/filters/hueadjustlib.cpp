/*
 * Passes the picture to the shared hue routine with one offset, which starts at 0 and which its
 * setter clamps to -1 to 1.
 */
#include "lib/gui/effects/filters/hueadjustlib.h"

#include "lib/gui/effects/colourpixels.h"
#include "lib/gui/effects/filters/effectframe.h"

namespace {

enum { kHue };

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext&) {
  return pix::HueFilter(picture, v[kHue]);
}

}  // namespace

void RegisterHueAdjustEffectLib(TFunctionTable& table) {
  // Being static, the unit is built on the first call and outlives it.
  static const TEffectUnit unit({
      .Prefix = "hueadjust",
      .ClassName = "THueAdjustEffect",
      .Params = {{"Hue", 0, -1, 1}},
      .Creation = {{kHue, 0}},
      .Keys = effects::Prop("_hue", kHue, TSetRule::Clamp, -1, 1),
      .Filter = Filter,
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
