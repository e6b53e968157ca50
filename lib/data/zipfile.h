#pragma once
// Zip archives: a reader (stored and deflate entries, 64-bit extensions)
// and a writer (deflate entries, names in UTF-8), with extraction that never
// writes outside its target folder.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/fileholds.h"
#include "core/fileio.h"
#include "core/handles.h"

struct TZipEntry {
  QString name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t dosDateTime = 0;   // date in the high half
  std::uint32_t externalAttr = 0;  // Unix mode in the high half when made on Unix
  std::uint8_t hostSystem = 0;     // 3: Unix
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t localOffset = 0;

  bool IsFolder() const;
  bool IsLink() const;
};

extern const THandleKind kZipArchiveKind;

class TZipArchive final : public THandleObject {
public:
  ~TZipArchive() override;
  QString ClassName() const override { return QStringLiteral("TZipFile"); }

  // A new archive for writing; the file replaces any file of that name when
  // the archive is closed, and not before. nullptr when the file cannot be
  // made. Until it is closed the archive holds its file (core/fileholds.h)
  // against every other writer and reader.
  static std::unique_ptr<TZipArchive> Create(const QString& path);
  // An existing archive for reading; nullptr when it cannot be opened, its
  // central directory cannot be read, or an archive being written holds the
  // file. Until it is closed it holds the file against writers.
  static std::unique_ptr<TZipArchive> Open(const QString& path);

  bool Writing() const { return bool(FOut); }
  const std::vector<TZipEntry>& Entries() const { return FEntries; }
  // First entry of that name, letter case ignored, "\" read as "/"; found
  // through an index by name.
  const TZipEntry* Find(QStringView name) const;

  // Writing: one deflate entry from a file or from bytes. False in read
  // mode, when the source cannot be read, when the archive would outgrow
  // the 32-bit zip format, or when the run is being stopped; a failed entry
  // leaves nothing in the archive.
  bool AddFile(const QString& sourcePath, const QString& name);
  bool AddBytes(QByteArrayView data, const QString& name);
  // Completes an archive being written (central directory, then the file
  // takes its place); nothing to do for one being read. When a write fails
  // the archive stays open and unchanged, and the old file stays in place.
  bool Close();
  // Gives up an archive being written without completing it: its temporary
  // file goes, the old file stays. Nothing to do for one being read or
  // already completed.
  void Abandon();

  // Reading: the entry's bytes, checked against their size and CRC. False
  // as well when the run is being stopped.
  using TSink = std::function<bool(const char* data, std::size_t size)>;
  bool ReadEntry(const TZipEntry& e, const TSink& sink);
  bool ReadEntry(const TZipEntry& e, QByteArray& out);

private:
  TZipArchive() = default;
  bool AddStream(const QString& name, const QDateTime& modified,
                 const std::function<qint64(char*, qint64)>& read);
  bool ReadCentralDirectory();
  // Adds an entry to the list and to the index by name.
  void Append(TZipEntry e);

  std::unique_ptr<TReplacingFile> FOut;  // write mode
  std::unique_ptr<QFile> FIn;       // read mode
  std::vector<TZipEntry> FEntries;
  std::unordered_map<QString, std::size_t> FIndex;  // lookup key -> first entry of that key
  bool FClosed = false;
  TFileHold FHold;
};

// Writes entries below one folder. Every step below the folder is opened
// without following symbolic links, and names that would leave the folder
// (absolute paths, drives, ".." climbing above it, links pointing out of it)
// are refused, so nothing is ever written outside it.
class TZipExtractor {
public:
  TZipExtractor() = default;
  ~TZipExtractor();
  TZipExtractor(const TZipExtractor&) = delete;
  TZipExtractor& operator=(const TZipExtractor&) = delete;

  // Makes the folder when needed. False when it cannot be made or opened.
  bool Open(const QString& folder);
  // Writes one entry (folders as needed); an existing file is replaced.
  // A link entry whose target stays inside is written as a plain file
  // holding the target's text.
  bool Extract(TZipArchive& zip, const TZipEntry& e);

private:
  int FRoot = -1;
};

// An entry name as path steps below the target folder: "\" and "/" both
// separate, "." and empty steps vanish, ".." removes the step before it.
// False for absolute names, drive names, NUL characters and ".." steps that
// climb above the folder.
bool ZipRelativeSteps(QStringView name, QStringList& steps);
