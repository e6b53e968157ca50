#include "lib/runtime/ioutilslib.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/datetime.h"
#include "core/fileholds.h"
#include "core/fileio.h"
#include "core/interrupt.h"
#include "core/registry.h"
#include "core/textencoding.h"
#include "core/utils.h"

const THandleKind kMemoryStreamKind{"TMemoryStream"};

QByteArray TBasMemoryStream::ReadToEnd() {
  const qint64 from = std::clamp<qint64>(Position, 0, Data.size());
  Position = Data.size();
  return Data.mid(from);
}

void TBasMemoryStream::Write(QByteArrayView bytes) {
  if (Position < 0) Position = 0;
  const qint64 end = Position + bytes.size();
  if (end > Data.size()) Data.resize(end, '\0');
  std::memcpy(Data.data() + Position, bytes.data(), std::size_t(bytes.size()));
  Position = end;
}

namespace {

int gIOLastError = 0;

// Error codes of the family.
enum : int {
  kNoError = 0,
  kFileNotFound = 1,
  kDirNotFound = 2,
  kPathTooLong = 4,
  kIOError = 6,
  kInvalidArgument = 9,
  kUnknownError = 10,
};

// A failure with its code; caught by IOCall.
struct EIOFail {
  int code;
};
[[noreturn]] void Fail(int code) { throw EIOFail{code}; }

// errno of a refused operation (delete, copy, move, folder change) to a code.
[[noreturn]] void FailOp(int err, int notFound = kFileNotFound) {
  switch (err) {
    case ENOENT: Fail(notFound);
    case ENOTDIR: Fail(kDirNotFound);
    case ENAMETOOLONG: Fail(kPathTooLong);
    default: Fail(kIOError);  // EACCES, EPERM, EEXIST, ENOTEMPTY, EBUSY, EROFS, ENOSPC, EIO...
  }
}

// errno of a file that could not be opened or created to a code.
[[noreturn]] void FailOpen(int err) {
  switch (err) {
    case ENOENT: Fail(kFileNotFound);
    case ENOTDIR: Fail(kDirNotFound);
    case ENAMETOOLONG: Fail(kPathTooLong);
    case EINTR: Fail(kIOError);  // a read or write cut short by a stop, as the walks fail
    default: Fail(kUnknownError);  // EACCES, EISDIR, ENOSPC, EROFS, EBUSY (held by an archive)...
  }
}

template <class F>
TAsmData IOCall(TArgs a, std::size_t count, F f) {
  gIOLastError = kNoError;
  try {
    if (a.size() < count) Fail(kInvalidArgument);
    return f();
  } catch (const EIOFail& e) {
    gIOLastError = e.code;
  } catch (const std::exception&) {
    gIOLastError = kUnknownError;
  }
  return TAsmData();
}

TAsmData Num(double v) { return TAsmData::Number(v); }
TAsmData Ok() { return TAsmData::Number(1); }
bool Flag(double v) { return v != 0; }  // NaN counts as on

QByteArray Enc(const QString& path) { return QFile::encodeName(path); }

// A name with a NUL character names nothing (the system would cut it short).
bool StatOf(const QString& path, struct stat& st) {
  return !PathHasNul(path) && ::stat(Enc(path).constData(), &st) == 0;
}
bool IsDir(const QString& path) {
  struct stat st {};
  return StatOf(path, st) && S_ISDIR(st.st_mode);
}
bool Exists(const QString& path) {
  struct stat st {};
  return !PathHasNul(path) && ::lstat(Enc(path).constData(), &st) == 0;
}

QString StripTrailingSeparators(QString p) {
  while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  return p;
}

QString ParentOf(const QString& path) {
  const QString p = StripTrailingSeparators(path);
  const qsizetype slash = p.lastIndexOf(u'/');
  if (slash < 0) return QStringLiteral(".");
  if (slash == 0) return QStringLiteral("/");
  return p.left(slash);
}

// Input: a file to read, which may also be a FIFO or a device.
enum class TNeed { Nothing, FolderOfPath, File, Input, Folder };

// The checks every path goes through, in order: length, emptiness,
// characters, then what the operation needs to exist.
QString CheckPath(const QString& basicPath, TNeed need) {
  if (Enc(basicPath).size() >= PATH_MAX) Fail(kPathTooLong);
  if (basicPath.trimmed().isEmpty()) Fail(kInvalidArgument);
  if (PathHasNul(basicPath)) Fail(kInvalidArgument);
  const QString path = NativePath(basicPath);
  switch (need) {
    case TNeed::Nothing: break;
    case TNeed::FolderOfPath:
      if (!IsDir(ParentOf(path))) Fail(kDirNotFound);
      break;
    case TNeed::File:
      if (!IsDir(ParentOf(path))) Fail(kDirNotFound);
      if (!IsRegularFile(path)) Fail(kFileNotFound);
      break;
    case TNeed::Input: {
      if (!IsDir(ParentOf(path))) Fail(kDirNotFound);
      struct stat st {};
      if (!StatOf(path, st) || S_ISDIR(st.st_mode)) Fail(kFileNotFound);
      break;
    }
    case TNeed::Folder:
      if (!IsDir(path)) Fail(kDirNotFound);
      break;
  }
  return path;
}

// ---- low-level file work (errno results) ----

// Renames without ever replacing an existing target.
int RenameNoReplace(const QString& from, const QString& to) {
  const QByteArray f = Enc(from), t = Enc(to);
  if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // File systems without the flag: a hard link fails atomically on an existing target.
  struct stat st {};
  if (::lstat(f.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    if (::link(f.constData(), t.constData()) == 0) return ::unlink(f.constData()) == 0 ? 0 : errno;
    if (errno == EEXIST) return EEXIST;
  }
  if (::lstat(t.constData(), &st) == 0) return EEXIST;
  return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
}

// Pieces of a copy (64 KiB each) between two questions whether the run is
// being stopped: one file may be as large as the disk.
constexpr unsigned kCopyPiecesPerStopPoll = 16;

// Copies the bytes, permissions and modification time of a regular file
// into a fresh temporary file beside `to`, then renames it into place. A
// stop ends it with EINTR, the temporary file removed.
int CopyFileTo(const QString& from, const QString& to, bool overwrite) {
  const int in = ::open(Enc(from).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(in);
    return err ? err : EINVAL;
  }
  const QString dir = ParentOf(to);
  QString temp;
  int out = -1;
  for (int i = 0; i < 100 && out < 0; ++i) {
    temp = dir + QStringLiteral("/.tovik-copy-") +
           QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
    out = ::open(Enc(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0 && errno != EEXIST) break;
  }
  if (out < 0) {
    const int err = errno;
    ::close(in);
    return err;
  }
  int err = 0;
  static thread_local char buf[1 << 16];
  TStopPoll stop(kCopyPiecesPerStopPoll);
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    if ((err = WriteAllFd(out, QByteArrayView(buf, n)))) break;
    if (stop()) {
      err = EINTR;
      break;
    }
  }
  ::close(in);
  if (!err) {
    ::fchmod(out, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
  }
  if (::close(out) != 0 && !err) err = errno;
  if (!err) {
    if (overwrite) err = ::rename(Enc(temp).constData(), Enc(to).constData()) == 0 ? 0 : errno;
    else err = RenameNoReplace(temp, to);
  }
  if (err) ::unlink(Enc(temp).constData());
  return err;
}

// Makes a folder and every missing folder above it.
int MakePath(const QString& path) {
  const QString p = StripTrailingSeparators(path);
  if (IsDir(p)) return 0;
  const QString parent = ParentOf(p);
  if (parent != p && !IsDir(parent))
    if (const int err = MakePath(parent)) return err;
  if (::mkdir(Enc(p).constData(), 0777) == 0) return 0;
  return errno == EEXIST && IsDir(p) ? 0 : errno;
}

// Walks over folder trees, which may be as large as the file system, end
// early when the program is asked to stop.
bool WalkStopped() { return PollStopRequest(); }

// Deletes the content of an open folder, never following symbolic links.
// Unless `stoppable`, a stop does not end it: undoing a partial copy must
// finish.
int DeleteTreeAt(int dirfd, bool stoppable) {
  DIR* d = ::fdopendir(dirfd);
  if (!d) {
    const int err = errno;
    ::close(dirfd);
    return err;
  }
  int err = 0;
  while (struct dirent* e = ::readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    if (stoppable && WalkStopped()) {
      err = EINTR;
      break;
    }
    struct stat st {};
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      err = errno;
      break;
    }
    if (S_ISDIR(st.st_mode)) {
      const int sub = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0 || (err = DeleteTreeAt(sub, stoppable))) {
        if (!err) err = errno;
        break;
      }
      if (::unlinkat(::dirfd(d), e->d_name, AT_REMOVEDIR) != 0) {
        err = errno;
        break;
      }
    } else if (::unlinkat(::dirfd(d), e->d_name, 0) != 0) {
      err = errno;
      break;
    }
  }
  ::closedir(d);
  return err;
}

int DeleteTree(const QString& path, bool stoppable = true) {
  const QByteArray p = Enc(path);
  struct stat st {};
  if (::lstat(p.constData(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ::unlink(p.constData()) == 0 ? 0 : errno;  // a link: only the link
  const int fd = ::open(p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  if (const int err = DeleteTreeAt(fd, stoppable)) return err;
  return ::rmdir(p.constData()) == 0 ? 0 : errno;
}

QStringList SortedNames(const QString& dir, int* err = nullptr) {
  QStringList names;
  DIR* d = ::opendir(Enc(dir).constData());
  if (!d) {
    if (err) *err = errno;
    return names;
  }
  while (struct dirent* e = ::readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    names.append(QFile::decodeName(e->d_name));
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// Copies a folder's content; links are copied as links, never followed.
int CopyTree(const QString& from, const QString& to) {
  if (const int err = MakePath(to)) return err;
  int err = 0;
  const QStringList names = SortedNames(from, &err);
  if (err) return err;
  for (const QString& name : names) {
    if (WalkStopped()) return EINTR;
    const QString src = from + u'/' + name, dst = to + u'/' + name;
    struct stat st {};
    if (::lstat(Enc(src).constData(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) {
      err = CopyTree(src, dst);
    } else if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n = ::readlink(Enc(src).constData(), target, sizeof target - 1);
      if (n < 0) return errno;
      target[n] = 0;
      ::unlink(Enc(dst).constData());
      err = ::symlink(target, Enc(dst).constData()) == 0 ? 0 : errno;
    } else if (S_ISREG(st.st_mode)) {
      err = CopyFileTo(src, dst, true);
    }
    if (err) return err;
  }
  return 0;
}

// The canonical form of the nearest existing folder above (or at) the path,
// with the missing rest appended.
QString CanonicalOrAbsolute(const QString& path) {
  QString p = QDir::cleanPath(QDir::current().absoluteFilePath(path));
  QString rest;
  while (!p.isEmpty()) {
    const QString c = QFileInfo(p).canonicalFilePath();
    if (!c.isEmpty()) return rest.isEmpty() ? c : QDir::cleanPath(c + u'/' + rest);
    const qsizetype slash = p.lastIndexOf(u'/');
    if (slash <= 0) break;
    rest = rest.isEmpty() ? p.mid(slash + 1) : p.mid(slash + 1) + u'/' + rest;
    p.truncate(slash);
  }
  return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// True when `inner` is `outer` or lies inside it.
bool IsSameOrInside(const QString& inner, const QString& outer) {
  const QString i = CanonicalOrAbsolute(inner);
  const QString o = CanonicalOrAbsolute(outer);
  return i == o || i.startsWith(o.endsWith(u'/') ? o : o + u'/');
}

// ---- file masks ----

// "*" any run, "?" one character, "[set]" one of a set ("a-z" ranges,
// "!" first negates). False when a bracket is left open.
bool MaskIsValid(QStringView mask) {
  for (qsizetype i = 0; i < mask.size(); ++i) {
    if (mask[i] != u'[') continue;
    const qsizetype close = mask.indexOf(u']', i + 1);
    if (close < 0) return false;
    i = close;
  }
  return true;
}

bool SetMatches(QStringView set, QChar c, bool caseSensitive) {
  bool negate = false;
  if (!set.isEmpty() && set[0] == u'!') {
    negate = true;
    set = set.mid(1);
  }
  auto hit = [&](QChar x) {
    for (qsizetype i = 0; i < set.size(); ++i) {
      if (i + 2 < set.size() && set[i + 1] == u'-') {
        if (x >= set[i] && x <= set[i + 2]) return true;
        i += 2;
      } else if (x == set[i]) {
        return true;
      }
    }
    return false;
  };
  bool in = hit(c);
  if (!in && !caseSensitive) in = hit(c.toLower()) || hit(c.toUpper());
  return in != negate;
}

// Mask characters compared between two questions whether the run is being
// stopped.
constexpr qsizetype kMaskWorkPerStopPoll = qsizetype(1) << 20;

// A stop fails it as it fails the walks: each retry after a "*" compares
// the rest of the mask again, so a long name against a long mask takes n·m
// steps.
bool MaskMatches(QStringView name, QStringView mask, bool caseSensitive) {
  if (mask == u"*.*") return true;
  qsizetype n = 0, m = 0, starM = -1, starN = 0, work = 0;
  auto single = [&](qsizetype& mi, QChar c) -> bool {  // one token at mi against c
    const QChar t = mask[mi];
    ++work;
    if (t == u'?') {
      ++mi;
      return true;
    }
    if (t == u'[') {
      const qsizetype close = mask.indexOf(u']', mi + 1);
      work += close - mi;
      const bool ok = SetMatches(mask.mid(mi + 1, close - mi - 1), c, caseSensitive);
      mi = close + 1;
      return ok;
    }
    ++mi;
    return caseSensitive ? t == c : t.toCaseFolded() == c.toCaseFolded();
  };
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == u'*') {
      starM = ++m;
      starN = n;
      continue;
    }
    qsizetype mi = m;
    if (m < mask.size() && single(mi, name[n])) {
      m = mi;
      ++n;
      continue;
    }
    if (starM < 0) return false;
    if (work >= kMaskWorkPerStopPoll) {
      work = 0;
      if (CutShortByStop()) Fail(kIOError);
    }
    m = starM;
    n = ++starN;
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

// ---- date-time numbers (days since 1899-12-30, local time) ----

double ToDateTimeNumber(const struct timespec& ts) {
  return DateTime::FromQDateTime(
      QDateTime::fromMSecsSinceEpoch(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000, Qt::LocalTime));
}

struct timespec FromDateTimeNumber(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 3e6) Fail(kInvalidArgument);
  const qint64 epochMs = DateTime::ToQDateTime(v).toMSecsSinceEpoch();
  struct timespec ts {};
  ts.tv_sec = time_t(epochMs >= 0 ? epochMs / 1000 : (epochMs - 999) / 1000);
  ts.tv_nsec = long((epochMs - qint64(ts.tv_sec) * 1000) * 1000000);
  return ts;
}

enum class TStamp { Creation, Access, Write };

double GetStamp(const QString& path, TStamp which) {
  struct statx sx {};
  if (::statx(AT_FDCWD, Enc(path).constData(), 0, STATX_BTIME | STATX_ATIME | STATX_MTIME, &sx) != 0)
    FailOp(errno);
  auto ts = [](const struct statx_timestamp& t) {
    struct timespec r {};
    r.tv_sec = time_t(t.tv_sec);
    r.tv_nsec = long(t.tv_nsec);
    return r;
  };
  switch (which) {
    case TStamp::Creation:
      // File systems without a birth time report the last write instead.
      return ToDateTimeNumber(ts((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime));
    case TStamp::Access: return ToDateTimeNumber(ts(sx.stx_atime));
    case TStamp::Write: break;
  }
  return ToDateTimeNumber(ts(sx.stx_mtime));
}

void SetStamp(const QString& path, TStamp which, double value) {
  // Linux offers no way to set a birth time.
  if (which == TStamp::Creation) Fail(kUnknownError);
  struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
  times[which == TStamp::Access ? 0 : 1] = FromDateTimeNumber(value);
  if (::utimensat(AT_FDCWD, Enc(path).constData(), times, 0) != 0) FailOp(errno);
}

// ---- listings ----

enum TListWhat { kFiles = 1, kDirs = 2 };

// `length` counts the text the listing makes, which stops at the text cap.
void ListInto(QStringList& out, qint64& length, const QString& folder, const QString& prefix,
              QStringView mask, int what, bool recursive) {
  for (const QString& name : SortedNames(folder)) {
    if (WalkStopped()) Fail(kIOError);
    const QString full = folder + u'/' + name;
    struct stat lst {}, st {};
    if (::lstat(Enc(full).constData(), &lst) != 0) continue;
    const bool isLink = S_ISLNK(lst.st_mode);
    if (isLink && ::stat(Enc(full).constData(), &st) != 0) st = lst;
    if (!isLink) st = lst;
    const bool isDir = S_ISDIR(st.st_mode);
    if ((isDir ? (what & kDirs) : (what & kFiles)) && MaskMatches(name, mask, false)) {
      length += (out.isEmpty() ? 0 : 2) + prefix.size() + name.size();
      if (length > TUtils::MaxTextLength) Fail(kUnknownError);
      out.append(prefix + name);
    }
    if (recursive && isDir && !isLink)
      ListInto(out, length, full, prefix + name + u'/', mask, what, true);
  }
}

TAsmData Listing(TArgs a, std::size_t count, int what) {
  return IOCall(a, count, [&] {
    const QString folder = CheckPath(a[0].s, TNeed::Nothing);
    const QString mask = count >= 2 ? a[1].s : QStringLiteral("*");
    if (mask.isEmpty()) Fail(kInvalidArgument);
    if (!MaskIsValid(mask)) Fail(kUnknownError);
    if (!IsDir(folder)) Fail(kDirNotFound);
    const bool recursive = count >= 3 && Flag(a[2].n);
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    QStringList out;
    qint64 length = 0;
    ListInto(out, length, StripTrailingSeparators(folder), prefix, mask, what, recursive);
    return TAsmData::Text(out.join(QStringLiteral("\r\n")));
  });
}

// ---- built-ins ----

TAsmData IOError(TArgs) { return Num(gIOLastError); }
TAsmData IOStrError(TArgs) { return TAsmData::Text(IOErrorText(gIOLastError)); }

// A text over the cap fails with EFBIG whatever it was read from: a file
// too big for such a text unread, a FIFO, a pipe or a device when it does
// not end by the cap's bytes.
QString ReadText(const QString& basicPath, TTextEncoding enc) {
  const QString path = CheckPath(basicPath, TNeed::Input);
  constexpr qint64 cap = TUtils::MaxTextLength;
  QByteArray data;
  if (const int err = ReadWholeFile(path, data, MostBytesOfText(cap, enc))) FailOpen(err);
  const std::optional<bool> passes = DecodedTextSurelyPassesUnlessStopped(data, enc, cap);
  if (!passes) FailOpen(EINTR);
  if (*passes) FailOpen(EFBIG);
  std::optional<QString> text = DecodeTextSkippingPreambleUnlessStopped(data, enc);
  if (!text) FailOpen(EINTR);  // as a read cut short
  if (text->size() > cap) FailOpen(EFBIG);
  return std::move(*text);
}

void WriteBytes(const QString& path, QByteArrayView data) {
  if (IsDir(path)) FailOpen(EISDIR);
  if (const int err = WriteFileAtomic(path, data)) FailOpen(err);
}

void AppendText(const QString& basicPath, const QString& text, TTextEncoding enc) {
  const QString path = CheckPath(basicPath, TNeed::FolderOfPath);
  if (FileIsHeld(path)) FailOpen(EBUSY);
  const int fd = ::open(Enc(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) FailOpen(errno);
  struct stat st {};
  const off_t oldSize = ::fstat(fd, &st) == 0 ? st.st_size : -1;
  QByteArray bytes;
  int err = AppendEncodedUnlessStopped(bytes, text, enc) ? WriteAllFdUnlessStopped(fd, bytes) : EINTR;
  // A failed or stopped append leaves the file as it was, not with part of
  // the text.
  if (err && oldSize >= 0) (void)::ftruncate(fd, oldSize);
  if (::close(fd) != 0 && !err) err = errno;
  if (err) FailOpen(err);
}

TAsmData ReadAllText(TArgs a) {
  return IOCall(a, 1, [&] { return TAsmData::Text(ReadText(a[0].s, TTextEncoding::Utf8)); });
}
TAsmData ReadAllTextEnc(TArgs a) {
  return IOCall(a, 2, [&] { return TAsmData::Text(ReadText(a[0].s, EncodingFromName(a[1].s))); });
}
TAsmData WriteAllTextWith(TArgs a, TTextEncoding enc) {
  const QString path = CheckPath(a[0].s, TNeed::FolderOfPath);
  if (IsDir(path)) FailOpen(EISDIR);
  if (const int err = WriteTextFileAtomicUnlessStopped(path, a[1].s, enc)) FailOpen(err);
  return Ok();
}
TAsmData WriteAllText(TArgs a) {
  return IOCall(a, 2, [&] { return WriteAllTextWith(a, TTextEncoding::Utf8); });
}
TAsmData WriteAllTextEnc(TArgs a) {
  return IOCall(a, 3, [&] { return WriteAllTextWith(a, EncodingFromName(a[2].s)); });
}
TAsmData AppendAllText(TArgs a) {
  return IOCall(a, 2, [&] {
    AppendText(a[0].s, a[1].s, TTextEncoding::Utf8);
    return Ok();
  });
}
TAsmData AppendAllTextEnc(TArgs a) {
  return IOCall(a, 3, [&] {
    AppendText(a[0].s, a[1].s, EncodingFromName(a[2].s));
    return Ok();
  });
}
TAsmData ReadAllBytes(TArgs a) {
  return IOCall(a, 1, [&] {
    const QString path = CheckPath(a[0].s, TNeed::Input);
    QByteArray data;
    if (const int err = ReadWholeFile(path, data)) FailOpen(err);
    auto* s = RegisterHandle(new TBasMemoryStream, kMemoryStreamKind);
    s->Data = std::move(data);
    if (GarbageCollector) GarbageCollector->Add(s, kDefaultGcTag);
    return TAsmData::Handle(s->Handle());
  });
}
TAsmData WriteAllBytes(TArgs a) {
  return IOCall(a, 2, [&] {
    TBasMemoryStream* s = ResolveMemoryStream(a[1].p);
    if (!s) Fail(kInvalidArgument);
    const QString path = CheckPath(a[0].s, TNeed::FolderOfPath);
    s->Position = 0;
    WriteBytes(path, s->ReadToEnd());
    return Ok();
  });
}

// Files
TAsmData CopyWith(TArgs a, bool overwrite) {
  const QString from = CheckPath(a[0].s, TNeed::File);
  const QString to = CheckPath(a[1].s, TNeed::FolderOfPath);
  if (!overwrite && Exists(to)) Fail(kIOError);
  if (IsDir(to) || FileIsHeld(to)) Fail(kIOError);
  if (const int err = CopyFileTo(from, to, overwrite)) FailOp(err);
  return Ok();
}
TAsmData FileCopy(TArgs a) { return IOCall(a, 2, [&] { return CopyWith(a, false); }); }
TAsmData FileCopyOver(TArgs a) { return IOCall(a, 3, [&] { return CopyWith(a, Flag(a[2].n)); }); }

// Moves a file or folder, never replacing an existing target; across file
// systems by copying and deleting.
void MoveNoReplace(const QString& from, const QString& to, bool folder) {
  if (Exists(to)) Fail(kIOError);
  if (FileIsHeld(to) || (folder ? FolderHoldsHeldFile(from) : FileIsHeld(from))) Fail(kIOError);
  int err = RenameNoReplace(from, to);
  if (err == EXDEV) {
    if (folder) {
      if (IsSameOrInside(to, from)) Fail(kIOError);
      err = CopyTree(from, to);
      // A stop during the copy undoes it; once the copy is whole, removing
      // the source is the move's commit and a stop does not end it: either
      // half left alone would leave both.
      if (err) DeleteTree(to, false);
      else err = DeleteTree(from, false);
    } else {
      err = CopyFileTo(from, to, false);
      if (!err && ::unlink(Enc(from).constData()) != 0) err = errno;
    }
  }
  if (err) FailOp(err, folder ? kDirNotFound : kFileNotFound);
}

TAsmData FileMove(TArgs a) {
  return IOCall(a, 2, [&] {
    const QString from = CheckPath(a[0].s, TNeed::File);
    MoveNoReplace(from, CheckPath(a[1].s, TNeed::FolderOfPath), false);
    return Ok();
  });
}
TAsmData FileDelete(TArgs a) {
  return IOCall(a, 1, [&] {
    const QString path = CheckPath(a[0].s, TNeed::FolderOfPath);
    if (IsDir(path) || FileIsHeld(path)) Fail(kIOError);
    if (::unlink(Enc(path).constData()) != 0) FailOp(errno, kIOError);
    return Ok();
  });
}
TAsmData FileExists(TArgs a) {
  return IOCall(a, 1, [&] { return Num(IsRegularFile(NativePath(a[0].s)) ? 1 : 0); });
}
TAsmData FileGetSize(TArgs a) {
  gIOLastError = kNoError;
  struct stat st {};
  if (a.empty() || !StatOf(NativePath(a[0].s), st) || !S_ISREG(st.st_mode)) return Num(-1);
  return Num(double(st.st_size));
}
template <TStamp Which>
TAsmData FileGetStamp(TArgs a) {
  return IOCall(a, 1, [&] { return Num(GetStamp(CheckPath(a[0].s, TNeed::File), Which)); });
}
template <TStamp Which>
TAsmData FileSetStamp(TArgs a) {
  return IOCall(a, 2, [&] {
    SetStamp(CheckPath(a[0].s, TNeed::File), Which, a[1].n);
    return Ok();
  });
}
TAsmData FileCreateEmpty(TArgs a) {
  return IOCall(a, 1, [&] {
    const QString path = CheckPath(a[0].s, TNeed::FolderOfPath);
    if (FileIsHeld(path)) FailOpen(EBUSY);
    const QByteArray p = Enc(path);
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return Ok();
    }
    if (errno != EEXIST) FailOpen(errno);
    if (IsDir(path)) FailOpen(EISDIR);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (::utimensat(AT_FDCWD, p.constData(), times, 0) != 0) FailOp(errno);
    return Ok();
  });
}

// Folders
TAsmData DirCreate(TArgs a) {
  return IOCall(a, 1, [&] {
    if (const int err = MakePath(CheckPath(a[0].s, TNeed::Nothing))) FailOp(err, kDirNotFound);
    return Ok();
  });
}
TAsmData DirDeleteWith(TArgs a, bool recursive) {
  const QString path = CheckPath(a[0].s, TNeed::Folder);
  if (FolderHoldsHeldFile(path)) Fail(kIOError);
  const int err = recursive ? DeleteTree(StripTrailingSeparators(path))
                            : (::rmdir(Enc(path).constData()) == 0 ? 0 : errno);
  if (err) FailOp(err, kDirNotFound);
  return Ok();
}
TAsmData DirDelete(TArgs a) { return IOCall(a, 1, [&] { return DirDeleteWith(a, false); }); }
TAsmData DirDeleteRec(TArgs a) { return IOCall(a, 2, [&] { return DirDeleteWith(a, Flag(a[1].n)); }); }
TAsmData DirExists(TArgs a) {
  return IOCall(a, 1, [&] { return Num(IsDir(NativePath(a[0].s)) ? 1 : 0); });
}
TAsmData DirMove(TArgs a) {
  return IOCall(a, 2, [&] {
    const QString from = StripTrailingSeparators(CheckPath(a[0].s, TNeed::Folder));
    const QString to = StripTrailingSeparators(CheckPath(a[1].s, TNeed::FolderOfPath));
    MoveNoReplace(from, to, true);
    return Ok();
  });
}
TAsmData DirCopy(TArgs a) {
  return IOCall(a, 2, [&] {
    const QString from = StripTrailingSeparators(CheckPath(a[0].s, TNeed::Folder));
    const QString to = StripTrailingSeparators(CheckPath(a[1].s, TNeed::Nothing));
    if (IsSameOrInside(to, from)) Fail(kIOError);  // a folder is never copied into itself
    if (FileIsHeld(to) || FolderHoldsHeldFile(to)) Fail(kIOError);
    if (const int err = CopyTree(from, to)) FailOp(err, kDirNotFound);
    return Ok();
  });
}
TAsmData GetFiles(TArgs a) { return Listing(a, 1, kFiles); }
TAsmData GetFilesMask(TArgs a) { return Listing(a, 2, kFiles); }
TAsmData GetFilesRec(TArgs a) { return Listing(a, 3, kFiles); }
TAsmData GetDirs(TArgs a) { return Listing(a, 1, kDirs); }
TAsmData GetDirsMask(TArgs a) { return Listing(a, 2, kDirs); }
TAsmData GetDirsRec(TArgs a) { return Listing(a, 3, kDirs); }
TAsmData GetEntries(TArgs a) { return Listing(a, 1, kFiles | kDirs); }
TAsmData GetEntriesMask(TArgs a) { return Listing(a, 2, kFiles | kDirs); }
template <TStamp Which>
TAsmData DirGetStamp(TArgs a) {
  return IOCall(a, 1, [&] { return Num(GetStamp(CheckPath(a[0].s, TNeed::Folder), Which)); });
}
template <TStamp Which>
TAsmData DirSetStamp(TArgs a) {
  return IOCall(a, 2, [&] {
    SetStamp(CheckPath(a[0].s, TNeed::Folder), Which, a[1].n);
    return Ok();
  });
}

QString FullPath(const QString& path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

TAsmData DirGetParent(TArgs a) {
  return IOCall(a, 1, [&] {
    const QString full = FullPath(CheckPath(a[0].s, TNeed::Nothing));
    return TAsmData::Text(full == u"/" ? QString() : ParentOf(full));
  });
}
TAsmData DirGetCurrent(TArgs a) { return IOCall(a, 0, [] { return TAsmData::Text(QDir::currentPath()); }); }
TAsmData DirSetCurrent(TArgs a) {
  return IOCall(a, 1, [&] {
    if (::chdir(Enc(CheckPath(a[0].s, TNeed::Folder)).constData()) != 0) FailOp(errno, kDirNotFound);
    return Ok();
  });
}
TAsmData DirIsEmpty(TArgs a) {
  return IOCall(a, 1, [&] {
    int err = 0;
    const QStringList names = SortedNames(CheckPath(a[0].s, TNeed::Folder), &err);
    if (err) FailOp(err, kDirNotFound);
    return Num(names.isEmpty() ? 1 : 0);
  });
}

bool Rooted(const QString& basicPath) {
  return basicPath.startsWith(u'/') || basicPath.startsWith(u'\\');
}
TAsmData IsRelative(TArgs a) {
  return IOCall(a, 1, [&] { return Num(Rooted(a[0].s) || a[0].s.isEmpty() ? 0 : 1); });
}

// Paths
QString CheckedText(const QString& s) {
  if (PathHasNul(s)) Fail(kInvalidArgument);
  return NativePath(s);
}
QString Combine(const QString& first, const QString& second) {
  const QString a = CheckedText(first), b = CheckedText(second);
  if (b.startsWith(u'/') || a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return a.endsWith(u'/') ? QString(a + b) : QString(a + u'/' + b);
}
QString FileNameOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }
// Position of the extension's dot in a file name, or -1 (a final dot is no extension).
qsizetype ExtensionDot(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 || dot + 1 == name.size() ? -1 : dot;
}

TAsmData PathCombine(TArgs a) {
  return IOCall(a, 2, [&] { return TAsmData::Text(Combine(a[0].s, a[1].s)); });
}
TAsmData PathCombine3(TArgs a) {
  return IOCall(a, 3, [&] { return TAsmData::Text(Combine(Combine(a[0].s, a[1].s), a[2].s)); });
}
TAsmData PathDirectoryName(TArgs a) {
  return IOCall(a, 1, [&] {
    const QString p = CheckedText(a[0].s);
    const qsizetype slash = p.lastIndexOf(u'/');
    return TAsmData::Text(slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : p.left(slash));
  });
}
TAsmData PathFileName(TArgs a) {
  return IOCall(a, 1, [&] { return TAsmData::Text(FileNameOf(CheckedText(a[0].s))); });
}
TAsmData PathFileNameNoExt(TArgs a) {
  return IOCall(a, 1, [&] {
    const QString name = FileNameOf(CheckedText(a[0].s));
    const qsizetype dot = name.lastIndexOf(u'.');
    return TAsmData::Text(dot < 0 ? name : name.left(dot));
  });
}
TAsmData PathExtension(TArgs a) {
  return IOCall(a, 1, [&] {
    const QString name = FileNameOf(CheckedText(a[0].s));
    const qsizetype dot = ExtensionDot(name);
    return TAsmData::Text(dot < 0 ? QString() : name.mid(dot));
  });
}
TAsmData PathChangeExtension(TArgs a) {
  return IOCall(a, 2, [&] {
    QString p = CheckedText(a[0].s);
    const qsizetype slash = p.lastIndexOf(u'/');
    const qsizetype dot = p.lastIndexOf(u'.');
    if (dot > slash) p.truncate(dot);
    const QString ext = a[1].s;
    if (!ext.isEmpty()) p += ext.startsWith(u'.') ? ext : QString(u'.' + ext);
    return TAsmData::Text(p);
  });
}
TAsmData PathHasExtension(TArgs a) {
  return IOCall(a, 1, [&] { return Num(ExtensionDot(FileNameOf(CheckedText(a[0].s))) >= 0 ? 1 : 0); });
}
TAsmData PathFullPath(TArgs a) {
  return IOCall(a, 1, [&] { return TAsmData::Text(FullPath(CheckPath(a[0].s, TNeed::Nothing))); });
}
TAsmData PathIsRooted(TArgs a) { return IOCall(a, 1, [&] { return Num(Rooted(a[0].s) ? 1 : 0); }); }
TAsmData PathRoot(TArgs a) {
  return IOCall(a, 1, [&] { return TAsmData::Text(Rooted(a[0].s) ? QStringLiteral("/") : QString()); });
}
TAsmData MatchesWith(TArgs a, bool caseSensitive) {
  const QString name = CheckedText(a[0].s);
  if (PathHasNul(a[1].s)) Fail(kInvalidArgument);
  if (!MaskIsValid(a[1].s)) Fail(kUnknownError);
  return Num(MaskMatches(name, a[1].s, caseSensitive) ? 1 : 0);
}
TAsmData PathMatches(TArgs a) { return IOCall(a, 2, [&] { return MatchesWith(a, false); }); }
TAsmData PathMatchesCase(TArgs a) { return IOCall(a, 3, [&] { return MatchesWith(a, Flag(a[2].n)); }); }
TAsmData ValidPathChars(TArgs a) {
  return IOCall(a, 1, [&] {
    const QString& s = a[0].s;
    return Num(!PathHasNul(s) && !s.contains(u'*') && !s.contains(u'?') ? 1 : 0);
  });
}
TAsmData ValidFileNameChars(TArgs a) {
  return IOCall(a, 1, [&] {
    const QString& s = a[0].s;
    const bool ok = !PathHasNul(s) && !s.contains(u'*') && !s.contains(u'?') &&
                    !s.contains(u'/') && !s.contains(u'\\');
    return Num(ok ? 1 : 0);
  });
}

constexpr TBuiltin kBuiltins[] = {
    {"ioerror@", IOError},
    {"iostrerror$@", IOStrError},
    {"file_readalltext$@$", ReadAllText},
    {"file_readalltext$@$$", ReadAllTextEnc},
    {"file_writealltext@$$", WriteAllText},
    {"file_writealltext@$$$", WriteAllTextEnc},
    {"file_appendalltext@$$", AppendAllText},
    {"file_appendalltext@$$$", AppendAllTextEnc},
    {"file_readallbytes#@$", ReadAllBytes},
    {"file_writeallbytes@$#", WriteAllBytes},
    {"file_copy@$$", FileCopy},
    {"file_copy@$$n", FileCopyOver},
    {"file_move@$$", FileMove},
    {"file_delete@$", FileDelete},
    {"file_exists@$", FileExists},
    {"file_getsize@$", FileGetSize},
    {"file_getcreationtime@$", FileGetStamp<TStamp::Creation>},
    {"file_getlastaccesstime@$", FileGetStamp<TStamp::Access>},
    {"file_getlastwritetime@$", FileGetStamp<TStamp::Write>},
    {"file_setcreationtime@$n", FileSetStamp<TStamp::Creation>},
    {"file_setlastaccesstime@$n", FileSetStamp<TStamp::Access>},
    {"file_setlastwritetime@$n", FileSetStamp<TStamp::Write>},
    {"file_createempty@$", FileCreateEmpty},
    {"dir_create@$", DirCreate},
    {"dir_delete@$", DirDelete},
    {"dir_delete@$n", DirDeleteRec},
    {"dir_exists@$", DirExists},
    {"dir_move@$$", DirMove},
    {"dir_copy@$$", DirCopy},
    {"dir_getfiles$@$", GetFiles},
    {"dir_getfiles$@$$", GetFilesMask},
    {"dir_getfiles$@$$n", GetFilesRec},
    {"dir_getdirectories$@$", GetDirs},
    {"dir_getdirectories$@$$", GetDirsMask},
    {"dir_getdirectories$@$$n", GetDirsRec},
    {"dir_getentries$@$", GetEntries},
    {"dir_getentries$@$$", GetEntriesMask},
    {"dir_getcreationtime@$", DirGetStamp<TStamp::Creation>},
    {"dir_getlastaccesstime@$", DirGetStamp<TStamp::Access>},
    {"dir_getlastwritetime@$", DirGetStamp<TStamp::Write>},
    {"dir_setcreationtime@$n", DirSetStamp<TStamp::Creation>},
    {"dir_setlastaccesstime@$n", DirSetStamp<TStamp::Access>},
    {"dir_setlastwritetime@$n", DirSetStamp<TStamp::Write>},
    {"dir_getparent$@$", DirGetParent},
    {"dir_getcurrent$@", DirGetCurrent},
    {"dir_setcurrent@$", DirSetCurrent},
    {"dir_isempty@$", DirIsEmpty},
    {"dir_isrelativepath@$", IsRelative},
    {"path_combine$@$$", PathCombine},
    {"path_combine$@$$$", PathCombine3},
    {"path_getdirectoryname$@$", PathDirectoryName},
    {"path_getfilename$@$", PathFileName},
    {"path_getfilenamenoext$@$", PathFileNameNoExt},
    {"path_getextension$@$", PathExtension},
    {"path_changeextension$@$$", PathChangeExtension},
    {"path_hasextension@$", PathHasExtension},
    {"path_getfullpath$@$", PathFullPath},
    {"path_ispathrooted@$", PathIsRooted},
    {"path_getpathroot$@$", PathRoot},
    {"path_matchespattern@$$", PathMatches},
    {"path_matchespattern@$$n", PathMatchesCase},
    {"path_hasvalidpathchars@$", ValidPathChars},
    {"path_hasvalidfilenamechars@$", ValidFileNameChars},
    {"path_isrelativepath@$", IsRelative},
};

}  // namespace

int IOLastError() { return gIOLastError; }

QString IOErrorText(int code) {
  static const char* const kTexts[] = {
      "No error",      "File not found",      "Directory not found", "Access denied",
      "Path too long", "Invalid path",        "I/O error",           "File already exists",
      "Directory not empty", "Invalid argument", "Unknown error"};
  if (code < 0 || code > 10) code = 10;
  return QString::fromLatin1(kTexts[code]);
}

void RegisterIOUtilsLib(TFunctionTable& table) { RegisterBuiltins(table, kBuiltins); }
