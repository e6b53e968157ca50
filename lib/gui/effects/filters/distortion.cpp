/*
 * Works out where each pixel of a moved picture takes its colour from and leaves the sampling to
 * pix::Remap. For distortions about a centre, TCentreMap runs the step function once into tables
 * over distance, which From and Row then interpolate for each pixel. AboutCentre joins that map,
 * the remap and an optional lighting pass. ByMatrix and HalvingBlur feed the same remap from a
 * matrix or from a caller's pairs of points.
 */
#include "lib/gui/effects/filters/distortion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "lib/gui/effects/simd.h"


namespace distort {

QRectF ParentRect(const TEffectContext& where) {
  // The origin is already in picture pixels; only the size is in the parent's units and needs
  // scaling.
  return {QPointF(where.Origin), where.Size * where.Scale};
}

QVector<TEffectKey> CentreKeys(int x, int y, TSetRule rule, double lo, double hi) {
  return effects::Rows({effects::Prop("_centerx", x, rule, lo, hi), effects::Prop("_centery", y, rule, lo, hi)});
}

namespace {

// One row of Light(), in a loop the compiler vectorises.
PIX_VECTOR_CLONES void LightRow(QRgb* __restrict row, const float* __restrict light, int n) {
  for (int x = 0; x < n; ++x) {
    const QRgb p = row[x];
    const std::int32_t a = std::int32_t(p >> 24);
    const float l = light[x];
    const auto c = [&](int shift) {
      // Adding a half rounds to nearest. The clamp below holds the colour within its alpha, as
      // premultiplied pixels require: colour 100 at light 1.5 gives 150, cut to 128 when alpha is
      // 128.
      const std::int32_t v = std::int32_t(float((p >> shift) & 255) * l + 0.5f);
      return std::uint32_t(std::min(std::max(v, 0), a)) << shift;
    };
    row[x] = (p & 0xFF000000u) | c(16) | c(8) | c(0);
  }
}

// Multiplies the colour of every pixel by its light (alpha kept).
void Light(QImage& picture, const float* light) {
  const int w = picture.width();
  const pix::TPixelRows rows(picture);
  pix::ParallelRows(picture.height(), w, [&](int first, int last) {
    // The light table is packed at w floats a row, the layout AboutCentre fills.
    for (int y = first; y < last; ++y) LightRow(rows[y], light + std::size_t(y) * std::size_t(w), w);
  });
}

}  // namespace

TCentreMap::TCentreMap(QSize size, const TEffectContext& where, double cx, double cy, double aspect,
                       const std::function<TStep(double d)>& step) {
  const QRectF r = ParentRect(where);
  // Written as a negation so that NaN is refused too. Returning here leaves the tables empty,
  // which Moves() reports; From and Row must not be called then, as they count on at least two
  // entries.
  if (!(r.width() > 0 && r.height() > 0 && aspect > 0) || size.isEmpty()) return;
  FW = r.width();
  FH = r.height();
  FAspect = aspect;
  FOx = r.left() + cx * FW;  // the centre in pixels
  FOy = r.top() + cy * FH;
  const auto distance = [&](double px, double py) { return std::hypot((px - FOx) / FW * aspect, (py - FOy) / FH); };
  // Distance from a point is greatest at a corner of a rectangle, so the four corners bound every
  // distance the table must cover.
  const double far = std::max({distance(0, 0), distance(size.width(), 0), distance(0, size.height()),
                               distance(size.width(), size.height())});
  // The table's spacing, a sixteenth of a pixel's distance, widened for a
  // centre far outside the picture so the table stays small.
  FSpacing = std::max(1 / (16 * FH), far / (1 << 18));
  // One extra entry makes up for the truncation and one is the upper neighbour that interpolation
  // reads. For a 200 by 200 picture filled by its parent, with a middle centre and aspect 1, far
  // is about 0.707 and the spacing 1/3200, giving 2264 entries.
  const std::size_t entries = std::size_t(far / FSpacing) + 2;
  FTurns.resize(2 * entries);
  FLight.resize(entries);
  // A step with a power or a turn costs as much as a few dozen pixels, and
  // there are thousands: shared out like rows of that width.
  constexpr int kStepCost = 64;
  pix::ParallelRows(int(entries), kStepCost, [&](int first, int last) {
    // The tables are sized beforehand and each entry is written by one thread, so no lock is
    // needed.
    for (std::size_t i = std::size_t(first); i < std::size_t(last); ++i) {
      const TStep s = step(double(i) * FSpacing);
      FTurns[2 * i] = s.Scale * std::cos(s.Turn);
      FTurns[2 * i + 1] = s.Scale * std::sin(s.Turn);
      FLight[i] = float(s.Light);
    }
  });
}

QPointF TCentreMap::From(double px, double py, float* light) const {
  const double qx = (px - FOx) / FW * FAspect, qy = (py - FOy) / FH;
  const std::size_t entries = FTurns.size() / 2;
  // A point beyond the picture's corners takes the farthest step instead of reading past the
  // table.
  const double f = std::min(std::sqrt(qx * qx + qy * qy) / FSpacing, double(entries - 1));
  // The index stops one short of the end so that entry i + 1 exists; at the very end t becomes 1,
  // which gives the last entry.
  const std::size_t i = std::min(std::size_t(f), entries - 2);
  const double t = f - double(i);
  const double* a = FTurns.data() + 2 * i;
  const double c = a[0] + (a[2] - a[0]) * t, n = a[1] + (a[3] - a[1]) * t;
  if (light) *light = FLight[i] + (FLight[i + 1] - FLight[i]) * float(t);
  // The turn is applied in stretched space, where the rings are circles, and only then is x
  // divided by the aspect. With y downwards a positive turn is clockwise: a quarter turn takes (1,
  // 0) to (0, 1), below the centre.
  return {FOx + (qx * c - qy * n) / FAspect * FW, FOy + (qx * n + qy * c) * FH};
}

namespace {

// The row loop of TCentreMap::Row on plain values, for the pixels [k0, n).
void CentreRow(double qy, double firstX, int k0, int n, double kx, double invSpacing, double last,
               const double* __restrict turns, const float* __restrict lights, double ox, double oy, double backX,
               double backY, double* __restrict out, float* __restrict light) {
  // Starting at k0 lets the AVX2 version hand over its leftover pixels. The index fits 32 bits
  // because the constructor holds the table to about 2^18 entries.
  for (int k = k0; k < n; ++k) {
    const double qx = (firstX + k) * kx;
    const double f = std::min(std::sqrt(qx * qx + qy * qy) * invSpacing, last);
    const std::int32_t i = std::min(std::int32_t(f), std::int32_t(last) - 1);
    const double t = f - double(i);
    const double* a = turns + 2 * i;
    const double cc = a[0] + (a[2] - a[0]) * t, nn = a[1] + (a[3] - a[1]) * t;
    out[2 * k] = ox + (qx * cc - qy * nn) * backX;
    out[2 * k + 1] = oy + (qx * nn + qy * cc) * backY;
    if (light) light[k] = lights[i] + (lights[i + 1] - lights[i]) * float(t);
  }
}

#if PIX_SIMD
// The two neighbouring steps of four pixels, from `at` in a table of
// (cosine, sine) pairs: the cosine parts of the first and of the second
// steps and the sine parts, each as a vector of four.
PIX_SIMD_AVX2_INLINE void Steps(const double* turns, const std::int32_t* at,
                                                                  __m256d& c0, __m256d& c1, __m256d& s0,
                                                                  __m256d& s1) {
  // Each load holds cosine and sine of step i, then of step i + 1. Unpacking separates cosines
  // from sines within each half; the permutes then join the low halves (0x20) as first steps and
  // the high halves (0x31) as second steps.
  const __m256d p0 = _mm256_loadu_pd(turns + 2 * at[0]), p1 = _mm256_loadu_pd(turns + 2 * at[1]);
  const __m256d p2 = _mm256_loadu_pd(turns + 2 * at[2]), p3 = _mm256_loadu_pd(turns + 2 * at[3]);
  const __m256d ca = _mm256_unpacklo_pd(p0, p1), sa = _mm256_unpackhi_pd(p0, p1);
  const __m256d cb = _mm256_unpacklo_pd(p2, p3), sb = _mm256_unpackhi_pd(p2, p3);
  c0 = _mm256_permute2f128_pd(ca, cb, 0x20);
  c1 = _mm256_permute2f128_pd(ca, cb, 0x31);
  s0 = _mm256_permute2f128_pd(sa, sb, 0x20);
  s1 = _mm256_permute2f128_pd(sa, sb, 0x31);
}

// CentreRow four pixels at a time: the same operations in
// the same order (no fused multiply-add is enabled here), so the same
// points to the last bit.
PIX_SIMD_AVX2 void CentreRowAvx2(double qy, double firstX, int n, double kx, double invSpacing,
                                                    double last, const double* turns, const float* lights, double ox,
                                                    double oy, double backX, double backY, double* out,
                                                    float* light) {
  const __m256d vqy = _mm256_set1_pd(qy), qy2 = _mm256_set1_pd(qy * qy), vkx = _mm256_set1_pd(kx);
  const __m256d vinv = _mm256_set1_pd(invSpacing), vlast = _mm256_set1_pd(last);
  const __m128i lastEntry = _mm_set1_epi32(std::int32_t(last) - 1);
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    const __m256d qx = _mm256_mul_pd(
        _mm256_add_pd(_mm256_set1_pd(firstX), _mm256_setr_pd(double(k), double(k + 1), double(k + 2), double(k + 3))),
        vkx);
    const __m256d f = _mm256_min_pd(
        _mm256_mul_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(qx, qx), qy2)), vinv), vlast);
    // Truncation matches the plain loop's integer cast, as f is not negative.
    const __m128i i = _mm_min_epi32(_mm256_cvttpd_epi32(f), lastEntry);
    const __m256d t = _mm256_sub_pd(f, _mm256_cvtepi32_pd(i));
    alignas(16) std::int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), i);
    __m256d c0, c1, s0, s1;
    Steps(turns, at, c0, c1, s0, s1);
    const __m256d cc = _mm256_add_pd(c0, _mm256_mul_pd(_mm256_sub_pd(c1, c0), t));
    const __m256d nn = _mm256_add_pd(s0, _mm256_mul_pd(_mm256_sub_pd(s1, s0), t));
    const __m256d x = _mm256_add_pd(
        _mm256_set1_pd(ox), _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(qx, cc), _mm256_mul_pd(vqy, nn)),
                                          _mm256_set1_pd(backX)));
    const __m256d y = _mm256_add_pd(
        _mm256_set1_pd(oy), _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(qx, nn), _mm256_mul_pd(vqy, cc)),
                                          _mm256_set1_pd(backY)));
    if (light) {
      const __m128 l0 = _mm_setr_ps(lights[at[0]], lights[at[1]], lights[at[2]], lights[at[3]]);
      const __m128 l1 = _mm_setr_ps(lights[at[0] + 1], lights[at[1] + 1], lights[at[2] + 1], lights[at[3] + 1]);
      _mm_storeu_ps(light + k, _mm_add_ps(l0, _mm_mul_ps(_mm_sub_ps(l1, l0), _mm256_cvtpd_ps(t))));
    }
    // Unpacking works within halves, giving x0 y0 x2 y2 and x1 y1 x3 y3; the permutes put the
    // points back in pixel order.
    const __m256d lo = _mm256_unpacklo_pd(x, y), hi = _mm256_unpackhi_pd(x, y);
    _mm256_storeu_pd(out + 2 * k, _mm256_permute2f128_pd(lo, hi, 0x20));
    _mm256_storeu_pd(out + 2 * k + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
  }
  // The plain loop finishes the last zero to three pixels, or a whole row shorter than four.
  CentreRow(qy, firstX, k, n, kx, invSpacing, last, turns, lights, ox, oy, backX, backY, out, light);
}
#endif

}  // namespace

