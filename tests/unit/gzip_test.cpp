// Compression built-ins: zlib stream format, levels, Base64 transport,
// files streamed through zlib, and the error code.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <zlib.h>

#include <atomic>
#include <sys/stat.h>

#include "core/interrupt.h"
#include "lib/data/base64lib.h"
#include "lib/data/gziplib.h"
#include "tests/unit/builtin_call.h"

namespace {

// Runs the compression built-ins through the function table, by key, and checks results against
// zlib itself. Packed text travels as Base64, while files hold the raw zlib stream. Failure shows
// in two places: an empty or zero result, and a code read with Error(). A later successful call
// sets that code back to 0, so it must be read straight after the call it belongs to.
class GzipTest : public TBuiltinTest {
protected:
  GzipTest() { RegisterGzipLib(Table); }
  double Error() { return Num("gziperror@"); }
  // An unreadable file gives a marker text, so a missing file cannot pass for an empty one in a
  // comparison.
  static QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Replaces existing content; the file closes on return, so the data can be read at once. A
  // failed ASSERT leaves only this helper, not the calling test.
  static void WriteFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
};

TEST_F(GzipTest, ZlibStreamHeadersLevelsAndChecksum) {
  const QByteArray hello("hello");
  // A zlib stream ends with the Adler-32 of the plain data, high byte first. For "hello" it is
  // 0x062c0215, which prints as seven digits, so it is padded to eight before being turned into
  // bytes.
  const uLong adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>("hello"), 5);
  const QByteArray trailer = QByteArray::fromHex(QByteArray::number(qulonglong(adler), 16).rightJustified(8, '0'));
  // The second header byte shows the compression class. Levels fall into three groups: 1 to 3 give
  // 01, 5 gives 9c, and 7 to 9 give da. Fractions are cut, so 9.9 is still a valid 9.
  const struct { const char* key; double level; const char* header; } cases[] = {
      {"gzip$@$", 0, "789c"},    {"gzipex$@$n", 1, "7801"},   {"gzipex$@$n", 2.9, "7801"},
      {"gzipex$@$n", 3, "7801"}, {"gzipex$@$n", 5, "789c"},   {"gzipex$@$n", 9, "78da"},
      {"gzipex$@$n", 7, "78da"}, {"gzipex$@$n", 9.9, "78da"},
  };
  for (const auto& c : cases) {
    const QString b64 = Str(c.key, {S("hello"), N(c.level)});
    const QByteArray z = Base64Decode(b64);
    EXPECT_EQ(z.left(2).toHex(), QByteArray(c.header)) << c.key << c.level;
    EXPECT_TRUE(z.endsWith(trailer));
    EXPECT_EQ(Str("gunzip$@$", {S(b64)}), QStringLiteral("hello"));
    EXPECT_EQ(Error(), 0);
  }
  // 0.9 is cut to 0 and refused. The level is checked before the text, so even an empty text,
  // otherwise no error, gives 5.
  for (double bad : {0.0, 10.0, -1.0, 0.9}) {
    EXPECT_EQ(Str("gzipex$@$n", {S("hello"), N(bad)}), QString());
    EXPECT_EQ(Error(), 5) << bad;
    EXPECT_EQ(Str("gzipex$@$n", {S(""), N(bad)}), QString());
    EXPECT_EQ(Error(), 5) << bad;
  }
}

TEST_F(GzipTest, TextRoundTripsAndEmptyTexts) {
  QString big;
  // Accents and an emoji make characters of two and four UTF-8 bytes, and 5000 lines make the
  // Base64 long enough to be wrapped.
  for (int i = 0; i < 5000; ++i) big += QStringLiteral("line %1 h\u00e9llo \U0001F600\n").arg(i);
  const QString packed = Str("gzip$@$", {S(big)});
  EXPECT_TRUE(packed.contains(QStringLiteral("\r\n")));
  EXPECT_EQ(Str("gunzip$@$", {S(packed)}), big);
  // The line breaks are only for transport: the text must unpack the same without them.
  QString joined = packed;
  joined.remove(QStringLiteral("\r\n"));
  EXPECT_EQ(Str("gunzip$@$", {S(joined)}), big);
  EXPECT_EQ(Str("gzip$@$", {S("")}), QString());
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(Str("gunzip$@$", {S("")}), QString());
  EXPECT_EQ(Error(), 0);
}

