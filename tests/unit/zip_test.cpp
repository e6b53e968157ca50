// Zip archive built-ins: the archive life cycle, handles, error codes,
// interchange with Info-ZIP's zip and unzip, and extraction of hostile
// archives that must never write outside the target folder.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <unistd.h>

#include "core/interrupt.h"
#include "lib/data/jsonlib.h"
#include "lib/data/zipfile.h"
#include "lib/data/ziplib.h"
#include "lib/runtime/ioutilslib.h"
#include "tests/unit/builtin_call.h"

namespace {

// Every file and link below a folder, relative, sorted.
QStringList Tree(const QString& root) {
  // The walk does not follow symbolic links, since the iterator's FollowSymlinks flag is absent. A
  // link to a folder is listed by its own name and nothing behind it appears.
  QStringList out;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out += QDir(root).relativeFilePath(it.next());
  // QDirIterator promises no order, and the callers compare the result with exact lists.
  out.sort();
  return out;
}

// A stored-entry archive with any names and Unix modes, as an attacker
// would write it.
struct TRawEntry {
  // RawZip writes the name byte for byte, so "..", backslashes, drive letters and a leading "/"
  // reach the reader unchanged.
  QByteArray name;
  QByteArray data;
  // Octal file type and permissions. 0100644 is a plain file; the tests also use 0120777 for a
  // symbolic link, whose data is then the link's target, and 040755 for a folder.
  quint32 mode = 0100644;
};

// Builds the three parts of an archive by hand: local headers with their data in `body`, the
// central directory in `cd`, then the end record. Checksums and sizes are right, so when a reader
// refuses such an archive the cause is the name or the mode and not damage. The fields are 16 and
// 32 bits wide, so this suits small inputs.
QByteArray RawZip(const std::vector<TRawEntry>& entries) {
  // Appends the low `bytes` bytes of `v`, least significant first, as the format asks: 0x04034b50
  // in 4 bytes becomes 50 4B 03 04, which starts with "PK".
  auto le = [](QByteArray& b, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xFF);
  };
  QByteArray body, cd;
  for (const TRawEntry& e : entries) {
    const quint32 crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), uInt(e.data.size()));
    // Taken before the local header is appended, because the directory must point at the header's
    // first byte. With "a.txt" holding "first", the next entry starts at 30 + 5 + 5 = 40.
    const quint32 offset = quint32(body.size());
    // Signature, version needed, flags, method 0 (stored) and an empty time and date.
    le(body, 0x04034b50, 4), le(body, 10, 2), le(body, 0, 2), le(body, 0, 2), le(body, 0, 4);
    // The compressed and the plain size are the same number because the data is stored.
    le(body, crc, 4), le(body, quint32(e.data.size()), 4), le(body, quint32(e.data.size()), 4);
    le(body, quint32(e.name.size()), 2), le(body, 0, 2);
    body += e.name + e.data;
    // The high byte 3 of 0x031E says that the entry was made on Unix. It tells a reader that the
    // upper half of the external attributes holds a Unix mode.
    le(cd, 0x02014b50, 4), le(cd, 0x031E, 2), le(cd, 10, 2), le(cd, 0, 2), le(cd, 0, 2), le(cd, 0, 4);
    le(cd, crc, 4), le(cd, quint32(e.data.size()), 4), le(cd, quint32(e.data.size()), 4);
    le(cd, quint32(e.name.size()), 2), le(cd, 0, 2), le(cd, 0, 2), le(cd, 0, 2), le(cd, 0, 2);
    // The mode sits in the upper 16 bits of the external attributes: 0120777 is 0xA1FF and is
    // written as 0xA1FF0000. The local header has no such field, so a link can be recognised from
    // the directory alone.
    le(cd, e.mode << 16, 4), le(cd, offset, 4);
    cd += e.name;
  }
  QByteArray end;
  // With an empty comment this record is exactly 22 bytes long, and WithZip64End counts on that to
  // find it.
  le(end, 0x06054b50, 4), le(end, 0, 4), le(end, quint32(entries.size()), 2);
  // The directory follows the bodies directly, so its offset is the size of `body`.
  le(end, quint32(entries.size()), 2), le(end, quint32(cd.size()), 4), le(end, quint32(body.size()), 4);
  le(end, 0, 2);
  return body + cd + end;
}

// The archive with a Zip64 end record and its locator put before its end
// record, as Info-ZIP writes them when it streams; with `marks` the end
// record's count, size and offset hold their all-ones marks, so that only
// the Zip64 record tells them.
QByteArray WithZip64End(const QByteArray& zip, bool marks) {
  auto le = [](QByteArray& b, quint64 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xFF);
  };
  // Reads a little-endian number by going from the highest byte down. The cast to quint8 matters
  // where char is signed: without it a byte such as 0xFF would extend its sign over the bits
  // already gathered.
  auto at = [&](qsizetype pos, int bytes) {
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | quint8(zip[pos + i]);
    return v;
  };
  // Holds just for an archive whose end record has no comment, as RawZip makes them.
  const qsizetype end = zip.size() - 22;
  // Read before the marks are set, since the Zip64 record must carry the real values.
  const quint64 count = at(end + 10, 2), cdSize = at(end + 12, 4), cdOffset = at(end + 16, 4);
  QByteArray rec;
  // The 44 is the length of the record after its first 12 bytes: 2 + 2 + 4 + 4 and four 8-byte
  // numbers, which makes 56 bytes in all.
  le(rec, 0x06064b50, 4), le(rec, 44, 8), le(rec, 0x031E, 2), le(rec, 45, 2), le(rec, 0, 4), le(rec, 0, 4);
  le(rec, count, 8), le(rec, count, 8), le(rec, cdSize, 8), le(rec, cdOffset, 8);
  // The locator gives the place of the Zip64 record, which starts where the old end record stood.
  // That place counts from the start of the archive, so it is off by the prefix once data is put
  // in front.
  le(rec, 0x07064b50, 4), le(rec, 0, 4), le(rec, quint64(end), 8), le(rec, 1, 4);
  QByteArray tail = zip.mid(end);
  if (marks) {
    // Bytes 8 to 11 are the two 16-bit counts, and bytes 12 to 19 are the directory's size and
    // offset. Both replacements keep the length, so the record stays 22 bytes long.
    tail.replace(8, 4, QByteArray(4, '\xFF'));
    tail.replace(12, 8, QByteArray(8, '\xFF'));
  }
  return zip.left(end) + rec + tail;
}

