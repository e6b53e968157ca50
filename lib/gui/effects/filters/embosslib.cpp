/*
 * Defines the emboss effect as data for the effect frame: two parameters with their setters and
 * getters, and a filter that passes the stored values to the shared pixel code.
 */
#include "lib/gui/effects/filters/embosslib.h"

#include <cmath>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/stylepixels.h"

namespace {

// These index Params below, so both must keep the same order.
enum { kAmount, kWidth };

// Width is the distance, in units, between the two samples and the pixel.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  // Rounded to whole pixels: width 1 at scale 1.5 gives 2.
  return pix::EmbossFilter(picture, v[kAmount], int(std::lround(v[kWidth] * where.Scale)));
}

}  // namespace

void RegisterEmbossEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "emboss",
      .ClassName = "TEmbossEffect",
      .Params = {{"Amount", 0.5, 0, 1}, {"Width", 3, 0, 10}},
      .Creation = {{kAmount, 0.5}, {kWidth, 1}},
      .Keys = Rows({Prop("_amount", kAmount, TSetRule::Clamp, 0, 1), Prop("_width", kWidth, TSetRule::Clamp, 0, 10)}),
      .Filter = Filter,
  });
  unit.Register(table);
}
