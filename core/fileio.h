#pragma once
// File helpers shared by the families that read and write users' files:
// BASIC path text and its bytes, the system's documents folder, the reader
// every read of a file goes through and the save every write of a user's
// file goes through.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>
#include <sys/stat.h>

#include "core/textencoding.h"

// A path as a BASIC program gives it, with "\" taken as a separator like "/".
QString NativePath(QStringView basicPath);

// The one path check of every built-in that takes a path: a path holding
// U+0000 names nothing, since the system would read it only up to that
// character and act on another file. Such a path is refused before anything
// is touched, and the built-in fails the way its family fails.
bool PathHasNul(QStringView path);

// Paths as the system holds them: bytes, mostly UTF-8. A name that is not
// valid UTF-8 still reaches a program and comes back to the same file: each
// byte of an invalid sequence decodes to a lone surrogate U+DC80..U+DCFF,
// which encodes back to that byte. (Qt's file names would make U+FFFD of
// it, which names another file.) Every family turns paths into bytes and
// names into text here.
QByteArray EncodePath(QStringView path);
QString DecodePath(QByteArrayView bytes);

// Whether a regular file (a link followed) is at the path; false for a path
// holding U+0000.
bool IsRegularFile(const QString& path);
// Whether a file of any kind but a folder is there: a regular file, a FIFO
// or a device, as `stat` and `touch` take them (the readers read the last
// two as streams).
bool IsFile(const QString& path);
// Makes a folder and every missing folder above it; 0 when it is there
// after, else the errno of the failure.
int MakeFolders(const QString& path);

// The user's documents folder (XDG), and "TovikBasic" inside it (neither
// is created here).
QString DocumentsFolder();
QString TovikDocumentsFolder();

// A file read from its start a piece at a time. A regular file is read as
// it is; a FIFO, a pipe or a device as a stream, whose data is waited for
// in slices, up to the text cap's bytes (EFBIG past them: /dev/zero never
// ends). A stop of the run ends a long read or a wait with EINTR; outside a
// run a stop signal ends a wait.
class TInputFile {
public:
  TInputFile() = default;
  ~TInputFile();
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;

  // 0 or the errno of the failure, EISDIR for a folder. Opening a FIFO
  // does not wait for its writer; the first read does.
  int Open(const QString& path);
  const struct stat& Stat() const { return FStat; }
  bool IsStream() const;
  // Up to `size` bytes into `buf`: their count, 0 at the end, -1 after a
  // failure with its errno in `err`.
  qint64 Read(char* buf, qint64 size, int& err);

private:
  int FFd = -1;
  struct stat FStat {};
  qint64 FRead = 0;
  unsigned FPieces = 0;
};

// Reads a whole file through a TInputFile; 0 on success, else the errno of
// the failure (and no data). A regular file of more than `maxBytes` bytes
// is refused with EFBIG unread, and a stream ends there the same way.
int ReadWholeFile(const QString& path, QByteArray& data, qint64 maxBytes);
// The most bytes a UTF-8 file whose text keeps to the text cap may hold:
// the bound of the readers that take UTF-8 text (or UTF-16, by its mark).
qint64 MostUtf8TextFileBytes();
// Reads a file as a text in `enc`, its byte-order mark skipped: 0, or the
// errno of the failure. A text that would pass the text cap fails with
// EFBIG, unread where the file's size tells; a stop fails it with EINTR.
int ReadTextFile(const QString& path, TTextEncoding enc, QString& text);

// Writes all bytes to a descriptor, resuming after short writes and
// interruptions; 0 or the errno of the failure. A descriptor opened with
// O_NONBLOCK (a pipe, a device) whose buffer is full is waited for in
// slices, which a stop ends with EINTR.
int WriteAllFd(int fd, QByteArrayView data);
// The same in slices of kWriteSlice bytes, between which a run's stop is
// asked for: EINTR after a stop, part of the bytes written. `afterSlice`,
// told the bytes written so far, may end the write with an errno. A pipe
// whose reader has gone fails the write with EPIPE rather than ending the
// process by SIGPIPE.
inline constexpr qsizetype kWriteSlice = qsizetype(8) << 20;
int WriteAllFdUnlessStopped(int fd, QByteArrayView data,
                            const std::function<int(qsizetype)>& afterSlice = nullptr);

// Opens a file for writing as the shell's ">" and ">>" do (`flags` adds
// O_TRUNC, O_APPEND or O_CREAT with `mode`), with O_NONBLOCK kept on the
// descriptor so that no write blocks for good: a FIFO that no one reads yet
// is waited for in slices until a reader comes, which a stop ends with
// EINTR. Sets `fd`; 0 or the errno of the failure.
int OpenForWriting(const QString& path, int flags, unsigned mode, int& fd);

// Whether two stats are of one file (the same device and inode).
bool SameFile(const struct stat& a, const struct stat& b);

// Renames without ever replacing an existing target (EEXIST then).
int RenameNoReplace(const QByteArray& from, const QByteArray& to);

