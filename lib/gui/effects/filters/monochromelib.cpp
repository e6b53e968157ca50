/*
 * Registers an effect without parameters: its filter leaves the whole conversion to the shared
 * monochrome routine and uses neither the values nor the context.
 */
#include "lib/gui/effects/filters/monochromelib.h"

#include "lib/gui/effects/colourpixels.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterMonochromeEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit({
      .Prefix = "monochrome",
      .ClassName = "TMonochromeEffect",
      .Filter = [](const QImage& picture, const TEffectValues&, const TEffectContext&) {
        return pix::MonochromeFilter(picture);
      },
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
