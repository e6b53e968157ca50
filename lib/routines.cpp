/*
 * Expands routines.def into the table of registration routines, giving base routines one common
 * callable signature and extension routines a name with a null pointer.
 */
#include "lib/routines.h"

#include "lib/data/base64lib.h"
#include "lib/data/gziplib.h"
#include "lib/data/jsonlib.h"
#include "lib/data/regexlib.h"
#include "lib/data/sqlitelib.h"
#include "lib/data/ziplib.h"
#include "lib/runtime/arraylib.h"
#include "lib/runtime/configlib.h"
#include "lib/runtime/datetimelib.h"
#include "lib/runtime/dictlib.h"
#include "lib/runtime/ioutilslib.h"
#include "lib/runtime/numlib.h"
#include "lib/runtime/platforminfolib.h"
#include "lib/runtime/stdlib.h"
#include "lib/runtime/strlib.h"
#include "lib/runtime/strlistlib.h"
#include "lib/runtime/syslib.h"
#include "lib/runtime/timerlib.h"

#define ROUTINE_Base_T(name) {#name, [](TFunctionTable& t, TBasicEngine*, TLineList*) { name(t); }},
#define ROUTINE_Base_E(name) {#name, [](TFunctionTable& t, TBasicEngine* e, TLineList* c) { name(t, e, c); }},
#define ROUTINE_Ext_T(name) {#name, nullptr},
#define ROUTINE_Ext_E(name) {#name, nullptr},
// Pastes part and shape into the name of a macro above: Base with T picks ROUTINE_Base_T. An Ext
// row uses the routine's name only as text, so nothing here refers to the function itself.
#define TOVIK_ROUTINE(part, shape, name) ROUTINE_##part##_##shape(name)
const TRoutineRow kRoutineRows[] = {
#include "lib/routines.def"
};
#undef TOVIK_ROUTINE

const int kRoutineRowCount = int(std::size(kRoutineRows));
