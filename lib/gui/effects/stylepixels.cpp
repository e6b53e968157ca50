/*
 * Computes stylised versions of a picture pixel by pixel: relief, paper sketch, pencil strokes,
 * blocks, sharpening, stepped colours, bands and tiles. The grey filters first reduce the picture
 * to an Alpha8 plane, read neighbours from it through TPlane, and draw the result with each
 * pixel's own alpha through Grey and GreyPixel. The filters that take an area work on a copy, clip
 * the area to the picture for writing, but measure positions from the unclipped area, so the
 * pattern does not shift when the object hangs over an edge. Colours are premultiplied throughout,
 * hence the repeated limit of 0 to alpha on channels. Parallel passes share only read-only input
 * and write separate rows.
 */
#include "lib/gui/effects/stylepixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "lib/gui/effects/pixels.h"

namespace pix {

namespace {

// NaN and infinities become 0 here, because std::clamp and std::max do not reliably stop a NaN and
// converting one to int is undefined.
double Finite(double v) { return std::isfinite(v) ? v : 0; }

QImage Premultiplied(const QImage& src) { return src.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// An Alpha8 plane read with its edges repeated outward; the image must
// outlive it.
struct TPlane {
  explicit TPlane(const QImage& img)
      : Bits(img.constBits()), Stride(img.bytesPerLine()), W(img.width()), H(img.height()) {}
  // Clamping each coordinate on its own repeats the border pixels, so callers may pass positions
  // outside the plane. The plane must hold at least one pixel, or the upper bound falls below the
  // lower one.
  int At(int x, int y) const { return Bits[qsizetype(std::clamp(y, 0, H - 1)) * Stride + std::clamp(x, 0, W - 1)]; }
  const uchar* Bits;
  qsizetype Stride;
  int W, H;
};

// A grey level (0..1 as a float) drawn with the pixel's own alpha.
QRgb GreyPixel(float level, int a) {
  // Scales the level by alpha and rounds to nearest: level 0.5 at alpha 255 gives 128. The limit
  // keeps the channel no larger than alpha, as premultiplied pixels require.
  const int c = std::clamp(int(level * float(a) + 0.5f), 0, a);
  return qRgba(c, c, c, a);
}

// A grey picture from f(x, y, alpha) -> QRgb.
template <class F>
QImage Grey(const QImage& src, F f) {
  return MapPixelsAt(src, [&f](int x, int y, QRgb p) { return f(x, y, qAlpha(p)); });
}

// Runs of equal index floor((i - origin) / step) over [lo, hi): the blocks
// of one axis, as (first, end) pairs.
std::vector<std::pair<int, int>> Runs(int lo, int hi, int origin, double step) {
  // With lo 0, hi 7, origin 0 and step 2.5 the indices are 0 0 0 1 1 2 2, giving (0,3), (3,5) and
  // (5,7). Runs differ in length when the step is fractional, but none is empty.
  std::vector<std::pair<int, int>> runs;
  long previous = -1;
  for (int i = lo; i < hi; ++i) {
    const long index = long(std::floor((i - origin) / step));
    if (runs.empty() || index != previous) runs.push_back({i, i + 1});
    else runs.back().second = i + 1;
    previous = index;
  }
  return runs;
}

}  // namespace

QImage EmbossFilter(const QImage& source, double amount, int distance) {
  const QImage src = Premultiplied(source);
  const QImage grey = LumaPlane(src, 128);
  const TPlane g(grey);
  // A distance of zero or less makes both samples the same pixel, which gives flat mid grey.
  const int d = std::max(0, distance);
  // The plane holds 0..255, so the division brings a difference into 0..1: amount 1 and a
  // difference of 51 add 0.2.
  const float gain = float(Finite(amount)) / 255;
  return Grey(src, [&](int x, int y, int a) {
    return GreyPixel(std::clamp(0.5f + gain * float(g.At(x + d, y + d) - g.At(x - d, y - d)), 0.0f, 1.0f), a);
  });
}

QImage PaperSketchFilter(const QImage& source, double brush) {
  const QImage src = Premultiplied(source);
  const QImage grey = LumaPlane(src, 255);
  QImage negative = NewPicture(grey.size(), QImage::Format_Alpha8);
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* in = grey.constScanLine(y);
    uchar* out = negative.scanLine(y);
    for (int x = 0; x < grey.width(); ++x) out[x] = uchar(255 - in[x]);
  }
  const QImage blurred = EdgeBlur(negative, std::max(0.0, Finite(brush)));
  const TPlane gp(grey), bp(blurred);
  return Grey(src, [&](int x, int y, int a) {
    // On a flat grey of 100 the blurred negative stays 155, and 100 / (255 - 155) is 1, white. A
    // pixel of 50 whose blurred negative is 75 gives 50 / 180, about 0.28, a dark line. The test
    // for 255 also avoids dividing by zero.
    const int g = gp.At(x, y), b = bp.At(x, y);
    // The colour dodge: g / (1 - b); a full negative is white paper.
    const float level = b >= 255 ? 1.0f : std::min(1.0f, float(g) / float(255 - b));
    return GreyPixel(level, a);
  });
}

QImage PencilStrokeFilter(const QImage& source, int reach) {
  const QImage src = Premultiplied(source);
  const QImage grey = LumaPlane(src, 255);
  const int w = src.width(), h = src.height(), r = std::max(0, reach);
  // Two absolute differences can add up to 510, too much for a byte. The whole plane is filled
  // before the strokes are drawn, since a stroke reads rows above and below its own.
  std::vector<std::uint16_t> edge(std::size_t(w) * std::size_t(h));
  const TPlane g(grey);
  ParallelRows(h, w, [&](int first, int last) {
    for (int y = first; y < last; ++y)
      for (int x = 0; x < w; ++x)
        edge[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
            std::uint16_t(std::abs(g.At(x + 1, y) - g.At(x - 1, y)) + std::abs(g.At(x, y + 1) - g.At(x, y - 1)));
  });
  // Combines the mean over 2r + 1 samples, the scaling from 255 and the factor 2: with r 1 and a
  // sum of 153, the darkening is 306 / 765 = 0.4, leaving grey 0.6.
  const float gain = 2.0f / (255.0f * float(2 * r + 1));
  return Grey(src, [&](int x, int y, int a) {
    int sum = 0;
    // Rows count downward, so adding k to y while taking it from x walks the rising diagonal.
    // Samples past a border are clamped, keeping the count at 2r + 1 to match the gain.
    for (int k = -r; k <= r; ++k)
      sum += edge[std::size_t(std::clamp(y + k, 0, h - 1)) * std::size_t(w) + std::size_t(std::clamp(x - k, 0, w - 1))];
    return GreyPixel(std::max(0.0f, 1.0f - float(sum) * gain), a);
  });
}

QImage PixelateFilter(const QImage& source, const QRect& area, double blocks) {
  QImage out = Copy(source);
  const QRect r = area.intersected(out.rect());
  // The step comes from the width alone and serves both axes, which keeps the blocks square. An
  // unusable block count gives 0 and so returns the plain copy.
  const double step = std::isfinite(blocks) && blocks > 0 ? area.width() / blocks : 0;
  if (r.isEmpty() || step <= 1) return out;  // a block per pixel or less: nothing changes
  // QRect's right() is the last column inside, hence the + 1 for a half-open range. A block cut by
  // the picture's edge averages only its visible pixels.
  const auto columns = Runs(r.left(), r.right() + 1, area.left(), step);
  const auto rows = Runs(r.top(), r.bottom() + 1, area.top(), step);
  const TPixelRows pixels(out);
  // The unit of work is a whole band of blocks, so the second argument is a band's pixels rather
  // than a row's. A tiny block count makes the step huge, and the cap keeps the conversion to int
  // in range.
  ParallelRows(int(rows.size()), int(std::min(double(r.width()) * step, 1e9)), [&](int first, int last) {
    std::vector<std::uint64_t> sums(columns.size() * 4);
    for (int band = first; band < last; ++band) {
      const auto [y0, y1] = rows[std::size_t(band)];
      // The sums are reused from band to band and must start again from zero.
      std::fill(sums.begin(), sums.end(), 0);
      for (int y = y0; y < y1; ++y) {
        const QRgb* in = pixels[y];
        for (std::size_t b = 0; b < columns.size(); ++b)
          for (int x = columns[b].first; x < columns[b].second; ++x) {
            sums[b * 4] += std::uint64_t(qRed(in[x]));
            sums[b * 4 + 1] += std::uint64_t(qGreen(in[x]));
            sums[b * 4 + 2] += std::uint64_t(qBlue(in[x]));
            sums[b * 4 + 3] += std::uint64_t(qAlpha(in[x]));
          }
      }
      for (std::size_t b = 0; b < columns.size(); ++b) {
        const std::uint64_t n = std::uint64_t(columns[b].second - columns[b].first) * std::uint64_t(y1 - y0);
        // Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3. Each colour
        // sum is at most the alpha sum, so the mean stays a valid premultiplied pixel.
        const auto mean = [&](int c) { return int((sums[b * 4 + std::size_t(c)] + n / 2) / n); };
        const QRgb block = qRgba(mean(0), mean(1), mean(2), mean(3));
        // Writing in place is possible because the band has been summed completely by now and no
        // other band reads these rows.
        for (int y = y0; y < y1; ++y) std::fill(pixels[y] + columns[b].first, pixels[y] + columns[b].second, block);
      }
    }
  });
  return out;
}

QImage SharpenFilter(const QImage& source, double amount, int radius) {
  const QImage src = Premultiplied(source);
  // At radius 100 a sum reaches at most 201 * 201 * 255 = 10302255, which fits 32 bits and is
  // still exact as a float.
  const int w = src.width(), h = src.height(), r = std::clamp(radius, 1, 100);
  const float k = float(Finite(amount));
  QImage out = NewPicture(src.size());
  const TPixelRows rows(out);
  const auto line = [&](int y) { return reinterpret_cast<const QRgb*>(src.constScanLine(std::clamp(y, 0, h - 1))); };
  // Exact sums over the square, edges repeated: per band, the sums down each
  // column over the square's rows, then a running sum along the row.
  ParallelRows(h, w, [&](int first, int last) {
    std::vector<std::uint32_t> column(std::size_t(w) * 4, 0);
    const auto take = [&](int y, bool add) {
      const QRgb* in = line(y);
      for (int x = 0; x < w; ++x) {
        const QRgb p = in[x];
        const std::uint32_t v[4] = {std::uint32_t(qRed(p)), std::uint32_t(qGreen(p)), std::uint32_t(qBlue(p)),
                                    std::uint32_t(qAlpha(p))};
        // Subtraction relies on unsigned wraparound; a row leaves exactly what it added, so the
        // totals come out right.
        for (std::size_t c = 0; c < 4; ++c) column[std::size_t(x) * 4 + c] += add ? v[c] : 0u - v[c];
      }
    };
    // Clamped rows are counted repeatedly: at the top with r 2, row 0 is taken three times. The
    // later removal clamps the same way and so balances.
    for (int y = first - r; y <= first + r; ++y) take(y, true);
    for (int y = first; y < last; ++y) {
      const QRgb* in = line(y);
      QRgb* dst = rows[y];
      const auto col = [&](int x) { return &column[std::size_t(std::clamp(x, 0, w - 1)) * 4]; };
      std::uint32_t sum[4] = {};
      for (int x = -r; x <= r; ++x)
        for (std::size_t c = 0; c < 4; ++c) sum[c] += col(x)[c];
      for (int x = 0; x < w; ++x) {
        const QRgb p = in[x];
        const int a = qAlpha(p);
        // The neighbours' colour at this pixel's alpha; transparent
        // neighbours do not count.
        const float scale = sum[3] > 0 ? float(a) / float(sum[3]) : 0.0f;
        // An opaque pixel of 100 among opaque neighbours averaging 80, with k 0.5, becomes 100 +
        // 0.5 * 20 = 110.
        const auto ch = [&](int c, std::size_t i) {
          const float v = float(c) + k * (float(c) - float(sum[i]) * scale);
          return std::clamp(int(std::floor(v + 0.5f)), 0, a);
        };
        dst[x] = qRgba(ch(qRed(p), 0), ch(qGreen(p), 1), ch(qBlue(p), 2), a);
        const std::uint32_t* enter = col(x + r + 1);
        const std::uint32_t* leave = col(x - r);
        // Slides the square one column right for the next pixel; the sums come from src, so pixels
        // already written to out do not affect them.
        for (std::size_t c = 0; c < 4; ++c) sum[c] += enter[c] - leave[c];
      }
      // Moves the column sums down one row. The band's last row needs no move, as each band builds
      // its own starting sums.
      if (y + 1 < last) {
        take(y + r + 1, true);
        take(y - r, false);
      }
    }
  });
  return out;
}

QImage ToonFilter(const QImage& src, double levels) {
  // At least one step, so the division below is defined; fewer than two levels act as two.
  const double steps = std::max(1.0, Finite(levels) - 1);
  TCurve curve{};
  for (int c = 0; c < 256; ++c) {
    // With 3 levels there are 2 steps: 100 / 255 * 2 is 0.78, rounds to 1, and becomes 0.5, stored
    // as 128. A fractional level count can round past 1, which the limit below catches.
    const double level = std::round(c / 255.0 * steps) / steps;
    curve[std::size_t(c)] = std::uint8_t(std::clamp(std::lround(level * 255), 0L, 255L));
  }
  return ChannelCurve(src, curve);
}

QImage BandsFilter(const QImage& source, const QRect& area, double density, double intensity) {
  QImage out = Copy(source);
  const QRect r = area.intersected(out.rect());
  if (r.isEmpty()) return out;
  const double k = Finite(density), strength = Finite(intensity);
  const TPixelRows rows(out);
  ParallelRows(r.height(), r.width(), [&](int first, int last) {
    std::array<int, 256> add{};
    for (int y = r.top() + first; y < r.top() + last; ++y) {
      const double v = (y - area.top() + 0.5) / area.height();
      const double offset = strength * std::sin(k * v);
      // An offset to the plain colour must be scaled by alpha for premultiplied channels: 0.2 adds
      // 51 at alpha 255 but 20 at alpha 100. The offset is constant along a row, so one table per
      // row serves.
      for (int a = 0; a < 256; ++a) add[std::size_t(a)] = int(std::lround(offset * a));
      QRgb* row = rows[y];
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb p = row[x];
        const int a = qAlpha(p), d = add[std::size_t(a)];
        const auto ch = [&](int c) { return std::clamp(c + d, 0, a); };
        row[x] = qRgba(ch(qRed(p)), ch(qGreen(p)), ch(qBlue(p)), a);
      }
    }
  });
  return out;
}

QImage TilerFilter(const QImage& source, const QRect& area, double hTiles, double vTiles, double hOffset,
                   double vOffset) {
  QImage out = Copy(source);
  const QRect r = area.intersected(out.rect());
  if (r.isEmpty()) return out;
  // Up to a tile per pixel; more tiles than pixels would only alias.
  const auto count = [](double n, int length) { return std::clamp(Finite(n), 0.0, double(length)); };
  const double ch = count(hTiles, area.width()), cv = count(vTiles, area.height());
  // One tile: the object's picture shrunk once (enlarging needs no copy).
  const auto side = [](int length, double n) { return n > 1 ? std::max(1, int(std::lround(length / n))) : length; };
  const QSize tileSize(side(area.width(), ch), side(area.height(), cv));
  // The tile must be taken before the loop below overwrites out, which it would otherwise be
  // sampling.
  QImage tile = out.copy(area);  // what lies outside the picture comes in transparent
  if (tile.size() != tileSize)
    tile = tile.scaled(tileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Where each column and row of the object samples its tile.
  const auto sample = [](int i, int length, double n, double offset, int tileLength) {
    // Samples at pixel centres: column 30 of 100 with 4 tiles gives 1.22, so 0.22 of the way into
    // a 25 pixel tile, column 5. A count of 0 leaves only the offset, one sample for the whole
    // axis.
    const double t = (i + 0.5) / length * n + Finite(offset);
    // Taking off the floor wraps negative offsets too. A tiny negative t can round to exactly 1,
    // and the limit keeps that inside the tile.
    return std::min(tileLength - 1, int((t - std::floor(t)) * tileLength));
  };
  // Column and row choices are independent, so each is worked out once; both tables count from the
  // clipped rectangle's corner.
  std::vector<int> sx(std::size_t(r.width())), sy(std::size_t(r.height()));
  for (int x = r.left(); x <= r.right(); ++x)
    sx[std::size_t(x - r.left())] = sample(x - area.left(), area.width(), ch, hOffset, tile.width());
  for (int y = r.top(); y <= r.bottom(); ++y)
    sy[std::size_t(y - r.top())] = sample(y - area.top(), area.height(), cv, vOffset, tile.height());
  const TPixelRows rows(out);
  ParallelRows(r.height(), r.width(), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(tile.constScanLine(sy[std::size_t(y)]));
      QRgb* row = rows[r.top() + y] + r.left();
      for (int x = 0; x < r.width(); ++x) row[x] = in[sx[std::size_t(x)]];
    }
  });
  return out;
}

}  // namespace pix
