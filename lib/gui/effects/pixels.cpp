#include "lib/gui/effects/pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace pix {

namespace {

// Below this many pixels a picture is worked on in one piece: starting
// threads would cost more than it saves.
constexpr long kParallelPixels = 1L << 16;

QImage Prepared(const QImage& src) {
  if (src.format() == QImage::Format_Alpha8 || src.format() == QImage::Format_ARGB32_Premultiplied) return src;
  return src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int BytesPerPixel(const QImage& img) { return img.format() == QImage::Format_Alpha8 ? 1 : 4; }

// sum / d rounded, by a multiply: d is odd, so there are no ties.
struct TDivider {
  explicit TDivider(std::uint32_t d) : Mul(((std::uint64_t(1) << 32) + d / 2) / d) {}
  std::uint8_t operator()(std::uint32_t sum) const {
    return std::uint8_t((std::uint64_t(sum) * Mul + (std::uint64_t(1) << 31)) >> 32);
  }
  std::uint64_t Mul;
};

template <int B>
void BoxRow(const std::uint8_t* in, std::uint8_t* out, int w, int r, const TDivider& div) {
  std::uint32_t sum[B] = {};
  for (int x = 0; x <= std::min(r, w - 1); ++x)
    for (int c = 0; c < B; ++c) sum[c] += in[x * B + c];
  for (int x = 0; x < w; ++x) {
    for (int c = 0; c < B; ++c) out[x * B + c] = div(sum[c]);
    const int add = x + r + 1, sub = x - r;
    if (add < w)
      for (int c = 0; c < B; ++c) sum[c] += in[add * B + c];
    if (sub >= 0)
      for (int c = 0; c < B; ++c) sum[c] -= in[sub * B + c];
  }
}

// The columns [x0, x1) of one vertical pass, row by row so memory is read
// in order.
template <int B>
void BoxColumns(const QImage& src, QImage& dst, int x0, int x1, int r, const TDivider& div) {
  const int h = src.height();
  const int n = (x1 - x0) * B;
  std::vector<std::uint32_t> sum(std::size_t(n), 0);
  auto row = [&](int y) { return src.constScanLine(y) + x0 * B; };
  for (int y = 0; y <= std::min(r, h - 1); ++y) {
    const std::uint8_t* in = row(y);
    for (int i = 0; i < n; ++i) sum[std::size_t(i)] += in[i];
  }
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = dst.scanLine(y) + x0 * B;
    for (int i = 0; i < n; ++i) out[i] = div(sum[std::size_t(i)]);
    if (y + r + 1 < h) {
      const std::uint8_t* in = row(y + r + 1);
      for (int i = 0; i < n; ++i) sum[std::size_t(i)] += in[i];
    }
    if (y - r >= 0) {
      const std::uint8_t* in = row(y - r);
      for (int i = 0; i < n; ++i) sum[std::size_t(i)] -= in[i];
    }
  }
}

}  // namespace

void ParallelRows(int rows, int width, const std::function<void(int, int)>& body) {
  if (rows <= 0) return;
  const long pixels = long(rows) * std::max(1, width);
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  const int bands = std::min({cores, rows, int(pixels / kParallelPixels) + 1});
  if (bands <= 1) {
    body(0, rows);
    return;
  }
  const int per = (rows + bands - 1) / bands;
  // A failure in a band reaches the caller, never the thread's end.
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(bands));
  auto band = [&](int b) {
    try {
      body(b * per, std::min(rows, (b + 1) * per));
    } catch (...) {
      failures[std::size_t(b)] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(std::size_t(bands - 1));
  int b = 1;
  try {
    for (; b < bands && b * per < rows; ++b) workers.emplace_back(band, b);
  } catch (const std::system_error&) {
    // No thread to be had: the rest runs here.
    for (int rest = b; rest < bands && rest * per < rows; ++rest) band(rest);
  }
  band(0);
  for (std::thread& t : workers) t.join();
  for (const std::exception_ptr& e : failures)
    if (e) std::rethrow_exception(e);
}

std::array<int, 3> GaussBoxes(double sigma) {
  if (!(sigma > 0)) return {0, 0, 0};
  sigma = std::min(sigma, 1000.0);
  // Three boxes of widths wl or wl + 2 whose variances add up to sigma^2.
  const double s2 = sigma * sigma;
  int wl = int(std::floor(std::sqrt(4 * s2 + 1)));
  if (wl % 2 == 0) --wl;
  const int m = int(std::lround((12 * s2 - 3.0 * wl * wl - 12.0 * wl - 9) / (-4.0 * wl - 4)));
  std::array<int, 3> radii{};
  for (int i = 0; i < 3; ++i) radii[std::size_t(i)] = ((i < m ? wl : wl + 2) - 1) / 2;
  return radii;
}

int BlurReach(double sigma) {
  const auto r = GaussBoxes(sigma);
  return r[0] + r[1] + r[2];
}

QImage BoxPassH(const QImage& source, int r) {
  const QImage src = Prepared(source);
  if (r <= 0 || src.isNull()) return src;
  QImage dst(src.size(), src.format());
  const int w = src.width(), bpp = BytesPerPixel(src);
  const TDivider div(std::uint32_t(2 * r + 1));
  ParallelRows(src.height(), w, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      if (bpp == 1) BoxRow<1>(src.constScanLine(y), dst.scanLine(y), w, r, div);
      else BoxRow<4>(src.constScanLine(y), dst.scanLine(y), w, r, div);
    }
  });
  return dst;
}