// A file saved as writing it in place would be seen. The name is opened
// once, by the system, with the flags of the shell's ">" but O_TRUNC:
// refused where that is refused (no write permission, EACCES, the old file
// left as it was; a link loop, ELOOP; in a sticky folder, what the kernel's
// link, FIFO and regular-file protections refuse), through symbolic links
// to their target (a dangling link's target made by the system, the link
// kept). Only the file that open reached is written or replaced: nothing is
// made, renamed over or removed by a path worked out before it.
//
// Where it can, the save keeps the old file whole until Commit: the bytes
// go to an exclusively created temporary file beside the opened one, which
// Commit swaps with it, after giving it the old file's extended attributes
// (ACLs among them), owner, group and mode; a failure or a stop before then
// leaves the old file. That is so for a regular file with one name, of this
// user (or any, for root), in a folder it may write, and for a file the
// save makes, which shows empty until Commit. If the name no longer holds
// the opened file by then, the swap is undone and Commit fails with ESTALE.
// Otherwise, or where the attributes cannot be copied or the file system
// cannot swap two names, the file is written in place, as ">" writes it:
// both names of a hard link then show the new text, a file in a read-only
// folder is saved, and a FIFO, a device, /dev/stdout or /dev/stderr stay
// what they are and take the bytes (a FIFO's reader gets them, a null
// device drops them, a full one fails with ENOSPC). Those bytes are held in
// a temporary file until Commit, which truncates the file and writes them
// from its start; a stop ends that write with EINTR, part of the bytes
// written. Opening waits for a FIFO's reader as OpenForWriting does.
//
// Every write goes straight to the system and is checked: no buffer holds
// back a failure until the file is closed. A file that an open archive
// holds (core/fileholds.h) is not replaced: Open refuses it with EBUSY.
// Functions return 0 or the errno of the failure.
class TReplacingFile {
public:
  TReplacingFile() = default;
  ~TReplacingFile() { Cancel(); }
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  int Open(const QString& path);
  // A file made where nothing is (EEXIST when anything is there, a link
  // included).
  int OpenNew(const QString& path);
  bool IsOpen() const { return FFd >= 0; }
  // The file the open reached, as it was then.
  const struct stat& Target() const { return FOld; }
  // The mode a file the save makes gets (else 0666 less the umask), and
  // the access and modification times the saved file gets (else now).
  void SetNewFileMode(unsigned mode) { FNewMode = mode; }
  void SetTimes(const struct timespec& access, const struct timespec& modification);
  // Bytes written so far (the end, where Write appends).
  qint64 Size() const { return FSize; }
  // A long write ends at a run's stop with EINTR.
  int Write(QByteArrayView data);
  // Writes what `in` reads, to its end.
  int WriteFrom(TInputFile& in);
  // Overwrites bytes already written, from `offset` on.
  int WriteAt(qint64 offset, QByteArrayView data);
  // Drops everything from `size` on.
  int Truncate(qint64 size);
  // The bytes written so far, EFBIG when there are more than `maxBytes`.
  int ReadWritten(QByteArray& data, qint64 maxBytes) const;
  // The written file replaces the target. After a failure the file stays
  // open with its content, so the caller may change it and commit again.
  int Commit();
  // Drops what was written; the target is left alone, and a file the save
  // made is removed while its name still holds it.
  void Cancel();

private:
  enum class TWay { Replace, New, InPlace };
  static constexpr qint64 kSyncEvery = qint64(32) << 20;
  int OpenTarget(const QString& path, bool newOnly);
  int StartBeside();
  int HandOverTo(qint64 end);
  int CommitBeside();
  int CommitInPlace();
  void Release();

  int FFd = -1;        // the temporary file: beside the target, or unnamed
  int FTargetFd = -1;  // the file the open reached
  int FDirFd = -1;     // its folder (O_PATH), where it is replaced
  TWay FWay = TWay::Replace;
  bool FMade = false;  // the open made the target
  qint64 FSize = 0;
  qint64 FHandedOver = 0;  // writeback started up to here
  qint64 FSynced = 0;      // and synced up to here
  QByteArray FName;     // the target's name in its folder
  QByteArray FTemp;     // the temporary file's name there
  struct stat FOld {};  // the target when opened
  unsigned FNewMode = ~0u;
  struct timespec FTimes[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
};

// The steps of TReplacingFile at which a test may change what the name
// leads to: before the open that would make the file, before the one that
// opens what is there, after the open, and before the swap at Commit.
enum class TSaveStep { Making, Opening, Opened, Swapping };
// For tests: `hook` is called at each step of every save (empty: none).
void SetSaveStepHookForTests(std::function<void(TSaveStep)> hook);

// Saves `data` as the file at `path` through a TReplacingFile. 0 on
// success, else the errno of the failure.
int SaveWholeFile(const QString& path, QByteArrayView data);
// The same with a text in `enc`, its byte-order mark first, encoded and
// written a slice at a time, so that no buffer holds its whole bytes: a
// stop ends it with EINTR, the old file kept where the save can keep it.
int SaveTextFileUnlessStopped(const QString& path, QStringView text, TTextEncoding enc);

// Text of a failure to open or create a file, as raising families show it:
// "Cannot open file \"path\". reason" / "Cannot create file \"path\". reason".
QString FileOpenErrorText(const QString& path, int err);
QString FileCreateErrorText(const QString& path, int err);
// A short English reason for an errno, independent of the locale.
QString ErrnoText(int err);
