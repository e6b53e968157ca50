/*
 * Converts text to bytes and back in a named encoding. IconvName decides the path: where it gives
 * a name, a TIconv object converts between that encoding and UTF-16LE, and otherwise a Qt
 * converter does the work. TIconv::Run holds the replacement rule for input that cannot be
 * converted, which the caller picks by direction and encoding.
 */
#include "core/encoding.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "core/utils.h"

namespace {

// A null result is the signal to use Qt instead.
const char* IconvName(TTextEncoding enc) {
  switch (enc) {
    case TTextEncoding::Utf7: return "UTF-7";
    case TTextEncoding::Ansi: return "CP1252";
    case TTextEncoding::Ascii: return "ASCII";
    default: return nullptr;
  }
}

// What to do with input iconv cannot convert.
enum class TOnInvalid { Fail, Question, ByteAsCode };

// Owns one iconv descriptor; copying is barred because two owners would close it twice. Check Ok()
// before Run, and use a new object for each conversion: FFlushed stays set after Run.
class TIconv {
public:
  TIconv(const char* to, const char* from) : FCd(iconv_open(to, from)) {}
  ~TIconv() {
    if (Ok()) iconv_close(FCd);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  bool Ok() const { return FCd != reinterpret_cast<iconv_t>(-1); }

  // Converts `in`; `unit` is the input size of one code unit (2 for
  // UTF-16 input, 1 for bytes). An unconvertible unit is replaced by
  // `substitute` (given in the output encoding) or fails.
  bool Run(QByteArrayView in, int unit, TOnInvalid onInvalid, QByteArray& out) {
    out.clear();
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = std::size_t(in.size());
    // Only a first guess at the size; the tail is uninitialized and is cut off at the end.
    QByteArray buf(qsizetype(srcLeft) * 4 + 16, Qt::Uninitialized);
    std::size_t used = 0;
    for (;;) {
      // Worked out anew on each pass, as growing the buffer may move it.
      char* dst = buf.data() + used;
      std::size_t dstLeft = std::size_t(buf.size()) - used;
      // iconv advances src and dst even when it stops with an error, so output already made is
      // kept and the next pass goes on from there. With no input left, the null call writes what
      // closes the shift state.
      const std::size_t r = srcLeft ? iconv(FCd, &src, &srcLeft, &dst, &dstLeft)
                                    : iconv(FCd, nullptr, nullptr, &dst, &dstLeft);
      used = std::size_t(dst - buf.data());
      if (r != std::size_t(-1)) {
        if (srcLeft == 0) {
          // Flush the shift state once (UTF-7 closes an open run here).
          if (!FFlushed) {
            FFlushed = true;
            continue;
          }
          break;
        }
        continue;
      }
      if (errno == E2BIG) {
        buf.resize(buf.size() * 2 + 16);
        continue;
      }
      // EILSEQ or EINVAL: one unit (a surrogate pair counts as one) cannot go.
      if (onInvalid == TOnInvalid::Fail) return false;
      std::size_t skip = std::size_t(unit);
      QByteArray sub;
      if (unit == 2) {
        // The unit is put together low byte first, to match the UTF-16LE input. A whole pair is
        // skipped at once and gives one "?", a lone surrogate is skipped by itself.
        const char16_t c = char16_t(std::uint8_t(src[0]) | (std::uint8_t(src[1]) << 8));
        if (QChar::isHighSurrogate(c) && srcLeft >= 4) {
          const char16_t d = char16_t(std::uint8_t(src[2]) | (std::uint8_t(src[3]) << 8));
          if (QChar::isLowSurrogate(d)) skip = 4;
        }
        // One byte is enough here, since UTF-16 input is converted to ASCII, CP1252 or UTF-7.
        sub = QByteArrayLiteral("?");
      } else if (onInvalid == TOnInvalid::ByteAsCode) {
        sub = QByteArray(1, src[0]) + QByteArray(1, '\0');  // U+00xx, little-endian
      } else {
        // The question mark as a UTF-16LE unit, the bytes 3F 00.
        sub = QByteArrayLiteral("?\0");
        sub.resize(2);
      }
      // srcLeft is unsigned and would wrap round if more were taken than is left.
      if (skip > srcLeft) skip = srcLeft;
      src += skip;
      srcLeft -= skip;
      // Close any open shift sequence (a UTF-7 run), then put the substitute.
      for (;;) {
        dst = buf.data() + used;
        dstLeft = std::size_t(buf.size()) - used;
        if (iconv(FCd, nullptr, nullptr, &dst, &dstLeft) != std::size_t(-1)) break;
        buf.resize(buf.size() * 2 + 16);
      }
      used = std::size_t(dst - buf.data());
      // Growing once is enough: it adds at least 16 bytes and the substitute has at most 2.
      if (std::size_t(buf.size()) - used < std::size_t(sub.size())) buf.resize(buf.size() * 2 + 16);
      std::memcpy(buf.data() + used, sub.constData(), std::size_t(sub.size()));
      used += std::size_t(sub.size());
    }
    buf.truncate(qsizetype(used));
    out = std::move(buf);
    return true;
  }

private:
  iconv_t FCd;
  bool FFlushed = false;
};

QStringConverter::Encoding QtEncoding(TTextEncoding enc) {
  switch (enc) {
    case TTextEncoding::Utf16BE: return QStringConverter::Utf16BE;
    case TTextEncoding::Utf16LE: return QStringConverter::Utf16LE;
    // Also met by the encodings that go through iconv, but both callers try IconvName first.
    default: return QStringConverter::Utf8;
  }
}

}  // namespace

TTextEncoding EncodingFromName(QStringView name) {
  const QString n = TUtils::TrimBlanks(name).toString().toLower();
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
  // Reached only by a value that is none of the enumerators.
  return QStringLiteral("utf-8");
}

QByteArray EncodingPreamble(TTextEncoding enc) {
  switch (enc) {
    case TTextEncoding::Utf8: return QByteArrayLiteral("\xEF\xBB\xBF");
    case TTextEncoding::Utf16BE: return QByteArrayLiteral("\xFE\xFF");
    case TTextEncoding::Utf16LE: return QByteArrayLiteral("\xFF\xFE");
    default: return {};
  }
}

QByteArray EncodeText(QStringView text, TTextEncoding enc) {
  if (const char* name = IconvName(enc)) {
    // The characters are handed over as they lie in memory, which is UTF-16LE on a little-endian
    // machine.
    TIconv cv(name, "UTF-16LE");
    QByteArray out;
    const QByteArrayView in(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (cv.Ok() && cv.Run(in, 2, TOnInvalid::Question, out)) return out;
    // With Question, Run does not fail, so this is reached only when iconv could not open the
    // conversion. The caller sees the same empty result as for empty text.
    return {};
  }
  QStringEncoder encoder(QtEncoding(enc), QStringConverter::Flag::Stateless);
  return encoder.encode(text);
}

bool DecodeText(QByteArrayView bytes, TTextEncoding enc, QString& text) {
  text.clear();
  if (const char* name = IconvName(enc)) {
    TIconv cv("UTF-16LE", name);
    // Single bytes can be replaced one for one, but a broken UTF-7 sequence makes the whole text
    // fail.
    const TOnInvalid onInvalid = enc == TTextEncoding::Ansi    ? TOnInvalid::ByteAsCode
                                 : enc == TTextEncoding::Ascii ? TOnInvalid::Question
                                                               : TOnInvalid::Fail;
    QByteArray out;
    if (!cv.Ok() || !cv.Run(bytes, 1, onInvalid, out)) return false;
    // The length is given in 16-bit units, so NUL characters inside the text are kept.
    text = QString::fromUtf16(reinterpret_cast<const char16_t*>(out.constData()), out.size() / 2);
    return true;
  }
  // Only UTF-16 gets here besides UTF-8, and an odd byte count would leave half a unit.
  if (enc != TTextEncoding::Utf8 && bytes.size() % 2 != 0) return false;
  // Stateless treats the bytes as the whole text, so a sequence cut off at the end counts as an
  // error.
  QStringDecoder decoder(QtEncoding(enc), QStringConverter::Flag::Stateless);
  // Decoded into a separate string, so that text stays empty when an error is found.
  QString result = decoder.decode(bytes);
  if (decoder.hasError()) return false;
  text = std::move(result);
  return true;
}
