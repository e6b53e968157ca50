// Regular expressions: the first byte gives the flags and a group number,
// then the pattern, the subject and the replacement follow, separated by
// NULs. Every regex_ built-in runs on them, with and without flags; the
// escaped subject must match the subject itself, whole. Patterns run under
// a lower match limit than PCRE2's default (a pattern may only lower it), so
// a backtracking-heavy input costs milliseconds, not seconds; the limit's
// error path is reached just the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/handles.h"
#include "lib/data/regexlib.h"
#include "lib/runtime/strlistlib.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const TFunctionTable& Builtins() {
  static const TFunctionTable table = [] {
    TFunctionTable t;
    RegisterRegexLib(t);
    return t;
  }();
  return table;
}

// Cuts the next NUL-ended piece off the front of the input.
QString Piece(const std::uint8_t*& data, std::size_t& size) {
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t n = nul ? std::size_t(nul - data) : size;
  const QString text = FuzzText(data, n);
  data += nul ? n + 1 : n;
  size -= nul ? n + 1 : n;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const double flags = data[0] & 15;
  const double group = data[0] >> 4;
  ++data, --size;
  QString pattern = Piece(data, size);
  if (!pattern.isEmpty()) pattern.prepend(QLatin1String("(*LIMIT_MATCH=100000)"));
  const QString subject = Piece(data, size);
  const QString replacement = Piece(data, size);

  const auto text = [](const QString& s) { return TAsmData::Text(s); };
  const TAsmData p = text(pattern), s = text(subject), r = text(replacement);
  const TAsmData f = TAsmData::Number(flags), g = TAsmData::Number(group);
  for (const auto& [key, args] : std::initializer_list<std::pair<const char*, std::vector<TAsmData>>>{
           {"regex_isvalid@$", {p}},
           {"regex_error$@$", {p}},
           {"regex_match@$$", {p, s}},
           {"regex_matchfull@$$n", {p, s, f}},
           {"regex_find$@$$", {p, s}},
           {"regex_findpos@$$n", {p, s, f}},
           {"regex_findlen@$$", {p, s}},
           {"regex_findall#@$$", {p, s}},
           {"regex_findall#@$$n", {p, s, f}},
           {"regex_count@$$n", {p, s, f}},
           {"regex_replace$@$$$", {p, s, r}},
           {"regex_replace$@$$$n", {p, s, r, f}},
           {"regex_replacefirst$@$$$n", {p, s, r, f}},
           {"regex_split#@$$", {p, s}},
           {"regex_split#@$$n", {p, s, f}},
           {"regex_groups#@$$n", {p, s, f}},
           {"regex_group$@$$nn", {p, s, g, f}},
           {"regex_groupcount@$$", {p, s}},
       }) {
    std::vector<TAsmData> cells = args;
    const TAsmData result = Builtins().Find(QLatin1String(key))->Entry(TArgs(cells));
    // List results belong to the caller.
    if (key[std::strcspn(key, "@") - 1] == '#') {
      THandleObject* list = ResolveHandle<TStrList>(result.p, kStringListKind);
      if (!list) __builtin_trap();
      FreeHandleObject(list);
    }
  }

  // The subject, and the subject around a NUL (which the pieces cannot hold).
  for (const QString& literal : {subject, QString(subject + QChar(0) + subject)}) {
    if (literal.isEmpty()) continue;
    std::vector<TAsmData> cells{text(literal)};
    const TAsmData escaped = Builtins().Find(QStringLiteral("regex_escape$@$"))->Entry(TArgs(cells));
    cells = {escaped, text(literal), f};
    if (Builtins().Find(QStringLiteral("regex_matchfull@$$n"))->Entry(TArgs(cells)).n != 1)
      __builtin_trap();
  }
  return 0;
}
