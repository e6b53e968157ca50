/*
 * Reads and writes picture files and works out where a picture goes in its box. Loading tries Qt's
 * decoders and changes the caller's picture only on success. Saving picks the encoder by file
 * suffix, encodes in memory and writes the file last, so a failed encoding does not touch an
 * existing file. GIF goes through giflib, with a table of at most 256 colours that gives up one
 * slot when the picture has transparent pixels.
 */
#include "lib/gui/windows/picture.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>

#include "core/fileio.h"

// Blanks and control characters at both ends are skipped for this test only; the caller's text
// keeps them.
bool IsWebUrl(QStringView text) {
  qsizetype a = 0, b = text.size();
  while (a < b && text[a].unicode() <= 0x20) ++a;
  while (b > a && text[b - 1].unicode() <= 0x20) --b;
  const QStringView t = text.mid(a, b - a);
  return t.startsWith(u"http://", Qt::CaseInsensitive) || t.startsWith(u"https://", Qt::CaseInsensitive);
}

TPictureLoad LoadPictureFile(const QString& basicPath, QImage& picture, QString& error) {
  const QString path = NativePath(basicPath);
  // The error text stays untouched here; only Failed fills it.
  if (!IsRegularFile(path)) return TPictureLoad::NotFound;
  // The suffix picks the decoder first; content that does not match it is
  // tried against every decoder.
  QImageReader reader(path);
  QImage read = reader.read();
  if (read.isNull()) {
    error = reader.errorString();
    return TPictureLoad::Failed;
  }
  picture = std::move(read);
  return TPictureLoad::Loaded;
}

namespace {

// The encoder hands its output to this function piece by piece. UserData is the byte array given
// to EGifOpen, and returning the full length reports success.
int WriteToBytes(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

// The colour table of an opaque picture: its own colours when there are at
// most `limit`, else Qt's reduction to `limit`.
QList<QRgb> ColourTable(const QImage& opaque, int limit) {
  QHash<QRgb, int> seen;
  // Counting stops one colour past the limit, so a picture with many colours is seldom read to its
  // end.
  for (int y = 0; y < opaque.height() && seen.size() <= limit; ++y) {
    // Pixels are read as 32-bit values, so the picture must have such a format, as the ARGB32 copy
    // in EncodeGif does.
    const auto* row = reinterpret_cast<const QRgb*>(opaque.constScanLine(y));
    for (int x = 0; x < opaque.width(); ++x) {
      seen.insert(row[x], 0);
      if (seen.size() > limit) break;
    }
  }
  if (seen.size() <= limit) return seen.keys();
  const QImage reduced = opaque.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
  QList<QRgb> table = reduced.colorTable();
  if (table.size() > limit) {
    // Drop the colours used least, so the transparent colour finds a slot.
    QList<qint64> uses(table.size(), 0);
    for (int y = 0; y < reduced.height(); ++y)
      for (int x = 0; x < reduced.width(); ++x) ++uses[reduced.constScanLine(y)[x]];
    QList<int> order(table.size());
    for (int i = 0; i < order.size(); ++i) order[i] = i;
    // The most used colours come first; the stable sort keeps equal ones in table order, so the
    // same picture gives the same table.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return uses[a] > uses[b]; });
    QList<QRgb> kept;
    for (int i = 0; i < limit; ++i) kept.append(table[order[i]]);
    table = kept;
  }
  return table;
}

}  // namespace

QByteArray EncodeGif(const QImage& picture, QString& error) {
  if (picture.isNull()) {
    error = QStringLiteral("Image is empty");
    return {};
  }
  const int w = picture.width(), h = picture.height();
  // GIF stores width and height in 16 bits each.
  if (w > 65535 || h > 65535) {
    error = QStringLiteral("Image is too large for GIF");
    return {};
  }
  // Opaque colours, and a mask of the pixels under half opacity.
  QImage opaque = picture.convertToFormat(QImage::Format_ARGB32);
  // The product is taken in qsizetype because 65535 by 65535 does not fit an int.
  QList<bool> clear(qsizetype(w) * h, false);
  bool anyClear = false;
  // This ends up as the last opaque pixel met, or stays black when the whole picture is clear.
  QRgb filler = 0xFF000000;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(opaque.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // GIF knows no partial opacity: alpha 127 becomes clear, 128 fully opaque.
      if (qAlpha(row[x]) < 128) {
        clear[qsizetype(y) * w + x] = true;
        anyClear = true;
      } else {
        row[x] |= 0xFF000000;
        filler = row[x];
      }
    }
  }
  // Transparent pixels take an opaque colour that is there anyway, so they
  // do not cost a slot of the table.
  for (int y = 0; y < h && anyClear; ++y) {
    auto* row = reinterpret_cast<QRgb*>(opaque.scanLine(y));
    for (int x = 0; x < w; ++x)
      if (clear[qsizetype(y) * w + x]) row[x] = filler;
  }
  // With transparency, 255 colours take indexes 0 to 254 and leave 255, the last one a byte can
  // hold, for the clear pixels.
  const int limit = anyClear ? 255 : 256;
  const QList<QRgb> table = ColourTable(opaque, limit);
  const QImage indexed = opaque.convertToFormat(QImage::Format_Indexed8, table, Qt::DiffuseDither);
  const int transparentIndex = anyClear ? int(table.size()) : -1;
  const int used = int(table.size()) + (anyClear ? 1 : 0);
  // The table size must be a power of two: 5 colours and a transparent one make 6, which needs 3
  // bits and so 8 entries.
  const int mapSize = 1 << GifBitSize(std::max(used, 2));

