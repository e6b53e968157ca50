/*
 * Registers an effect without parameters: its filter leaves the whole conversion to the shared
 * mask-to-alpha routine and uses neither the values nor the context.
 */
#include "lib/gui/effects/filters/mask2alib.h"

#include "lib/gui/effects/colourpixels.h"
#include "lib/gui/effects/filters/effectframe.h"

void RegisterMaskToAlphaEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit({
      .Prefix = "mask2a",
      .ClassName = "TMaskToAlphaEffect",
      .Filter = [](const QImage& picture, const TEffectValues&, const TEffectContext&) {
        return pix::MaskToAlphaFilter(picture);
      },
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
