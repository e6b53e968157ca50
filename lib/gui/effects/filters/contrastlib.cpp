/*
 * Hands the contrast and brightness values to pix::ContrastFilter, ignoring the context, and
 * registers the effect with its keys.
 */
#include "lib/gui/effects/filters/contrastlib.h"

#include "lib/gui/effects/colourpixels.h"
#include "lib/gui/effects/filters/effectframe.h"

namespace {

// The order must match the rows of Params below, which these index.
enum { kContrast, kBrightness };

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext&) {
  return pix::ContrastFilter(picture, v[kContrast], v[kBrightness]);
}

}  // namespace

void RegisterContrastEffectLib(TFunctionTable& table) {
  using namespace effects;
  // Creation starts an effect at contrast 1, in place of the class's 1.5.
  static const TEffectUnit unit({
      .Prefix = "contrast",
      .ClassName = "TContrastEffect",
      .Params = {{"Contrast", 1.5, 0, 2}, {"Brightness", 0, -1, 1}},
      .Creation = {{kContrast, 1}, {kBrightness, 0}},
      .Keys = Rows({Prop("_contrast", kContrast, TSetRule::Clamp, 0, 2),
                    Prop("_brightness", kBrightness, TSetRule::Clamp, -1, 1)}),
      .Filter = Filter,
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
