#include "core/fileio.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "core/fileholds.h"
#include "core/interrupt.h"
#include "core/utils.h"

// ---- path text and bytes ----

namespace {

// The length of the valid UTF-8 sequence at `p` (before `end`) and its
// code point, or 0 where no valid sequence starts: overlong forms,
// surrogates and code points past U+10FFFF are not valid.
int Utf8Sequence(const unsigned char* p, const unsigned char* end, char32_t& cp) {
  const unsigned char b = *p;
  int n;
  char32_t least;
  if (b < 0x80) {
    cp = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    n = 2, least = 0x80, cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3, least = 0x800, cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4, least = 0x10000, cp = b & 0x07;
  } else {
    return 0;
  }
  if (end - p < n) return 0;
  for (int i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

constexpr char16_t kEscapedByte = 0xDC00;  // + the byte, for 0x80..0xFF

}  // namespace

QString DecodePath(QByteArrayView bytes) {
  QString out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    char32_t cp = 0;
    const int n = Utf8Sequence(p, end, cp);
    if (n == 0) {
      out += QChar(char16_t(kEscapedByte + *p++));
      continue;
    }
    if (cp >= 0x10000) {
      out += QChar(QChar::highSurrogate(cp));
      out += QChar(QChar::lowSurrogate(cp));
    } else {
      out += QChar(char16_t(cp));
    }
    p += n;
  }
  return out;
}

QByteArray EncodePath(QStringView path) {
  QByteArray out;
  out.reserve(path.size());
  for (qsizetype i = 0; i < path.size(); ++i) {
    char32_t cp = path[i].unicode();
    if (QChar::isHighSurrogate(cp) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(char16_t(cp), path[++i].unicode());
    } else if (cp >= kEscapedByte + 0x80 && cp <= kEscapedByte + 0xFF) {
      out += char(cp - kEscapedByte);
      continue;
    } else if (QChar::isSurrogate(cp)) {
      cp = 0xFFFD;  // no byte it could stand for
    }
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

QString NativePath(QStringView basicPath) {
  QString p = basicPath.toString();
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}

bool PathHasNul(QStringView path) { return path.contains(QChar(0)); }

bool IsRegularFile(const QString& path) {
  struct stat st {};
  return !PathHasNul(path) && ::stat(EncodePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFile(const QString& path) {
  struct stat st {};
  return !PathHasNul(path) && ::stat(EncodePath(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

namespace {

bool IsFolder(const QByteArray& path) {
  struct stat st {};
  return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

int MakeFolderBytes(QByteArray path) {
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  if (IsFolder(path)) return 0;
  const qsizetype slash = path.lastIndexOf('/');
  if (slash > 0 && !IsFolder(path.left(slash)))
    if (const int err = MakeFolderBytes(path.left(slash))) return err;
  if (::mkdir(path.constData(), 0777) == 0) return 0;
  return errno == EEXIST && IsFolder(path) ? 0 : errno;
}

}  // namespace

int MakeFolders(const QString& path) {
  if (PathHasNul(path)) return EINVAL;
  return MakeFolderBytes(EncodePath(path));
}

QString DocumentsFolder() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) docs = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  return docs;
}

QString TovikDocumentsFolder() { return DocumentsFolder() + QStringLiteral("/TovikBasic"); }

// ---- waiting on the other end of a FIFO ----

namespace {

// A wait for a FIFO's other end (a writer with data, a reader, room in the
// pipe) ends at a stop: the run's, or outside a run (a configuration
// written as the registry is freed) a stop signal's, as the process ends.
bool WaitCutShort() { return RunningMachines() > 0 ? CutShortByStop() : StopRequested(); }

// Waits until the descriptor is ready for `events`; false when a stop came
// meanwhile. Polls in slices, since the other end may never come.
bool WaitReady(int fd, short events) {
  for (;;) {
    struct pollfd p {fd, events, 0};
    if (::poll(&p, 1, kPollIntervalMs) > 0) return true;
    if (WaitCutShort()) return false;
  }
}

// Sleeps a slice of a wait that nothing can be polled for (a FIFO's reader
// to come); false when a stop came.
bool SleepSlice() {
  const struct timespec slice {0, 20 * 1000 * 1000};
  ::nanosleep(&slice, nullptr);
  return !WaitCutShort();
}

// A write to a pipe whose reader has gone raises SIGPIPE, whose default
// action ends the process: while one lives the signal is held back for this
// thread, and one that the writes raised is taken, so that they fail with
// EPIPE instead. Nothing changes for the rest of the process or for the
// programs it starts.
class TSigPipeHeld {
public:
  TSigPipeHeld() {
    sigemptyset(&FPipe);
    sigaddset(&FPipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &FPipe, &FOld);
    sigset_t pending;
    sigpending(&pending);
    FWasPending = sigismember(&pending, SIGPIPE) == 1;
  }
  ~TSigPipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (!FWasPending && sigismember(&pending, SIGPIPE) == 1) {
      const struct timespec none {0, 0};
      ::sigtimedwait(&FPipe, nullptr, &none);
    }
    ::pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
  }
  TSigPipeHeld(const TSigPipeHeld&) = delete;
  TSigPipeHeld& operator=(const TSigPipeHeld&) = delete;

private:
  sigset_t FPipe, FOld;
  bool FWasPending = false;
};

}  // namespace

int WriteAllFd(int fd, QByteArrayView data) {
  const char* p = data.data();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, std::size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        if (!WaitReady(fd, POLLOUT)) return EINTR;
        continue;
      }
      return errno;
    }
    if (n == 0) return EIO;
    p += n;
    left -= n;
  }
  return 0;
}

namespace {

int WriteSlices(int fd, QByteArrayView data, const std::function<int(qsizetype)>& afterSlice) {
  for (qsizetype at = 0; at < data.size(); at += kWriteSlice) {
    if (at > 0 && CutShortByStop()) return EINTR;
    const qsizetype n = std::min(kWriteSlice, data.size() - at);
    if (const int err = WriteAllFd(fd, data.sliced(at, n))) return err;
    if (afterSlice)
      if (const int err = afterSlice(at + n)) return err;
  }
  return 0;
}

}  // namespace

int WriteAllFdUnlessStopped(int fd, QByteArrayView data, const std::function<int(qsizetype)>& afterSlice) {
  TSigPipeHeld held;
  return WriteSlices(fd, data, afterSlice);
}

int OpenForWriting(const QString& path, int flags, unsigned mode, int& fd) {
  fd = -1;
  if (PathHasNul(path)) return EINVAL;
  const QByteArray p = EncodePath(path);
  flags |= O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  for (;;) {
    fd = ::open(p.constData(), flags, mode);
    if (fd >= 0) return 0;
    if (errno == EINTR) continue;
    // ENXIO: a FIFO with no reader yet, or a socket, which never opens.
    struct stat st {};
    if (errno != ENXIO || ::stat(p.constData(), &st) != 0 || !S_ISFIFO(st.st_mode)) return errno;
    if (!SleepSlice()) return EINTR;
  }
}

int RenameNoReplace(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // File systems without the flag: a hard link fails atomically on an existing target.
  struct stat st {};
  if (::lstat(from.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    if (::link(from.constData(), to.constData()) == 0) return ::unlink(from.constData()) == 0 ? 0 : errno;
    if (errno == EEXIST) return EEXIST;
  }
  if (::lstat(to.constData(), &st) == 0) return EEXIST;
  return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// ---- reading ----

namespace {

// Pieces of a regular file read between two questions whether the run is
// being stopped.
constexpr unsigned kPiecesPerStopPoll = 32;

}  // namespace

TInputFile::~TInputFile() {
  if (FFd >= 0) ::close(FFd);
}

int TInputFile::Open(const QString& path) {
  if (PathHasNul(path)) return EINVAL;
  // Without O_NONBLOCK, opening a FIFO waits for a writer where no stop
  // reaches; it changes nothing for a regular file.
  const int fd = ::open(EncodePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat st {};
  const int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (err) {
    ::close(fd);
    return err;
  }
  if (FFd >= 0) ::close(FFd);
  FFd = fd;
  FStat = st;
  FRead = 0;
  return 0;
}

bool TInputFile::IsStream() const { return !S_ISREG(FStat.st_mode); }

qint64 TInputFile::Read(char* buf, qint64 size, int& err) {
  if (FFd < 0) {
    err = EBADF;
    return -1;
  }
  const bool stream = IsStream();
  for (;;) {
    // For a FIFO that no writer holds yet, read() would report the end at
    // once.
    if (stream && !WaitReady(FFd, POLLIN)) {
      err = EINTR;
      return -1;
    }
    const ssize_t n = ::read(FFd, buf, std::size_t(size));
    if (n < 0) {
      if (errno == EINTR || (stream && errno == EAGAIN)) continue;
      err = errno;
      return -1;
    }
    if (stream && FRead + n > TUtils::MaxTextLength) {
      err = EFBIG;
      return -1;
    }
    FRead += n;
    if (n > 0 && ++FPieces % kPiecesPerStopPoll == 0 && CutShortByStop()) {
      err = EINTR;
      return -1;
    }
    return n;
  }
}

int ReadWholeFile(const QString& path, QByteArray& data, qint64 maxBytes) {
  data.clear();
  TInputFile in;
  if (const int err = in.Open(path)) return err;
  const qint64 size = in.Stat().st_size;
  if (!in.IsStream() && maxBytes >= 0 && size > maxBytes) return EFBIG;
  if (!in.IsStream() && size > 0) data.reserve(qsizetype(size));
  char buf[65536];
  for (;;) {
    int err = 0;
    const qint64 n = in.Read(buf, sizeof buf, err);
    // A file that grows while it is read, or reports no size (/proc, pipes).
    if (n > 0 && maxBytes >= 0 && data.size() + n > maxBytes) err = EFBIG;
    if (n < 0 || err) {
      data.clear();
      return err;
    }
    if (n == 0) return 0;
    data.append(buf, qsizetype(n));
  }
}

qint64 MostUtf8TextFileBytes() { return MostBytesOfText(TUtils::MaxTextLength, TTextEncoding::Utf8); }

int ReadTextFile(const QString& path, TTextEncoding enc, QString& text) {
  text.clear();
  constexpr qint64 cap = TUtils::MaxTextLength;
  QByteArray data;
  if (const int err = ReadWholeFile(path, data, MostBytesOfText(cap, enc))) return err;
  const std::optional<bool> passes = DecodedTextSurelyPassesUnlessStopped(data, enc, cap);
  if (!passes) return EINTR;
  if (*passes) return EFBIG;
  std::optional<QString> decoded = DecodeTextSkippingPreambleUnlessStopped(data, enc);
  if (!decoded) return EINTR;
  if (decoded->size() > cap) return EFBIG;
  text = std::move(*decoded);
  return 0;
}

// ---- saving ----

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

namespace {

std::function<void(TSaveStep)>& SaveStepHook() {
  static std::function<void(TSaveStep)> hook;
  return hook;
}

void Step(TSaveStep step) {
  if (const auto& hook = SaveStepHook()) hook(step);
}

QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// Whether a write to `path` goes through a link in /proc (/dev/stdout,
// /dev/fd/1), which names an open file rather than a path: the file is then
// written in place, as the shell's ">" would reopen it. The links are read
// here only to choose that; what is written is what the open reached.
bool ThroughProcLink(QByteArray path) {
  for (int links = 0; links < 40; ++links) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    const QByteArray folder = FolderOf(path);
    if (char* real = ::realpath(folder.constData(), nullptr)) {
      const bool proc = std::strncmp(real, "/proc/", 6) == 0;
      std::free(real);
      if (proc) return true;
    }
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.constData(), target, sizeof target);
    if (n <= 0 || n == sizeof target) return false;
    const QByteArray to(target, n);
    path = to.startsWith('/') ? to : folder + '/' + to;
  }
  return false;
}

// Whether this process may give a new file the old one's owner and group.
bool MayReplace(const struct stat& st) {
  if (::geteuid() == 0) return true;
  if (st.st_uid != ::geteuid()) return false;
  if (st.st_gid == ::getegid()) return true;
  std::vector<gid_t> groups(std::size_t(std::max(::getgroups(0, nullptr), 0)));
  groups.resize(std::size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
  return std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
}

// The folder of the open file `fd` (opened with O_PATH) and its name there,
// while that name holds the file; -1 where it cannot be told (a file
// removed meanwhile, one outside this process's view of the tree).
int FolderHolding(int fd, const struct stat& st, QByteArray& name) {
  char link[PATH_MAX];
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  const ssize_t n = ::readlink(self.constData(), link, sizeof link);
  if (n <= 1 || n == sizeof link || link[0] != '/') return -1;
  const QByteArray path(link, n);
  if (path.endsWith(" (deleted)")) return -1;
  name = path.mid(path.lastIndexOf('/') + 1);
  const int dir = ::open(FolderOf(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  struct stat there {};
  if (::fstatat(dir, name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(there, st)) {
    ::close(dir);
    return -1;
  }
  return dir;
}

// Reads what `call(buffer, size)` gives (a listxattr or getxattr), whose
// size it tells when given no room; again while it grows meanwhile.
template <class F>
int ReadSized(QByteArray& out, F call) {
  for (;;) {
    out.clear();
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return errno;
    out.resize(size);
    const ssize_t n = call(out.data(), std::size_t(size));
    if (n >= 0) {
      out.truncate(n);
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
}

// The names of a file's extended attributes, each ended by a NUL byte.
int AttributeNames(int fd, QByteArray& names) {
  const int err = ReadSized(names, [fd](char* buf, std::size_t size) { return ::flistxattr(fd, buf, size); });
  return err == ENOTSUP ? 0 : err;
}

QList<QByteArray> SplitNames(const QByteArray& names) {
  QList<QByteArray> list = names.split('\0');
  list.removeAll(QByteArray());
  return list;
}

// A file's capabilities are not carried over: a write drops them too.
bool CarriedOver(const QByteArray& name) { return name != "security.capability"; }

int AttributeValue(int fd, const QByteArray& name, QByteArray& value) {
  return ReadSized(value, [&](char* buf, std::size_t size) { return ::fgetxattr(fd, name.constData(), buf, size); });
}

// Gives `to` the extended attributes of `from`, ACLs among them, and drops
// those `to` has of its own (an ACL from its folder's default); 0 or the
// errno of the first that cannot be copied.
int CopyAttributes(int from, int to) {
  QByteArray names, own;
  if (const int err = AttributeNames(from, names)) return err;
  if (const int err = AttributeNames(to, own)) return err;
  const QList<QByteArray> wanted = SplitNames(names);
  for (const QByteArray& name : SplitNames(own))
    if (CarriedOver(name) && !wanted.contains(name) && ::fremovexattr(to, name.constData()) != 0) return errno;
  QByteArray value, had;
  for (const QByteArray& name : wanted) {
    if (!CarriedOver(name)) continue;
    if (const int err = AttributeValue(from, name, value)) return err;
    // One the system gave both files alike (a security label) is left as
    // it is: this user may not be allowed to set it.
    if (AttributeValue(to, name, had) == 0 && had == value) continue;
    if (::fsetxattr(to, name.constData(), value.constData(), std::size_t(value.size()), 0) != 0) return errno;
  }
  return 0;
}

// File systems that cannot swap two names, or not these two (a file mounted
// over another).
bool SwapRefused(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EXDEV || err == EBUSY; }

// An unnamed file in the temporary folder, gone once closed.
int UnnamedTemporaryFile() {
  const int fd = ::open(EncodePath(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // A file system without O_TMPFILE: one in memory (and swap).
  return ::memfd_create("tovik-save", MFD_CLOEXEC);
}

}  // namespace

void SetSaveStepHookForTests(std::function<void(TSaveStep)> hook) { SaveStepHook() = std::move(hook); }

int TReplacingFile::Open(const QString& path) { return OpenTarget(path, false); }

int TReplacingFile::OpenNew(const QString& path) { return OpenTarget(path, true); }

// The one open of the name, which every later step keeps to. O_CREAT makes
// the kernel's protections in sticky folders apply as they do to the
// shell's ">"; O_EXCL, tried first, never follows a link and tells whether
// the file is new.
int TReplacingFile::OpenTarget(const QString& path, bool newOnly) {
  Cancel();
  if (PathHasNul(path)) return EINVAL;
  if (FileIsHeld(path)) return EBUSY;
  Step(TSaveStep::Making);
  int fd = -1;
  int err = OpenForWriting(path, O_CREAT | O_EXCL, 0666, fd);
  const bool made = err == 0;
  if (err == EEXIST && !newOnly) {
    Step(TSaveStep::Opening);
    err = OpenForWriting(path, O_CREAT, 0666, fd);
  }
  if (err) return err;
  FTargetFd = fd;
  FMade = made;
  FSize = FHandedOver = FSynced = 0;
  if (::fstat(fd, &FOld) != 0) {
    err = errno;
    Cancel();
    return err;
  }
  Step(TSaveStep::Opened);
  const bool replaceable = S_ISREG(FOld.st_mode) && FOld.st_nlink == 1 &&
                           (made || (MayReplace(FOld) && !ThroughProcLink(EncodePath(path))));
  if (replaceable && StartBeside() == 0) return 0;
  FFd = UnnamedTemporaryFile();
  if (FFd < 0) {
    err = errno;
    Cancel();
    return err;
  }
  FWay = TWay::InPlace;
  return 0;
}

// The temporary file, made beside the target in the folder that holds it.
int TReplacingFile::StartBeside() {
  FDirFd = FolderHolding(FTargetFd, FOld, FName);
  if (FDirFd < 0) return ENOENT;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray temp = '.' + FName.left(200) + '.' +
                            QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
    const int fd = ::openat(FDirFd, temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      FFd = fd;
      FTemp = temp;
      FWay = FMade ? TWay::New : TWay::Replace;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

void TReplacingFile::SetTimes(const struct timespec& access, const struct timespec& modification) {
  FTimes[0] = access;
  FTimes[1] = modification;
}

int TReplacingFile::Write(QByteArrayView data) {
  if (FFd < 0) return EBADF;
  if (::lseek(FFd, FSize, SEEK_SET) < 0) return errno;
  // The temporary file is a regular one: no SIGPIPE to hold back.
  const int err = WriteSlices(FFd, data, [this](qsizetype written) { return HandOverTo(FSize + written); });
  // What reached the file before a failure (or a stop) is not counted; the
  // next write goes over it.
  if (!err) FSize += data.size();
  return err;
}

// The bytes written beside the target are handed to the disk a slice at a
// time and synced every few slices, so the sync at Commit, which no stop
// reaches, finds little left to do however long the file: without this it
// takes most of a second after a gigabyte, and a stop would wait for it.
// Bytes held for a write in place are copied at Commit and need none.
int TReplacingFile::HandOverTo(qint64 end) {
  if (FWay == TWay::InPlace) return 0;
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

int TReplacingFile::WriteFrom(TInputFile& in) {
  static thread_local char buf[1 << 16];
  for (;;) {
    int err = 0;
    const qint64 n = in.Read(buf, sizeof buf, err);
    if (n <= 0) return n < 0 ? err : 0;
    if ((err = Write(QByteArrayView(buf, qsizetype(n))))) return err;
  }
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

int TReplacingFile::ReadWritten(QByteArray& data, qint64 maxBytes) const {
  data.clear();
  if (FFd < 0) return EBADF;
  if (FSize > maxBytes) return EFBIG;
  data.resize(qsizetype(FSize));
  for (qint64 at = 0; at < FSize;) {
    const ssize_t n = ::pread(FFd, data.data() + at, std::size_t(FSize - at), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      data.clear();
      return n < 0 ? errno : EIO;
    }
    at += n;
  }
  return 0;
}

int TReplacingFile::Commit() {
  if (FFd < 0) return EBADF;
  // Bytes past the counted end are what a failed write left behind.
  if (::ftruncate(FFd, FSize) != 0) return errno;
  return FWay == TWay::InPlace ? CommitInPlace() : CommitBeside();
}

// The temporary file takes the target's place by swapping the two names,
// so that the name the target had is never empty; the swap is kept only
// if the file it took the place of is the one opened.
int TReplacingFile::CommitBeside() {
  // Attributes that cannot be copied are kept by writing in place.
  if (CopyAttributes(FTargetFd, FFd) != 0) return CommitInPlace();
  if (FWay == TWay::Replace) {
    // The owner first: a change of owner clears the set-user-ID bits.
    if (::fchown(FFd, FOld.st_uid, FOld.st_gid) != 0 && errno != EPERM) return errno;
    ::fchmod(FFd, FOld.st_mode & 07777);
  } else {
    ::fchmod(FFd, (FNewMode != ~0u ? FNewMode : FOld.st_mode) & 07777);
  }
  ::futimens(FFd, FTimes);
  // A full disk may show only here, when delayed blocks are allocated.
  if (::fsync(FFd) != 0 && errno != EINVAL && errno != EROFS) return errno;
  Step(TSaveStep::Swapping);
  if (::renameat2(FDirFd, FTemp.constData(), FDirFd, FName.constData(), RENAME_EXCHANGE) != 0)
    return SwapRefused(errno) ? CommitInPlace() : errno;
  struct stat swapped {};
  if (::fstatat(FDirFd, FTemp.constData(), &swapped, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(swapped, FOld)) {
    // Another file took the name meanwhile: it gets it back as it was.
    ::renameat2(FDirFd, FTemp.constData(), FDirFd, FName.constData(), RENAME_EXCHANGE);
    return ESTALE;
  }
  ::unlinkat(FDirFd, FTemp.constData(), 0);  // the old file
  FTemp.clear();
  // The data is already on disk.
  Release();
  return 0;
}

// The held bytes go into the target as ">" writes them: a regular file is
// truncated first and written from its start, however far a commit that
// failed before got; a pipe or a device takes them as they come.
int TReplacingFile::CommitInPlace() {
  const bool regular = S_ISREG(FOld.st_mode);
  if (regular && (::ftruncate(FTargetFd, 0) != 0 || ::lseek(FTargetFd, 0, SEEK_SET) != 0)) return errno;
  static constexpr qsizetype kPiece = qsizetype(1) << 20;
  QByteArray piece(std::min<qint64>(kPiece, std::max<qint64>(FSize, 1)), Qt::Uninitialized);
  for (qint64 at = 0; at < FSize;) {
    const ssize_t n = ::pread(FFd, piece.data(), std::size_t(std::min<qint64>(piece.size(), FSize - at)), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    if (const int err = WriteAllFdUnlessStopped(FTargetFd, QByteArrayView(piece.constData(), n))) return err;
    at += n;
    if (at < FSize && CutShortByStop()) return EINTR;
  }
  if (regular) {
    if (FMade && FNewMode != ~0u) ::fchmod(FTargetFd, FNewMode & 07777);
    ::futimens(FTargetFd, FTimes);
    if (::fsync(FTargetFd) != 0 && errno != EINVAL && errno != EROFS) return errno;
  }
  Release();
  return 0;
}

void TReplacingFile::Cancel() {
  // A file the save made goes, unless the name holds another by now.
  struct stat there {};
  if (FMade && FDirFd >= 0 && ::fstatat(FDirFd, FName.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(there, FOld))
    ::unlinkat(FDirFd, FName.constData(), 0);
  Release();
}

// Closes everything, and removes the temporary file while its name holds it.
void TReplacingFile::Release() {
  struct stat temp {}, there {};
  if (!FTemp.isEmpty() && FFd >= 0 && ::fstat(FFd, &temp) == 0 &&
      ::fstatat(FDirFd, FTemp.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(there, temp))
    ::unlinkat(FDirFd, FTemp.constData(), 0);
  for (int* fd : {&FFd, &FTargetFd, &FDirFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  FMade = false;
  FSize = 0;
  FTemp.clear();
  FName.clear();
}

int SaveWholeFile(const QString& path, QByteArrayView data) {
  TReplacingFile file;
  if (const int err = file.Open(path)) return err;
  if (const int err = file.Write(data)) return err;
  return file.Commit();
}

int SaveTextFileUnlessStopped(const QString& path, QStringView text, TTextEncoding enc) {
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
    case ENXIO: return QStringLiteral("No such device or address");
    case EPIPE: return QStringLiteral("Broken pipe");
    case ETXTBSY: return QStringLiteral("Text file busy");
    case ESTALE: return QStringLiteral("File replaced while it was saved");
    default: return QStringLiteral("System error %1").arg(err);
  }
}

QString FileOpenErrorText(const QString& path, int err) {
  return QStringLiteral("Cannot open file \"%1\". %2").arg(path, ErrnoText(err));
}

QString FileCreateErrorText(const QString& path, int err) {
  return QStringLiteral("Cannot create file \"%1\". %2").arg(path, ErrnoText(err));
}