// Gives each test its own table of built-ins and its own temporary folder. Built-ins are called by
// key: after the "@" stands one mark per argument, "#" for a number or handle and "$" for a text;
// a mark before the "@" tells a handle or text result, and none a plain number.
class ZipTest : public TBuiltinTest {
protected:
  ZipTest() { RegisterZipLib(Table); }
  // Reads the code left by the latest zip call. A call that works sets it back to 0, so it has to
  // be read before the next zip call.
  double Error() { return Num("ziperror@"); }
  QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }
  // Runs a tool of the system; false when it is not installed.
  static bool Tool(const QString& program, const QStringList& args, const QString& cwd,
                   QByteArray* output = nullptr) {
    // False means just "not installed", so that callers can skip. A tool that runs and fails is
    // reported by the expectation below and still returns true.
    if (QStandardPaths::findExecutable(program).isEmpty()) return false;
    QProcess p;
    p.setWorkingDirectory(cwd);
    p.start(program, args);
    p.waitForFinished(60000);
    if (output) *output = p.readAllStandardOutput();
    // Standard output is read separately above, so the message on a failure shows the tool's error
    // stream.
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString()
                               << p.readAllStandardError().toStdString();
    return true;
  }
  QTemporaryDir Dir;
};

TEST_F(ZipTest, WriteThenReadBack) {
  const QString path = Path("a.zip");
  const THandle w = Hnd("zipcreate#@$", {S(path)});
  ASSERT_NE(w, 0u);
  EXPECT_EQ(Num("zipaddstr@#$$", {H(w), S("hi"), S("a.txt")}), 1);
  // The backslash is stored as "/", which the list read back below shows.
  EXPECT_EQ(Num("zipaddstr@#$$", {H(w), S(""), S("sub\\empty.txt")}), 1);
  EXPECT_EQ(Num("zipcount@#", {H(w)}), 2);  // entries added so far
  EXPECT_EQ(Str("zipread$@#$", {H(w), S("a.txt")}), QString());
  EXPECT_EQ(Error(), 2);  // not readable while being written
  EXPECT_EQ(Num("zipclose@#", {H(w)}), 1);
  // A closed handle is no longer known, so a second close gives code 1 and not a silent success.
  EXPECT_EQ(Num("zipclose@#", {H(w)}), 0);
  EXPECT_EQ(Error(), 1);

  const THandle r = Hnd("zipopen#@$", {S(path)});
  ASSERT_NE(r, 0u);
  // The number of a closed handle is not given out again at once, so a stale `w` cannot reach the
  // new archive.
  EXPECT_NE(r, w);
  EXPECT_EQ(Num("zipcount@#", {H(r)}), 2);
  EXPECT_EQ(Str("ziplist$@#", {H(r)}), QStringLiteral("a.txt\r\nsub/empty.txt"));
  EXPECT_EQ(Num("zipexists@#$", {H(r), S("A.TXT")}), 1);
  EXPECT_EQ(Num("zipexists@#$", {H(r), S("b.txt")}), 0);
  // A missing name is a valid answer of zipexists, not an error.
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(Str("zipread$@#$", {H(r), S("a.txt")}), QStringLiteral("hi"));
  EXPECT_EQ(Str("zipread$@#$", {H(r), S("SUB\\Empty.txt")}), QString());
  // An empty entry and a failed read both return an empty text; the code is what tells them apart.
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(Num("zipfilesize@#$", {H(r), S("a.txt")}), 2);
  // The source file exists and the entry name is not empty, which leaves the reading mode as the
  // one reason to refuse.
  EXPECT_EQ(Num("zipadd@#$$", {H(r), S(path), S("x")}), 0);
  EXPECT_EQ(Error(), 5);  // opened for reading
  EXPECT_EQ(Num("zipclose@#", {H(r)}), 1);
}

TEST_F(ZipTest, FailedCloseKeepsTheHandleAndTheOldFile) {
  const QString path = Path("full.zip");
  WriteBytes(path, "old archive");
  const THandle w = Hnd("zipcreate#@$", {S(path)});
  ASSERT_NE(w, 0u);
  // Long names make the directory big while the data stays tiny. Sixty local headers of 30 bytes
  // plus names of about 202 come to some 13,900 bytes, below 16,384; the directory's 46 plus 202
  // bytes per entry add some 14,900 more and pass the limit.
  const QString longName(200, u'n');
  {
    // The entries fit below the limit; their central directory does not.
    TFileSizeLimit limit(16384);
    for (int i = 0; i < 60; ++i)
      ASSERT_EQ(Num("zipaddstr@#$$", {H(w), S("x"), S(longName + QString::number(i))}), 1) << i;
    // Tried twice, because a failed close must leave the handle able to try again and must not
    // touch the old file on either attempt.
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(Num("zipclose@#", {H(w)}), 0);
      EXPECT_EQ(Error(), 3);
      EXPECT_EQ(ReadBytes(path), "old archive");
    }
    EXPECT_EQ(Num("zipcount@#", {H(w)}), 60);  // the handle stays
    // A failed add leaves the archive as it was.
    QString noise;
    // A fixed seed keeps the text the same on each run. Random letters out of 26 carry about 4.7
    // bits each, so 20,000 of them cannot shrink much below 11,750 bytes, and with the entries
    // already written that is over the limit.
    QRandomGenerator random(7);
    for (int i = 0; i < 20000; ++i) noise += QChar(u'a' + random.bounded(26));
    EXPECT_EQ(Num("zipaddstr@#$$", {H(w), S(noise), S("big")}), 0);
    EXPECT_EQ(Error(), 5);
  }
  // The limit ended with the block, so the same handle now completes the archive. The count of 60
  // read back shows that the refused "big" entry left nothing in it.
  EXPECT_EQ(Num("zipclose@#", {H(w)}), 1);
  const THandle r = Hnd("zipopen#@$", {S(path)});
  ASSERT_NE(r, 0u);
  EXPECT_EQ(Num("zipcount@#", {H(r)}), 60);
  EXPECT_EQ(Str("zipread$@#$", {H(r), S(longName + "59")}), QStringLiteral("x"));
  EXPECT_EQ(Num("zipclose@#", {H(r)}), 1);
  // Hidden files are listed too, so a temporary file left beside the archive would show here.
  EXPECT_EQ(Tree(Dir.path()), QStringList{QStringLiteral("full.zip")});
}