QImage BoxPassV(const QImage& source, int r) {
  const QImage src = Prepared(source);
  if (r <= 0 || src.isNull()) return src;
  QImage dst(src.size(), src.format());
  const int bpp = BytesPerPixel(src);
  const TDivider div(std::uint32_t(2 * r + 1));
  ParallelRows(src.width(), src.height(), [&](int first, int last) {
    if (bpp == 1) BoxColumns<1>(src, dst, first, last, r, div);
    else BoxColumns<4>(src, dst, first, last, r, div);
  });
  return dst;
}

QImage GaussianBlur(const QImage& src, double sigma) {
  const QImage img = Prepared(src);
  const auto radii = GaussBoxes(sigma);
  if (radii == std::array<int, 3>{0, 0, 0} || img.isNull()) return img;
  // The three passes of a direction run in one go per band of rows or
  // columns, so each band stays in its core's cache.
  const int w = img.width(), h = img.height(), bpp = BytesPerPixel(img);
  const std::array<TDivider, 3> div{TDivider(std::uint32_t(2 * radii[0] + 1)),
                                    TDivider(std::uint32_t(2 * radii[1] + 1)),
                                    TDivider(std::uint32_t(2 * radii[2] + 1))};
  QImage across(img.size(), img.format());
  ParallelRows(h, w, [&](int first, int last) {
    std::vector<std::uint8_t> a(std::size_t(w * bpp)), b(std::size_t(w * bpp));
    const auto row = bpp == 1 ? &BoxRow<1> : &BoxRow<4>;
    for (int y = first; y < last; ++y) {
      row(img.constScanLine(y), a.data(), w, radii[0], div[0]);
      row(a.data(), b.data(), w, radii[1], div[1]);
      row(b.data(), across.scanLine(y), w, radii[2], div[2]);
    }
  });
  QImage a(img.size(), img.format()), b(img.size(), img.format()), out(img.size(), img.format());
  ParallelRows(w, h, [&](int first, int last) {
    const auto columns = bpp == 1 ? &BoxColumns<1> : &BoxColumns<4>;
    columns(across, a, first, last, radii[0], div[0]);
    columns(a, b, first, last, radii[1], div[1]);
    columns(b, out, first, last, radii[2], div[2]);
  });
  return out;
}

QImage AlphaMask(const QImage& source, QPoint offset) {
  const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage mask(src.size(), QImage::Format_Alpha8);
  mask.fill(0);
  const int w = src.width(), h = src.height();
  ParallelRows(h, w, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const int sy = y - offset.y();
      if (sy < 0 || sy >= h) continue;
      const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
      uchar* out = mask.scanLine(y);
      const int x0 = std::max(0, offset.x()), x1 = std::min(w, w + offset.x());
      for (int x = x0; x < x1; ++x) out[x] = uchar(qAlpha(in[x - offset.x()]));
    }
  });
  return mask;
}

QImage TintUnder(const QImage& mask, QRgb colour, float opacity, const QImage& overSource) {
  const QImage over = Prepared(overSource);
  QImage out(over.size(), QImage::Format_ARGB32_Premultiplied);
  if (!std::isfinite(opacity)) opacity = 0;
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  // The premultiplied tint for every mask level.
  std::array<std::array<std::uint32_t, 4>, 256> lut{};
  for (int m = 0; m < 256; ++m) {
    const double a = qAlpha(colour) * double(opacity) * m / 255.0;
    const auto ch = [&](int v) { return std::uint32_t(std::lround(v * a / 255.0)); };
    lut[std::size_t(m)] = {std::uint32_t(std::lround(a)), ch(qRed(colour)), ch(qGreen(colour)), ch(qBlue(colour))};
  }
  const int w = over.width(), h = over.height();
  ParallelRows(h, w, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const uchar* m = mask.constScanLine(y);
      const auto* src = reinterpret_cast<const QRgb*>(over.constScanLine(y));
      auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const auto& t = lut[m[x]];
        const QRgb s = src[x];
        const std::uint32_t keep = 255 - std::uint32_t(qAlpha(s));
        const auto mix = [&](int top, std::uint32_t under) { return top + int((under * keep + 127) / 255); };
        dst[x] = qRgba(mix(qRed(s), t[1]), mix(qGreen(s), t[2]), mix(qBlue(s), t[3]), mix(qAlpha(s), t[0]));
      }
    }
  });
  return out;
}

QImage BlurFilter(const QImage& src, double sigma) { return GaussianBlur(src, sigma); }

QImage GlowFilter(const QImage& src, double sigma, QRgb colour, float opacity) {
  // The spread alpha at twice its strength: at the edge of an opaque shape
  // the glow starts at full strength instead of half.
  QImage mask = GaussianBlur(AlphaMask(src), sigma);
  ParallelRows(mask.height(), mask.width(), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      uchar* m = mask.scanLine(y);
      for (int x = 0; x < mask.width(); ++x) m[x] = uchar(std::min(255, 2 * m[x]));
    }
  });
  return TintUnder(mask, colour, opacity, src);
}

QImage ShadowFilter(const QImage& src, double sigma, QPoint offset, QRgb colour, float opacity) {
  return TintUnder(GaussianBlur(AlphaMask(src, offset), sigma), colour, opacity, src);
}

}  // namespace pix
