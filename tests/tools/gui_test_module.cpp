// libtovik-guitest.so: the test families for basic-run --test-family.
#include "tests/tools/gui_test_family.h"

extern "C" void tovik_register_test_families(TFunctionTable& table, TBasicEngine* engine,
                                             TLineList* console) {
  RegisterGuiTestFamilies(table, engine, console);
}
