// Text encodings named by BASIC programs: the name rule and the byte forms.
#include <gtest/gtest.h>

#include <atomic>

#include "core/interrupt.h"
#include "core/textencoding.h"

namespace {

TEST(TextEncoding, NameRule) {
  struct Case { const char* name; TTextEncoding enc; };
  const Case cases[] = {
      {" UTF-16 ", TTextEncoding::Utf16LE}, {"unicode", TTextEncoding::Utf16LE},
      {"Big Endian Unicode", TTextEncoding::Utf16BE}, {"utf7", TTextEncoding::Utf7},
      {"ANSI", TTextEncoding::Ansi},        {"ascii", TTextEncoding::Ascii},
      {"latin1", TTextEncoding::Utf8},      {"", TTextEncoding::Utf8},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodingFromName(QString::fromUtf8(c.name)), c.enc) << c.name;
  EXPECT_EQ(EncodingToName(TTextEncoding::Utf16BE), "utf-16be");
}

TEST(TextEncoding, BytesAndBack) {
  struct Case { TTextEncoding enc; const char16_t* text; QByteArray bytes; const char16_t* back; };
  const Case cases[] = {
      {TTextEncoding::Utf7, u"Hi Mom -\u263A-!", "Hi Mom -+Jjo--!", nullptr},
      {TTextEncoding::Utf7, u"\u65E5\u672C\u8A9E", "+ZeVnLIqe-", nullptr},
      {TTextEncoding::Utf7, u"1+1 ~", "1+-1 +AH4-", nullptr},
      {TTextEncoding::Ansi, u"\u20AC\u00E9\u0153x\u4E00", "\x80\xE9\x9Cx?", u"\u20AC\u00E9\u0153x?"},
      {TTextEncoding::Ansi, u"\u0081\u009D", "\x81\x9D", nullptr},  // undefined bytes pass through
      {TTextEncoding::Ascii, u"a\u00E9", "a?", u"a?"},
      {TTextEncoding::Utf16BE, u"a\u00E9", QByteArray("\0a\0\xE9", 4), nullptr},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(EncodeText(text, c.enc), c.bytes) << text.toStdString();
    EXPECT_EQ(DecodeText(c.bytes, c.enc), c.back ? QString::fromUtf16(c.back) : text);
  }
  EXPECT_EQ(DecodeText("A+ImIDkQ.", TTextEncoding::Utf7), QString::fromUtf16(u"A\u2262\u0391."));
  EXPECT_EQ(DecodeTextSkippingPreamble("\xEF\xBB\xBFx", TTextEncoding::Utf8), "x");
  EXPECT_EQ(DecodeTextSkippingPreamble("\xFF\xFEx", TTextEncoding::Utf8), QString::fromUtf16(u"\uFFFD\uFFFDx"));
}

// Made in slices of 2^20 characters: a pair across a slice's end, a lone
// surrogate, a text ending in a lone high surrogate and a lone high
// surrogate before a pair, at each place around a slice's end, come out as
// whole, after what `out` held.
TEST(TextEncoding, EncodedInSlicesAsWhole) {
  constexpr qsizetype slice = qsizetype(1) << 20;
  QString pairAcross = QString(slice - 1, QLatin1Char('a')) + QString::fromUtf16(u"\U0001F600\u00E9b");
  QString lone = QString(slice, QChar(0x00E9)) + QChar(0xDC00) + QStringLiteral("x") + QChar(0xD800);
  QList<QString> texts{pairAcross, lone, QString(), QStringLiteral("short")};
  for (qsizetype at = slice - 3; at <= slice + 1; ++at)
    texts.append(QString(at, QLatin1Char('a')) + QChar(0xD83D) + QString::fromUtf16(u"\U0001F600z"));
  for (TTextEncoding enc : {TTextEncoding::Utf8, TTextEncoding::Utf16LE, TTextEncoding::Utf16BE,
                            TTextEncoding::Ansi, TTextEncoding::Ascii, TTextEncoding::Utf7}) {
    for (const QString& text : texts) {
      QByteArray bytes = EncodingPreamble(enc);
      ASSERT_TRUE(AppendEncodedUnlessStopped(bytes, text, enc));
      EXPECT_EQ(bytes, EncodingPreamble(enc) + EncodeText(text, enc)) << int(enc) << " " << text.size();
    }
  }
}

// Decoded in slices, bytes decode as in one piece: UTF-8 sequences whole,
// cut off or stray across a slice's end, a byte-order mark right at it, a
// stretch with no place to cut, UTF-16 with an odd last byte. A stop gives
// nothing, but bytes of one slice never ask.
TEST(TextEncoding, DecodedInSlicesAsWhole) {
  constexpr qsizetype slice = kDecodeSliceBytes;
  const QByteArray tails[] = {"\xF0\x9F\x98\x80\xC3\xA9z", "\xE2\x82\xACx\xE2\x82", "\xE2\x82x\x80\x80\xBFy",
                              "\xF0\x9F\xC3\xA9\xF0\x9F\x98", "\xEF\xBB\xBF\xEF\xBB\xBFq", "\xC0\xAF\xF5\x80" "a"};
  auto same = [](const QByteArray& bytes, TTextEncoding enc) {
    const std::optional<QString> text = DecodeTextUnlessStopped(bytes, enc);
    EXPECT_TRUE(text && *text == DecodeText(bytes, enc)) << int(enc) << " " << bytes.size();
  };
  for (const QByteArray& tail : tails) {
    for (qsizetype back = 1; back <= 4; ++back) {
      const QByteArray bytes = QByteArray(slice - back, 'a') + tail + "b" + tail;
      same(bytes, TTextEncoding::Utf8);
      EXPECT_EQ(DecodeUtf8StrictlyUnlessStopped(bytes), DecodeUtf8Strictly(bytes)) << back;
    }
  }
  same(QByteArray(slice - 100, 'a') + QByteArray(slice, '\x80') + "\xC3\xA9", TTextEncoding::Utf8);
  for (TTextEncoding enc : {TTextEncoding::Utf16LE, TTextEncoding::Ansi})
    same(QByteArray(2 * slice + 1, '\xE9'), enc);  // odd for UTF-16
  const QByteArray valid = QByteArray(slice - 2, 'a') + "\xF0\x9F\x98\x80" + QByteArray(slice, 'b');
  EXPECT_EQ(DecodeUtf8StrictlyUnlessStopped(valid), DecodeUtf8Strictly(valid));
  ASSERT_TRUE(DecodeUtf8Strictly(valid).has_value());

  std::atomic<std::uint8_t> halt{0};
  TMachineRun run(halt, 0);
  RequestStop();
  EXPECT_FALSE(DecodeTextUnlessStopped(valid, TTextEncoding::Utf8).has_value());
  EXPECT_FALSE(DecodeUtf8StrictlyUnlessStopped(valid).has_value());
  EXPECT_EQ(DecodeTextSkippingPreambleUnlessStopped("\xEF\xBB\xBFshort", TTextEncoding::Utf8), QStringLiteral("short"));
}

TEST(TextEncoding, NamedCharacterSets) {
  struct Case { const char* charset; QByteArray bytes; QString text; };
  const Case cases[] = {
      {"windows-1252", "\x80 caf\xe9", QStringLiteral("\u20ac caf\u00e9")},
      {"ISO-8859-2", "\xb1", QStringLiteral("\u0105")},
      {"CP437", "\x82\xb0", QStringLiteral("\u00e9\u2591")},
      {"UTF-8", "caf\xc3\xa9", QStringLiteral("caf\u00e9")},
      // Sequences that do not decode are replaced one byte at a time.
      {"SHIFT_JIS", "a\x82\xa0" "b\x82", QStringLiteral("a\u3042b\ufffd")},
      {"UTF-16LE", QByteArray("a\0b", 3), QStringLiteral("a\ufffd")},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeCharset(c.bytes, c.charset), c.text) << c.charset;
  EXPECT_EQ(DecodeCharset("x", "no-such-charset"), std::nullopt);
}

}  // namespace
