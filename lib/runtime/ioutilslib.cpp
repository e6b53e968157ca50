#include "lib/runtime/ioutilslib.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// The one mapping of errno to the family's codes. `other` is the code of
// the errno values not named: 6 (I/O error) for a refused delete, copy,
// move, folder creation or folder change; 10 for a file or folder that
// cannot be opened, made, read or written (access denied, a link loop, a
// full disk, a file an archive holds...).
int CodeOf(int err, int other, int notFound) {
  switch (err) {
    case ENOENT: return notFound;
    case ENOTDIR: return kDirNotFound;
    case ENAMETOOLONG: return kPathTooLong;
    case EEXIST: return kIOError;  // a file that exists where it must not
    case EINTR: return kIOError;   // cut short by a stop, as the walks fail
    default: return other;
  }
}
[[noreturn]] void FailOp(int err, int notFound = kFileNotFound) { Fail(CodeOf(err, kIOError, notFound)); }
[[noreturn]] void FailOpen(int err, int notFound = kFileNotFound) { Fail(CodeOf(err, kUnknownError, notFound)); }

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

QByteArray Enc(const QString& path) { return EncodePath(path); }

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

// What an operation needs to exist: a folder, or a file (code 2 or 1 when
// it is not there). What the system will not let the program look at gives
// the code of its errno: access denied 10, a name past its limit 4.
void Need(const QString& path, bool folder) {
  struct stat st {};
  if (!StatOf(path, st)) FailOpen(errno, folder ? kDirNotFound : kFileNotFound);
  if (S_ISDIR(st.st_mode) != folder) Fail(folder ? kDirNotFound : kFileNotFound);
}

enum class TNeed { Nothing, FolderOfPath, File, Folder };

// The checks every path goes through, in order: length, emptiness,
// characters, then what the operation needs to exist.
QString CheckPath(const QString& basicPath, TNeed need) {
  if (Enc(basicPath).size() >= PATH_MAX) Fail(kPathTooLong);
  if (basicPath.trimmed().isEmpty()) Fail(kInvalidArgument);
  if (PathHasNul(basicPath)) Fail(kInvalidArgument);
  const QString path = NativePath(basicPath);
  switch (need) {
    case TNeed::Nothing: break;
    case TNeed::FolderOfPath: Need(ParentOf(path), true); break;
    case TNeed::File:
      Need(ParentOf(path), true);
      Need(path, false);
      break;
    case TNeed::Folder: Need(path, true); break;
  }
  return path;
}

// ---- low-level file work (errno results) ----

// Opens both ends of a copy: the source (a stream is read as one), and
// the destination saved as any file is (made only where nothing is, unless
// `overwrite`). A new copy of a regular file gets its permissions, and the
// copy its times.
int OpenCopy(const QString& from, const QString& to, bool overwrite, TInputFile& in, TReplacingFile& out) {
  if (const int err = in.Open(from)) return err;
  if (const int err = overwrite ? out.Open(to) : out.OpenNew(to)) return err;
  if (!in.IsStream()) {
    out.SetNewFileMode(in.Stat().st_mode);
    out.SetTimes(in.Stat().st_atim, in.Stat().st_mtim);
  }
  return 0;
}

// Copies the bytes and saves the copy; a stop ends it with EINTR, the
// destination as it was where the save can keep it.
int CopyData(TInputFile& in, TReplacingFile& out) {
  if (const int err = out.WriteFrom(in)) return err;
  return out.Commit();
}

