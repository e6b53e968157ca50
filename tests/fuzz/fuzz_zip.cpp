// Zip archives: the input is written to a file, opened, every entry looked
// up, read and extracted into a fresh folder. Nothing may appear beside that
// folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <new>

#include "lib/data/zipfile.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir work;
  const QString archive = work.filePath(QStringLiteral("in.zip"));
  const QString target = work.filePath(QStringLiteral("out"));
  {
    QFile f(archive);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  std::unique_ptr<TZipArchive> zip = TZipArchive::Open(archive);
  if (!zip) return 0;
  TZipExtractor extractor;
  if (!extractor.Open(target)) __builtin_trap();
  int n = 0;
  for (const TZipEntry& e : zip->Entries()) {
    if (++n > 16) break;
    QStringList steps;
    ZipRelativeSteps(e.name, steps);
    if (!zip->Find(e.name)) __builtin_trap();
    QByteArray bytes;
    try {
      // Room for the recorded size is taken up front, which the fuzzer's
      // allocation limit may refuse.
      zip->ReadEntry(e, bytes);
    } catch (const std::bad_alloc&) {
    }
    extractor.Extract(*zip, e);
  }
  zip->Close();
  const QStringList left = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                       QDir::Hidden | QDir::System);
  if (left != QStringList{QStringLiteral("in.zip"), QStringLiteral("out")}) __builtin_trap();
  QDir(target).removeRecursively();
  return 0;
}
