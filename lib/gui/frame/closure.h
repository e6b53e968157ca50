#pragma once
// Built-in entries that carry data. The function table holds plain function
// pointers (the machine calls them on its hot path), so a row of a family
// table becomes an entry through a fixed pool of trampolines, each calling
// the closure stored in its own slot.

#include <QString>
#include <functional>

#include "core/value.h"

using TBuiltinClosure = std::function<TAsmData(TArgs)>;

// A plain entry that calls `fn`. Slots are kept per `id` (the signature key):
// binding the same id again, at the next engine rebuild, replaces the closure
// and gives back the same entry, so the pool never runs out by rebuilding.
// Throws EBasicError when every slot is taken by another id.
TBindFunction BindClosure(const QString& id, TBuiltinClosure fn);

// Slots in use, and the size of the pool.
int ClosureSlotsUsed();
int ClosureSlotCapacity();
