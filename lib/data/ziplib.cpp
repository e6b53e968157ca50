#include "lib/data/ziplib.h"

#include <map>

#include "core/fileio.h"
#include "core/interrupt.h"
#include "core/stopsignals.h"
#include "core/textencoding.h"
#include "core/utils.h"
#include "lib/data/errorcode.h"
#include "lib/data/zipfile.h"

namespace {

// 1 no such archive, 2 entry unreadable or missing, 3 file or archive
// operation failed, 4 empty argument, 5 adding failed.
TErrorCode ZipError;

// The open archives by handle. At process end every archive still open is
// closed (an archive being written is completed), at an end by a stop
// signal as well; one whose completion fails there leaves its old file and
// takes its temporary file with it. At a normal end the objects themselves
// are left to the end of the process, as the registries they would report
// to may already be gone.
struct TZipTable {
  std::map<THandle, std::unique_ptr<TZipArchive>> items;
  TZipTable() { AddStopSignalCompletion(&CloseAllZipArchives); }
  // Closes every archive, completing those being written.
  void CloseEach() {
    for (auto& [h, zip] : items) {
      try {
        zip->Close();
      } catch (...) {
      }
    }
  }
  ~TZipTable() {
    CloseEach();
    for (auto& [h, zip] : items) {
      zip->Abandon();
      (void)zip.release();
    }
  }
};

TZipTable& Archives() {
  static TZipTable table;
  return table;
}

TAsmData Num(double v) { return TAsmData::Number(v); }
TAsmData Text(QString t) { return TAsmData::Text(std::move(t)); }
TAsmData Fail(int code, TAsmData result) { return ZipError.Fail(code, std::move(result)); }

TZipArchive* ArchiveArg(const TAsmData& a) {
  TZipArchive* zip = ResolveHandle<TZipArchive>(a.p, kZipArchiveKind);
  return zip && Archives().items.count(a.p) ? zip : nullptr;
}

THandle Keep(std::unique_ptr<TZipArchive> zip) {
  const THandle h = THandleTable::Add(zip.get(), kZipArchiveKind);
  Archives().items.emplace(h, std::move(zip));
  return h;
}

// Every entry in archive order; stops at the first that cannot be written,
// and before the next entry when the run is being stopped. An entry cut
// short leaves no file, the ones before it stay whole.
bool ExtractAll(TZipArchive& zip, const QString& folder) {
  if (zip.Writing()) return false;
  TZipExtractor out;
  if (!out.Open(folder)) return false;
  for (const TZipEntry& e : zip.Entries())
    if (CutShortByStop() || !out.Extract(zip, e)) return false;
  return true;
}

// Entry name of a file added by path: its last step.
QString FileNamePart(const QString& path) {
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

TAsmData ZipCreate(TArgs a) {
  if (a[0].s.isEmpty()) return Fail(4, TAsmData());
  std::unique_ptr<TZipArchive> zip = TZipArchive::Create(NativePath(a[0].s));
  if (!zip) return Fail(3, TAsmData());
  return TAsmData::Handle(Keep(std::move(zip)));
}

TAsmData ZipOpen(TArgs a) {
  if (a[0].s.isEmpty()) return Fail(4, TAsmData());
  std::unique_ptr<TZipArchive> zip = TZipArchive::Open(NativePath(a[0].s));
  if (!zip) return Fail(3, TAsmData());
  return TAsmData::Handle(Keep(std::move(zip)));
}

TAsmData ZipClose(TArgs a) {
  TZipArchive* zip = ArchiveArg(a[0]);
  if (!zip) return Fail(1, Num(0));
  if (!zip->Close()) return Fail(3, Num(0));  // the handle stays
  Archives().items.erase(a[0].p);
  return Num(1);
}

TAsmData ZipAdd(TArgs a) {
  TZipArchive* zip = ArchiveArg(a[0]);
  if (!zip) return Fail(1, Num(0));
  if (a[1].s.isEmpty() || a[2].s.isEmpty()) return Fail(4, Num(0));
  const QString path = NativePath(a[1].s);
  if (!IsFile(path)) return Fail(3, Num(0));
  return zip->AddFile(path, a[2].s) ? Num(1) : Fail(5, Num(0));
}

TAsmData ZipAddStr(TArgs a) {
  TZipArchive* zip = ArchiveArg(a[0]);
  if (!zip) return Fail(1, Num(0));
  if (a[2].s.isEmpty()) return Fail(4, Num(0));
  // A stop while the text is encoded drops the entry, as one while it is added.
  QByteArray bytes;
  if (!AppendEncodedUnlessStopped(bytes, a[1].s, TTextEncoding::Utf8)) return Fail(5, Num(0));
  return zip->AddBytes(bytes, a[2].s) ? Num(1) : Fail(5, Num(0));
}

TAsmData ZipExtract(TArgs a) {
  TZipArchive* zip = ArchiveArg(a[0]);
  if (!zip) return Fail(1, Num(0));
  if (a[1].s.isEmpty() || a[2].s.isEmpty()) return Fail(4, Num(0));
  const TZipEntry* e = zip->Find(a[1].s);
  TZipExtractor out;
  if (!e || zip->Writing() || !out.Open(NativePath(a[2].s)) || !out.Extract(*zip, *e))
    return Fail(3, Num(0));
  return Num(1);
}

TAsmData ZipExtractAll(TArgs a) {
  TZipArchive* zip = ArchiveArg(a[0]);
  if (!zip) return Fail(1, Num(0));
  if (a[1].s.isEmpty()) return Fail(4, Num(0));
  return ExtractAll(*zip, NativePath(a[1].s)) ? Num(1) : Fail(3, Num(0));
}

TAsmData ZipList(TArgs a) {
  TZipArchive* zip = ArchiveArg(a[0]);
  if (!zip) return Fail(1, Text(QString()));
  QStringList names;
  for (const TZipEntry& e : zip->Entries()) names += e.name;
  return Text(names.join(QLatin1String("\r\n")));
}

TAsmData ZipCount(TArgs a) {
  TZipArchive* zip = ArchiveArg(a[0]);
  return zip ? Num(double(zip->Entries().size())) : Fail(1, Num(0));
}

TAsmData ZipExists(TArgs a) {
  TZipArchive* zip = ArchiveArg(a[0]);
  if (!zip) return Fail(1, Num(0));
  return Num(zip->Find(a[1].s) ? 1 : 0);
}

TAsmData ZipRead(TArgs a) {
  TZipArchive* zip = ArchiveArg(a[0]);
  if (!zip) return Fail(1, Text(QString()));
  if (a[1].s.isEmpty()) return Fail(4, Text(QString()));
  const TZipEntry* e = zip->Find(a[1].s);
  // An entry too big for a text within the cap is not read at all.
  constexpr qint64 cap = TUtils::MaxTextLength;
  QByteArray data;
  if (!e || e->size > std::uint64_t(MostBytesOfText(cap, TTextEncoding::Utf8)) || !zip->ReadEntry(*e, data))
    return Fail(2, Text(QString()));
  std::optional<QString> text = DecodeTextWithinUnlessStopped(data, TTextEncoding::Utf8, cap);
  if (!text) return Fail(2, Text(QString()));
  return Text(std::move(*text));
}

TAsmData ZipFileSize(TArgs a) {
  TZipArchive* zip = ArchiveArg(a[0]);
  if (!zip) return Fail(1, Num(-1));
  const TZipEntry* e = zip->Find(a[1].s);
  return e ? Num(double(e->size)) : Fail(2, Num(-1));
}

TAsmData ZipQuick(TArgs a) {
  if (a[0].s.isEmpty() || a[1].s.isEmpty()) return Fail(4, Num(0));
  const QString path = NativePath(a[0].s);
  if (!IsFile(path)) return Fail(3, Num(0));
  std::unique_ptr<TZipArchive> zip = TZipArchive::Create(NativePath(a[1].s));
  if (!zip || !zip->AddFile(path, FileNamePart(path)) || !zip->Close()) return Fail(3, Num(0));
  return Num(1);
}

TAsmData UnzipQuick(TArgs a) {
  if (a[0].s.isEmpty() || a[1].s.isEmpty()) return Fail(4, Num(0));
  std::unique_ptr<TZipArchive> zip = TZipArchive::Open(NativePath(a[0].s));
  if (!zip || !ExtractAll(*zip, NativePath(a[1].s))) return Fail(3, Num(0));
  zip->Close();
  return Num(1);
}

const TBuiltin kZipBuiltins[] = {
    {"ziperror@", [](TArgs) { return Num(ZipError.value); }},
    {"zipcreate#@$", WithErrorCode<ZipError, ZipCreate, 3>},
    {"zipopen#@$", WithErrorCode<ZipError, ZipOpen, 3>},
    {"zipclose@#", WithErrorCode<ZipError, ZipClose, 3>},
    {"zipadd@#$$", WithErrorCode<ZipError, ZipAdd, 5>},
    {"zipaddstr@#$$", WithErrorCode<ZipError, ZipAddStr, 5>},
    {"zipextract@#$$", WithErrorCode<ZipError, ZipExtract, 3>},
    {"zipextractall@#$", WithErrorCode<ZipError, ZipExtractAll, 3>},
    {"ziplist$@#", WithErrorCode<ZipError, ZipList, 3>},
    {"zipcount@#", WithErrorCode<ZipError, ZipCount, 3>},
    {"zipexists@#$", WithErrorCode<ZipError, ZipExists, 3>},
    {"zipread$@#$", WithErrorCode<ZipError, ZipRead, 2>},
    {"zipfilesize@#$", WithErrorCode<ZipError, ZipFileSize, 3>},
    {"zipquick@$$", WithErrorCode<ZipError, ZipQuick, 3>},
    {"unzipquick@$$", WithErrorCode<ZipError, UnzipQuick, 3>},
};

}  // namespace

void RegisterZipLib(TFunctionTable& table) { RegisterBuiltins(table, kZipBuiltins); }

void CloseAllZipArchives() {
  Archives().CloseEach();
  Archives().items.clear();
}
