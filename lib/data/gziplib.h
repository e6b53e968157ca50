#pragma once
// Compression built-ins (zlib stream format, compressed text as Base64) and
// the zlib stream wrapper that zip entries use too.

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <functional>
#include <zlib.h>

#include "core/value.h"

// One deflate or inflate stream. windowBits 15 is the zlib format, -15 raw
// deflate (zip entries).
class TZlibStream {
public:
  enum TMode { Compress, Decompress };
  // Receives each piece of output; false stops the stream (a failure).
  using TSink = std::function<bool(const char* data, std::size_t size)>;

  TZlibStream(TMode mode, int level = Z_DEFAULT_COMPRESSION, int windowBits = 15);
  ~TZlibStream();
  TZlibStream(const TZlibStream&) = delete;
  TZlibStream& operator=(const TZlibStream&) = delete;

  // Feeds input and hands every piece of output to `sink`. `last` finishes a
  // compression. False on invalid data, a stream failure, a sink refusal or
  // a stop of the run (Stopped()). Inflation stops at the end of the stream
  // (Ended()).
  bool Feed(const char* data, std::size_t size, bool last, const TSink& sink);
  bool Ended() const { return FEnded; }
  bool Stopped() const { return FStopped; }

private:
  z_stream FZ{};
  TMode FMode;
  bool FOk = false;
  bool FEnded = false;
  bool FStopped = false;
};

// Compression levels from a program's number (truncated): 3 or less the
// fastest, 4 to 6 zlib's default, 7 or more the best.
int CompressionLevelFromNumber(int n);
// One zlib stream holding the bytes; an empty input gives a stream of no data.
bool ZlibCompressBytes(QByteArrayView bytes, int level, QByteArray& out);
// Inflates one zlib stream; an empty input gives an empty output. False, with
// nothing in `out`, for invalid or truncated data and for more than
// `maxBytes` of output (no limit when negative).
bool ZlibDecompressBytes(QByteArrayView bytes, QByteArray& out, qint64 maxBytes = -1);

void RegisterGzipLib(TFunctionTable& table);