int CopyFileTo(const QString& from, const QString& to, bool overwrite) {
  TInputFile in;
  TReplacingFile out;
  if (const int err = OpenCopy(from, to, overwrite, in, out)) return err;
  return CopyData(in, out);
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

// An entry of a folder: its name, and its kind as the folder tells it
// (DT_DIR, DT_REG, DT_LNK... or DT_UNKNOWN).
struct TEntry {
  QString name;
  unsigned char type;
  bool operator<(const TEntry& other) const { return name < other.name; }
};

// The entries of a folder, sorted by name; 0 or the errno of a folder that
// cannot be read.
int ReadFolder(const QString& dir, std::vector<TEntry>& entries) {
  entries.clear();
  DIR* d = ::opendir(Enc(dir).constData());
  if (!d) return errno;
  for (;;) {
    errno = 0;
    const struct dirent* e = ::readdir(d);
    if (!e) break;
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    entries.push_back({DecodePath(e->d_name), e->d_type});
  }
  const int err = errno;
  ::closedir(d);
  std::sort(entries.begin(), entries.end());
  return err;
}

// Copies a folder's content; links are copied as links, never followed,
// FIFOs and devices as nodes of their kind. What the copy replaces in the
// destination is replaced, not written through: a link there is not
// followed out of the copy, nor a FIFO waited for.
int CopyTree(const QString& from, const QString& to) {
  if (const int err = MakeFolders(to)) return err;
  std::vector<TEntry> entries;
  if (const int err = ReadFolder(from, entries)) return err;
  for (const TEntry& e : entries) {
    if (WalkStopped()) return EINTR;
    const QString src = from + u'/' + e.name, dst = to + u'/' + e.name;
    const QByteArray d = Enc(dst);
    struct stat st {}, old {};
    if (::lstat(Enc(src).constData(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode) && ::lstat(d.constData(), &old) == 0 && !S_ISREG(old.st_mode) &&
        !S_ISDIR(old.st_mode))
      ::unlink(d.constData());
    int err = 0;
    if (S_ISDIR(st.st_mode)) {
      err = CopyTree(src, dst);
    } else if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n = ::readlink(Enc(src).constData(), target, sizeof target - 1);
      if (n < 0) return errno;
      target[n] = 0;
      err = ::symlink(target, d.constData()) == 0 ? 0 : errno;
    } else if (S_ISREG(st.st_mode)) {
      err = CopyFileTo(src, dst, true);
    } else {
      ::unlink(d.constData());  // a regular file where the node goes
      err = ::mknod(d.constData(), st.st_mode, st.st_rdev) == 0 ? 0 : errno;
    }
    if (err) return err;
  }
  return 0;
}

QString CurrentFolder() {
  char* cwd = ::getcwd(nullptr, 0);
  const QString folder = cwd ? DecodePath(cwd) : QStringLiteral("/");
  std::free(cwd);
  return folder;
}

QString FullPath(const QString& path) {
  return QDir::cleanPath(path.startsWith(u'/') ? path : CurrentFolder() + u'/' + path);
}

// The canonical form of the nearest existing folder above (or at) the path,
// with the missing rest appended.
QString CanonicalOrAbsolute(const QString& path) {
  QString p = FullPath(path);
  QString rest;
  while (!p.isEmpty()) {
    if (char* real = ::realpath(Enc(p).constData(), nullptr)) {
      const QString c = DecodePath(real);
      std::free(real);
      return rest.isEmpty() ? c : QDir::cleanPath(c + u'/' + rest);
    }
    const qsizetype slash = p.lastIndexOf(u'/');
    if (slash <= 0) break;
    rest = rest.isEmpty() ? p.mid(slash + 1) : p.mid(slash + 1) + u'/' + rest;
    p.truncate(slash);
  }
  return FullPath(path);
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
// A folder of the listing that cannot be read fails it: nothing is left out
// unsaid.
void ListInto(QStringList& out, qint64& length, const QString& folder, const QString& prefix,
              QStringView mask, int what, bool recursive) {
  std::vector<TEntry> entries;
  if (const int err = ReadFolder(folder, entries)) FailOpen(err, kDirNotFound);
  for (const TEntry& e : entries) {
    if (WalkStopped()) Fail(kIOError);
    const QString& name = e.name;
    const QString full = folder + u'/' + name;
    struct stat lst {}, st {};
    bool isLink, isDir;
    if (::lstat(Enc(full).constData(), &lst) == 0) {
      isLink = S_ISLNK(lst.st_mode);
      isDir = S_ISDIR(lst.st_mode) || (isLink && ::stat(Enc(full).constData(), &st) == 0 && S_ISDIR(st.st_mode));
    } else if (errno == ENOENT) {
      continue;  // gone since the folder was read
    } else {
      // A folder that may be read but not searched: its names, of the kind
      // it tells, as `ls` lists them.
      isLink = e.type == DT_LNK;
      isDir = e.type == DT_DIR;
    }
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
    Need(folder, true);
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
  QString text;
  if (const int err = ReadTextFile(CheckPath(basicPath, TNeed::File), enc, text)) FailOpen(err);
  return text;
}

void WriteBytes(const QString& path, QByteArrayView data) {
  if (IsDir(path)) FailOpen(EISDIR);
  if (const int err = SaveWholeFile(path, data)) FailOpen(err);
}

void AppendText(const QString& basicPath, const QString& text, TTextEncoding enc) {
  const QString path = CheckPath(basicPath, TNeed::FolderOfPath);
  if (FileIsHeld(path)) FailOpen(EBUSY);
  int fd = -1;
  if (const int err = OpenForWriting(path, O_APPEND | O_CREAT, 0666, fd)) FailOpen(err);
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
  if (const int err = SaveTextFileUnlessStopped(path, a[1].s, enc)) FailOpen(err);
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
    const QString path = CheckPath(a[0].s, TNeed::File);
    // A memory stream holds as many bytes as a stream is read to.
    QByteArray data;
    if (const int err = ReadWholeFile(path, data, TUtils::MaxTextLength)) FailOpen(err);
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
  // A file that cannot be opened fails as in the other file built-ins (a
  // read-only destination: access denied); the copy itself as a refused one.
  TInputFile in;
  TReplacingFile out;
  if (const int err = OpenCopy(from, to, overwrite, in, out)) FailOpen(err);
  if (const int err = CopyData(in, out)) FailOp(err);
  return Ok();
}
TAsmData FileCopy(TArgs a) { return IOCall(a, 2, [&] { return CopyWith(a, false); }); }
TAsmData FileCopyOver(TArgs a) { return IOCall(a, 3, [&] { return CopyWith(a, Flag(a[2].n)); }); }

// Moves a file or folder, never replacing an existing target; across file
// systems by copying and deleting (a regular file's bytes; a FIFO or a
// device does not move there).
void MoveNoReplace(const QString& from, const QString& to, bool folder) {
  if (Exists(to)) Fail(kIOError);
  if (FileIsHeld(to) || (folder ? FolderHoldsHeldFile(from) : FileIsHeld(from))) Fail(kIOError);
  int err = RenameNoReplace(Enc(from), Enc(to));
  if (err == EXDEV && (folder || IsRegularFile(from))) {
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
  return IOCall(a, 1, [&] { return Num(IsFile(NativePath(a[0].s)) ? 1 : 0); });
}
TAsmData FileGetSize(TArgs a) {
  gIOLastError = kNoError;
  struct stat st {};
  if (a.empty() || !StatOf(NativePath(a[0].s), st) || S_ISDIR(st.st_mode)) return Num(-1);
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
    if (const int err = MakeFolders(CheckPath(a[0].s, TNeed::Nothing))) FailOp(err, kDirNotFound);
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

TAsmData DirGetParent(TArgs a) {
  return IOCall(a, 1, [&] {
    const QString full = FullPath(CheckPath(a[0].s, TNeed::Nothing));
    return TAsmData::Text(full == u"/" ? QString() : ParentOf(full));
  });
}
TAsmData DirGetCurrent(TArgs a) { return IOCall(a, 0, [] { return TAsmData::Text(CurrentFolder()); }); }
TAsmData DirSetCurrent(TArgs a) {
  return IOCall(a, 1, [&] {
    if (::chdir(Enc(CheckPath(a[0].s, TNeed::Folder)).constData()) != 0) FailOp(errno, kDirNotFound);
    return Ok();
  });
}
TAsmData DirIsEmpty(TArgs a) {
  return IOCall(a, 1, [&] {
    std::vector<TEntry> entries;
    if (const int err = ReadFolder(CheckPath(a[0].s, TNeed::Folder), entries)) FailOpen(err, kDirNotFound);
    return Num(entries.empty() ? 1 : 0);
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