TEST_F(ZipTest, AStopEndsLongEntriesLeavingNoPartOfThem) {
  // Stored data of more pieces than are read between two questions.
  QByteArray bytes(2 << 20, Qt::Uninitialized);
  QRandomGenerator random(3);
  // Plain letters survive the trip through QString::fromLatin1 and back unchanged, and being
  // random they do not compress to almost nothing.
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char('a' + random.bounded(26));
  WriteBytes(Path("big.txt"), bytes);
  WriteBytes(Path("stored.zip"), RawZip({{"s.txt", bytes}}));
  WriteBytes(Path("old.zip"), "old archive");
  const THandle w = Hnd("zipcreate#@$", {S(Path("w.zip"))});
  const THandle r = Hnd("zipopen#@$", {S(Path("stored.zip"))});
  ASSERT_NE(w, 0u);
  ASSERT_NE(r, 0u);
  std::atomic<std::uint8_t> halt{0};
  {
    TMachineRun run(halt, 0);
    // The stop is requested inside the run and before the calls, so each case starts with it
    // pending. The calls after the block expect normal results again.
    RequestStop();
    // A stop has no code of its own: each built-in reports its usual failure, 5 for adding, 2 for
    // reading and 3 for work on whole files.
    const struct { const char* key; std::vector<TAsmData> args; double code; } cases[] = {
        {"zipadd@#$$", {H(w), S(Path("big.txt")), S("big.txt")}, 5},
        {"zipaddstr@#$$", {H(w), S(QString::fromLatin1(bytes)), S("s.txt")}, 5},
        {"zipquick@$$", {S(Path("big.txt")), S(Path("old.zip"))}, 3},
        {"zipread$@#$", {H(r), S("s.txt")}, 2},
        {"zipextract@#$$", {H(r), S("s.txt"), S(Path("out"))}, 3},
        {"zipextractall@#$", {H(r), S(Path("out"))}, 3},
        {"unzipquick@$$", {S(Path("stored.zip")), S(Path("out"))}, 3},
    };
    for (const auto& c : cases) {
      const TAsmData got = Call(c.key, c.args);
      // Checks number and text together, since the table mixes built-ins that return one or the
      // other.
      EXPECT_TRUE(got.n == 0 && got.s.isEmpty()) << c.key;
      EXPECT_EQ(Error(), c.code) << c.key;
    }
  }
  // Neither of the two stopped adds counts as an entry, and the writer still takes new ones.
  EXPECT_EQ(Num("zipcount@#", {H(w)}), 0);
  EXPECT_EQ(Num("zipaddstr@#$$", {H(w), S("after"), S("a.txt")}), 1);
  EXPECT_EQ(Num("zipclose@#", {H(w)}), 1);
  EXPECT_EQ(Num("zipextract@#$$", {H(r), S("s.txt"), S(Path("out"))}), 1);
  EXPECT_EQ(Num("zipclose@#", {H(r)}), 1);
  // The exact list shows that the stopped calls left no partial or temporary file. "out/s.txt"
  // comes from the extraction just above.
  EXPECT_EQ(Tree(Dir.path()), QStringList({"big.txt", "old.zip", "out", "out/s.txt", "stored.zip", "w.zip"}));
  EXPECT_EQ(ReadBytes(Path("old.zip")), "old archive");
  EXPECT_EQ(ReadBytes(Path("out/s.txt")), bytes);
  const THandle back = Hnd("zipopen#@$", {S(Path("w.zip"))});
  EXPECT_EQ(Str("ziplist$@#", {H(back)}), QStringLiteral("a.txt"));
  EXPECT_EQ(Str("zipread$@#$", {H(back), S("a.txt")}), QStringLiteral("after"));
  EXPECT_EQ(Num("zipclose@#", {H(back)}), 1);
}

// A held archive is the same file by any name: a symbolic link resolves to
// it, a hard link shares its inode.
TEST_F(ZipTest, AHeldFileIsHeldUnderEveryName) {
  const QString path = Path("h.zip");
  const THandle w = Hnd("zipcreate#@$", {S(path)});
  Call("zipaddstr@#$$", {H(w), S("x"), S("x.txt")});
  ASSERT_EQ(Num("zipclose@#", {H(w)}), 1);
  // Both links are made after the close, because link() needs an existing file to share.
  ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(Path("sym.zip")).constData()), 0);
  ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(Path("hard.zip")).constData()), 0);
  // Opened through the symbolic link, so the refusals below cannot come from comparing the path as
  // it was given.
  const THandle r = Hnd("zipopen#@$", {S(Path("sym.zip"))});
  ASSERT_NE(r, 0u);
  for (const char* name : {"h.zip", "sym.zip", "hard.zip"}) {
    EXPECT_EQ(Hnd("zipcreate#@$", {S(Path(name))}), 0u) << name;
    EXPECT_EQ(Error(), 3) << name;
  }
  EXPECT_EQ(Num("zipclose@#", {H(r)}), 1);
  // Closing the reader frees the file under its other names too.
  const THandle again = Hnd("zipcreate#@$", {S(Path("hard.zip"))});
  EXPECT_NE(again, 0u);
  Call("zipclose@#", {H(again)});
}

