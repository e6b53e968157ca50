// The extension's keys for programs that link the extension in (tovik_linked):
// their tables never take the keys as static runs, so there are none.
#include "lib/extension_keys.h"

const TExtKeyList kExtKeyLists[] = {{"", 0, 0}};
const int kExtKeyListCount = 0;
const int kExtKeyCount = 0;
const char16_t kExtKeyText[] = u"";
const std::uint32_t kExtKeyStart[] = {0};
const std::uint16_t kExtKeySorted[] = {0};
TBindFunction ExtensionEntries[1];

TBindFunction ExtensionStub(int) { return nullptr; }
