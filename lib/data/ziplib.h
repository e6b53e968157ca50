#pragma once
// Zip archive built-ins. Open archives are held in the unit's own table, not
// in the runtime-object registry, so they outlive RUN and NEW; an archive
// still open when the process ends is completed then.

#include "core/value.h"

void RegisterZipLib(TFunctionTable& table);

// Closes and frees every open archive (those being written are completed);
// their handles name nothing afterwards.
void CloseAllZipArchives();