// ".." after a link to a folder climbs from the link's target, as the
// system opens the path: lnk/../g.zip is other/g.zip, not g.zip.
TEST_F(ZipTest, AHeldFileIsNamedAsTheSystemOpensIt) {
  // The file built-ins join the same table, so that they run while the zip built-ins hold their
  // archives.
  RegisterIOUtilsLib(Table);
  ASSERT_TRUE(QDir(Dir.path()).mkpath("other/dir"));
  // The relative target is resolved from the folder that holds the link, so lnk leads to other/dir
  // and lnk/.. is "other".
  ASSERT_EQ(::symlink("other/dir", QFile::encodeName(Path("lnk")).constData()), 0);
  const THandle w = Hnd("zipcreate#@$", {S(Path("other/g.zip"))});
  const THandle v = Hnd("zipcreate#@$", {S(Path("h.zip"))});
  ASSERT_NE(w, 0u);
  ASSERT_NE(v, 0u);
  // A text to write, or none for a delete.
  const struct { const char* path; const char* text; double result; double code; } cases[] = {
      {"lnk/../g.zip", "user text", 0, 10},
      {"lnk/../g.zip", nullptr, 0, 6},
      {"lnk/../h.zip", "free", 1, 0},
      {"lnk/../../h.zip", "user text", 0, 10},
  };
  for (const auto& c : cases) {
    // The third case succeeds because lnk/../h.zip is other/h.zip, which nobody holds. Shortening
    // the path as text would give the held h.zip and refuse it. The fourth climbs once more and
    // does reach the held file.
    const double result = c.text ? Num("file_writealltext@$$", {S(Path(c.path)), S(c.text)})
                                 : Num("file_delete@$", {S(Path(c.path))});
    EXPECT_EQ(result, c.result) << c.path;
    EXPECT_EQ(Num("ioerror@"), c.code) << c.path;
  }
  EXPECT_EQ(Num("zipclose@#", {H(w)}), 1);
  EXPECT_EQ(Num("zipclose@#", {H(v)}), 1);
  const THandle r = Hnd("zipopen#@$", {S(Path("other/g.zip"))});
  EXPECT_NE(r, 0u) << "the held archive was overwritten";
  Call("zipclose@#", {H(r)});
  QFile free(Path("other/h.zip"));
  ASSERT_TRUE(free.open(QIODevice::ReadOnly));
  // The text is written with a UTF-8 byte order mark. The literal is split because the "f" of
  // "free" is a hex digit and would otherwise be read as part of the \xBF escape.
  EXPECT_EQ(free.readAll(), "\xEF\xBB\xBF" "free");
}

TEST_F(ZipTest, ErrorCodes) {
  const QString path = Path("e.zip");
  const THandle w = Hnd("zipcreate#@$", {S(path)});
  Call("zipaddstr@#$$", {H(w), S("x"), S("x.txt")});
  Call("zipclose@#", {H(w)});
  const THandle r = Hnd("zipopen#@$", {S(path)});
  RegisterJsonLib(Table);
  // A live handle of another kind must be refused like handle 0, with code 1.
  const THandle other = Hnd("json_object#@");  // another family's handle
  // zipfilesize fails with -1, since 0 is the size of an empty entry. A missing entry gives 2 when
  // read or measured but 3 when extracted. The zipadd and zipaddstr cases use a reading handle,
  // which alone would give 5; their 4 and 3 show that empty names and missing source files are
  // reported ahead of the mode.
  const struct { const char* key; std::vector<TAsmData> args; double result; double code; } cases[] = {
      {"zipopen#@$", {S(Path("missing.zip"))}, 0, 3},
      {"zipopen#@$", {S("")}, 0, 4},
      {"zipopen#@$", {S(Dir.path())}, 0, 3},
      {"zipcreate#@$", {S("")}, 0, 4},
      {"zipcreate#@$", {S(Path("no/such/dir/a.zip"))}, 0, 3},
      {"zipcount@#", {H(0)}, 0, 1},
      {"zipcount@#", {H(other)}, 0, 1},
      {"ziplist$@#", {H(other)}, 0, 1},
      {"zipfilesize@#$", {H(other), S("x.txt")}, -1, 1},
      {"zipfilesize@#$", {H(r), S("missing")}, -1, 2},
      {"zipread$@#$", {H(r), S("missing")}, 0, 2},
      {"zipread$@#$", {H(r), S("")}, 0, 4},
      {"zipextract@#$$", {H(r), S("missing"), S(Path("out"))}, 0, 3},
      {"zipextract@#$$", {H(r), S(""), S(Path("out"))}, 0, 4},
      {"zipextract@#$$", {H(r), S("x.txt"), S("")}, 0, 4},
      {"zipextractall@#$", {H(r), S("")}, 0, 4},
      {"zipadd@#$$", {H(r), S(""), S("n")}, 0, 4},
      {"zipadd@#$$", {H(r), S(Path("missing.txt")), S("n")}, 0, 3},
      {"zipaddstr@#$$", {H(r), S("t"), S("")}, 0, 4},
      {"zipquick@$$", {S(Path("missing.txt")), S(Path("q.zip"))}, 0, 3},
      {"zipquick@$$", {S(""), S(Path("q.zip"))}, 0, 4},
      {"unzipquick@$$", {S(Path("missing.zip")), S(Path("out"))}, 0, 3},
      {"unzipquick@$$", {S(path), S("")}, 0, 4},
  };
  for (const auto& c : cases) {
    std::vector<TAsmData> args = c.args;
    // Calls the entry directly so that the number, handle and text of the result can all be
    // checked; a failure must leave none of the others set.
    const TAsmData res = Table.Find(QString::fromLatin1(c.key))->Entry(TArgs(args));
    EXPECT_EQ(res.n, c.result) << c.key;
    EXPECT_EQ(res.p, 0u) << c.key;
    EXPECT_EQ(res.s, QString()) << c.key;
    EXPECT_EQ(Error(), c.code) << c.key;
    // A call that works puts the code back to 0, so the next case cannot pass on a code left by
    // this one.
    Num("zipcount@#", {H(r)});
    EXPECT_EQ(Error(), 0);
  }
  Call("zipclose@#", {H(r)});
}

