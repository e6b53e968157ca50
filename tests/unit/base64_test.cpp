// Base64 built-ins: known vectors, line breaks, lenient decoding, the
// validity test, files and the error code.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

#include "core/interrupt.h"
#include "lib/data/base64lib.h"
#include "tests/unit/builtin_call.h"

namespace {

// Exercises encoding, decoding, the validity test and the file forms through their keys, and
// compares them with known texts and with the C++ functions Base64Encode and Base64Decode. Error
// without arguments hides the base class's version and reads the code left by the latest call, so
// it has to be read before another built-in runs. Failures here show as an empty text or 0 plus
// that code, not as exceptions.
class Base64Test : public TBuiltinTest {
protected:
  Base64Test() { RegisterBase64Lib(Table); }
  double Error() { return Num("b64error@"); }
};

TEST_F(Base64Test, KnownVectorsBothWays) {
  // The lengths cover both kinds of padding and none. Text is encoded as its UTF-8 bytes, so an
  // accented letter counts as two.
  const struct { const char* text; const char* b64; } cases[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {"h\xC3\xA9llo w\xC3\xB6rld", "aMOpbGxvIHfDtnJsZA=="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str("b64encode$@$", {S(c.text)}).toStdString(), c.b64);
    EXPECT_EQ(Str("b64decode$@$", {S(c.b64)}), QString::fromUtf8(c.text));
  }
  EXPECT_EQ(Error(), 0);
}

TEST_F(Base64Test, LineBreakAfterEvery76Characters) {
  // 57 bytes are 19 groups of three and fill a line of 19 * 4 = 76 characters. A full line gets
  // its break even when nothing follows.
  const QString e57 = Str("b64encode$@$", {S(QString(57, QLatin1Char('x')))});
  EXPECT_EQ(e57, QStringLiteral("eHh4").repeated(19) + QStringLiteral("\r\n"));
  const QString e58 = Str("b64encode$@$", {S(QString(58, QLatin1Char('x')))});
  EXPECT_EQ(e58, QStringLiteral("eHh4").repeated(19) + QStringLiteral("\r\neA=="));
  const QString e200 = Str("b64encode$@$", {S(QString(200, QLatin1Char('y')))});
  // 200 bytes make 67 groups or 268 characters: three full lines of 76 and a rest of 40 without a
  // break.
  EXPECT_EQ(e200.count(QStringLiteral("\r\n")), 3);
  // Decoding accepts the form with and without its line breaks.
  QString joined = e200;
  joined.remove(QStringLiteral("\r\n"));
  EXPECT_EQ(Str("b64decode$@$", {S(e200)}), QString(200, QLatin1Char('y')));
  EXPECT_EQ(Str("b64decode$@$", {S(joined)}), QString(200, QLatin1Char('y')));
}

TEST_F(Base64Test, DecodingSkipsForeignCharacters) {
  // Padding in the middle is skipped like other foreign characters and does not end the text. A
  // lone "Z" carries 6 bits, too few for a byte, and gives nothing. None of this counts as an
  // error.
  const struct { const char* b64; const char* text; } cases[] = {
      {"Zm 9v!Ym*Fy", "foobar"}, {"Zm9v\tYg", "foob"}, {"Zg=", "f"}, {"Zm9v=Ym9v", "fooboo"},
      {"Z", ""},                 {"====", ""},         {"\xC3\xA9Zg==", "f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str("b64decode$@$", {S(c.b64)}).toStdString(), c.text) << c.b64;
    EXPECT_EQ(Error(), 0);
  }
  EXPECT_EQ(Base64Decode(QByteArrayView("Zm9v\r\nYmFy")), QByteArray("foobar"));
}

TEST_F(Base64Test, UrlSafeForm) {
  EXPECT_EQ(Str("b64encode$@$", {S("subjects?>>>a")}), QStringLiteral("c3ViamVjdHM/Pj4+YQ=="));
  EXPECT_EQ(Str("b64urlencode$@$", {S("subjects?>>>a")}), QStringLiteral("c3ViamVjdHM_Pj4-YQ"));
  EXPECT_EQ(Str("b64urldecode$@$", {S("c3ViamVjdHM_Pj4-YQ")}), QStringLiteral("subjects?>>>a"));
  // Line breaks of the standard form stay in the URL-safe form.
  const QString long58 = Str("b64urlencode$@$", {S(QString(58, QLatin1Char('x')))});
  EXPECT_TRUE(long58.endsWith(QStringLiteral("\r\neA")));
  EXPECT_EQ(Str("b64urldecode$@$", {S(long58)}), QString(58, QLatin1Char('x')));
}

TEST_F(Base64Test, ValidityTest) {
  // Stricter than decoding: a tab or a URL-safe character makes the text invalid, while spaces and
  // line breaks are allowed. "Zm9" fails although decoding would take it, because its group is
  // incomplete.
  const struct { const char* text; double want; } cases[] = {
      {"", 1},          {"Zm9v", 1},         {"Zm9", 0},        {"Zg==", 1},   {"Z=g=", 0},
      {"QQ=Q", 1},      {"Zm9v\r\n", 1},     {"Zm 9v", 1},      {"Zm\t9v", 0}, {"Zm-v", 0},
      {"Zm_v", 0},      {"Zm9\xC3\xA9", 0},  {"====", 0},       {"Zm9vYmE=", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Num("b64valid@$", {S(c.text)}), c.want) << c.text;
}

TEST_F(Base64Test, Files) {
  QTemporaryDir dir;
  const QString bin = dir.filePath(QStringLiteral("data.bin"));
  QByteArray bytes;
  // Stepping by 7 and wrapping at 256 runs through all byte values within the first 256, zero and
  // line break bytes among them.
  for (int i = 0; i < 300; ++i) bytes += char(i * 7);
  EXPECT_EQ(Num("b64decodefile@$$", {S(Base64Encode(bytes)), S(bin)}), 1);
  QFile f(bin);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), bytes);
  EXPECT_EQ(Str("b64encodefile$@$", {S(bin)}), Base64Encode(bytes));
  // Backslashes in a program's path are separators.
  QString winPath = bin;
  winPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
  EXPECT_EQ(Str("b64encodefile$@$", {S(winPath)}), Base64Encode(bytes));

  const QString empty = dir.filePath(QStringLiteral("empty.bin"));
  // Empty input is a success and still creates the file.
  EXPECT_EQ(Num("b64decodefile@$$", {S(""), S(empty)}), 1);
  EXPECT_TRUE(QFile::exists(empty));
  EXPECT_EQ(Str("b64encodefile$@$", {S(empty)}), QString());
  EXPECT_EQ(Error(), 0);

  // Code 2 stands for an empty path and 3 for a path that cannot be used: missing, a folder, or
  // inside a folder that does not exist.
  const struct { const char* key; std::vector<TAsmData> args; double code; } failures[] = {
      {"b64encodefile$@$", {S(dir.filePath(QStringLiteral("missing")))}, 3},
      {"b64encodefile$@$", {S("")}, 2},
      {"b64encodefile$@$", {S(dir.path())}, 3},
      {"b64decodefile@$$", {S("Zg=="), S("")}, 2},
      {"b64decodefile@$$", {S("Zg=="), S(dir.filePath(QStringLiteral("no/such/folder/x")))}, 3},
  };
  for (const auto& c : failures) {
    std::vector<TAsmData> args = c.args;
    // Calls the entry directly to check both the text and the number of a single result.
    const TAsmData r = Table.Find(QString::fromLatin1(c.key))->Entry(TArgs(args));
    EXPECT_EQ(r.s, QString()) << c.key;
    EXPECT_EQ(r.n, 0) << c.key;
    EXPECT_EQ(Error(), c.code) << c.key;
    Str("b64encode$@$", {S("ok")});
    EXPECT_EQ(Error(), 0);  // every call starts by clearing the code
  }
}

TEST_F(Base64Test, AStopEndsALongEncodingOrDecoding) {
  // More than one block of groups between two questions, and of pieces of
  // the file read; the encoded text is longer than a block of characters.
  QByteArray bytes(4 << 20, Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char('a' + i % 26);
  // The expected text is made before the stop is requested, so it is complete.
  const QString text = QString::fromLatin1(bytes), encoded = Base64Encode(bytes);
  QTemporaryDir dir;
  const QString bin = dir.filePath(QStringLiteral("data.bin")), out = dir.filePath(QStringLiteral("out.bin"));
  WriteBytes(bin, bytes);
  std::atomic<std::uint8_t> halt{0};
  {
    // The stop belongs to this run. When the block ends the same calls must work in full again.
    TMachineRun run(halt, 0);
    RequestStop();
    // The code depends on the kind of call: 2 for a stopped encoding, 1 for a stopped decoding and
    // 3 for the file forms.
    const struct { const char* key; const QString& arg; double code; } cases[] = {
        {"b64encode$@$", text, 2},    {"b64urlencode$@$", text, 2}, {"b64encodefile$@$", bin, 3},
        {"b64decode$@$", encoded, 1}, {"b64urldecode$@$", encoded, 1}};
    for (const auto& c : cases) {
      EXPECT_EQ(Str(c.key, {S(c.arg)}), QString()) << c.key;
      EXPECT_EQ(Error(), c.code) << c.key;
    }
    EXPECT_EQ(Num("b64decodefile@$$", {S(encoded), S(out)}), 0);
    EXPECT_EQ(Error(), 3);
    // A stopped decoding must not leave a partial file behind.
    EXPECT_FALSE(QFile::exists(out));
  }
  EXPECT_EQ(Str("b64encode$@$", {S(text)}), encoded);
  EXPECT_EQ(Str("b64encodefile$@$", {S(bin)}), encoded);
  // Derives the URL-safe form from the standard one; the line breaks stay in.
  QString url = encoded;
  url.replace(u'+', u'-').replace(u'/', u'_').remove(u'=');
  EXPECT_EQ(Str("b64urlencode$@$", {S(text)}), url);
  EXPECT_EQ(Str("b64decode$@$", {S(encoded)}), text);
  EXPECT_EQ(Num("b64decodefile@$$", {S(encoded), S(out)}), 1);
}

}  // namespace
