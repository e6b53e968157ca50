// Compressed streams: the input inflated as a zlib stream, as raw deflate
// fed in small pieces (as zip entries are), and as the Base64 text that
// gunzip$ takes; then compressed and inflated again, which must give the
// input back.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "lib/data/base64lib.h"
#include "lib/data/gziplib.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QByteArray out;
  ZlibDecompressBytes(bytes, out);

  // Piece sizes from the first byte, so a stream is cut at odd places.
  const std::size_t piece = size ? std::size_t(data[0] % 17) + 1 : 1;
  TZlibStream raw(TZlibStream::Decompress, 0, -15);
  std::size_t produced = 0;
  const TZlibStream::TSink sink = [&](const char*, std::size_t n) {
    produced += n;
    return produced < (std::size_t(1) << 24);
  };
  for (std::size_t at = 0; at < size && !raw.Ended(); at += piece)
    if (!raw.Feed(reinterpret_cast<const char*>(data) + at, std::min(piece, size - at), false, sink))
      break;

  ZlibDecompressBytes(Base64Decode(bytes), out);

  QByteArray packed, unpacked;
  const int level = size ? CompressionLevelFromNumber(data[size - 1] % 10) : 6;
  if (!ZlibCompressBytes(bytes, level, packed) || !ZlibDecompressBytes(packed, unpacked) ||
      unpacked != bytes)
    __builtin_trap();
  return 0;
}