TEST_F(ZipTest, QuickPackAndUnpack) {
  const QString src = Path("data/notes.txt");
  QByteArray bytes;
  // The pattern repeats after 251 bytes, a prime, so it does not line up with buffers sized by a
  // power of two; a lost or doubled piece changes the content.
  for (int i = 0; i < 200000; ++i) bytes += char(i % 251);  // several pieces, incompressible-ish
  WriteBytes(src, bytes);
  QString winStyle = src;
  winStyle.replace(QLatin1Char('/'), QLatin1Char('\\'));
  // Backslashes are accepted in the source path, and the entry takes just the last part of it as
  // its name.
  EXPECT_EQ(Num("zipquick@$$", {S(winStyle), S(Path("q.zip"))}), 1);
  const THandle r = Hnd("zipopen#@$", {S(Path("q.zip"))});
  EXPECT_EQ(Str("ziplist$@#", {H(r)}), QStringLiteral("notes.txt"));
  EXPECT_EQ(Num("zipfilesize@#$", {H(r), S("notes.txt")}), bytes.size());
  Call("zipclose@#", {H(r)});
  // Neither "out" nor "out/deeper" exists yet, so unpacking has to make both.
  EXPECT_EQ(Num("unzipquick@$$", {S(Path("q.zip")), S(Path("out/deeper"))}), 1);
  EXPECT_EQ(ReadBytes(Path("out/deeper/notes.txt")), bytes);
  // Existing files are replaced.
  WriteBytes(Path("out/deeper/notes.txt"), "old");
  EXPECT_EQ(Num("unzipquick@$$", {S(Path("q.zip")), S(Path("out/deeper"))}), 1);
  EXPECT_EQ(ReadBytes(Path("out/deeper/notes.txt")), bytes);
}

TEST_F(ZipTest, DamagedEntriesAreRefused) {
  const THandle w = Hnd("zipcreate#@$", {S(Path("d.zip"))});
  Call("zipaddstr@#$$", {H(w), S(QString(5000, QLatin1Char('z'))), S("z.txt")});
  Call("zipclose@#", {H(w)});
  QByteArray raw = ReadBytes(Path("d.zip"));
  // The first match is the name in the local header, which comes before the directory. Adding its
  // 5 letters gives the position just after the name.
  const qsizetype data = raw.indexOf("z.txt") + 5;
  // Flips bits in the entry and leaves the directory alone, so the archive still opens and the
  // damage shows when the entry is read.
  raw[data + 2] = char(raw[data + 2] ^ 0x55);
  WriteBytes(Path("d.zip"), raw);
  const THandle r = Hnd("zipopen#@$", {S(Path("d.zip"))});
  ASSERT_NE(r, 0u);
  EXPECT_EQ(Str("zipread$@#$", {H(r), S("z.txt")}), QString());
  EXPECT_EQ(Error(), 2);
  EXPECT_EQ(Num("zipextractall@#$", {H(r), S(Path("dout"))}), 0);
  EXPECT_EQ(Error(), 3);
  // A failed extraction leaves no file with the broken content under the final name.
  EXPECT_FALSE(QFile::exists(Path("dout/z.txt")));
  Call("zipclose@#", {H(r)});
  // The text has the end record's signature and, at 23 bytes, even its length, but words where the
  // numbers belong. The signature alone must not be enough to open it.
  WriteBytes(Path("junk.zip"), "PK\x05\x06 but not an archive");
  EXPECT_EQ(Hnd("zipopen#@$", {S(Path("junk.zip"))}), 0u);
  EXPECT_EQ(Error(), 3);
}

TEST_F(ZipTest, RecordedSizeDoesNotClaimMemory) {
  // An entry of a few bytes whose directory claims 2 GB: reading it fails
  // without reserving room for what the data cannot hold.
  auto w = TZipArchive::Create(Path("big.zip"));
  // Uses the archive class directly, because the built-ins do not show the capacity of the buffer.
  ASSERT_TRUE(w && w->AddBytes("abc", QStringLiteral("a.txt")) && w->Close());
  QByteArray raw = ReadBytes(Path("big.zip"));
  const qsizetype central = raw.indexOf("PK\x01\x02");
  ASSERT_GT(central, 0);
  // The plain size is at byte 24 of a directory entry. The bytes FF FF FF 7F read as 0x7FFFFFFF,
  // just over two billion, and stay clear of the all-ones mark that would point to a Zip64 field.
  raw.replace(central + 24, 4, QByteArray("\xFF\xFF\xFF\x7F", 4));
  WriteBytes(Path("big.zip"), raw);
  auto r = TZipArchive::Open(Path("big.zip"));
  ASSERT_TRUE(r && r->Entries().size() == 1);
  // Opening reports the recorded size as it stands; the mismatch is found on reading.
  EXPECT_EQ(r->Entries()[0].size, 0x7FFFFFFFu);
  QByteArray out;
  EXPECT_FALSE(r->ReadEntry(r->Entries()[0], out));
  // The buffer may grow with the data that arrives, but must stay below 65,536 bytes whatever the
  // directory claims.
  EXPECT_LT(out.capacity(), 1 << 16);
}

