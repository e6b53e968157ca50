#include "core/textencoding.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "core/textslices.h"

namespace {

// ANSI and UTF-7 are converted here rather than by iconv: glibc's CP1252
// rejects the five bytes Windows passes through (0x81, 0x8D, 0x8F, 0x90,
// 0x9D), and its UTF-7 encoder escapes the optional direct characters and
// drops the closing "-", which would change the bytes programs write.
// Other named character sets go through iconv (DecodeCharset).

// Windows-1252 code points of the bytes 0x80..0x9F; the rest map to themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char Cp1252Byte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == c) return char(0x80 + i);
  return '?';
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Characters UTF-7 writes as themselves (RFC 2152 sets D and O, blanks).
bool Utf7Direct(char16_t c) {
  if (c >= 0x80) return false;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  static constexpr char16_t kOther[] = u"'(),-./:? \t\r\n!\"#$%&*;<=>@[]^_`{|}";
  for (char16_t o : kOther)
    if (o && o == c) return true;
  return false;
}

QByteArray EncodeUtf7(QStringView text) {
  QByteArray out;
  out.reserve(text.size() + 8);
  qsizetype i = 0;
  while (i < text.size()) {
    const char16_t c = text[i].unicode();
    if (c == u'+') {
      out += "+-";
      ++i;
    } else if (Utf7Direct(c)) {
      out += char(c);
      ++i;
    } else {
      out += '+';
      std::uint32_t bits = 0;
      int nbits = 0;
      while (i < text.size() && !Utf7Direct(text[i].unicode()) && text[i] != u'+') {
        bits = (bits << 16) | text[i].unicode();
        nbits += 16;
        while (nbits >= 6) {
          nbits -= 6;
          out += kBase64[(bits >> nbits) & 0x3F];
        }
        ++i;
      }
      if (nbits > 0) out += kBase64[(bits << (6 - nbits)) & 0x3F];
      out += '-';
    }
  }
  return out;
}

QString DecodeUtf7(QByteArrayView bytes) {
  QString out;
  out.reserve(bytes.size());
  qsizetype i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c != '+') {
      out += QChar(char16_t(static_cast<unsigned char>(c)));
      ++i;
      continue;
    }
    ++i;
    if (i < bytes.size() && bytes[i] == '-') {
      out += QLatin1Char('+');
      ++i;
      continue;
    }
    std::uint32_t bits = 0;
    int nbits = 0;
    while (i < bytes.size()) {
      const int v = Base64Value(bytes[i]);
      if (v < 0) break;
      bits = (bits << 6) | std::uint32_t(v);
      nbits += 6;
      if (nbits >= 16) {
        nbits -= 16;
        out += QChar(char16_t((bits >> nbits) & 0xFFFF));
      }
      ++i;
    }
    if (i < bytes.size() && bytes[i] == '-') ++i;
  }
  return out;
}

QByteArray EncodeUtf16(QStringView text, bool bigEndian) {
  QByteArray out(text.size() * 2, Qt::Uninitialized);
  char* d = out.data();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    const char hi = char(c >> 8), lo = char(c & 0xFF);
    d[2 * i] = bigEndian ? hi : lo;
    d[2 * i + 1] = bigEndian ? lo : hi;
  }
  return out;
}

QString DecodeUtf16(QByteArrayView bytes, bool bigEndian) {
  const qsizetype n = bytes.size() / 2;
  QString out(n, Qt::Uninitialized);
  QChar* d = out.data();
  for (qsizetype i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    d[i] = QChar(char16_t(bigEndian ? (a << 8 | b) : (b << 8 | a)));
  }
  if (bytes.size() % 2) out += QChar(0xFFFD);
  return out;
}

}  // namespace

TTextEncoding EncodingFromName(QStringView name) {
  qsizetype b = 0, e = name.size();
  while (b < e && name[b].unicode() <= 32) ++b;
  while (e > b && name[e - 1].unicode() <= 32) --e;
  const QString n = name.mid(b, e - b).toString().toLower();
  if (n == u"utf7" || n == u"utf-7") return TTextEncoding::Utf7;
  if (n == u"utf8" || n == u"utf-8") return TTextEncoding::Utf8;
  if (n == u"ansi") return TTextEncoding::Ansi;
  if (n == u"ascii") return TTextEncoding::Ascii;
  if (n == u"big endian unicode" || n == u"utf-16be") return TTextEncoding::Utf16BE;
  if (n == u"unicode" || n == u"utf-16" || n == u"utf-16le") return TTextEncoding::Utf16LE;
  return TTextEncoding::Utf8;
}