TEST_F(GzipTest, InvalidDataIsRefused) {
  // A real gzip file, a truncated stream, garbage, a stream with a bad checksum.
  const QByteArray gzipFile = QByteArray::fromHex("1f8b0800000000000003cb48cdc9c90700863ba6360500000000");
  QByteArray z;
  ASSERT_TRUE(ZlibCompressBytes(QByteArray("hello hello hello"), Z_DEFAULT_COMPRESSION, z));
  QByteArray badSum = z;
  // Flipping one bit of the last byte leaves the packed data intact and spoils only the checksum.
  badSum[badSum.size() - 1] = char(badSum[badSum.size() - 1] ^ 1);
  // The truncated stream loses 3 of its 4 checksum bytes, so all the data is there but the stream
  // never ends properly.
  const QByteArray inputs[] = {gzipFile, z.left(z.size() - 3), QByteArray("not zlib at all"), badSum};
  for (const QByteArray& in : inputs) {
    EXPECT_EQ(Str("gunzip$@$", {S(Base64Encode(in))}), QString()) << in.toHex().constData();
    EXPECT_EQ(Error(), 2);
  }
  Str("gzip$@$", {S("ok")});
  EXPECT_EQ(Error(), 0);
}

TEST_F(GzipTest, SizesAndRatio) {
  // Sizes count bytes, not characters: this one letter takes two in UTF-8.
  EXPECT_EQ(Num("gzipsize@$", {S("\u00e9")}), 2);
  // The size is that of the decoded data, with the line break ignored: eight Base64 characters
  // hold 6 bytes.
  EXPECT_EQ(Num("gzipcsize@$", {S("Zm9v\r\nYmFy")}), 6);
  EXPECT_EQ(Num("gzipcsize@$", {S("")}), 0);
  EXPECT_EQ(Num("gzipratio@$$", {S(""), S("")}), 1);
  // Nothing can be divided by an empty original, so this is -1 with error 3, while two empty texts
  // count as ratio 1.
  EXPECT_EQ(Num("gzipratio@$$", {S(""), S("Zm9v")}), -1);
  EXPECT_EQ(Error(), 3);
  // Three decoded bytes over six original ones give 0.5.
  EXPECT_EQ(Num("gzipratio@$$", {S("abcdef"), S("Zm9v")}), 0.5);
  EXPECT_EQ(Error(), 0);
}

