#include "core/fileio.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/fileholds.h"
#include "core/interrupt.h"
#include "core/utils.h"

namespace {

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }

}  // namespace

QString NativePath(QStringView basicPath) {
  QString p = basicPath.toString();
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}

bool PathHasNul(QStringView path) { return path.contains(QChar(0)); }

bool IsRegularFile(const QString& path) {
  struct stat st {};
  return !PathHasNul(path) && ::stat(Encoded(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

int WriteAllFd(int fd, QByteArrayView data) {
  const char* p = data.data();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, std::size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    p += n;
    left -= n;
  }
  return 0;
}

int WriteAllFdUnlessStopped(int fd, QByteArrayView data, const std::function<int(qsizetype)>& afterSlice) {
  for (qsizetype at = 0; at < data.size(); at += kWriteSlice) {
    if (at > 0 && CutShortByStop()) return EINTR;
    const qsizetype n = std::min(kWriteSlice, data.size() - at);
    if (const int err = WriteAllFd(fd, data.sliced(at, n))) return err;
    if (afterSlice)
      if (const int err = afterSlice(at + n)) return err;
  }
  return 0;
}

QString DocumentsFolder() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) docs = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  return docs;
}

QString TovikDocumentsFolder() { return DocumentsFolder() + QStringLiteral("/TovikBasic"); }

int ReadWholeFile(const QString& path, QByteArray& data) { return ReadWholeFile(path, data, -1); }

namespace {

// Pieces of a regular file read between two questions whether the run is
// being stopped (2 MiB).
constexpr unsigned kPiecesPerStopPoll = 32;

// Waits until a stream has data or its end for it; false when the run is
// being stopped meanwhile. Polls in slices, since a FIFO may never get a
// writer.
bool WaitReadable(int fd) {
  for (;;) {
    struct pollfd p {fd, POLLIN, 0};
    if (::poll(&p, 1, kPollIntervalMs) > 0) return true;
    if (CutShortByStop()) return false;
  }
}

// Reads to the end, or to `limit` bytes (EFBIG past it; no limit when
// negative). A stream is waited for before each piece: for a FIFO that no
// writer holds yet, read() would report the end at once.
int ReadAll(int fd, bool stream, QByteArray& data, qint64 limit) {
  TStopPoll stop(kPiecesPerStopPoll);
  char buf[65536];
  for (;;) {
    if (stream && !WaitReadable(fd)) return EINTR;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR || (stream && errno == EAGAIN)) continue;
      return errno;
    }
    if (n == 0) return 0;
    // A file that grows while it is read, or reports no size (/proc, pipes).
    if (limit >= 0 && data.size() + n > limit) return EFBIG;
    data.append(buf, n);
    if (stop()) return EINTR;
  }
}

}  // namespace