TEST_F(ZipTest, ArchivesMadeHereOpenWithUnzip) {
  const THandle w = Hnd("zipcreate#@$", {S(Path("ours.zip"))});
  QByteArray bin;
  // The values include zero bytes, so content cut at a NUL would show.
  for (int i = 0; i < 100000; ++i) bin += char((i * 7) ^ (i >> 3));
  WriteBytes(Path("bin.dat"), bin);
  EXPECT_EQ(Num("zipadd@#$$", {H(w), S(Path("bin.dat")), S("dir/bin.dat")}), 1);
  EXPECT_EQ(Num("zipaddstr@#$$", {H(w), S("gr\u00fc\u00dfe"), S("h\u00e9llo.txt")}), 1);
  EXPECT_EQ(Num("zipaddstr@#$$", {H(w), S(""), S("empty.txt")}), 1);
  Call("zipclose@#", {H(w)});
  QByteArray out;
  // With -t, unzip checks the stored checksums without writing anything; damage makes it exit with
  // an error, which Tool reports.
  if (!Tool(QStringLiteral("unzip"), {QStringLiteral("-t"), QStringLiteral("ours.zip")}, Dir.path()))
    GTEST_SKIP() << "unzip is not installed";
  // The -o lets unzip replace files without asking, so it cannot wait for an answer.
  ASSERT_TRUE(Tool(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"),
                                             QStringLiteral("ours.zip"), QStringLiteral("-d"),
                                             QStringLiteral("x")},
                   Dir.path()));
  EXPECT_EQ(ReadBytes(Path("x/dir/bin.dat")), bin);
  // Texts are stored as UTF-8 with no byte order mark. The literal is split so that the "e" is not
  // taken into the \x9F escape.
  EXPECT_EQ(ReadBytes(Path("x/h\xC3\xA9llo.txt")), QByteArray("gr\xC3\xBC\xC3\x9F" "e"));
  EXPECT_EQ(ReadBytes(Path("x/empty.txt")), QByteArray());
}

TEST_F(ZipTest, ArchivesMadeByZipOpenHere) {
  QByteArray big;
  for (int i = 0; i < 70000; ++i) big += char('a' + i % 26);
  WriteBytes(Path("src/tree/big.txt"), big);
  WriteBytes(Path("src/tree/sub/\xC3\xA9t\xC3\xA9.txt"), "summer");
  WriteBytes(Path("src/stored.txt"), "kept as is");
  // Deflated with folders, stored, and forced 64-bit records.
  if (!Tool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"),
                                    QStringLiteral("../z1.zip"), QStringLiteral("tree")},
            Path("src")))
    GTEST_SKIP() << "zip is not installed";
  ASSERT_TRUE(Tool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-0"),
                                           QStringLiteral("../z2.zip"), QStringLiteral("stored.txt")},
                   Path("src")));
  ASSERT_TRUE(Tool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-fz"),
                                           QStringLiteral("../z3.zip"), QStringLiteral("tree/big.txt")},
                   Path("src")));
  const THandle z1 = Hnd("zipopen#@$", {S(Path("z1.zip"))});
  ASSERT_NE(z1, 0u);
  const QStringList names = Str("ziplist$@#", {H(z1)}).split(QStringLiteral("\r\n"));
  EXPECT_TRUE(names.contains(QStringLiteral("tree/sub/\u00e9t\u00e9.txt"))) << names.join(',').toStdString();
  // Folder entries are listed as well, known by their closing "/".
  EXPECT_TRUE(names.contains(QStringLiteral("tree/sub/")));
  // The content is plain ASCII, so toLatin1 gives back the exact bytes.
  EXPECT_EQ(Str("zipread$@#$", {H(z1), S("TREE/BIG.TXT")}).toLatin1(), big);
  EXPECT_EQ(Num("zipextractall@#$", {H(z1), S(Path("x1"))}), 1);
  EXPECT_EQ(ReadBytes(Path("x1/tree/sub/\xC3\xA9t\xC3\xA9.txt")), QByteArray("summer"));
  EXPECT_EQ(ReadBytes(Path("x1/tree/big.txt")), big);
  const THandle z2 = Hnd("zipopen#@$", {S(Path("z2.zip"))});
  EXPECT_EQ(Str("zipread$@#$", {H(z2), S("stored.txt")}), QStringLiteral("kept as is"));
  const THandle z3 = Hnd("zipopen#@$", {S(Path("z3.zip"))});
  ASSERT_NE(z3, 0u);
  // The -fz option makes zip write 64-bit records even for this small file, so the size has to be
  // found there.
  EXPECT_EQ(Num("zipfilesize@#$", {H(z3), S("tree/big.txt")}), big.size());
  EXPECT_EQ(Str("zipread$@#$", {H(z3), S("tree/big.txt")}).toLatin1(), big);
  // Data before the archive (as in self-extracting files) shifts nothing.
  WriteBytes(Path("prefixed.zip"), QByteArray(QByteArray(1000, '#') + ReadBytes(Path("z2.zip"))));
  // Offsets inside the archive still count from its own start: the entry recorded at 0 now lies at
  // byte 1000. The reader has to work out the shift and add it.
  const THandle z4 = Hnd("zipopen#@$", {S(Path("prefixed.zip"))});
  EXPECT_EQ(Str("zipread$@#$", {H(z4), S("stored.txt")}), QStringLiteral("kept as is"));
  for (THandle h : {z1, z2, z3, z4}) Call("zipclose@#", {H(h)});
}

TEST_F(ZipTest, ArchivesWithZip64EndRecordsOpen) {
  const QByteArray plain = RawZip({{"a.txt", "first"}, {"dir/b.txt", "second entry"}});
  // Data in front of the archive shifts the Zip64 records as well.
  const struct { bool marks; int prefix; } cases[] = {{false, 0}, {true, 0}, {false, 1000}, {true, 1000}};
  for (const auto& c : cases) {
    const QString path = Path("z64.zip");
    // Without a prefix the Zip64 record of `plain` lies at byte 197: 91 bytes of entries and 106
    // of directory. With 1000 bytes in front the locator still says 197 while the record is at
    // 1197.
    WriteBytes(path, QByteArray(QByteArray(c.prefix, '#') + WithZip64End(plain, c.marks)));
    const THandle r = Hnd("zipopen#@$", {S(path)});
    ASSERT_NE(r, 0u) << "marks " << c.marks << ", prefix " << c.prefix;
    EXPECT_EQ(Str("ziplist$@#", {H(r)}), QStringLiteral("a.txt\r\ndir/b.txt"));
    EXPECT_EQ(Str("zipread$@#$", {H(r), S("DIR/B.TXT")}), QStringLiteral("second entry"));
    EXPECT_EQ(Str("zipread$@#$", {H(r), S("a.txt")}), QStringLiteral("first"));
    Call("zipclose@#", {H(r)});
  }
  // Info-ZIP writing from a pipe, to a file and to its own output.
  if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty()) GTEST_SKIP() << "zip is not installed";
  ASSERT_TRUE(Tool(QStringLiteral("sh"),
                   {QStringLiteral("-c"), QStringLiteral("printf x | zip -q pipe.zip - && printf y | zip -q - - > out.zip")},
                   Dir.path()));
  for (const char* name : {"pipe.zip", "out.zip"}) {
    const THandle r = Hnd("zipopen#@$", {S(Path(name))});
    ASSERT_NE(r, 0u) << name;
    // Info-ZIP names an entry read from standard input "-".
    EXPECT_EQ(Str("ziplist$@#", {H(r)}), QStringLiteral("-"));
    EXPECT_EQ(Str("zipread$@#$", {H(r), S("-")}), QString::fromLatin1(name[0] == 'p' ? "x" : "y"));
    Call("zipclose@#", {H(r)});
  }
}

