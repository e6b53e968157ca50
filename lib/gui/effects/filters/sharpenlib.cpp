/*
 * Hands the picture to the shared sharpen routine with an amount and a neighbourhood radius that
 * follows the drawing scale.
 */
#include "lib/gui/effects/filters/sharpenlib.h"

#include <cmath>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/stylepixels.h"

namespace {

enum { kAmount };

// The mean is taken over the pixels within one unit.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  // The radius is rounded to whole pixels: scale 1.5 gives 2, and a scale below 0.5 gives 0.
  return pix::SharpenFilter(picture, v[kAmount], int(std::lround(where.Scale)));
}

}  // namespace

void RegisterSharpenEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit({
      .Prefix = "sharpen",
      .ClassName = "TSharpenEffect",
      .Params = {{"Amount", 1, 0, 2}},
      .Creation = {{kAmount, 1}},
      .Keys = effects::Prop("_amount", kAmount, TSetRule::Clamp, 0, 2),
      .Filter = Filter,
  });
  unit.Register(table);
}