QString EncodingToName(TTextEncoding enc) {
  switch (enc) {
    case TTextEncoding::Utf7: return QStringLiteral("utf-7");
    case TTextEncoding::Utf8: return QStringLiteral("utf-8");
    case TTextEncoding::Ansi: return QStringLiteral("ansi");
    case TTextEncoding::Ascii: return QStringLiteral("ascii");
    case TTextEncoding::Utf16BE: return QStringLiteral("utf-16be");
    case TTextEncoding::Utf16LE: return QStringLiteral("utf-16le");
  }
  return QStringLiteral("utf-8");
}

QByteArray EncodingPreamble(TTextEncoding enc) {
  switch (enc) {
    case TTextEncoding::Utf8: return QByteArray("\xEF\xBB\xBF", 3);
    case TTextEncoding::Utf16BE: return QByteArray("\xFE\xFF", 2);
    case TTextEncoding::Utf16LE: return QByteArray("\xFF\xFE", 2);
    default: return QByteArray();
  }
}

namespace {
constexpr qsizetype kEncodeSlice = qsizetype(1) << 20;  // characters
}  // namespace

bool ForEachEncodedSliceUnlessStopped(QStringView text, TTextEncoding enc,
                                      const std::function<bool(QByteArrayView)>& f) {
  // UTF-7's runs of base64 span characters: it is made whole.
  if (enc == TTextEncoding::Utf7) return f(EncodeUtf7(text));
  return ForEachSliceUnlessStopped(text, kEncodeSlice, [&](QStringView part) { return f(EncodeText(part, enc)); });
}

namespace {

// The bytes QString::toUtf8 makes of a text that parts no pair: a lone
// surrogate becomes "?".
qsizetype Utf8Size(QStringView text) {
  qsizetype size = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) size += 1;
    else if (c < 0x800) size += 2;
    else if (!QChar::isSurrogate(c)) size += 3;
    else if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) size += 4, ++i;
    else size += 1;
  }
  return size;
}

// The bytes the text takes in `enc` (0 for UTF-7, which no count foretells
// cheaply), counted in slices between which a run's stop is asked for;
// nothing after a stop.
std::optional<qsizetype> EncodedSizeUnlessStopped(QStringView text, TTextEncoding enc) {
  switch (enc) {
    case TTextEncoding::Utf7: return 0;
    case TTextEncoding::Utf16BE:
    case TTextEncoding::Utf16LE: return 2 * text.size();
    case TTextEncoding::Ansi:
    case TTextEncoding::Ascii: return text.size();
    case TTextEncoding::Utf8: break;
  }
  qsizetype size = 0;
  if (!ForEachSliceUnlessStopped(text, kEncodeSlice, [&](QStringView part) {
        size += Utf8Size(part);
        return true;
      }))
    return std::nullopt;
  return size;
}

}  // namespace

bool AppendEncodedUnlessStopped(QByteArray& out, QStringView text, TTextEncoding enc) {
  // Grown by copying as its slices come, the bytes of a wide text would
  // hold a stop up for as long as a copy of all made so far takes.
  const std::optional<qsizetype> size = EncodedSizeUnlessStopped(text, enc);
  if (!size) return false;
  out.reserve(out.size() + *size);
  return ForEachEncodedSliceUnlessStopped(text, enc, [&](QByteArrayView bytes) {
    out.append(bytes);
    return true;
  });
}

QByteArray EncodeText(QStringView text, TTextEncoding enc) {
  switch (enc) {
    case TTextEncoding::Utf7: return EncodeUtf7(text);
    case TTextEncoding::Utf8: return text.toUtf8();
    case TTextEncoding::Utf16BE: return EncodeUtf16(text, true);
    case TTextEncoding::Utf16LE: return EncodeUtf16(text, false);
    case TTextEncoding::Ansi:
    case TTextEncoding::Ascii: {
      QByteArray out(text.size(), Qt::Uninitialized);
      const bool ansi = enc == TTextEncoding::Ansi;
      for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        out[i] = ansi ? Cp1252Byte(c) : (c < 0x80 ? char(c) : '?');
      }
      return out;
    }
  }
  return text.toUtf8();
}