  ColorMapObject* map = GifMakeMapObject(mapSize, nullptr);
  if (!map) {
    error = QStringLiteral("Out of memory");
    return {};
  }
  for (int i = 0; i < mapSize; ++i) {
    // Entries past the table, the transparent one among them, are black.
    const QRgb c = i < table.size() ? table[i] : 0;
    map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
  }
  QByteArray bytes;
  int err = 0;
  GifFileType* gif = EGifOpen(&bytes, WriteToBytes, &err);
  bool ok = gif != nullptr;
  if (ok) {
    EGifSetGifVersion(gif, true);
    ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK;
    // A graphics control block applies to the image that follows it, so it has to be written
    // before the image descriptor.
    if (ok && transparentIndex >= 0) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
      gcb.TransparentColor = transparentIndex;
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    QByteArray line(w, 0);
    for (int y = 0; ok && y < h; ++y) {
      const uchar* src = indexed.constScanLine(y);
      // The filler only served the colour table; here the mask decides which pixels get the
      // transparent index.
      for (int x = 0; x < w; ++x)
        line[x] = char(clear[qsizetype(y) * w + x] ? transparentIndex : src[x]);
      ok = EGifPutLine(gif, reinterpret_cast<GifPixelType*>(line.data()), w) == GIF_OK;
    }
    // The error is read before the close, which frees the encoder.
    if (!ok) err = gif->Error;
    int closeErr = 0;
    // The encoder is closed after a failure too. Its closing error counts only when nothing failed
    // before, so the first error is the one reported.
    if (EGifCloseFile(gif, &closeErr) != GIF_OK && ok) {
      ok = false;
      err = closeErr;
    }
  }
  // The encoder works with its own copy of the map, so this one is freed whether or not the
  // encoding succeeded.
  GifFreeMapObject(map);
  if (!ok) {
    const char* text = GifErrorString(err);
    error = text ? QString::fromLatin1(text) : QStringLiteral("GIF encoding failed");
    return {};
  }
  return bytes;
}

bool SavePictureFile(const QString& basicPath, const QImage& picture, QString& error) {
  const QString path = NativePath(basicPath);
  if (picture.isNull()) {
    error = QStringLiteral("Image is empty");
    return false;
  }
  // Lower case lets "A.PNG" find the "png" encoder.
  const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
  QByteArray bytes;
  if (format == "gif") {
    bytes = EncodeGif(picture, error);
    if (bytes.isEmpty()) return false;
  } else {
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
      error = format.isEmpty() ? QStringLiteral("No image encoder for a file name without extension")
                               : QStringLiteral("No image encoder for \".%1\" files").arg(QString::fromLatin1(format));
      return false;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture.convertToFormat(QImage::Format_ARGB32))) {
      error = writer.errorString();
      return false;
    }
  }
  // A result of 0 means the file was written; any other value is turned into the error text.
  if (const int err = SaveWholeFile(path, bytes)) {
    error = FileCreateErrorText(path, err);
    return false;
  }
  return true;
}

QRectF WrapTarget(TWrapMode mode, QSizeF picture, QSizeF box) {
  const qreal pw = picture.width(), ph = picture.height(), bw = box.width(), bh = box.height();
  // Written as a negated test so that NaN sizes give an empty rectangle too; past it the divisions
  // below cannot meet a zero.
  if (!(pw > 0 && ph > 0 && bw > 0 && bh > 0)) return {};
  // A picture larger than the box gets a negative offset: 300 wide in a box of 100 starts at -100
  // and shows its middle.
  auto centred = [&](qreal w, qreal h) { return QRectF((bw - w) / 2, (bh - h) / 2, w, h); };
  auto fitted = [&] {
    // The smaller ratio keeps both sides inside: 200 by 100 in a box of 100 by 100 is halved and
    // drawn 100 by 50, 25 below the top.
    const qreal s = std::min(bw / pw, bh / ph);
    return centred(pw * s, ph * s);
  };
  switch (mode) {
    case TWrapMode::Original:
    case TWrapMode::Tile: return QRectF(0, 0, pw, ph);
    case TWrapMode::Stretch: return QRectF(0, 0, bw, bh);
    case TWrapMode::Center: return centred(pw, ph);
    // Place shrinks a picture that is too large but never enlarges a small one, which Fit does.
    case TWrapMode::Place: return pw <= bw && ph <= bh ? centred(pw, ph) : fitted();
    case TWrapMode::Fit: break;
  }
  return fitted();
}
