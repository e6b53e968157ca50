/*
 * Compresses and inflates text and files as zlib streams for the built-ins. TZlibStream takes
 * input slice by slice and passes each piece of output to a sink; the two byte helpers collect
 * those pieces in memory, while TransformFile reads one file and writes another through the same
 * class. Text becomes UTF-8, then zlib bytes, then Base64, and comes back in the reverse order.
 * Failures land in the shared GzipError, which is cleared before a wrapped built-in runs, so a
 * code lasts only until the next such call.
 */
#include "lib/data/gziplib.h"

#include <algorithm>

#include "core/interrupt.h"
#include "core/numtext.h"
#include "core/textencoding.h"
#include "core/utils.h"
#include "lib/data/base64lib.h"
#include "core/fileio.h"
#include "lib/data/errorcode.h"

// A failed init leaves FOk false: Feed then refuses all input, and the destructor skips the End
// call, which may only follow a successful init. `level` matters to deflate alone.
TZlibStream::TZlibStream(TMode mode, int level, int windowBits) : FMode(mode) {
  FOk = mode == Compress
            ? deflateInit2(&FZ, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK
            : inflateInit2(&FZ, windowBits) == Z_OK;
}

TZlibStream::~TZlibStream() {
  if (!FOk) return;
  if (FMode == Compress) deflateEnd(&FZ);
  else inflateEnd(&FZ);
}

// May be called repeatedly, since zlib's state carries over. `last` takes effect with the final
// slice: 2.5 MiB goes in as 1, 1 and 0.5 MiB, and only the third slice is deflated with Z_FINISH.
// Inflation makes no use of `last`, so true does not mean a complete stream; the caller has to
// check Ended().
bool TZlibStream::Feed(const char* data, std::size_t size, bool last, const TSink& sink) {
  if (!FOk) return false;
  constexpr std::size_t kPiece = 32768;
  // Each step below takes at most a slice of input or gives a piece of
  // output, and asks first whether the run is being stopped: at level 9 a
  // slice takes some 50 ms.
  constexpr std::size_t kSlice = std::size_t(1) << 20;
  char buf[kPiece];
  // Runs once even for size 0, because an empty final call still has to write out the rest of a
  // compression.
  do {
    const std::size_t chunk = std::min(size, kSlice);
    const bool finish = last && chunk == size;
    FZ.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    FZ.avail_in = uInt(chunk);
    data += chunk;
    size -= chunk;
    for (;;) {
      if (FMode == Decompress && FEnded) return true;
      if (CutShortByStop()) {
        FStopped = true;
        return false;
      }
      FZ.next_out = reinterpret_cast<Bytef*>(buf);
      FZ.avail_out = kPiece;
      const int r = FMode == Compress ? deflate(&FZ, finish ? Z_FINISH : Z_NO_FLUSH)
                                      : inflate(&FZ, Z_NO_FLUSH);
      // Z_BUF_ERROR only says that no progress was possible; it ends the work on this slice, not
      // the stream.
      if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) return false;
      const std::size_t produced = kPiece - FZ.avail_out;
      if (produced && !sink(buf, produced)) return false;
      if (r == Z_STREAM_END) {
        FEnded = true;
        break;
      }
      // Done with this input once zlib neither consumes nor produces more.
      const bool drained = FZ.avail_out != 0 && FZ.avail_in == 0;
      // A full output buffer may mean that more is waiting, so the loop goes round again. A
      // finishing deflate goes on until Z_STREAM_END even with no input left.
      if (r == Z_BUF_ERROR || (drained && !(FMode == Compress && finish))) break;
    }
  } while (size > 0 && !(FMode == Decompress && FEnded));
  return true;
}

int CompressionLevelFromNumber(int n) {
  if (n <= 3) return Z_BEST_SPEED;
  if (n <= 6) return Z_DEFAULT_COMPRESSION;
  return Z_BEST_COMPRESSION;
}