QString DecodeText(QByteArrayView bytes, TTextEncoding enc) {
  switch (enc) {
    case TTextEncoding::Utf7: return DecodeUtf7(bytes);
    case TTextEncoding::Utf8: return QString::fromUtf8(bytes);
    case TTextEncoding::Utf16BE: return DecodeUtf16(bytes, true);
    case TTextEncoding::Utf16LE: return DecodeUtf16(bytes, false);
    case TTextEncoding::Ansi:
    case TTextEncoding::Ascii: {
      QString out(bytes.size(), Qt::Uninitialized);
      QChar* d = out.data();
      const bool ansi = enc == TTextEncoding::Ansi;
      for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) d[i] = QChar(char16_t(b));
        else if (!ansi) d[i] = QLatin1Char('?');
        else d[i] = QChar(b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
      }
      return out;
    }
  }
  return QString::fromUtf8(bytes);
}

QString DecodeTextSkippingPreamble(QByteArrayView bytes, TTextEncoding enc) {
  const QByteArray bom = EncodingPreamble(enc);
  if (!bom.isEmpty() && bytes.startsWith(bom)) bytes = bytes.sliced(bom.size());
  return DecodeText(bytes, enc);
}

QString DecodeTextByPreamble(QByteArrayView bytes, TTextEncoding fallback) {
  for (TTextEncoding enc : {TTextEncoding::Utf8, TTextEncoding::Utf16LE, TTextEncoding::Utf16BE})
    if (bytes.startsWith(EncodingPreamble(enc))) return DecodeTextSkippingPreamble(bytes, enc);
  return DecodeText(bytes, fallback);
}

namespace {

// A slice of UTF-8 bytes may end before p when b[p] starts a sequence and
// the bytes before p end in a sequence as long as its lead byte says: no
// decoder then looks past p to decode them, so the slices decode as the
// whole does. A slice never starts with a byte-order mark's lead either.
bool Utf8CutBefore(QByteArrayView b, qsizetype p) {
  const auto at = [&](qsizetype i) { return static_cast<unsigned char>(b[i]); };
  if ((at(p) & 0xC0) == 0x80 || at(p) == 0xEF) return false;
  for (qsizetype k = 0; k < 4 && k < p; ++k) {
    const unsigned c = at(p - 1 - k);
    if ((c & 0xC0) == 0x80) continue;
    const qsizetype length = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3
                           : c >= 0xF0 && c < 0xF5 ? 4 : 0;
    return length == k + 1;
  }
  return false;
}

// The end of the slice of b from `at` of about kDecodeSliceBytes.
qsizetype DecodeSliceEnd(QByteArrayView b, qsizetype at, TTextEncoding enc) {
  const qsizetype end = at + kDecodeSliceBytes;
  if (end >= b.size()) return b.size();
  if (enc != TTextEncoding::Utf8) return end;  // even: UTF-16 units stay whole
  for (qsizetype p = end; p > end - 64; --p)
    if (Utf8CutBefore(b, p)) return p;
  for (qsizetype p = end + 1; p < b.size(); ++p)
    if (Utf8CutBefore(b, p)) return p;
  return b.size();
}

// Each slice decoded by `decode`, which returns nothing for bytes it
// refuses; nothing after a stop as well.
template <class F>
std::optional<QString> DecodeInSlices(QByteArrayView bytes, TTextEncoding enc, F decode) {
  if (bytes.size() <= kDecodeSliceBytes || enc == TTextEncoding::Utf7) return decode(bytes);
  QString out;
  // Bytes beyond ASCII make fewer units than bytes in UTF-8: the reserve is
  // at most what the whole takes.
  out.reserve(enc == TTextEncoding::Utf16BE || enc == TTextEncoding::Utf16LE ? bytes.size() / 2 + 1
                                                                             : bytes.size());
  for (qsizetype at = 0; at < bytes.size();) {
    if (at > 0 && CutShortByStop()) return std::nullopt;
    const qsizetype end = DecodeSliceEnd(bytes, at, enc);
    std::optional<QString> part = decode(bytes.sliced(at, end - at));
    if (!part) return std::nullopt;
    out += *part;
    at = end;
  }
  return out;
}

}  // namespace

std::optional<QString> DecodeTextUnlessStopped(QByteArrayView bytes, TTextEncoding enc) {
  return DecodeInSlices(bytes, enc, [enc](QByteArrayView b) { return std::optional(DecodeText(b, enc)); });
}

