/*
 * Fills an engine's function table row by row from kRoutineRows, so the families keep one order
 * whether or not the extension is loaded. Base routines register directly; extension routines do
 * so only when it is already loaded, and otherwise their keys come from the static key lists,
 * handed over with ExtensionStub. ResolveExtensionEntry runs the real routines against scratch
 * tables and records their functions in ExtensionEntries by key index.
 */
#include "lib/registration.h"

#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "core/extension.h"
#include "lib/extension_keys.h"
#include "lib/routines.h"

namespace {

// What the stubs of the last table filled without the extension register
// the extension with, once it is loaded.
TBasicEngine* stubEngine = nullptr;
TLineList* stubConsole = nullptr;
bool resolved = false;

// Roughly how many keys the base routines add, to size the table once.
constexpr int kBaseKeysAbout = 1200;

// The QString refers to the static key text without copying it. The code unit before the next
// key's start is left out: starts 10 and 16 give a key of length 5.
QString ExtKey(int i) {
  return QString::fromRawData(reinterpret_cast<const QChar*>(kExtKeyText + kExtKeyStart[i]),
                              qsizetype(kExtKeyStart[i + 1] - kExtKeyStart[i] - 1));
}

int ExtKeyIndex(QStringView key) {
  const std::uint16_t* begin = kExtKeySorted;
  const std::uint16_t* end = kExtKeySorted + kExtKeyCount;
  // Needs kExtKeySorted to list the key indices in QStringView order. The search stops at the
  // first key not below the one sought, which may be a different key, hence the comparison after
  // it.
  const std::uint16_t* at =
      std::lower_bound(begin, end, key, [](std::uint16_t i, QStringView k) { return QStringView(ExtKey(i)) < k; });
  return at != end && QStringView(ExtKey(*at)) == key ? *at : -1;
}

// The key list of the routine `name`; `next` is where the search starts
// (the lists follow the extension's routines in order) and moves past it.
const TExtKeyList& KeyList(const char* name, int& next) {
  for (int n = 0; n < kExtKeyListCount; ++n) {
    const int i = (next + n) % kExtKeyListCount;
    if (std::strcmp(kExtKeyLists[i].Routine, name) == 0) {
      next = i + 1;
      return kExtKeyLists[i];
    }
  }
  throw EBasicError(QStringLiteral("No built-in keys for ") + QLatin1String(name));
}

}  // namespace

const TStaticKeys& ExtensionKeys() {
  static const TStaticKeys keys{kExtKeyCount, ExtKey, ExtensionStub, ExtKeyIndex};
  return keys;
}

TBindFunction ResolveExtensionEntry(int i) {
  if (!resolved) {
    const TExtensionApi& api = Extension();
    int next = 0;
    for (int r = 0; r < kRoutineRowCount; ++r) {
      const TRoutineRow& row = kRoutineRows[r];
      if (row.Base) continue;
      TFunctionTable scratch;
      ExtensionRoutine(api, row.Name)(scratch, stubEngine, stubConsole);
      const TExtKeyList& list = KeyList(row.Name, next);
      const QStringList keys = scratch.KeysInOrder();
      // Entries are stored by position, so the order must match as well as the names: with First
      // 40, key 2 of the list goes to slot 42.
      bool same = keys.size() == list.Count;
      for (int k = 0; same && k < list.Count; ++k) same = keys[k] == ExtKey(list.First + k);
      if (!same)
        throw EBasicError(QStringLiteral("The built-ins of ") + QLatin1String(row.Name) +
                          QStringLiteral(" differ from the keys this program was built with"));
      for (int k = 0; k < list.Count; ++k) ExtensionEntries[list.First + k] = scratch.Find(keys[k])->Entry;
    }
    // Set only after every row has matched, so after a throw above the next call starts over.
    resolved = true;
  }
  return ExtensionEntries[i];
}

void RegisterAllLibraries(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  const TExtensionApi* ext = LoadedExtension();
  if (!ext) {
    // Raw pointers kept for ResolveExtensionEntry, so both objects must still exist when it runs
    // the routines.
    stubEngine = engine;
    stubConsole = console;
  }
  table.Reserve(table.Count() + (ext ? kExtKeyCount : 0) + kBaseKeysAbout);
  int next = 0;
  for (int r = 0; r < kRoutineRowCount; ++r) {
    const TRoutineRow& row = kRoutineRows[r];
    if (row.Base) {
      row.Base(table, engine, console);
    } else if (ext) {
      ExtensionRoutine(*ext, row.Name)(table, engine, console);
    } else {
      const TExtKeyList& list = KeyList(row.Name, next);
      table.AddStatic(ExtensionKeys(), list.First, list.Count);
    }
  }
}
