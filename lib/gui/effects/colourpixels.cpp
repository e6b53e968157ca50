#include "lib/gui/effects/colourpixels.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "lib/gui/effects/pixels.h"
#include "lib/gui/effects/simd.h"

namespace pix {

namespace {

// NaN as 0, so a value the class let through cannot poison a whole picture.
double Finite(double v) { return std::isfinite(v) ? v : 0; }

// Where the object's rectangle meets the picture.
QRect Inside(const QImage& img, const QRect& area) { return area.intersected(img.rect()); }

}  // namespace

QImage ColorKeyFilter(const QImage& src, QRgb key, double tolerance) {
  // |c * 255 / a - k| <= t * 255 without the division: |c * 255 - k * a| <=
  // t * 255 * a, whose left side is a whole number: at most the floor of
  // the right, one per alpha. The left is at most 255 * 255.
  const double t = std::max(0.0, Finite(tolerance)) * 255;
  std::array<std::int32_t, 256> limit{};
  for (int a = 0; a < 256; ++a) limit[std::size_t(a)] = std::int32_t(std::floor(std::min(t * a, 70000.0)));
  const std::int32_t kr = qRed(key), kg = qGreen(key), kb = qBlue(key);
  return MapPixels(src, [=](QRgb p) -> QRgb {
    const std::int32_t a = std::int32_t(p >> 24), l = limit[std::size_t(a)];
    const auto near = [&](std::int32_t c, std::int32_t k) { return std::abs(c * 255 - k * a) <= l; };
    // Without short cuts, so the compiler can vectorise it.
    const bool keyed = near(std::int32_t((p >> 16) & 255), kr) & near(std::int32_t((p >> 8) & 255), kg) &
                       near(std::int32_t(p & 255), kb);
    return keyed ? 0 : p;
  });
}

QImage MonochromeFilter(const QImage& src) { return ColorMatrixFilter(src, GreyMatrix()); }

QImage ContrastFilter(const QImage& src, double contrast, double brightness) {
  // Premultiplied: c' = k * c + (0.5 - 0.5 k + b) * a.
  const double k = Finite(contrast);
  TColorMatrix m;
  for (std::size_t i = 0; i < 3; ++i) {
    m.M[i] = {0, 0, 0};
    m.M[i][i] = k;
    m.Offset[i] = 0.5 - 0.5 * k + Finite(brightness);
  }
  return ColorMatrixFilter(src, m);
}

QImage HueFilter(const QImage& src, double hue) {
  // Rodrigues' rotation about (1, 1, 1) / sqrt(3).
  const double theta = Finite(hue) * std::numbers::pi;
  const double c = std::cos(theta), s = std::sin(theta) / std::numbers::sqrt3, third = (1 - c) / 3;
  const double d = c + third, minus = third - s, plus = third + s;
  TColorMatrix m;
  m.M = {{{d, minus, plus}, {plus, d, minus}, {minus, plus, d}}};
  return ColorMatrixFilter(src, m);
}

QImage InvertFilter(const QImage& src) {
  // Premultiplied: c' = a - c, exact; c <= a, so the three subtractions in
  // one word borrow nothing from each other.
  return MapPixels(src, [](QRgb p) {
    const QRgb a = p >> 24;
    return (p & 0xFF000000u) | (a * 0x010101u - (p & 0x00FFFFFFu));
  });
}

QImage SepiaFilter(const QImage& src, double amount) {
  constexpr double kSepia[3][3] = {{0.393, 0.769, 0.189}, {0.349, 0.686, 0.168}, {0.272, 0.534, 0.131}};
  const double t = std::clamp(Finite(amount), 0.0, 1.0);
  TColorMatrix m;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) m.M[i][j] = (i == j ? 1 - t : 0) + t * kSepia[i][j];
  return ColorMatrixFilter(src, m);
}

QImage FillRgbFilter(const QImage& src, QRgb colour) {
  // Each channel c * a / 255 rounded, as qPremultiply does, in arithmetic
  // the compiler vectorises (a table of 256 would be a gather a pixel).
  const std::uint32_t r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
  return MapPixels(src, [=](QRgb p) {
    const std::uint32_t a = p >> 24;
    const auto ch = [a](std::uint32_t c) {
      const std::uint32_t t = c * a;
      return (t + (t >> 8) + 128) >> 8;
    };
    return (a << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
  });
}

QImage FillFilter(const QImage& source, const QRect& area, QRgb colour) {
  const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QRect r = Inside(src, area);
  if (r.isEmpty()) return Copy(src);
  // One pass: each row copied around the area and filled inside it, so no
  // pixel is written twice.
  QImage out = NewPicture(src.size());
  if (out.isNull()) return out;
  const QRgb fill = qPremultiply(colour);
  const TConstRows from(src);
  const TPixelRows to(out);
  const int w = src.width();
  ParallelRows(src.height(), w, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      if (y < r.top() || y > r.bottom()) {
        std::copy_n(from[y], w, to[y]);
        continue;
      }
      std::copy_n(from[y], r.left(), to[y]);
      std::fill(to[y] + r.left(), to[y] + r.right() + 1, fill);
      std::copy(from[y] + r.right() + 1, from[y] + w, to[y] + r.right() + 1);
    }
  });
  return out;
}

