#pragma once
// Files that an object of a program holds open from one call to the next
// (an archive being written or read), locked as another system locks an
// open file: while a hold lasts, nothing else may write, replace, move or
// delete the file, and a file held for writing may not be opened for
// reading either. The hold ends when its holder closes or is freed, or with
// the process. Paths are compared as files: by their canonical path, and
// by device and inode where the file exists, so a link or another spelling
// of the path names the same file.

#include <QString>
#include <cstdint>

enum class THoldMode { Reading, Writing };

class TFileHold {
public:
  TFileHold() = default;
  ~TFileHold() { Release(); }
  TFileHold(const TFileHold&) = delete;
  TFileHold& operator=(const TFileHold&) = delete;

  // Holds the file at `path` (which need not exist yet); any earlier hold
  // of this object ends.
  void Take(const QString& path, THoldMode mode);
  void Release();

private:
  std::uint64_t FId = 0;
};

// Whether a hold keeps the file at `path` from being written, replaced,
// moved or deleted (a hold of either mode).
bool FileIsHeld(const QString& path);
// Whether a hold keeps the file from being opened at all (a hold for
// writing).
bool FileIsHeldForWriting(const QString& path);
// Whether a held file lies inside the folder, at any depth.
bool FolderHoldsHeldFile(const QString& folder);