TEST_F(GzipTest, Files) {
  QTemporaryDir dir;
  const QString src = dir.filePath(QStringLiteral("src.bin"));
  const QString packed = dir.filePath(QStringLiteral("src.z"));
  const QString back = dir.filePath(QStringLiteral("back.bin"));
  QByteArray data;
  for (int i = 0; i < 300000; ++i) data += char((i * 31) ^ (i >> 7));  // several 64 KB pieces
  WriteFile(src, data);
  for (double level : {1.0, 5.0, 9.0}) {
    EXPECT_EQ(Num("gzipfileex@$$n", {S(src), S(packed), N(level)}), 1);
    QByteArray inflated;
    // The file is unpacked in memory by another function, so a fault shared by both file built-ins
    // would still show.
    ASSERT_TRUE(ZlibDecompressBytes(ReadFile(packed), inflated));
    EXPECT_EQ(inflated, data);
  }
  EXPECT_EQ(Num("gzipfile@$$", {S(src), S(packed)}), 1);
  EXPECT_EQ(Num("gunzipfile@$$", {S(packed), S(back)}), 1);
  EXPECT_EQ(ReadFile(back), data);
  // An empty file makes a valid stream of no data and comes back empty.
  const QString empty = dir.filePath(QStringLiteral("empty"));
  WriteFile(empty, QByteArray());
  EXPECT_EQ(Num("gzipfile@$$", {S(empty), S(packed)}), 1);
  EXPECT_EQ(Num("gunzipfile@$$", {S(packed), S(back)}), 1);
  EXPECT_EQ(ReadFile(back), QByteArray());

  // Failures: a failed decompression leaves an existing destination as it was.
  WriteFile(back, "keep");
  const QString junk = dir.filePath(QStringLiteral("junk"));
  WriteFile(junk, "this is not a zlib stream");
  // 4 means a file could not be opened, 3 an empty path, 2 data that is no zlib stream and 5 a bad
  // level. The bad level wins even though its source is missing too, so it is checked before any
  // file is touched.
  const struct { const char* key; std::vector<TAsmData> args; double code; } failures[] = {
      {"gzipfile@$$", {S(dir.filePath(QStringLiteral("missing"))), S(packed)}, 4},
      {"gzipfile@$$", {S(src), S("")}, 3},
      {"gzipfile@$$", {S(""), S(packed)}, 3},
      {"gzipfile@$$", {S(src), S(dir.filePath(QStringLiteral("no/dir/x")))}, 4},
      {"gzipfileex@$$n", {S(dir.filePath(QStringLiteral("missing"))), S(packed), N(0)}, 5},
      {"gunzipfile@$$", {S(junk), S(back)}, 2},
      {"gunzipfile@$$", {S(src), S(back)}, 2},
      {"gunzipfile@$$", {S(dir.filePath(QStringLiteral("missing"))), S(back)}, 4},
      {"gunzipfile@$$", {S("/dev/null"), S(back)}, 2},  // a device is read as a stream: an empty one
  };
  for (const auto& c : failures) {
    // The rows are const, so each call gets its own copy of the cells.
    std::vector<TAsmData> args = c.args;
    EXPECT_EQ(Table.Find(QString::fromLatin1(c.key))->Entry(TArgs(args)).n, 0) << c.key;
    EXPECT_EQ(Error(), c.code) << c.key;
  }
  EXPECT_EQ(ReadFile(back), QByteArray("keep"));
}

TEST_F(GzipTest, AStopEndsLongWorkAndKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString src = dir.filePath(QStringLiteral("src.txt"));
  const QString packed = dir.filePath(QStringLiteral("src.z"));
  const QString dst = dir.filePath(QStringLiteral("dst"));
  QString text;
  // Over two million characters keep each call busy long enough to notice the stop.
  for (int i = 0; text.size() < (2 << 20); ++i) text += QStringLiteral("line %1 of the text\n").arg(i);
  WriteFile(src, text.toUtf8());
  ASSERT_EQ(Num("gzipfile@$$", {S(src), S(packed)}), 1);
  WriteFile(dst, "old");
  const QString b64 = Str("gzip$@$", {S(text)});
  std::atomic<std::uint8_t> halt{0};
  {
    // The stop belongs to this run, so the run is opened before RequestStop; closing the block
    // ends it and lets the calls below work again.
    TMachineRun run(halt, 0);
    RequestStop();
    // A stopped call reports the ordinary failure code of its kind: 1 for packing text, 2 for
    // unpacking it, 4 for files.
    const struct { const char* key; std::vector<TAsmData> args; double code; } cases[] = {
        {"gzip$@$", {S(text)}, 1},
        {"gzipex$@$n", {S(text), N(9)}, 1},
        {"gunzip$@$", {S(b64)}, 2},
        {"gzipfile@$$", {S(src), S(dst)}, 4},
        {"gzipfileex@$$n", {S(src), S(dst), N(9)}, 4},
        {"gunzipfile@$$", {S(packed), S(dst)}, 4},
    };
    for (const auto& c : cases) {
      const TAsmData r = Call(c.key, c.args);
      EXPECT_TRUE(r.s.isEmpty() && r.n == 0) << c.key;
      EXPECT_EQ(Error(), c.code) << c.key;
    }
  }
  EXPECT_EQ(ReadFile(dst), QByteArray("old"));
  // Hidden files are listed too, so a partial output left behind under another name would show.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"dst", "src.txt", "src.z"}));
  // The same input gives the same text as before the stop, so no half-finished state carries over.
  EXPECT_EQ(Str("gzip$@$", {S(text)}), b64);
  EXPECT_EQ(Num("gunzipfile@$$", {S(packed), S(dst)}), 1);
  EXPECT_EQ(ReadFile(dst), text.toUtf8());
}

}  // namespace
