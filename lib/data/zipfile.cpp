#include "lib/data/zipfile.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "core/interrupt.h"
#include "core/textencoding.h"
#include "lib/data/gziplib.h"

const THandleKind kZipArchiveKind{"zip"};

namespace {

constexpr std::uint32_t kLocalSig = 0x04034b50;
constexpr std::uint32_t kCentralSig = 0x02014b50;
constexpr std::uint32_t kEndSig = 0x06054b50;
constexpr std::uint32_t kEnd64Sig = 0x06064b50;
constexpr std::uint32_t kEnd64LocatorSig = 0x07064b50;
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;
constexpr std::uint16_t kFlagUtf8 = 0x0800;
constexpr std::uint16_t kMadeByUnix = (3 << 8) | 30;
constexpr std::uint32_t kRegularFileMode = 0100644;
constexpr std::size_t kPiece = 65536;
constexpr unsigned kPiecesPerStopPoll = 16;

void Put16(QByteArray& b, std::uint32_t v) {
  b += char(v & 0xFF);
  b += char((v >> 8) & 0xFF);
}
void Put32(QByteArray& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Little-endian reads from a byte range, failing softly past its end.
class TReader {
public:
  TReader(const QByteArray& b, qsizetype pos = 0) : B(b), P(pos) {}
  bool Has(qsizetype n) const { return P >= 0 && n >= 0 && P + n <= B.size(); }
  std::uint64_t Get(int bytes) {
    if (!Has(bytes)) {
      P = B.size() + 1;  // every later Has() fails
      return 0;
    }
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | std::uint8_t(B[P + i]);
    P += bytes;
    return v;
  }
  std::uint16_t U16() { return std::uint16_t(Get(2)); }
  std::uint32_t U32() { return std::uint32_t(Get(4)); }
  std::uint64_t U64() { return Get(8); }
  QByteArray Bytes(qsizetype n) {
    if (!Has(n)) {
      P = B.size() + 1;
      return QByteArray();
    }
    const QByteArray r = B.mid(P, n);
    P += n;
    return r;
  }
  bool Ok() const { return P <= B.size(); }
  qsizetype Pos() const { return P; }

private:
  const QByteArray& B;
  qsizetype P;
};

std::uint32_t DosDateTime(const QDateTime& t) {
  const QDate d = t.date();
  const QTime tm = t.time();
  if (!t.isValid() || d.year() < 1980) return (1u << 5 | 1u) << 16;  // 1980-01-01
  const int year = std::min(d.year(), 2107) - 1980;
  const std::uint32_t date = std::uint32_t(year << 9 | d.month() << 5 | d.day());
  const std::uint32_t time = std::uint32_t(tm.hour() << 11 | tm.minute() << 5 | tm.second() / 2);
  return date << 16 | time;
}

QString Cp437ToText(const QByteArray& raw) {
  return DecodeCharset(raw, "CP437").value_or(QString::fromLatin1(raw));
}

// The entry's name: UTF-8 when flagged, else the Unicode path extra field of
// the same name, else UTF-8 when the bytes are valid UTF-8, else code page 437.
QString EntryName(const QByteArray& raw, std::uint16_t flags, const QByteArray& extra) {
  if (flags & kFlagUtf8) return QString::fromUtf8(raw);
  TReader x(extra);
  while (x.Has(4)) {
    const std::uint16_t id = x.U16();
    const std::uint16_t len = x.U16();
    const QByteArray field = x.Bytes(len);
    if (id == 0x7075 && field.size() > 5 && field[0] == 1) {
      TReader f(field, 1);
      const std::uint32_t nameCrc = f.U32();
      if (nameCrc == crc32(0, reinterpret_cast<const Bytef*>(raw.constData()), uInt(raw.size())))
        return QString::fromUtf8(field.mid(5));
    }
  }
  if (std::optional<QString> name = DecodeUtf8Strictly(raw)) return *name;
  return Cp437ToText(raw);
}

// The key an entry is found by: "\\" read as "/" and letter case folded the
// way the case-insensitive comparison of texts folds it, so that two names
// have one key exactly when they compare equal.
QString LookupKey(QStringView name) {
  QString n = name.toString();
  n.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return n.toCaseFolded();
}

// The Zip64 end record that belongs to the end record at `endAt` of `tail`
// (the file's last bytes), and its offset in the file; nothing when no
// Zip64 locator stands right before the end record. The record is looked
// for first where it stands, right before the locator, because the offset
// the locator gives is shifted by any data prepended to the archive.
std::optional<std::pair<QByteArray, qint64>> Zip64End(QFile& f, const QByteArray& tail,
                                                      qsizetype endAt) {
  const qint64 tailPos = f.size() - tail.size();
  const qsizetype locator = endAt - 20;
  TReader l(tail, locator);
  if (locator < 0 || l.U32() != kEnd64LocatorSig) return std::nullopt;
  l.U32();
  const std::uint64_t stated = l.U64();
  for (qsizetype p = locator - 56; p >= 0; --p) {
    TReader e(tail, p);
    if (e.U32() == kEnd64Sig && e.U64() == std::uint64_t(locator - p - 12))
      return std::pair(tail.mid(p, 56), tailPos + p);
  }
  if (stated > std::uint64_t(tailPos + locator) || !f.seek(qint64(stated))) return std::nullopt;
  QByteArray rec = f.read(56);
  if (TReader(rec).U32() != kEnd64Sig) return std::nullopt;
  return std::pair(std::move(rec), qint64(stated));
}

}  // namespace

bool TZipEntry::IsFolder() const {
  return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
}

bool TZipEntry::IsLink() const {
  return hostSystem == 3 && ((externalAttr >> 16) & S_IFMT) == S_IFLNK;
}

TZipArchive::~TZipArchive() = default;

std::unique_ptr<TZipArchive> TZipArchive::Create(const QString& path) {
  if (PathHasNul(path)) return nullptr;
  std::unique_ptr<TZipArchive> zip(new TZipArchive);
  zip->FOut = std::make_unique<TReplacingFile>();
  // Refused as well while another archive holds the file.
  if (zip->FOut->Open(path) != 0) return nullptr;
  zip->FHold.Take(path, THoldMode::Writing);
  return zip;
}

std::unique_ptr<TZipArchive> TZipArchive::Open(const QString& path) {
  if (PathHasNul(path)) return nullptr;
  if (FileIsHeldForWriting(path)) return nullptr;
  // An archive is read where its parts lie, so it is a regular file.
  const int fd = ::open(EncodePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (fd < 0) return nullptr;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<TZipArchive> zip(new TZipArchive);
  zip->FIn = std::make_unique<QFile>();
  if (!zip->FIn->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return nullptr;
  }
  if (!zip->ReadCentralDirectory()) return nullptr;
  zip->FHold.Take(path, THoldMode::Reading);
  return zip;
}

const TZipEntry* TZipArchive::Find(QStringView name) const {
  const auto it = FIndex.find(LookupKey(name));
  return it == FIndex.end() ? nullptr : &FEntries[it->second];
}

void TZipArchive::Append(TZipEntry e) {
  FIndex.emplace(LookupKey(e.name), FEntries.size());  // the first of a name stays
  FEntries.push_back(std::move(e));
}

bool TZipArchive::ReadCentralDirectory() {
  QFile& f = *FIn;
  const qint64 fileSize = f.size();
  const qint64 tailSize = std::min<qint64>(fileSize, 22 + 65535);
  if (tailSize < 22 || !f.seek(fileSize - tailSize)) return false;
  const QByteArray tail = f.read(tailSize);
  if (tail.size() != tailSize) return false;
  // The end record is the last signature whose comment fits the file.
  qsizetype at = -1;
  for (qsizetype i = tail.size() - 22; i >= 0; --i) {
    TReader r(tail, i);
    if (r.U32() != kEndSig) continue;
    TReader c(tail, i + 20);
    if (i + 22 + c.U16() <= tail.size()) {
      at = i;
      break;
    }
  }
  if (at < 0) return false;
  const qint64 endPos = fileSize - tailSize + at;
  TReader r(tail, at + 4);
  std::uint64_t disk = r.U16(), cdDisk = r.U16();
  r.U16();
  std::uint64_t count = r.U16();
  std::uint64_t cdSize = r.U32();
  std::uint64_t cdOffset = r.U32();
  // Where the central directory ends in the file: at the end record, or at
  // the Zip64 end record that a locator right before the end record names.
  qint64 cdEnd = endPos;
  if (const auto end64 = Zip64End(f, tail, at)) {
    TReader e(end64->first, 16);
    const std::uint32_t disk64 = e.U32(), cdDisk64 = e.U32();
    e.U64();
    const std::uint64_t count64 = e.U64(), cdSize64 = e.U64(), cdOffset64 = e.U64();
    if (!e.Ok()) return false;
    // The 64-bit values stand in for the fields that hold their all-ones marks.
    if (disk == 0xFFFF) disk = disk64;
    if (cdDisk == 0xFFFF) cdDisk = cdDisk64;
    if (count == 0xFFFF) count = count64;
    if (cdSize == kMax32) cdSize = cdSize64;
    if (cdOffset == kMax32) cdOffset = cdOffset64;
    cdEnd = end64->second;
  }
  if (disk != 0 || cdDisk != 0) return false;  // single disk only
  if (cdSize > std::uint64_t(fileSize) || cdOffset > std::uint64_t(fileSize)) return false;
  // Data prepended to the archive shifts every offset by the same amount.
  const qint64 bias = cdEnd - qint64(cdOffset + cdSize);
  if (bias < 0) return false;
  if (!f.seek(qint64(cdOffset) + bias)) return false;
  const QByteArray cd = f.read(qint64(cdSize));
  if (cd.size() != qsizetype(cdSize)) return false;
  TReader c(cd);
  FEntries.clear();
  FIndex.clear();
  for (std::uint64_t n = 0; n < count; ++n) {
    if (c.U32() != kCentralSig) return false;
    TZipEntry e;
    const std::uint16_t madeBy = c.U16();
    e.hostSystem = std::uint8_t(madeBy >> 8);
    c.U16();
    e.flags = c.U16();
    e.method = c.U16();
    const std::uint32_t dosTime = c.U16();
    e.dosDateTime = std::uint32_t(c.U16()) << 16 | dosTime;
    e.crc = c.U32();
    e.compressedSize = c.U32();
    e.size = c.U32();
    const std::uint16_t nameLen = c.U16(), extraLen = c.U16(), commentLen = c.U16();
    c.U16();
    c.U16();
    e.externalAttr = c.U32();
    e.localOffset = c.U32();
    const QByteArray rawName = c.Bytes(nameLen);
    const QByteArray extra = c.Bytes(extraLen);
    c.Bytes(commentLen);
    if (!c.Ok()) return false;
    // 64-bit values replace the 32-bit fields that hold all ones, in order.
    TReader x(extra);
    while (x.Has(4)) {
      const std::uint16_t id = x.U16();
      const QByteArray field = x.Bytes(x.U16());
      if (id != 0x0001) continue;
      TReader z(field);
      if (e.size == kMax32) e.size = z.U64();
      if (e.compressedSize == kMax32) e.compressedSize = z.U64();
      if (e.localOffset == kMax32) e.localOffset = z.U64();
      if (!z.Ok()) return false;
    }
    e.localOffset += std::uint64_t(bias);
    e.name = EntryName(rawName, e.flags, extra);
    Append(std::move(e));
  }
  return true;
}

bool TZipArchive::ReadEntry(const TZipEntry& e, const TSink& sink) {
  if (!FIn || FClosed) return false;
  QFile& f = *FIn;
  if (e.flags & 1) return false;  // encrypted
  if (e.method != 0 && e.method != 8) return false;
  if (!f.seek(qint64(e.localOffset))) return false;
  const QByteArray head = f.read(30);
  TReader h(head);
  if (h.U32() != kLocalSig) return false;
  TReader lens(head, 26);
  const std::uint16_t nameLen = lens.U16(), extraLen = lens.U16();
  if (!lens.Ok()) return false;
  const std::uint64_t dataPos = e.localOffset + 30 + nameLen + extraLen;
  if (dataPos + e.compressedSize > std::uint64_t(f.size()) || !f.seek(qint64(dataPos))) return false;

  uLong crc = crc32(0, nullptr, 0);
  std::uint64_t produced = 0;
  // Output beyond the recorded size is refused as soon as it appears.
  const TSink counted = [&](const char* d, std::size_t n) {
    produced += n;
    if (produced > e.size) return false;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(d), uInt(n));
    return sink(d, n);
  };
  TZlibStream inflater(TZlibStream::Decompress, 0, -MAX_WBITS);
  // The inflater asks whether the run is being stopped; stored data is
  // asked here.
  TStopPoll stop(kPiecesPerStopPoll);
  QByteArray piece(qsizetype(kPiece), Qt::Uninitialized);
  std::uint64_t left = e.compressedSize;
  while (left > 0) {
    if (e.method == 0 && stop()) return false;
    const qint64 want = qint64(std::min<std::uint64_t>(left, kPiece));
    if (f.read(piece.data(), want) != want) return false;
    left -= std::uint64_t(want);
    const bool ok = e.method == 0 ? counted(piece.constData(), std::size_t(want))
                                  : inflater.Feed(piece.constData(), std::size_t(want), false, counted);
    if (!ok) return false;
    if (e.method == 8 && inflater.Ended()) break;
  }
  if (e.method == 8 && !inflater.Ended()) return false;
  return produced == e.size && crc == e.crc;
}

bool TZipArchive::ReadEntry(const TZipEntry& e, QByteArray& out) {
  out.clear();
  // Room for the recorded size, but never more than the stored data can
  // give (deflate expands at most about 1032 times), so that a small damaged
  // archive cannot claim large buffers.
  const std::uint64_t packed = std::min<std::uint64_t>(e.compressedSize, 1u << 26);
  const std::uint64_t most = e.method == 0 ? packed : packed * 1032 + 64;
  out.reserve(qsizetype(std::min<std::uint64_t>({e.size, most, 1u << 26})));
  return ReadEntry(e, [&](const char* d, std::size_t n) {
    out.append(d, qsizetype(n));
    return true;
  });
}

bool TZipArchive::AddFile(const QString& sourcePath, const QString& name) {
  TInputFile src;
  if (!FOut || src.Open(sourcePath) != 0) return false;
  // A stream's entry is dated when it is read.
  const QDateTime modified = src.IsStream() ? QDateTime::currentDateTime()
                                            : QDateTime::fromSecsSinceEpoch(src.Stat().st_mtim.tv_sec);
  return AddStream(name, modified, [&](char* d, qint64 n) {
    int err = 0;
    return src.Read(d, n, err);
  });
}

bool TZipArchive::AddBytes(QByteArrayView data, const QString& name) {
  qsizetype pos = 0;
  return AddStream(name, QDateTime::currentDateTime(), [&](char* d, qint64 n) {
    const qint64 k = std::min<qint64>(n, data.size() - pos);
    std::copy_n(data.data() + pos, k, d);
    pos += k;
    return k;
  });
}

bool TZipArchive::AddStream(const QString& name, const QDateTime& modified,
                            const std::function<qint64(char*, qint64)>& read) {
  if (!FOut || FClosed || FEntries.size() >= 0xFFFF) return false;
  QString stored = name;
  stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
  TZipEntry e;
  e.name = stored;
  const QByteArray rawName = stored.toUtf8();
  if (rawName.size() > 0xFFFF) return false;
  bool ascii = true;
  for (char ch : rawName) ascii = ascii && std::uint8_t(ch) < 0x80;
  e.flags = ascii ? 0 : kFlagUtf8;
  e.method = 8;
  e.dosDateTime = DosDateTime(modified);
  e.hostSystem = 3;
  e.externalAttr = kRegularFileMode << 16;
  TReplacingFile& out = *FOut;
  const qint64 start = out.Size();
  e.localOffset = std::uint64_t(start);
  if (e.localOffset >= kMax32) return false;

  QByteArray head;
  Put32(head, kLocalSig);
  Put16(head, 20);
  Put16(head, e.flags);
  Put16(head, e.method);
  Put32(head, e.dosDateTime);
  Put32(head, 0);  // CRC and sizes are filled in after the data
  Put32(head, 0);
  Put32(head, 0);
  Put16(head, std::uint32_t(rawName.size()));
  Put16(head, 0);
  head += rawName;
  bool ok = out.Write(head) == 0;

  uLong crc = crc32(0, nullptr, 0);
  TZlibStream deflater(TZlibStream::Compress, Z_DEFAULT_COMPRESSION, -MAX_WBITS);
  const TZlibStream::TSink sink = [&](const char* d, std::size_t n) {
    e.compressedSize += n;
    return e.compressedSize < kMax32 && out.Write(QByteArrayView(d, qsizetype(n))) == 0;
  };
  QByteArray piece(qsizetype(kPiece), Qt::Uninitialized);
  while (ok) {
    const qint64 got = read(piece.data(), piece.size());
    if (got < 0) {
      ok = false;
      break;
    }
    crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.constData()), uInt(got));
    e.size += std::uint64_t(got);
    ok = e.size < kMax32 && deflater.Feed(piece.constData(), std::size_t(got), got == 0, sink);
    if (got == 0) break;
  }
  e.crc = std::uint32_t(crc);
  if (ok) {
    QByteArray sizes;
    Put32(sizes, e.crc);
    Put32(sizes, std::uint32_t(e.compressedSize));
    Put32(sizes, std::uint32_t(e.size));
    ok = out.WriteAt(start + 14, sizes) == 0;
  }
  if (!ok) {
    // Drop the partial entry; the archive stays usable.
    out.Truncate(start);
    return false;
  }
  Append(std::move(e));
  return true;
}

