// Build tool: runs every registration routine of the extension and writes
// the keys each adds, in order, as C++ data (lib/extension_keys.h), so that
// programs can fill their tables without loading the extension. It also
// fills one table with every routine in the registration order, so a key
// that two routines add fails the build (the tables that take these keys as
// static runs no longer check them one by one).
//
//   tovik-keygen OUTPUT.cpp
//
// The file is rewritten only when its text changes.
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <exception>

#include "core/engine.h"
#include "core/errors.h"
#include "core/extension.h"
#include "core/linelist.h"
#include "core/registry.h"
#include "lib/routines.h"

namespace {

QByteArray Literal(const QString& key) {
  QByteArray out = "u\"";
  for (const QChar c : key) {
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7F && u != '"' && u != '\\' && u != '?') out += char(u);
    else out += QByteArray("\\u") + QByteArray::number(u, 16).rightJustified(4, '0');
  }
  return out + "\\0\"";
}

// Works in two passes. The first runs each extension routine on its own and collects its keys, the
// second runs base and extension routines together to expose clashes. A key's number is its
// position in `all`, and the lists, the stubs and the sorted order all rely on that number.
QByteArray Generate(const TExtensionApi& api) {
  TBasicEngine engine;
  TLineList console;
  QByteArray lists, text, starts, stubs;
  QStringList all;
  // Offset of the next key in the joined text, counted in char16_t units with each key's NUL. Keys
  // "ab" and "c" start at 0 and 3, and the closing offset is 5.
  std::uint32_t at = 0;
  for (int r = 0; r < api.RoutineCount; ++r) {
    // A new table for each routine, so that KeysInOrder returns the keys of this routine alone.
    TFunctionTable table;
    api.Routines[r].Routine(table, &engine, &console);
    const QStringList keys = table.KeysInOrder();
    // Must come before the keys are appended: all.size() is still the number of this routine's
    // first key.
    lists += QByteArray("    {\"") + api.Routines[r].Name + "\", " + QByteArray::number(all.size()) + ", " +
             QByteArray::number(keys.size()) + "},\n";
    for (const QString& key : keys) {
      stubs += "    case " + QByteArray::number(all.size()) + ": return &ExtensionStubCall<" +
               QByteArray::number(all.size()) + ">;\n";
      text += "    " + Literal(key) + "\n";
      starts += "    " + QByteArray::number(at) + ",\n";
      at += std::uint32_t(key.size() + 1);
      all << key;
    }
  }
  // One start more than there are keys, so the end of the last key can be worked out like that of
  // the others.
  starts += "    " + QByteArray::number(at) + ",\n";
  // Base routines are called directly, extension routines are looked up by name. An error gets the
  // routine's name in front, so the failed build says which one to look at.
  TFunctionTable full;
  for (int r = 0; r < kRoutineRowCount; ++r) {
    const TRoutineRow& row = kRoutineRows[r];
    try {
      (row.Base ? row.Base : ExtensionRoutine(api, row.Name))(full, &engine, &console);
    } catch (const std::exception& e) {
      throw EBasicError(QLatin1String(row.Name) + QStringLiteral(": ") + ExceptionMessage(e));
    }
  }
  // The sorted key numbers are written as std::uint16_t and would be cut off beyond this.
  if (all.size() > 65535) throw EBasicError(QStringLiteral("Too many keys for 16-bit key numbers"));
  std::vector<int> sorted(std::size_t(all.size()));
  for (int i = 0; i < all.size(); ++i) sorted[std::size_t(i)] = i;
  // Sorts the numbers, not the keys, so the numbering stays in registration order. Equal keys end
  // up side by side, so comparing neighbours is enough to find a duplicate.
  std::sort(sorted.begin(), sorted.end(), [&](int a, int b) { return all[a] < all[b]; });
  QByteArray order;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0 && all[sorted[i]] == all[sorted[i - 1]])
      throw EBasicError(QStringLiteral("The extension registers ") + all[sorted[i]] + QStringLiteral(" twice"));
    order += QByteArray::number(sorted[i]) + (i % 16 == 15 ? ",\n    " : ", ");
  }
  const QByteArray n = QByteArray::number(all.size());
  return "// Written by tovik-keygen from the extension's registration routines.\n"
         "#include \"lib/extension_keys.h\"\n\n"
         "const TExtKeyList kExtKeyLists[] = {\n" + lists + "};\n"
         "const int kExtKeyListCount = " + QByteArray::number(api.RoutineCount) + ";\n"
         "const int kExtKeyCount = " + n + ";\n"
         "const char16_t kExtKeyText[] =\n" + text + "    ;\n"
         "const std::uint32_t kExtKeyStart[] = {\n" + starts + "};\n"
         "const std::uint16_t kExtKeySorted[] = {\n    " + order + "\n};\n"
         "TBindFunction ExtensionEntries[" + n + "];\n\n"
         "TBindFunction ExtensionStub(int i) {\n  switch (i) {\n" + stubs + "  }\n  return nullptr;\n}\n";
}

}  // namespace

// Returns 0 on success, 2 for wrong usage and 1 for any other failure.
int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tovik-keygen OUTPUT.cpp\n");
    return 2;
  }
  SetProcessArguments(argc, argv);
  int status = 0;
  try {
    GarbageCollector = new TGarbageCollector;
    const QByteArray text = Generate(Extension());
    // Frees the forms while the garbage collector still exists; it is deleted right after.
    ExtensionFreeAllForms();
    delete GarbageCollector;
    GarbageCollector = nullptr;
    QFile out(QString::fromLocal8Bit(argv[1]));
    // An unchanged file keeps its time stamp, so what depends on it is not built again. A missing
    // file cannot be opened and counts as different.
    const bool same = out.open(QIODevice::ReadOnly) && out.readAll() == text;
    out.close();
    if (!same && (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())) {
      std::fprintf(stderr, "tovik-keygen: cannot write %s\n", argv[1]);
      status = 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tovik-keygen: %s\n", qPrintable(ExceptionMessage(e)));
    status = 1;
  }
  ExtensionShutdown();
  return status;
}
