#pragma once
// File helpers shared by the families that read and write users' files:
// BASIC path text, the system's documents folder, whole-file reads and the
// atomic replace every write of a user's file goes through.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>

#include "core/textencoding.h"

// A path as a BASIC program gives it, with "\" taken as a separator like "/".
QString NativePath(QStringView basicPath);

// The one path check of every built-in that takes a path: a path holding
// U+0000 names nothing, since the system would read it only up to that
// character and act on another file. Such a path is refused before anything
// is touched, and the built-in fails the way its family fails.
bool PathHasNul(QStringView path);

// Whether a regular file (a link followed) is at the path; false for a path
// holding U+0000.
bool IsRegularFile(const QString& path);

// The user's documents folder (XDG), and "TovikBasic" inside it (neither
// is created here).
QString DocumentsFolder();
QString TovikDocumentsFolder();

// Reads a whole file; 0 on success, else the errno of the failure (and no
// data). A file that is not a regular one (a FIFO, a pipe, a device) is read
// as a stream to its end, waiting for its data in slices; a stream ends at
// the text cap's bytes (or the caller's lower limit) with EFBIG. A stop of
// the run ends a read with EINTR.
int ReadWholeFile(const QString& path, QByteArray& data);
// The same, refusing with EFBIG a file of more than `maxBytes` bytes (no
// limit when negative).
int ReadWholeFile(const QString& path, QByteArray& data, qint64 maxBytes);

// Writes all bytes to a descriptor, resuming after short writes and
// interruptions; 0 or the errno of the failure.
int WriteAllFd(int fd, QByteArrayView data);
// The same in slices of kWriteSlice bytes, between which a run's stop is
// asked for: EINTR after a stop, part of the bytes written. `afterSlice`,
// told the bytes written so far, may end the write with an errno.
inline constexpr qsizetype kWriteSlice = qsizetype(8) << 20;
int WriteAllFdUnlessStopped(int fd, QByteArrayView data,
                            const std::function<int(qsizetype)>& afterSlice = nullptr);

// A file written in place of another: the bytes go to an exclusively created
// temporary file beside the target, which takes the target's place only at
// Commit, so the old file stays as it was until then and whenever a step
// fails. Every write goes straight to the system and is checked: no buffer
// holds back a failure until the file is closed. A symbolic link at the
// target is kept and its target replaced; an existing file's permissions
// are kept. A file that an open archive holds (core/fileholds.h) is not
// replaced: Open refuses it with EBUSY. Functions return 0 or the errno of
// the failure.
class TReplacingFile {
public:
  TReplacingFile() = default;
  ~TReplacingFile() { Cancel(); }
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  int Open(const QString& path);
  bool IsOpen() const { return FFd >= 0; }
  // Bytes written so far (the end, where Write appends).
  qint64 Size() const { return FSize; }
  // A long write ends at a run's stop with EINTR.
  int Write(QByteArrayView data);
  // Overwrites bytes already written, from `offset` on.
  int WriteAt(qint64 offset, QByteArrayView data);
  // Drops everything from `size` on.
  int Truncate(qint64 size);
  // The written file replaces the target. After a failure the file stays
  // open with its content, so the caller may change it and commit again.
  int Commit();
  // Removes the temporary file; the target is left alone.
  void Cancel();

private:
  static constexpr qint64 kSyncEvery = qint64(32) << 20;
  int HandOverTo(qint64 end);

  int FFd = -1;
  qint64 FSize = 0;
  qint64 FHandedOver = 0;  // writeback started up to here
  qint64 FSynced = 0;      // and synced up to here
  QByteArray FTemp;
  QByteArray FTarget;
  bool FExisted = false;
  unsigned FMode = 0;
};

// Replaces (or makes) the file at `path` with `data` through a
// TReplacingFile, so a failed write leaves the old content. 0 on success,
// else the errno of the failure.
int WriteFileAtomic(const QString& path, QByteArrayView data);
// The same with a text in `enc`, its byte-order mark first, encoded and
// written a slice at a time, so that no buffer holds its whole bytes: a
// stop ends it with EINTR, the old file kept.
int WriteTextFileAtomicUnlessStopped(const QString& path, QStringView text, TTextEncoding enc);

// Text of a failure to open or create a file, as raising families show it:
// "Cannot open file \"path\". reason" / "Cannot create file \"path\". reason".
QString FileOpenErrorText(const QString& path, int err);
QString FileCreateErrorText(const QString& path, int err);
// A short English reason for an errno, independent of the locale.
QString ErrnoText(int err);
