#include "lib/data/base64lib.h"

#include <algorithm>
#include <type_traits>

#include "core/fileio.h"
#include "core/interrupt.h"
#include "core/textencoding.h"
#include "core/utils.h"
#include "lib/data/errorcode.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kGroupsPerLine = 19;  // 76 characters

struct TDecodeTable {
  signed char v[128];
  constexpr TDecodeTable() : v() {
    for (int i = 0; i < 128; ++i) v[i] = -1;
    for (int i = 0; i < 64; ++i) v[int(kAlphabet[i])] = static_cast<signed char>(i);
  }
};
constexpr TDecodeTable kDecode;

// Characters decoded, or Latin-1 bytes widened, between two questions
// whether the run is being stopped.
constexpr qsizetype kUnitsPerStopPoll = qsizetype(4) << 20;

// False, with nothing in `out`, when `stoppable` and the run is being stopped.
template <class Ch>
bool DecodeUnits(const Ch* p, qsizetype n, bool stoppable, QByteArray& out) {
  out.clear();
  out.reserve(n / 4 * 3 + 3);
  unsigned acc = 0;
  int bits = 0;
  for (qsizetype i = 0; i < n;) {
    if (stoppable && i > 0 && CutShortByStop()) {
      out = QByteArray();
      return false;
    }
    for (const qsizetype end = std::min(n, i + kUnitsPerStopPoll); i < end; ++i) {
      const auto c = static_cast<std::make_unsigned_t<Ch>>(p[i]);
      if (c >= 128 || kDecode.v[c] < 0) continue;
      acc = (acc << 6) | unsigned(kDecode.v[c]);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out += char((acc >> bits) & 0xFF);
      }
    }
  }
  return true;
}

// Groups of three bytes encoded between two questions whether the run is
// being stopped (3 MiB of input).
constexpr qsizetype kGroupsPerStopPoll = qsizetype(1) << 20;

// False, with nothing in `out`, when `stoppable` and the run is being stopped.
bool EncodeBytes(QByteArrayView bytes, bool stoppable, QByteArray& out) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  const qsizetype groups = (n + 2) / 3;
  out.clear();
  out.reserve(groups * 4 + groups / kGroupsPerLine * 2);
  for (qsizetype block = 0; block < groups; block += kGroupsPerStopPoll) {
    if (stoppable && block > 0 && CutShortByStop()) {
      out = QByteArray();
      return false;
    }
    const qsizetype blockEnd = std::min(groups, block + kGroupsPerStopPoll);
    for (qsizetype g = block; g < blockEnd; ++g) {
      const qsizetype i = g * 3;
      const qsizetype left = n - i;
      const unsigned v = unsigned(in[i]) << 16 | (left > 1 ? unsigned(in[i + 1]) << 8 : 0u) |
                         (left > 2 ? unsigned(in[i + 2]) : 0u);
      out += kAlphabet[(v >> 18) & 63];
      out += kAlphabet[(v >> 12) & 63];
      out += left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
      out += left > 2 ? kAlphabet[v & 63] : '=';
      if ((g + 1) % kGroupsPerLine == 0) out += "\r\n";
    }
  }
  return true;
}

}  // namespace

QByteArray Base64EncodeBytes(QByteArrayView bytes) {
  QByteArray out;
  EncodeBytes(bytes, false, out);
  return out;
}

std::optional<QByteArray> Base64EncodeBytesUnlessStopped(QByteArrayView bytes) {
  QByteArray out;
  if (!EncodeBytes(bytes, true, out)) return std::nullopt;
  return out;
}

qint64 Base64TextLength(qint64 bytes) {
  const qint64 groups = (bytes + 2) / 3;
  return groups * 4 + groups / kGroupsPerLine * 2;
}

std::optional<QString> Base64TextUnlessStopped(QByteArrayView encoded, bool urlSafe) {
  // The "=" the URL form drops end the encoding, before a last line break.
  qsizetype padding = 0;
  if (urlSafe)
    for (qsizetype i = std::max<qsizetype>(0, encoded.size() - 4); i < encoded.size(); ++i)
      padding += encoded[i] == '=';
  if (encoded.size() - padding > TUtils::MaxTextLength) return std::nullopt;
  QString out;
  out.reserve(encoded.size());
  for (qsizetype at = 0; at < encoded.size(); at += kUnitsPerStopPoll) {
    if (at > 0 && CutShortByStop()) return std::nullopt;
    const QLatin1StringView part(encoded.sliced(at, std::min(kUnitsPerStopPoll, encoded.size() - at)));
    if (!urlSafe) {
      out.append(part);
      continue;
    }
    QString url(part);
    url.replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_'));
    url.remove(QLatin1Char('='));
    out += url;
  }
  return out;
}

