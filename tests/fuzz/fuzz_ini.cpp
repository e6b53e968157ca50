// INI text: the input up to its first NUL is a configuration file's text,
// worked on through the cfg_ built-ins; what follows is a value written
// back. Every key is read as text, number and flag, keys are written and
// deleted and a section erased. The writer's output must read back to
// itself.
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>

#include "core/handles.h"
#include "lib/runtime/configlib.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const TFunctionTable& Builtins() {
  static const TFunctionTable table = [] {
    TFunctionTable t;
    RegisterConfigLib(t);
    return t;
  }();
  return table;
}

TAsmData Call(const char* key, std::initializer_list<TAsmData> args) {
  return FuzzCall(Builtins(), key, args);
}

TAsmData Text(const QString& s) { return TAsmData::Text(s); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t docSize = nul ? std::size_t(nul - data) : size;
  const QString value = nul ? FuzzText(nul + 1, size - docSize - 1) : QString();

  // The reader's output is a fixed point: it reads back to the same text.
  TIniFile ini;
  ini.Parse(FuzzText(data, docSize));
  const QByteArray once = ini.Serialize();
  TIniFile again;
  again.Parse(QString::fromUtf8(QByteArrayView(once).sliced(3)));
  if (again.Serialize() != once) __builtin_trap();

  // The configuration's file is in a folder that does not exist: it opens
  // empty, is given the text, and the save when it is freed fails quietly
  // without touching the disk.
  static QTemporaryDir work;
  const QString path = work.filePath(QStringLiteral("missing/in.ini"));
  TBasConfig* config = nullptr;
  try {
    const TAsmData h = Call("cfg_open#@$", {Text(path)});
    config = ResolveHandle<TBasConfig>(h.p, kConfigKind);
    if (!config) __builtin_trap();
    config->Ini().Parse(FuzzText(data, docSize));
    const QStringList sections = config->Ini().Sections().mid(0, 8);
    for (const QString& s : sections) {
      // An empty section name stands for "General" in the built-ins.
      if (s.isEmpty()) continue;
      const QStringList keys = config->Ini().Keys(s).mid(0, 8);
      for (const QString& k : keys) {
        if (!Call("cfg_exists@#$$", {h, Text(s), Text(k)}).n) __builtin_trap();
        Call("cfg_get$@#$$$", {h, Text(s), Text(k), Text(QString())});
        Call("cfg_getn@#$$n", {h, Text(s), Text(k), TAsmData::Number(-1)});
        Call("cfg_getb@#$$n", {h, Text(s), Text(k), TAsmData::Number(1)});
      }
      Call("cfg_keys$@#$", {h, Text(s)});
      if (!keys.isEmpty()) {
        Call("cfg_set#@#$$$", {h, Text(s), Text(keys.back()), Text(value)});
        if (Call("cfg_get$@#$$$", {h, Text(s), Text(keys.back()), Text(QString())}).s != value)
          __builtin_trap();
        Call("cfg_delete#@#$$", {h, Text(s), Text(keys.front())});
      }
    }
    Call("cfg_setn#@#$$n", {h, Text(value), Text(value), TAsmData::Number(0.1)});
    Call("cfg_sets#@#$$", {h, Text(value), Text(value)});
    if (!sections.isEmpty()) Call("cfg_section_delete#@#$", {h, Text(sections.front())});
    Call("cfg_sections$@#", {h});
    Call("cfg_keycount@#$", {h, Text(value)});
  } catch (const std::exception&) {
    // Refusals are reported as BASIC errors.
  }
  if (config) FreeHandleObject(config);
  return 0;
}
