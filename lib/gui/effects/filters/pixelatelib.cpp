/*
 * Hands the picture to the shared pixelate routine with a block count and the area that the count
 * applies to.
 */
#include "lib/gui/effects/filters/pixelatelib.h"

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/stylepixels.h"

namespace {

enum { kBlockCount };

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  // The count goes through unrounded and without scaling; its setter's lower bound of 1 keeps a
  // zero count out.
  return pix::PixelateFilter(picture, effects::Area(picture, where), v[kBlockCount]);
}

}  // namespace

void RegisterPixelateEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit({
      .Prefix = "pixelate",
      .ClassName = "TPixelateEffect",
      .Params = {{"BlockCount", 25, 1, 1000}},
      .Creation = {{kBlockCount, 20}},
      .Keys = effects::Prop("_blockcount", kBlockCount, TSetRule::Clamp, 1, 100),
      .Filter = Filter,
  });
  unit.Register(table);
}
