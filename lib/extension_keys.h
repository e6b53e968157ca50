#pragma once
// The keys the extension's registration routines add, written at build time
// by tovik-keygen (extension_keys.cpp in the build tree) from the routines
// themselves, so an engine's table can hold them before the extension is
// loaded: each key's entry is a stub that loads the extension on its first
// call (ResolveExtensionEntry) and then calls the real built-in. The data
// holds no pointers, so it costs the program no relocations.

#include <QString>
#include <cstdint>

#include "core/value.h"

// The keys of one routine: keys First .. First + Count - 1, in the order of
// the extension's routines (routines.def).
struct TExtKeyList {
  const char* Routine;
  int First;
  int Count;
};

extern const TExtKeyList kExtKeyLists[];
extern const int kExtKeyListCount;
extern const int kExtKeyCount;
// Key i is kExtKeyText[kExtKeyStart[i] .. kExtKeyStart[i + 1] - 1), NUL-ended.
extern const char16_t kExtKeyText[];
extern const std::uint32_t kExtKeyStart[];
// Key numbers in ascending order of their keys (QString's order).
extern const std::uint16_t kExtKeySorted[];
// Entry i once the extension is loaded; nullptr before.
extern TBindFunction ExtensionEntries[];
// The stub of key i.
TBindFunction ExtensionStub(int i);

// The keys as a source of static keys for function tables.
const TStaticKeys& ExtensionKeys();

// Loads the extension, fills ExtensionEntries and returns entry i; throws
// EBasicError when the extension cannot be loaded or its keys differ.
TBindFunction ResolveExtensionEntry(int i);

template <int I>
TAsmData ExtensionStubCall(TArgs args) {
  TBindFunction f = ExtensionEntries[I];
  if (!f) [[unlikely]]
    f = ResolveExtensionEntry(I);
  return f(args);
}