bool ZlibCompressBytes(QByteArrayView bytes, int level, QByteArray& out) {
  out.clear();
  TZlibStream z(TZlibStream::Compress, level);
  return z.Feed(bytes.data(), std::size_t(bytes.size()), true, [&](const char* d, std::size_t n) {
    out.append(d, qsizetype(n));
    return true;
  });
}

bool ZlibDecompressBytes(QByteArrayView bytes, QByteArray& out, qint64 maxBytes) {
  out.clear();
  if (bytes.isEmpty()) return true;
  TZlibStream z(TZlibStream::Decompress);
  const bool ok = z.Feed(bytes.data(), std::size_t(bytes.size()), true,
                         [&](const char* d, std::size_t n) {
                           // Tested before appending, so `out` never passes the limit: with
                           // maxBytes 100 and 90 bytes held, a piece of 20 is refused and Feed
                           // fails.
                           if (maxBytes >= 0 && out.size() + qint64(n) > maxBytes) return false;
                           out.append(d, qsizetype(n));
                           return true;
                         });
  // Feed also succeeds on truncated data, which shows only in Ended() being false.
  if (!ok || !z.Ended()) out.clear();
  return ok && z.Ended();
}

namespace {

// 1 compression, 2 decompression, 3 empty path or bad argument, 4 file,
// 5 level outside 1..9.
TErrorCode GzipError;

TAsmData Fail(int code, TAsmData result) { return GzipError.Fail(code, std::move(result)); }
TAsmData Num(double v) { return TAsmData::Number(v); }
TAsmData Text(QString t) { return TAsmData::Text(std::move(t)); }

// Truncates before comparing: 9.9 counts as 9 and passes, 0.5 counts as 0 and fails.
bool LevelInRange(double n) {
  const int level = TruncToInt32(n);
  return level >= 1 && level <= 9;
}

TAsmData CompressText(const QString& text, int level) {
  // Empty text stays empty instead of becoming the Base64 of an empty stream; Gunzip does the same
  // in reverse.
  if (text.isEmpty()) return Text(QString());
  QByteArray bytes, z;
  if (!AppendEncodedUnlessStopped(bytes, text, TTextEncoding::Utf8) || !ZlibCompressBytes(bytes, level, z))
    return Fail(1, Text(QString()));
  std::optional<QByteArray> encoded = Base64EncodeBytesUnlessStopped(z);
  // Frees the compressed bytes before the text is built from their encoding.
  z = QByteArray();
  std::optional<QString> packed;
  if (encoded) packed = Base64TextUnlessStopped(*encoded);
  if (!packed) return Fail(1, Text(QString()));
  return Text(std::move(*packed));
}

// Streams one file through a zlib stream into the destination, saved as
// any file is. The source may be a FIFO or a device, read as a stream.
TAsmData TransformFile(TArgs a, TZlibStream::TMode mode, int level) {
  if (a[0].s.isEmpty() || a[1].s.isEmpty()) return Fail(3, Num(0));
  TInputFile src;
  TReplacingFile dst;
  // The source is opened first, so one that cannot be opened fails before the destination is
  // touched.
  if (src.Open(NativePath(a[0].s)) != 0 || dst.Open(NativePath(a[1].s)) != 0) return Fail(4, Num(0));
  TZlibStream z(mode, level);
  bool writeFailed = false;
  const TZlibStream::TSink sink = [&](const char* d, std::size_t n) {
    // Feed returns false for a refused write and for a zlib failure alike; this flag tells them
    // apart when the code is chosen.
    writeFailed = dst.Write(QByteArrayView(d, qsizetype(n))) != 0;
    return !writeFailed;
  };
  const int streamFailure = mode == TZlibStream::Compress ? 1 : 2;
  QByteArray piece(65536, Qt::Uninitialized);
  for (;;) {
    int err = 0;
    // A read of 0 bytes is the end of the source and becomes the final Feed, with `last` set.
    const qint64 got = src.Read(piece.data(), piece.size(), err);
    if (got < 0) return Fail(4, Num(0));
    if (!z.Feed(piece.constData(), std::size_t(got), got == 0, sink))
      return Fail(writeFailed || z.Stopped() ? 4 : streamFailure, Num(0));
    if (got == 0 || z.Ended()) break;
  }
  // The source ran out before the zlib stream ended.
  if (mode == TZlibStream::Decompress && !z.Ended()) return Fail(2, Num(0));
  if (dst.Commit() != 0) return Fail(4, Num(0));
  return Num(1);
}

TAsmData Gzip(TArgs a) { return CompressText(a[0].s, Z_DEFAULT_COMPRESSION); }
TAsmData GzipEx(TArgs a) {
  if (!LevelInRange(a[1].n)) return Fail(5, Text(QString()));
  return CompressText(a[0].s, CompressionLevelFromNumber(TruncToInt32(a[1].n)));
}
TAsmData Gunzip(TArgs a) {
  if (a[0].s.isEmpty()) return Text(QString());
  QByteArray raw;
  // Output that could not make a text within the cap ends the inflation.
  constexpr qint64 cap = TUtils::MaxTextLength;
  const std::optional<QByteArray> packed = Base64DecodeUnlessStopped(a[0].s);
  // Two limits apply: this one bounds the bytes while inflating, and the decoding below checks the
  // cap on the text itself.
  if (!packed || !ZlibDecompressBytes(*packed, raw, MostBytesOfText(cap, TTextEncoding::Utf8)))
    return Fail(2, Text(QString()));
  std::optional<QString> text = DecodeTextWithinUnlessStopped(raw, TTextEncoding::Utf8, cap);
  if (!text) return Fail(2, Text(QString()));
  return Text(std::move(*text));
}
TAsmData GzipFile(TArgs a) { return TransformFile(a, TZlibStream::Compress, Z_DEFAULT_COMPRESSION); }
TAsmData GzipFileEx(TArgs a) {
  if (!LevelInRange(a[2].n)) return Fail(5, Num(0));
  return TransformFile(a, TZlibStream::Compress, CompressionLevelFromNumber(TruncToInt32(a[2].n)));
}
TAsmData GunzipFile(TArgs a) { return TransformFile(a, TZlibStream::Decompress, 0); }
TAsmData GzipRatio(TArgs a) {
  const QString& plain = a[0].s;
  const QString& packed = a[1].s;
  // With no plain text there is nothing to divide by: 1 if both are empty, otherwise -1 and code
  // 3. Else 40 compressed bytes for 100 bytes of UTF-8 give 0.4.
  if (plain.isEmpty()) return packed.isEmpty() ? Num(1) : Fail(3, Num(-1));
  return Num(double(Base64Decode(packed).size()) / double(plain.toUtf8().size()));
}
TAsmData GzipSize(TArgs a) { return Num(double(a[0].s.toUtf8().size())); }
TAsmData GzipCSize(TArgs a) { return Num(double(Base64Decode(a[0].s).size())); }

// The number given to WithErrorCode is the code for an exception that leaves the body; planned
// failures pick their own code through Fail.
const TBuiltin kGzipBuiltins[] = {
    {"gziperror@", [](TArgs) { return Num(GzipError.value); }},
    {"gzip$@$", WithErrorCode<GzipError, Gzip, 1>},
    {"gzipex$@$n", WithErrorCode<GzipError, GzipEx, 1>},
    {"gunzip$@$", WithErrorCode<GzipError, Gunzip, 2>},
    {"gzipfile@$$", WithErrorCode<GzipError, GzipFile, 4>},
    {"gzipfileex@$$n", WithErrorCode<GzipError, GzipFileEx, 4>},
    {"gunzipfile@$$", WithErrorCode<GzipError, GunzipFile, 4>},
    {"gzipratio@$$", WithErrorCode<GzipError, GzipRatio, 3>},
    {"gzipsize@$", WithErrorCode<GzipError, GzipSize, 3>},
    {"gzipcsize@$", WithErrorCode<GzipError, GzipCSize, 3>},
};

}  // namespace

void RegisterGzipLib(TFunctionTable& table) { RegisterBuiltins(table, kGzipBuiltins); }
