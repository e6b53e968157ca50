/*
 * Passes a stored key colour and tolerance to pix::ColorKeyFilter and registers the effect with
 * its keys. The context is ignored, so neither scale nor origin affects the result.
 */
#include "lib/gui/effects/filters/colorkeylib.h"

#include "lib/gui/effects/colourpixels.h"
#include "lib/gui/effects/filters/effectframe.h"

namespace {

enum { kKey, kTolerance };

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext&) {
  // The colour sits in the same array as the fractional tolerance, so it is converted back to QRgb
  // here.
  return pix::ColorKeyFilter(picture, QRgb(v[kKey]), v[kTolerance]);
}

}  // namespace

void RegisterColorKeyAlphaEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "colorkey",
      .ClassName = "TColorKeyAlphaEffect",
      .Params = {{"ColorKey", 0, 0, 0, TParamType::Color}, {"Tolerance", 0.3, 0, 1}},
      .Keys = Rows({{Setter("_color", kKey, TSetRule::ColorText), Getter("_color", kKey, TGetForm::ColorText)},
                    Prop("_tolerance", kTolerance, TSetRule::Clamp, 0, 1)}),
      .ExtraErrors = {{6, "Invalid color value"}},
      .Filter = Filter,
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