TEST_F(ZipTest, NamesAreFoundAsTheyWereThroughTheIndex) {
  // The first entry of a name wins; case is ignored and "\" is read as "/".
  WriteBytes(Path("names.zip"), RawZip({{"Dup.txt", "1"}, {"dup.TXT", "22"}, {"dir\\x.txt", "333"},
                                        {"DIR/X.txt", "4444"}, {"\xC3\x84rger.txt", "55555"},
                                        {"stra\xC3\x9F" "e", "666666"}, {"folder/", ""}}));
  const THandle r = Hnd("zipopen#@$", {S(Path("names.zip"))});
  ASSERT_NE(r, 0u);
  // The contents have lengths 1 to 6, or 0 for the folder, so a match with the wrong entry shows
  // in the size as well as in the text. A null content marks a name that must not be found: "ß" is
  // not spelled out as "ss", a folder needs its closing slash, and a trailing space counts.
  const struct { const char* name; const char* content; } cases[] = {
      {"DUP.txt", "1"},           {"dup.txt", "1"},       {"dir/x.txt", "333"}, {"Dir\\X.TXT", "333"},
      {"\xC3\xA4RGER.TXT", "55555"}, {"STRA\xC3\x9F" "E", "666666"}, {"folder/", ""}, {"folder\\", ""},
      {"strasse", nullptr},       {"folder", nullptr},    {"dir", nullptr},     {"Dup.txt ", nullptr},
  };
  for (const auto& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(Num("zipexists@#$", {H(r), S(name)}), c.content ? 1 : 0) << c.name;
    EXPECT_EQ(Num("zipfilesize@#$", {H(r), S(name)}), c.content ? double(std::strlen(c.content)) : -1) << c.name;
    EXPECT_EQ(Str("zipread$@#$", {H(r), S(name)}), QString::fromUtf8(c.content ? c.content : "")) << c.name;
    // This is the code of zipread, the last call; zipexists reports 0 for a missing name.
    EXPECT_EQ(Error(), c.content ? 0 : 2) << c.name;
  }
  EXPECT_EQ(Num("zipextract@#$$", {H(r), S("DUP.TXT"), S(Path("x"))}), 1);
  // The file gets the spelling stored in the archive, not the one asked for.
  EXPECT_EQ(ReadBytes(Path("x/Dup.txt")), QByteArray("1"));
  Call("zipclose@#", {H(r)});

  // The writer finds what it has added so far, the first of a name too.
  const THandle w = Hnd("zipcreate#@$", {S(Path("w.zip"))});
  // Asked before anything is added, so the lookup has to notice names that are added after it was
  // first used.
  EXPECT_EQ(Num("zipexists@#$", {H(w), S("a.txt")}), 0);
  Call("zipaddstr@#$$", {H(w), S("one"), S("A.txt")});
  Call("zipaddstr@#$$", {H(w), S("second"), S("a.TXT")});
  EXPECT_EQ(Num("zipexists@#$", {H(w), S("a.txt")}), 1);
  // 3 is the length of "one"; the later "second" would give 6.
  EXPECT_EQ(Num("zipfilesize@#$", {H(w), S("a.txt")}), 3);
  Call("zipclose@#", {H(w)});
  const THandle r2 = Hnd("zipopen#@$", {S(Path("w.zip"))});
  EXPECT_EQ(Str("zipread$@#$", {H(r2), S("a.txt")}), QStringLiteral("one"));
  Call("zipclose@#", {H(r2)});
}

// The result is the list of folders and file below the target, or a refusal. In "a/../b" the ".."
// takes back "a" and leaves "b", while in "a/../../b" the second ".." has nothing left to take
// back. "a/.." is accepted with no steps at all, "c:x" is refused for its drive even without a
// slash, and "..." is an ordinary name.
TEST(ZipNames, RelativeSteps) {
  const struct { const char* name; bool ok; const char* steps; } cases[] = {
      {"a/b.txt", true, "a|b.txt"},     {"a\\b.txt", true, "a|b.txt"},  {"./a//b/", true, "a|b"},
      {"a/../b", true, "b"},            {"../a", false, ""},            {"a/../../b", false, ""},
      {"a\\..\\..\\b", false, ""},      {"/etc/x", false, ""},          {"\\x", false, ""},
      {"C:\\x", false, ""},             {"c:x", false, ""},             {"..", false, ""},
      {"a/..", true, ""},               {"...", true, "..."},
  };
  for (const auto& c : cases) {
    QStringList steps;
    EXPECT_EQ(ZipRelativeSteps(QString::fromUtf8(c.name), steps), c.ok) << c.name;
    // The steps of a refused name are left unchecked, so callers should not rely on them.
    if (c.ok) {
      EXPECT_EQ(steps.join('|').toStdString(), c.steps) << c.name;
    }
  }
}

