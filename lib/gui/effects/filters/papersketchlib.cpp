/*
 * Hands the picture to the shared paper-sketch routine with a single brush size, converted from
 * units to pixels on the way.
 */
#include "lib/gui/effects/filters/papersketchlib.h"

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/stylepixels.h"

namespace {

enum { kBrushSize };

// The brush size is the deviation of the blur, in units.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  // The product stays fractional: size 3 at scale 1.5 gives a deviation of 4.5 pixels.
  return pix::PaperSketchFilter(picture, v[kBrushSize] * where.Scale);
}

}  // namespace

void RegisterPaperSketchEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit({
      .Prefix = "papersketch",
      .ClassName = "TPaperSketchEffect",
      .Params = {{"brushSize", 3, 0.6, 10}},
      .Creation = {{kBrushSize, 1}},
      .Keys = effects::Prop("_brushsize", kBrushSize, TSetRule::Clamp, 0, 10),
      .Filter = Filter,
  });
  unit.Register(table);
}