QByteArray Base64Decode(QStringView text) {
  QByteArray out;
  DecodeUnits(text.utf16(), text.size(), false, out);
  return out;
}
QByteArray Base64Decode(QByteArrayView text) {
  QByteArray out;
  DecodeUnits(text.data(), text.size(), false, out);
  return out;
}
std::optional<QByteArray> Base64DecodeUnlessStopped(QStringView text) {
  QByteArray out;
  if (!DecodeUnits(text.utf16(), text.size(), true, out)) return std::nullopt;
  return out;
}

namespace {

// 1 decoding failed, 2 encoding failed or empty path, 3 file error.
TErrorCode B64Error;

TAsmData Fail(int code, TAsmData result) { return B64Error.Fail(code, std::move(result)); }
TAsmData Text(QString t) { return TAsmData::Text(std::move(t)); }

bool Valid(QStringView text) {
  QString t;
  t.reserve(text.size());
  for (QChar c : text)
    if (c != QLatin1Char(' ') && c != QLatin1Char('\r') && c != QLatin1Char('\n')) t += c;
  for (QChar c : t) {
    const char16_t u = c.unicode();
    if (u >= 128 || (kDecode.v[u] < 0 && u != u'=')) return false;
  }
  if (t.size() % 4 != 0) return false;
  const qsizetype firstPad = t.indexOf(QLatin1Char('='));
  return firstPad < 0 || firstPad >= t.size() - 2;
}

// The encoding of a text's UTF-8 bytes; nothing after a stop.
std::optional<QByteArray> EncodedUtf8(QStringView text) {
  QByteArray bytes;
  if (!AppendEncodedUnlessStopped(bytes, text, TTextEncoding::Utf8)) return std::nullopt;
  return Base64EncodeBytesUnlessStopped(bytes);
}

// The text of encoded bytes; a stop (nothing encoded) fails it.
TAsmData EncodedText(const std::optional<QByteArray>& b, bool urlSafe = false) {
  std::optional<QString> text;
  if (b) text = Base64TextUnlessStopped(*b, urlSafe);
  return text ? Text(std::move(*text)) : Fail(2, Text(QString()));
}

TAsmData Encode(TArgs a) { return EncodedText(EncodedUtf8(a[0].s)); }
TAsmData UrlEncode(TArgs a) { return EncodedText(EncodedUtf8(a[0].s), true); }

// The UTF-8 text of decoded bytes; a stop fails it with nothing.
TAsmData DecodedText(QStringView encoded) {
  std::optional<QString> text;
  if (const std::optional<QByteArray> bytes = Base64DecodeUnlessStopped(encoded))
    text = DecodeTextUnlessStopped(*bytes, TTextEncoding::Utf8);
  return text ? Text(std::move(*text)) : Fail(1, Text(QString()));
}

TAsmData Decode(TArgs a) { return DecodedText(a[0].s); }

TAsmData UrlDecode(TArgs a) {
  QString t = a[0].s;
  t.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
  // Padding is restored for form's sake; decoding skips it anyway.
  t += QString((4 - t.size() % 4) % 4, QLatin1Char('='));
  return DecodedText(t);
}

TAsmData IsValid(TArgs a) { return TAsmData::Number(Valid(a[0].s) ? 1 : 0); }

TAsmData EncodeFile(TArgs a) {
  if (a[0].s.isEmpty()) return Fail(2, Text(QString()));
  // A file whose text would pass the cap fails as a read does; one of more
  // bytes than the cap is not read at all.
  constexpr qint64 cap = TUtils::MaxTextLength;
  QByteArray data;
  if (ReadWholeFile(NativePath(a[0].s), data, cap) != 0 || Base64TextLength(data.size()) > cap)
    return Fail(3, Text(QString()));
  return EncodedText(Base64EncodeBytesUnlessStopped(data));
}

TAsmData DecodeFile(TArgs a) {
  if (a[1].s.isEmpty()) return Fail(2, TAsmData::Number(0));
  // A stop fails the decoding as it fails the write.
  const std::optional<QByteArray> bytes = Base64DecodeUnlessStopped(a[0].s);
  if (!bytes || SaveWholeFile(NativePath(a[1].s), *bytes) != 0) return Fail(3, TAsmData::Number(0));
  return TAsmData::Number(1);
}

const TBuiltin kBase64Builtins[] = {
    {"b64error@", [](TArgs) { return TAsmData::Number(B64Error.value); }},
    {"b64encode$@$", WithErrorCode<B64Error, Encode, 2>},
    {"b64decode$@$", WithErrorCode<B64Error, Decode, 1>},
    {"b64urlencode$@$", WithErrorCode<B64Error, UrlEncode, 2>},
    {"b64urldecode$@$", WithErrorCode<B64Error, UrlDecode, 1>},
    {"b64valid@$", WithErrorCode<B64Error, IsValid, 2>},
    {"b64encodefile$@$", WithErrorCode<B64Error, EncodeFile, 3>},
    {"b64decodefile@$$", WithErrorCode<B64Error, DecodeFile, 3>},
};

}  // namespace

void RegisterBase64Lib(TFunctionTable& table) { RegisterBuiltins(table, kBase64Builtins); }
