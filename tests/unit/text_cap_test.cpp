// Built-ins that make one text from a file, an archive entry or compressed
// data refuse a text past the text cap the way their family fails, before
// building it; a text at the cap still reads.
#include "builtin_call.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "core/textencoding.h"
#include "core/utils.h"
#include "lib/data/base64lib.h"
#include "lib/data/gziplib.h"
#include "lib/data/ziplib.h"
#include "lib/runtime/ioutilslib.h"
#include "lib/runtime/strlib.h"

namespace {

constexpr qint64 kCap = TUtils::MaxTextLength;

class TextCapTest : public TBuiltinTest {
protected:
  TextCapTest() {
    RegisterIOUtilsLib(Table);
    RegisterStrLib(Table);
    RegisterZipLib(Table);
    RegisterGzipLib(Table);
    RegisterBase64Lib(Table);
  }
  QString P(const char* name) const { return Tmp.filePath(QString::fromUtf8(name)); }
  // A file of `size` NUL bytes, sparse: nothing is written.
  QString Zeros(const char* name, qint64 size) const {
    QFile f(P(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(size));
    return P(name);
  }
  QTemporaryDir Tmp;
};

TEST(TextCapBounds, BytesThatSurelyPassTheCap) {
  const struct { TTextEncoding enc; QByteArray bytes; bool passes; } cases[] = {
      {TTextEncoding::Ansi, QByteArray(10, 'a'), false},
      {TTextEncoding::Ansi, QByteArray(11, 'a'), true},
      {TTextEncoding::Utf16LE, QByteArray(22, 'a'), false},  // a mark may take two
      {TTextEncoding::Utf16LE, QByteArray(23, 'a'), true},
      // UTF-8: measured; a mark is skipped, three bytes may be one unit.
      {TTextEncoding::Utf8, QByteArray(12, 'a'), true},
      {TTextEncoding::Utf8, "\xEF\xBB\xBF" + QByteArray(10, 'a'), false},
      {TTextEncoding::Utf8, QByteArray(10, 'a') + "\xE2\x82\xAC", false},
      {TTextEncoding::Utf8, QByteArray(10, '\x80'), false},
      {TTextEncoding::Utf8, QByteArray(12, '\x80'), true},
      {TTextEncoding::Utf7, QByteArray(80, 'a'), false},  // UTF-7 is decoded to be told
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecodedTextSurelyPassesUnlessStopped(c.bytes, c.enc, 10), c.passes)
        << EncodingToName(c.enc).toStdString() << " " << c.bytes.toHex().toStdString();
  EXPECT_EQ(DecodeTextWithinUnlessStopped(QByteArray(11, 'a'), TTextEncoding::Utf8, 11), QString(11, u'a'));
  EXPECT_EQ(DecodeTextWithinUnlessStopped(QByteArray(12, 'a'), TTextEncoding::Utf8, 11), std::nullopt);
  EXPECT_EQ(DecodeTextWithinUnlessStopped("\xF0\x9F\x98\x80" "a", TTextEncoding::Utf8, 2), std::nullopt);
}

// Files too big for a text within the cap are refused unread.
TEST_F(TextCapTest, TooBigFilesFailUnread) {
  const QString big = Zeros("big.txt", 3 * kCap + 4);
  EXPECT_EQ(Str("file_readalltext$@$", {S(big)}), QString());
  EXPECT_EQ(Num("ioerror@"), 10);
  EXPECT_EQ(Str("file_readalltext$@$$", {S(big), S("utf-16")}), QString());
  EXPECT_EQ(Num("ioerror@"), 10);
  EXPECT_EQ(Str("opentext$@$$", {S(big), S("utf-8")}), QString());
  EXPECT_EQ(Num("strerror@"), 4);
  EXPECT_EQ(Str("b64encodefile$@$", {S(big)}), QString());
  EXPECT_EQ(Num("b64error@"), 3);
}

// opentext$ ends every line with CR LF: a text that mending takes past the
// cap fails, one that mending takes to the cap reads.
TEST_F(TextCapTest, OpenTextCountsTheMendedText) {
  EXPECT_EQ(Str("opentext$@$$", {S(Zeros("over.txt", kCap - 1)), S("ansi")}), QString());
  EXPECT_EQ(Num("strerror@"), 4);
  EXPECT_EQ(Str("opentext$@$$", {S(Zeros("at.txt", kCap - 2)), S("ansi")}).size(), kCap);
  EXPECT_EQ(Num("strerror@"), 0);
}

// Texts measured after a read: an archive entry, inflated data and the
// Base64 text of a file.
TEST_F(TextCapTest, ReadThenRefused) {
  const QString over = Zeros("over.bin", kCap + 16);

  const THandle w = Hnd("zipcreate#@$", {S(P("a.zip"))});
  ASSERT_EQ(Num("zipadd@#$$", {H(w), S(over), S("over.txt")}), 1);
  ASSERT_EQ(Num("zipaddstr@#$$", {H(w), S("small"), S("small.txt")}), 1);
  ASSERT_EQ(Num("zipclose@#", {H(w)}), 1);
  const THandle r = Hnd("zipopen#@$", {S(P("a.zip"))});
  EXPECT_EQ(Str("zipread$@#$", {H(r), S("over.txt")}), QString());
  EXPECT_EQ(Num("ziperror@"), 2);
  EXPECT_EQ(Str("zipread$@#$", {H(r), S("small.txt")}), QStringLiteral("small"));
  Call("zipclose@#", {H(r)});

  QByteArray packed;
  {
    QFile f(over);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ZlibCompressBytes(f.readAll(), 1, packed));
  }
  EXPECT_EQ(Str("gunzip$@$", {S(Base64Encode(packed))}), QString());
  EXPECT_EQ(Num("gziperror@"), 2);

  // 200,000,000 bytes are fewer than the cap, but their text is longer.
  ASSERT_GT(Base64TextLength(200000000), kCap);
  EXPECT_EQ(Str("b64encodefile$@$", {S(Zeros("b64.bin", 200000000))}), QString());
  EXPECT_EQ(Num("b64error@"), 3);
}

}  // namespace