void TCentreMap::Row(int y, int x0, int x1, QPointF* points, float* lights) const {
  if (x1 <= x0) return;
  // QPointF is two doubles, x then y.
  static_assert(sizeof(QPointF) == 2 * sizeof(double));
  // The half moves to the pixel's centre. Row multiplies by factors taken once a row where From
  // divides, so the two may differ in the last bits.
  const double qy = (y + 0.5 - FOy) / FH, firstX = x0 + 0.5 - FOx, kx = FAspect / FW,
               last = double(FTurns.size() / 2 - 1);
  auto* out = reinterpret_cast<double*>(points);
#if PIX_SIMD
  if (pix::simd::VectorLevel() >= 2)
    return CentreRowAvx2(qy, firstX, x1 - x0, kx, 1 / FSpacing, last, FTurns.data(), FLight.data(), FOx, FOy,
                         FW / FAspect, FH, out, lights);
#endif
  CentreRow(qy, firstX, 0, x1 - x0, kx, 1 / FSpacing, last, FTurns.data(), FLight.data(), FOx, FOy, FW / FAspect,
            FH, out, lights);
}

QImage AboutCentre(const QImage& picture, const TEffectContext& where, double cx, double cy, double aspect,
                   const std::function<TStep(double)>& step, bool lit) {
  const TCentreMap map(picture.size(), where, cx, cy, aspect, step);
  // Besides saving work, this keeps Row away from empty tables.
  if (!map.Moves()) return picture;
  const int width = picture.width();
  const std::shared_ptr<float[]> light =
      lit ? pix::Scratch<float>(std::size_t(width) * std::size_t(picture.height())) : nullptr;
  // Row stores each pixel's light while finding its source point, in that row's own slice. The
  // light belongs to the destination pixel, so it is applied after the sampling.
  QImage out = pix::Remap(picture, [&](int y, QPointF* points) {
    map.Row(y, 0, width, points, light ? light.get() + std::size_t(y) * std::size_t(width) : nullptr);
  });
  if (light) Light(out, light.get());
  return out;
}