bool TZipArchive::Close() {
  if (FClosed) return true;
  if (FIn) {
    FIn->close();
    FClosed = true;
    FHold.Release();
    return true;
  }
  TReplacingFile& out = *FOut;
  const qint64 cdStart = out.Size();
  QByteArray cd;
  for (const TZipEntry& e : FEntries) {
    const QByteArray rawName = e.name.toUtf8();
    Put32(cd, kCentralSig);
    Put16(cd, kMadeByUnix);
    Put16(cd, 20);
    Put16(cd, e.flags);
    Put16(cd, e.method);
    Put32(cd, e.dosDateTime);
    Put32(cd, e.crc);
    Put32(cd, std::uint32_t(e.compressedSize));
    Put32(cd, std::uint32_t(e.size));
    Put16(cd, std::uint32_t(rawName.size()));
    Put32(cd, 0);  // extra and comment lengths
    Put32(cd, 0);  // disk, internal attributes
    Put32(cd, e.externalAttr);
    Put32(cd, std::uint32_t(e.localOffset));
    cd += rawName;
  }
  if (std::uint64_t(cdStart) + std::uint64_t(cd.size()) >= kMax32) return false;
  QByteArray end;
  Put32(end, kEndSig);
  Put32(end, 0);
  Put16(end, std::uint32_t(FEntries.size()));
  Put16(end, std::uint32_t(FEntries.size()));
  Put32(end, std::uint32_t(cd.size()));
  Put32(end, std::uint32_t(cdStart));
  Put16(end, 0);
  if (out.Write(cd) != 0 || out.Write(end) != 0 || out.Commit() != 0) {
    // Back to the entries, so that a later close starts afresh.
    out.Truncate(cdStart);
    return false;
  }
  FClosed = true;
  FHold.Release();
  return true;
}

