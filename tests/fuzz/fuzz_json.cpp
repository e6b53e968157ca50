// JSON text through the parser and the writer. The input up to its first NUL
// is the document; what follows is a path to look up in it. A parsed value
// must print as JSON that reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lib/data/jsonlib.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t docSize = nul ? std::size_t(nul - data) : size;
  const QString doc = FuzzText(data, docSize);
  const QString path = nul ? FuzzText(nul + 1, size - docSize - 1) : QString();

  const TJsonPtr root = ParseJson(doc);
  if (!root) return 0;
  for (const int indent : {-1, 2}) {
    const QString text = JsonText(root.get(), indent);
    const TJsonPtr again = ParseJson(text);
    if (!again || JsonText(again.get(), indent) != text) __builtin_trap();
  }
  const TJsonPtr copy = CloneJsonValue(root.get());
  if (!ParseJson(JsonText(copy.get()))) __builtin_trap();
  if (!path.isEmpty()) {
    const TJsonValue* found = JsonPathLookup(root.get(), path);
    if (found && !ParseJson(JsonText(found))) __builtin_trap();
  }
  return 0;
}
