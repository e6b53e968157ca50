/*
 * Registers the toon effect as one static unit, whose filter passes the picture and its single
 * parameter to pix::ToonFilter.
 */
#include "lib/gui/effects/filters/toonlib.h"

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/stylepixels.h"

namespace {

enum { kLevels };

// The context stays unnamed because no area is worked out: the whole picture is handed on.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext&) {
  return pix::ToonFilter(picture, v[kLevels]);
}

}  // namespace

void RegisterToonEffectLib(TFunctionTable& table) {
  // The setter passes 2..255 on; the class keeps 3..15.
  static const TEffectUnit unit({
      .Prefix = "toon",
      .ClassName = "TToonEffect",
      .Params = {{"Levels", 5, 3, 15}},
      .Creation = {{kLevels, 5}},
      .Keys = effects::Prop("_levels", kLevels, TSetRule::Clamp, 2, 255),
      .Filter = Filter,
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
