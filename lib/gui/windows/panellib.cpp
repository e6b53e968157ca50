/*
 * Sets up panels on the shared container code: one spec feeds both the family, built on first use,
 * and the registration of the BASIC functions.
 */
#include "lib/gui/windows/panellib.h"

#include "lib/gui/windows/container.h"

namespace {

const THandleKind kPanelKind{"panel", &kControlKind};

TGuiFamily& PanelFamily();

const TContainerSpec kPanel{"panel", "Panel", "TBasPanel", kPanelKind, PanelFamily,
                            /*Drawn*/ true, /*HitTest*/ true, /*PaintEvent*/ false,
                            /*DragBuiltins*/ true, /*BoundsInOneCall*/ false};

TGuiFamily& PanelFamily() {
  static TGuiFamily f("panel", kPanelKind);
  // The comma expression runs the setup and yields true, so the static makes it happen once.
  static const bool ready = (SetUpContainerFamily(f, kPanel), true);
  (void)ready;
  return f;
}

}  // namespace

void RegisterPanelLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  RegisterContainerLib(table, kPanel, {engine, console});
}
