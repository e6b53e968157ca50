/*
 * Registers an effect without parameters: its filter hands the picture alone to the shared invert
 * routine and ignores the values and the context.
 */
#include "lib/gui/effects/filters/invertlib.h"

#include "lib/gui/effects/colourpixels.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterInvertEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit({
      .Prefix = "invert",
      .ClassName = "TInvertEffect",
      .Filter = [](const QImage& picture, const TEffectValues&, const TEffectContext&) {
        return pix::InvertFilter(picture);
      },
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