namespace {

// Rows of MaskToAlphaFilter (see simd.h). Alpha becomes the grey g; the
// colour c / a is kept, so c' = c * g / a, rounded as simd::MulDivide
// rounds, one pixel at a time the same way.
struct TMaskKernel {
  struct TParams {};

  static void Pixels(const QRgb* in, QRgb* out, int from, int to, const TParams&) {
    for (int x = from; x < to; ++x) {
      const QRgb p = in[x];
      const std::uint32_t a = p >> 24;
      const std::uint32_t g = a == 0 ? 0 : std::uint32_t(Luma(p));
      const float inv = 1.0f / float(std::max(a, 1u));
      const auto ch = [&](std::uint32_t c) { return std::uint32_t(float(c * g + a / 2) * inv + simd::kDivideLift); };
      out[x] = (g << 24) | (ch((p >> 16) & 255) << 16) | (ch((p >> 8) & 255) << 8) | ch(p & 255);
    }
  }

#if PIX_SIMD
  template <class T, bool Stream>
  [[gnu::always_inline]] static int Vectors(const QRgb* in, QRgb* out, int x, int n, const TParams&) {
    using V = typename T::V;
    using F = typename T::F;
    // Luma's weights on the blue and red halves and the green and alpha
    // ones; 38470 does not fit a signed 16-bit coefficient, so green
    // counts as 65536 g - 27066 g.
    const V low = T::Splat(0x00FF00FFu), word = T::Splat(0xFFFFu), even = T::Splat(7471u | (19595u << 16)),
            odd = T::Splat(std::uint16_t(-27066)), half = T::Splat(32768u);
    const F one = T::SplatF(1);
    for (; x + T::kPixels <= n; x += T::kPixels) {
      const V p = T::Load(in + x);
      const V e = T::And(p, low), o = T::Srl16By8(p), a = T::Alpha(p);
      const V sum = T::Add32(T::Add32(T::Madd(e, even), T::Madd(o, odd)), T::Add32(T::Sll32By(o, 16), half));
      const V g = T::ZeroWhereZero(T::Srl32By(sum, 16), a);
      const F gf = T::Float(g), hf = T::Float(T::Srl32By(a, 1));
      const F inv = T::Div(one, T::Max(T::Float(a), one));
      const V br = T::Packs32(simd::MulDivide<T>(T::And(e, word), gf, hf, inv),
                              simd::MulDivide<T>(T::Srl32By(e, 16), gf, hf, inv));
      const V ga = T::Packs32(simd::MulDivide<T>(T::And(o, word), gf, hf, inv), g);
      T::template Store<Stream>(out + x, T::Interleave(T::Packus16(br, ga)));
    }
    return x;
  }
#endif
};

}  // namespace

QImage MaskToAlphaFilter(const QImage& src) { return simd::MapKernel<TMaskKernel>(src, {}); }

QImage NormalBlendFilter(const QImage& source, const QImage& target, const QRect& area) {
  if (target.isNull() || area.isEmpty()) return source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out = Copy(source);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (target.size() == area.size()) p.drawImage(area.topLeft(), target);
  else p.drawImage(area, target);
  return out;
}

QImage BloomFilter(const QImage& source, const TBloom& b, double spread, bool gloom) {
  constexpr double kThreshold = 0.25;
  const QImage base = gloom ? InvertFilter(source) : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  TColorMatrix bright;
  for (std::size_t i = 0; i < 3; ++i) {
    bright.M[i] = {0, 0, 0};
    bright.M[i][i] = 1 / (1 - kThreshold);
    bright.Offset[i] = -kThreshold / (1 - kThreshold);
  }
  const QImage glow = GaussianBlur(ColorMatrixFilter(base, bright), std::max(0.0, Finite(spread)));
  const float bloomSat = float(Finite(b.Saturation)), baseSat = float(Finite(b.BaseSaturation));
  const float bloomGain = float(Finite(b.Intensity)) / 255, baseGain = float(Finite(b.BaseIntensity));
  const auto* lit = reinterpret_cast<const QRgb*>(glow.constBits());
  const qsizetype stride = glow.bytesPerLine() / qsizetype(sizeof(QRgb));
  const QImage out = MapPixelsAt(base, [&](int x, int y, QRgb p) {
    const QRgb q = lit[qsizetype(y) * stride + x];
    const int a = qAlpha(p);
    const float grey = float(Luma(p)), glowGrey = float(Luma(q));
    // The bloom is light (0..1) over whatever the pixel covers; the base is
    // premultiplied, so the screen adds bloom * alpha.
    const auto mix = [&](int c, int l) {
      const float bloom = std::clamp((glowGrey + (float(l) - glowGrey) * bloomSat) * bloomGain, 0.0f, 1.0f);
      const float under = (grey + (float(c) - grey) * baseSat) * baseGain;
      return std::clamp(int(under * (1 - bloom) + bloom * float(a) + 0.5f), 0, a);
    };
    return qRgba(mix(qRed(p), qRed(q)), mix(qGreen(p), qGreen(q)), mix(qBlue(p), qBlue(q)), a);
  });
  return gloom ? InvertFilter(out) : out;
}

}  // namespace pix