int ReadWholeFile(const QString& path, QByteArray& data, qint64 maxBytes) {
  data.clear();
  if (PathHasNul(path)) return EINVAL;
  // Without O_NONBLOCK, opening a FIFO waits for a writer where no stop
  // reaches; it changes nothing for a regular file.
  const int fd = ::open(Encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st {};
  int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  const bool stream = !S_ISREG(st.st_mode);
  if (!err && !stream && maxBytes >= 0 && st.st_size > maxBytes) err = EFBIG;
  if (!err) {
    if (!stream && st.st_size > 0) data.reserve(qsizetype(st.st_size));
    // A stream may never end (/dev/zero): it ends at the text cap, the most
    // a one-byte encoding's text holds, or the caller's lower limit.
    const qint64 streamLimit = maxBytes < 0 ? TUtils::MaxTextLength : std::min(maxBytes, TUtils::MaxTextLength);
    err = ReadAll(fd, stream, data, stream ? streamLimit : maxBytes);
  }
  ::close(fd);
  if (err) data.clear();
  return err;
}

int TReplacingFile::Open(const QString& path) {
  Cancel();
  if (PathHasNul(path)) return EINVAL;
  if (FileIsHeld(path)) return EBUSY;
  QByteArray target = Encoded(path);
  struct stat st {};
  bool existed = false;
  if (::lstat(target.constData(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      char* real = ::realpath(target.constData(), nullptr);
      if (real) {
        target = QByteArray(real);
        std::free(real);
      }
      existed = ::stat(target.constData(), &st) == 0;
    } else {
      existed = true;
    }
    if (existed && S_ISDIR(st.st_mode)) return EISDIR;
  }
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray dir = slash < 0 ? QByteArray() : target.left(slash + 1);
  const QByteArray base = slash < 0 ? target : target.mid(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray temp = dir + '.' + base.left(200) + '.' +
                            QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
    const int fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      FFd = fd;
      FSize = 0;
      FHandedOver = FSynced = 0;
      FTemp = temp;
      FTarget = target;
      FExisted = existed;
      FMode = st.st_mode & 07777;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int TReplacingFile::Write(QByteArrayView data) {
  if (FFd < 0) return EBADF;
  if (::lseek(FFd, FSize, SEEK_SET) < 0) return errno;
  const int err =
      WriteAllFdUnlessStopped(FFd, data, [this](qsizetype written) { return HandOverTo(FSize + written); });
  // What reached the file before a failure (or a stop) is not counted; the
  // next write goes over it.
  if (!err) FSize += data.size();
  return err;
}

// The bytes written are handed to the disk a slice at a time and synced
// every few slices, so the sync at Commit, which no stop reaches, finds
// little left to do however long the file: without this it takes most of a
// second after a gigabyte, and a stop would wait for it.
int TReplacingFile::HandOverTo(qint64 end) {
  if (end - FHandedOver >= kWriteSlice) {
    ::sync_file_range(FFd, FHandedOver, end - FHandedOver, SYNC_FILE_RANGE_WRITE);
    FHandedOver = end;
  }
  if (end - FSynced >= kSyncEvery) {
    if (::fdatasync(FFd) != 0 && errno != EINVAL && errno != EROFS) return errno;
    FSynced = end;
  }
  return 0;
}

int TReplacingFile::WriteAt(qint64 offset, QByteArrayView data) {
  if (FFd < 0) return EBADF;
  if (offset < 0 || offset + data.size() > FSize) return EINVAL;
  if (::lseek(FFd, offset, SEEK_SET) < 0) return errno;
  return WriteAllFd(FFd, data);
}

int TReplacingFile::Truncate(qint64 size) {
  if (FFd < 0) return EBADF;
  if (size < 0 || size > FSize) return EINVAL;
  if (::ftruncate(FFd, size) != 0) return errno;
  FSize = size;
  FHandedOver = std::min(FHandedOver, size);
  FSynced = std::min(FSynced, size);
  return 0;
}

int TReplacingFile::Commit() {
  if (FFd < 0) return EBADF;
  // Bytes past the counted end are what a failed write left behind.
  if (::ftruncate(FFd, FSize) != 0) return errno;
  if (FExisted) ::fchmod(FFd, FMode);
  // A full disk may show only here, when delayed blocks are allocated.
  if (::fsync(FFd) != 0 && errno != EINVAL && errno != EROFS) return errno;
  if (::rename(FTemp.constData(), FTarget.constData()) != 0) return errno;
  const int fd = FFd;
  FFd = -1;
  FTemp.clear();
  ::close(fd);  // the data is already on disk
  return 0;
}

void TReplacingFile::Cancel() {
  if (FFd < 0) return;
  ::close(FFd);
  ::unlink(FTemp.constData());
  FFd = -1;
  FSize = 0;
  FTemp.clear();
}

int WriteFileAtomic(const QString& path, QByteArrayView data) {
  TReplacingFile file;
  if (const int err = file.Open(path)) return err;
  if (const int err = file.Write(data)) return err;
  return file.Commit();
}

int WriteTextFileAtomicUnlessStopped(const QString& path, QStringView text, TTextEncoding enc) {
  TReplacingFile file;
  if (const int err = file.Open(path)) return err;
  int err = file.Write(EncodingPreamble(enc));
  if (!err && !ForEachEncodedSliceUnlessStopped(text, enc, [&](QByteArrayView bytes) {
        err = file.Write(bytes);
        return err == 0;
      }))
    err = err ? err : EINTR;
  return err ? err : file.Commit();
}

QString ErrnoText(int err) {
  switch (err) {
    case 0: return QStringLiteral("No error");
    case ENOENT: return QStringLiteral("No such file or directory");
    case EACCES: return QStringLiteral("Permission denied");
    case EPERM: return QStringLiteral("Operation not permitted");
    case EEXIST: return QStringLiteral("File exists");
    case EISDIR: return QStringLiteral("Is a directory");
    case ENOTDIR: return QStringLiteral("Not a directory");
    case ENOTEMPTY: return QStringLiteral("Directory not empty");
    case ENOSPC: return QStringLiteral("No space left on device");
    case EROFS: return QStringLiteral("Read-only file system");
    case ENAMETOOLONG: return QStringLiteral("File name too long");
    case ELOOP: return QStringLiteral("Too many levels of symbolic links");
    case EXDEV: return QStringLiteral("Invalid cross-device link");
    case EINVAL: return QStringLiteral("Invalid argument");
    case EIO: return QStringLiteral("Input/output error");
    case EMFILE: case ENFILE: return QStringLiteral("Too many open files");
    case EBUSY: return QStringLiteral("Device or resource busy");
    case EFBIG: return QStringLiteral("File too large");
    case EINTR: return QStringLiteral("Interrupted");
    default: return QStringLiteral("System error %1").arg(err);
  }
}

QString FileOpenErrorText(const QString& path, int err) {
  return QStringLiteral("Cannot open file \"%1\". %2").arg(path, ErrnoText(err));
}

QString FileCreateErrorText(const QString& path, int err) {
  return QStringLiteral("Cannot create file \"%1\". %2").arg(path, ErrnoText(err));
}