std::optional<QString> DecodeTextSkippingPreambleUnlessStopped(QByteArrayView bytes, TTextEncoding enc) {
  const QByteArray bom = EncodingPreamble(enc);
  if (!bom.isEmpty() && bytes.startsWith(bom)) bytes = bytes.sliced(bom.size());
  return DecodeTextUnlessStopped(bytes, enc);
}

std::optional<QString> DecodeUtf8StrictlyUnlessStopped(QByteArrayView bytes) {
  return DecodeInSlices(bytes, TTextEncoding::Utf8, DecodeUtf8Strictly);
}

namespace {

// -1 when `stoppable` and the run is being stopped.
qint64 MeasureUtf8(QByteArrayView bytes, bool stoppable) {
  // Stateful, so a sequence split between two pieces counts once; a cut-off
  // sequence at the end stays pending and uncounted.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  constexpr qsizetype kPiece = 1 << 20;
  qint64 length = 0;
  for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
    if (stoppable && at > 0 && at % kDecodeSliceBytes == 0 && CutShortByStop()) return -1;
    length += QString(decoder.decode(bytes.sliced(at, std::min(kPiece, bytes.size() - at)))).size();
  }
  return length;
}

}  // namespace

qint64 Utf8TextLength(QByteArrayView bytes) { return MeasureUtf8(bytes, false); }

qint64 MostBytesOfText(qint64 units, TTextEncoding enc) {
  // A three-byte UTF-8 sequence is one unit, and every invalid byte is one
  // U+FFFD of its own.
  qint64 perUnit = 1;
  switch (enc) {
    case TTextEncoding::Utf8: perUnit = 3; break;
    case TTextEncoding::Utf16BE: case TTextEncoding::Utf16LE: perUnit = 2; break;
    case TTextEncoding::Utf7: perUnit = 8; break;
    case TTextEncoding::Ansi: case TTextEncoding::Ascii: break;
  }
  return units * perUnit + EncodingPreamble(enc).size();
}

std::optional<bool> DecodedTextSurelyPassesUnlessStopped(QByteArrayView bytes, TTextEncoding enc, qint64 cap) {
  if (bytes.size() > MostBytesOfText(cap, enc)) return true;
  // UTF-8 gives at most a unit a byte: only more bytes than the cap need
  // measuring. The measure may be one short, and a mark may be skipped.
  if (enc != TTextEncoding::Utf8 || bytes.size() <= cap + 1) return false;
  const qint64 length = MeasureUtf8(bytes, true);
  if (length < 0) return std::nullopt;
  return length - 1 > cap;
}

std::optional<QString> DecodeTextWithinUnlessStopped(QByteArrayView bytes, TTextEncoding enc, qint64 cap) {
  if (DecodedTextSurelyPassesUnlessStopped(bytes, enc, cap) != false) return std::nullopt;
  std::optional<QString> text = DecodeTextUnlessStopped(bytes, enc);
  if (text && text->size() > cap) return std::nullopt;
  return text;
}

std::optional<QString> DecodeUtf8Strictly(QByteArrayView bytes) {
  QStringDecoder decoder(QStringConverter::Utf8,
                         QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

std::optional<QString> DecodeCharset(QByteArrayView bytes, const char* charset) {
  if (qstricmp(charset, "utf-8") == 0 || qstricmp(charset, "utf8") == 0) return QString::fromUtf8(bytes);
  iconv_t cd = iconv_open("UTF-8", charset);
  if (cd == iconv_t(-1)) return std::nullopt;
  QByteArray out;
  out.reserve(bytes.size() + bytes.size() / 2);
  char buf[4096];
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = std::size_t(bytes.size());
  auto take = [&](char* end) { out.append(buf, end - buf); };
  while (inLeft > 0) {
    char* o = buf;
    std::size_t oLeft = sizeof buf;
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    take(o);
    if (r != std::size_t(-1) || errno == E2BIG) continue;
    // An invalid or cut-off sequence: one byte is replaced, decoding goes on.
    out += "\xEF\xBF\xBD";
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* o = buf;
  std::size_t oLeft = sizeof buf;
  iconv(cd, nullptr, nullptr, &o, &oLeft);
  take(o);
  iconv_close(cd);
  return QString::fromUtf8(out);
}