void TZipArchive::Abandon() {
  if (FOut && !FClosed) FOut->Cancel();
  FHold.Release();
}

// ---------------------------------------------------------------------------
// Extraction

namespace {

// A name from the root ("/", "\") or with a drive ("C:").
bool IsAbsoluteName(QStringView n) {
  if (n.startsWith(QLatin1Char('/')) || n.startsWith(QLatin1Char('\\'))) return true;
  return n.size() >= 2 && n[1] == QLatin1Char(':') && n[0].unicode() < 128 && n[0].isLetter();
}

}  // namespace

bool ZipRelativeSteps(QStringView name, QStringList& steps) {
  steps.clear();
  if (name.contains(QChar(0)) || IsAbsoluteName(name)) return false;
  QString n = name.toString();
  n.replace(QLatin1Char('\\'), QLatin1Char('/'));
  for (const QString& part : n.split(QLatin1Char('/'))) {
    if (part.isEmpty() || part == QLatin1String(".")) continue;
    if (part == QLatin1String("..")) {
      if (steps.isEmpty()) return false;
      steps.removeLast();
    } else {
      steps += part;
    }
  }
  return true;
}

namespace {

// Opens (making it when missing) the folder `step` inside `dir` without
// following a link; -1 on failure.
int EnterFolder(int dir, const QString& step) {
  const QByteArray raw = EncodePath(step);
  if (mkdirat(dir, raw.constData(), 0777) != 0 && errno != EEXIST) return -1;
  return openat(dir, raw.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

class TFd {
public:
  explicit TFd(int fd = -1) : Fd(fd) {}
  ~TFd() { Reset(-1); }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  void Reset(int fd) {
    if (Fd >= 0) ::close(Fd);
    Fd = fd;
  }
  int Fd;
};

}  // namespace

TZipExtractor::~TZipExtractor() {
  if (FRoot >= 0) ::close(FRoot);
}

bool TZipExtractor::Open(const QString& folder) {
  if (folder.isEmpty() || PathHasNul(folder)) return false;
  MakeFolders(folder);
  FRoot = open(EncodePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return FRoot >= 0;
}

bool TZipExtractor::Extract(TZipArchive& zip, const TZipEntry& e) {
  QStringList steps;
  if (FRoot < 0 || !ZipRelativeSteps(e.name, steps)) return false;
  QByteArray linkText;
  if (e.IsLink()) {
    // The target is resolved from the link's own folder.
    if (e.size > 4096 || !zip.ReadEntry(e, linkText)) return false;
    const QString target = QString::fromUtf8(linkText);
    QString joined = steps.mid(0, steps.size() - 1).join(QLatin1Char('/'));
    if (!joined.isEmpty()) joined += QLatin1Char('/');
    QStringList resolved;
    if (steps.isEmpty() || IsAbsoluteName(target) || !ZipRelativeSteps(QString(joined + target), resolved))
      return false;
  }
  const bool folderOnly = e.IsFolder() && !e.IsLink();
  if (!folderOnly && steps.isEmpty()) return false;
  TFd dir(fcntl(FRoot, F_DUPFD_CLOEXEC, 0));
  const qsizetype folders = folderOnly ? steps.size() : steps.size() - 1;
  for (qsizetype i = 0; i < folders && dir.Fd >= 0; ++i) dir.Reset(EnterFolder(dir.Fd, steps[i]));
  if (dir.Fd < 0) return false;
  if (folderOnly) return true;

  // The bytes go to a new file beside the target, which then replaces it
  // (a link in its place is replaced, never followed).
  const QByteArray finalName = EncodePath(steps.last());
  QByteArray tmpName;
  TFd file;
  for (int attempt = 0; attempt < 16 && file.Fd < 0; ++attempt) {
    tmpName = ".tovik-unzip-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    file.Reset(openat(dir.Fd, tmpName.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.Fd < 0 && errno != EEXIST) break;
  }
  if (file.Fd < 0) return false;
  const bool ok = e.IsLink()
                      ? WriteAllFd(file.Fd, linkText) == 0
                      : zip.ReadEntry(e, [&](const char* d, std::size_t n) {
                          return WriteAllFd(file.Fd, QByteArrayView(d, qsizetype(n))) == 0;
                        });
  file.Reset(-1);
  if (!ok || renameat(dir.Fd, tmpName.constData(), dir.Fd, finalName.constData()) != 0) {
    unlinkat(dir.Fd, tmpName.constData(), 0);
    return false;
  }
  return true;
}
