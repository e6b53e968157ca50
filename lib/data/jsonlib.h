#pragma once
// JSON built-ins: documents held by handle, parsed and printed, read,
// changed and walked by path.

#include <QStringView>

#include "core/value.h"
#include "lib/data/jsondoc.h"

// 0 nil, null or not a JSON value; 1 object; 2 array; 3 string; 4 number;
// 5 true or false.
int JsonTypeCode(const TJsonValue* v);

// Walks a path such as "a.b[2].c" from `v`; nil when a step does not exist.
// A nil value or an empty path gives `v`.
TJsonValue* JsonPathLookup(TJsonValue* v, QStringView path);

void RegisterJsonLib(TFunctionTable& table);
