/*
 * Sets up layouts on the shared container code: one spec describes them, the family is built from
 * it once on first use, and registration passes the same spec on with the engine and console.
 */
#include "lib/gui/windows/layoutlib.h"

#include "lib/gui/windows/container.h"

namespace {

const THandleKind kLayoutKind{"layout", &kControlKind};

// Declared ahead because the spec below names this function, while its body needs the spec.
TGuiFamily& LayoutFamily();

const TContainerSpec kLayout{"layout", "Layout", "TBasLayout", kLayoutKind, LayoutFamily,
                             /*Drawn*/ false, /*HitTest*/ false, /*PaintEvent*/ true,
                             /*DragBuiltins*/ false, /*BoundsInOneCall*/ true};

TGuiFamily& LayoutFamily() {
  static TGuiFamily f("layout", kLayoutKind);
  static const bool ready = (SetUpContainerFamily(f, kLayout), true);
  (void)ready;
  return f;
}

}  // namespace

void RegisterLayoutLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  RegisterContainerLib(table, kLayout, {engine, console});
}
