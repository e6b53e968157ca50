/*
 * Hands the picture to the shared pencil-stroke routine with a single brush size, converted from
 * units to whole pixels on the way.
 */
#include "lib/gui/effects/filters/pencilstrokelib.h"

#include <cmath>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/stylepixels.h"

namespace {

enum { kBrushSize };

// A stroke reaches the brush size, in units, each way from its pixel.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  // The reach is rounded after scaling: size 1 at scale 1.5 gives 2 pixels, and size 0 gives 0.
  return pix::PencilStrokeFilter(picture, int(std::lround(v[kBrushSize] * where.Scale)));
}

}  // namespace

void RegisterPencilStrokeEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit({
      .Prefix = "pencilstroke",
      .ClassName = "TPencilStrokeEffect",
      .Params = {{"brushSize", 5, 1, 19}},
      .Creation = {{kBrushSize, 1}},
      .Keys = effects::Prop("_brushsize", kBrushSize, TSetRule::Clamp, 0, 10),
      .Filter = Filter,
  });
  unit.Register(table);
}