QImage ByMatrix(const QImage& picture, const QTransform& m) {
  constexpr double kNowhere = std::numeric_limits<double>::quiet_NaN();
  // A picture turned or shrunk shows what lies around it: transparency.
  const int width = picture.width();
  return pix::Remap(
      picture,
      [&](int y, QPointF* out) {
        const double py = y + 0.5;
        for (int x = 0; x < width; ++x) {
          const double px = x + 0.5;
          const double w = m.m13() * px + m.m23() * py + m.m33();
          // QTransform multiplies row vectors, hence m11, m21 and m31 for x. An affine matrix has
          // w = 1; the threshold also keeps a w near zero from being divided by.
          out[x] = w > 1e-12 ? QPointF((m.m11() * px + m.m21() * py + m.m31()) / w,
                                       (m.m12() * px + m.m22() * py + m.m32()) / w)
                             : QPointF(kNowhere, kNowhere);
        }
      },
      1, pix::TOutside::Transparent);
}

QImage HalvingBlur(const QImage& picture, double reach, const TPairMap& pair) {
  // Reach 10 spans 20 pixels, so 5 rounds give 32 points. The small subtraction stops rounding
  // error from adding a round at exact powers of two: reach 8 needs 4. The cap of 10 rounds means
  // points lie more than a pixel apart once the reach passes 512.
  const int rounds = reach > 1 ? std::min(10, int(std::ceil(std::log2(2 * reach) - 1e-6))) : 1;
  QImage out = picture;
  double step = 1;
  for (int j = 1; j <= rounds; ++j) {
    step /= 2;
    // Each round samples the previous result, doubling the points: offsets of a half, then a
    // quarter, leave means at -3/4, -1/4, 1/4 and 3/4 of the path.
    out = pix::Remap(out, [&](int y, QPointF* points) { pair(step, y, points); }, 2);
  }
  return out;
}

int Overreach(const QPolygonF& figure, QSizeF size) {
  double reach = 0;
  // Keeps the largest overshoot past any side: for size 100 by 50, a corner at (-3.2, 55.4) gives
  // 5.4, returned as 6.
  for (const QPointF& p : figure)
    reach = std::max({reach, -p.x(), -p.y(), p.x() - size.width(), p.y() - size.height()});
  // Far corners (a perspective pulled to 65535) would make pictures of
  // gigabytes: what lies beyond this is not drawn.
  return int(std::ceil(std::min(reach, 2048.0)));
}

}  // namespace distort