TEST_F(ZipTest, HostileArchivesNeverWriteOutside) {
  const QString target = Path("target");
  const QString outside = Path("outside");
  QDir().mkpath(outside);
  QDir().mkpath(target);
  // A link already in the target folder that points outside it.
  ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("/escape")));
  const std::vector<std::vector<TRawEntry>> hostile = {
      {{"ok1.txt", "fine"}, {"../evil.txt", "x"}, {"after.txt", "never"}},
      {{"/abs-evil.txt", "x"}},
      {{"a/../../evil.txt", "x"}},
      {{"sub\\..\\..\\evil.txt", "x"}},
      {{"C:\\evil.txt", "x"}},
      {{"escape/evil.txt", "x"}},
      {{"link-out", "../outside", 0120777}},
      {{"link-abs", "/etc", 0120777}},
      {{"d/link-up", "../../outside/evil.txt", 0120777}},
  };
  int n = 0;
  for (const auto& entries : hostile) {
    // `n` is raised here, so the number in the message below is one more than the one in the
    // file's name.
    const QString zipPath = Path("hostile") + QString::number(n++) + QStringLiteral(".zip");
    WriteBytes(zipPath, RawZip(entries));
    const THandle r = Hnd("zipopen#@$", {S(zipPath)});
    ASSERT_NE(r, 0u) << n;
    // The first entry that is refused ends the whole extraction with a failure.
    EXPECT_EQ(Num("zipextractall@#$", {H(r), S(target)}), 0) << entries[0].name.constData();
    EXPECT_EQ(Error(), 3);
    // In the archive of three entries the second is the bad one; the others hold just one.
    const TRawEntry& bad = entries[entries.size() > 1 ? 1 : 0];
    // Asking for the bad entry by name must be refused as well, so the check cannot sit in the
    // loop over all entries alone.
    EXPECT_EQ(Num("zipextract@#$$", {H(r), S(QString::fromUtf8(bad.name)), S(target)}), 0);
    Call("zipclose@#", {H(r)});
    EXPECT_EQ(Num("unzipquick@$$", {S(zipPath), S(target)}), 0);
    EXPECT_EQ(Error(), 3);
  }
  EXPECT_TRUE(Tree(outside).isEmpty()) << Tree(outside).join(',').toStdString();
  // This is the folder above the target, where "../evil.txt" and its variants would land.
  EXPECT_FALSE(QFile::exists(Path("evil.txt")));
  EXPECT_FALSE(QFile::exists(QStringLiteral("/abs-evil.txt")));
  // Entries before the refused one stay; the one after is not written.
  EXPECT_EQ(ReadBytes(target + QStringLiteral("/ok1.txt")), QByteArray("fine"));
  // No folder "a", "d" or "sub" is left either, so a refused entry does not leave its parent
  // folders behind. "escape" is listed as a link and not entered.
  EXPECT_EQ(Tree(target), QStringList({QStringLiteral("escape"), QStringLiteral("ok1.txt")}));

  // Harmless names and links that stay inside are written, links as plain files.
  WriteBytes(Path("fine.zip"), RawZip({{"x/./y/../z.txt", "z"}, {"x/link", "z.txt", 0120777},
                                      {"folder/", "", 040755}}));
  // The steps of "x/./y/../z.txt" come down to x/z.txt.
  EXPECT_EQ(Num("unzipquick@$$", {S(Path("fine.zip")), S(target)}), 1);
  EXPECT_EQ(ReadBytes(target + QStringLiteral("/x/z.txt")), QByteArray("z"));
  // The data of a link entry is its target, so the plain file holds the text "z.txt".
  EXPECT_EQ(ReadBytes(target + QStringLiteral("/x/link")), QByteArray("z.txt"));
  EXPECT_FALSE(QFileInfo(target + QStringLiteral("/x/link")).isSymLink());
  EXPECT_TRUE(QFileInfo(target + QStringLiteral("/folder")).isDir());
}

}  // namespace

namespace {

TEST_F(ZipTest, OpenArchiveIsCompletedWhenTheProcessEnds) {
  const QString path = Path("unclosed.zip");
  // The block runs in a child process that leaves through std::exit without closing the archive.
  // That runs the handlers for process end but does not destroy the test object, so the child does
  // not remove the temporary folder, and the parent can open the result.
  EXPECT_EXIT(
      {
        const THandle w = Hnd("zipcreate#@$", {S(path)});
        Call("zipaddstr@#$$", {H(w), S("still here"), S("note.txt")});
        std::exit(Num("ziperror@") == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  const THandle r = Hnd("zipopen#@$", {S(path)});
  ASSERT_NE(r, 0u);
  EXPECT_EQ(Str("zipread$@#$", {H(r), S("note.txt")}), QStringLiteral("still here"));
  Call("zipclose@#", {H(r)});
}

// A close that failed keeps the handle and its temporary file while the
// process lives; when the completion at process end fails too, the old
// file stays and the temporary file goes.
TEST_F(ZipTest, FailedArchiveLeavesNoTemporaryFileAtProcessEnd) {
  const QString path = Path("full.zip");
  WriteBytes(path, "old archive");
  // std::exit does not unwind the block, so `limit` is still in force when the archive is
  // completed at process end, and that attempt fails too. Before leaving, the child checks for two
  // files: the old archive and the temporary one kept by the failed close.
  EXPECT_EXIT(
      {
        const THandle w = Hnd("zipcreate#@$", {S(path)});
        TFileSizeLimit limit(16384);
        for (int i = 0; i < 60; ++i) Call("zipaddstr@#$$", {H(w), S("x"), S(QString(200, u'n') + QString::number(i))});
        const bool failed = Num("zipclose@#", {H(w)}) == 0 && Num("ziperror@") == 3;
        const bool kept = QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 2;
        std::exit(failed && kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Checked in the parent after the child has ended, so it sees what the cleanup at process end
  // left behind.
  EXPECT_EQ(Tree(Dir.path()), QStringList{QStringLiteral("full.zip")});
  EXPECT_EQ(ReadBytes(path), "old archive");
}

}  // namespace
