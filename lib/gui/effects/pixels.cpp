#include "lib/gui/effects/pixels.h"

#include "lib/gui/effects/simd.h"

#include "core/cpus.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <cstdint>
#include <climits>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pix {

namespace {

// Below this much work (pixels, or samples) a picture is worked on in one
// piece on the calling thread: waking threads would cost more CPU time than
// it saves (a window-sized picture under an animated effect stays on one).
constexpr long kParallelPixels = 1L << 19;
// The least work of a band once the pool shares a picture out: more bands
// than threads even out threads that run late on a busy machine.
constexpr long kBandPixels = 1L << 16;

std::atomic<int> gThreadLimit{0};

QImage Prepared(const QImage& src) {
  if (src.format() == QImage::Format_Alpha8 || src.format() == QImage::Format_ARGB32_Premultiplied) return src;
  return src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int BytesPerPixel(const QImage& img) { return img.format() == QImage::Format_Alpha8 ? 1 : 4; }

// sum / d rounded, by a multiply in single precision, which compilers turn
// into vector code. It is exact: the mean is at most 255, so the product is
// off by under 255 * 2^-23, while d is odd, so a mean lies at least 1 / 2d
// from a half (no ties) and d stays far below the 16000 where the two meet.
struct TDivider {
  explicit TDivider(std::uint32_t d) : Inv(1.0f / float(d)) {}
  std::uint8_t operator()(std::uint32_t sum) const { return std::uint8_t(float(sum) * Inv + 0.5f); }
  float Inv;
};

#if defined(__SSE2__)
// N rows of four-channel pixels at once, each row's four sums in one vector
// register: the rows' running sums are independent, so the processor works
// on them side by side.
template <int N>
void BoxRows4(const std::uint8_t* const* in, std::uint8_t* const* out, int w, int r, const TDivider& div) {
  const __m128i zero = _mm_setzero_si128();
  const auto load = [&](int k, int x) {
    std::int32_t p;
    std::memcpy(&p, in[k] + x * 4, 4);
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(p), zero), zero);
  };
  const __m128 inv = _mm_set1_ps(div.Inv), half = _mm_set1_ps(0.5f);
  __m128i sum[N];
  for (int k = 0; k < N; ++k) {
    sum[k] = zero;
    for (int x = 0; x <= std::min(r, w - 1); ++x) sum[k] = _mm_add_epi32(sum[k], load(k, x));
  }
  for (int x = 0; x < w; ++x) {
    const bool enter = x + r + 1 < w, leave = x - r >= 0;
    for (int k = 0; k < N; ++k) {
      __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sum[k]), inv), half));
      q = _mm_packus_epi16(_mm_packs_epi32(q, q), zero);
      const std::int32_t p = _mm_cvtsi128_si32(q);
      std::memcpy(out[k] + x * 4, &p, 4);
      if (enter) sum[k] = _mm_add_epi32(sum[k], load(k, x + r + 1));
      if (leave) sum[k] = _mm_sub_epi32(sum[k], load(k, x - r));
    }
  }
}
#endif

// N rows of a horizontal pass: in[k] to out[k].
template <int B, int N>
void BoxRows(const std::uint8_t* const* in, std::uint8_t* const* out, int w, int r, const TDivider& div) {
#if defined(__SSE2__)
  if constexpr (B == 4) return BoxRows4<N>(in, out, w, r, div);
#endif
  for (int k = 0; k < N; ++k) {
    std::uint32_t sum[B] = {};
    for (int x = 0; x <= std::min(r, w - 1); ++x)
      for (int c = 0; c < B; ++c) sum[c] += in[k][x * B + c];
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < B; ++c) out[k][x * B + c] = div(sum[c]);
      const int add = x + r + 1, sub = x - r;
      if (add < w)
        for (int c = 0; c < B; ++c) sum[c] += in[k][add * B + c];
      if (sub >= 0)
        for (int c = 0; c < B; ++c) sum[c] -= in[k][sub * B + c];
    }
  }
}

// Rows [first, last) through horizontal passes of the given radii, from
// `rowIn(y)` to `rowOut(y)`, four rows at a time.
template <int B>
void HorizontalPasses(int first, int last, int w, const std::vector<int>& radii, const std::vector<TDivider>& divs,
                      const std::function<const std::uint8_t*(int)>& rowIn,
                      const std::function<std::uint8_t*(int)>& rowOut) {
  constexpr int kRows = 4;
  const std::size_t bytes = std::size_t(w) * B;
  std::vector<std::uint8_t> scratch(2 * kRows * bytes);
  const auto run = [&]<int N>(int y) {
    const std::uint8_t* in[N];
    std::uint8_t* out[N];
    for (int k = 0; k < N; ++k) in[k] = rowIn(y + k);
    for (std::size_t p = 0; p < radii.size(); ++p) {
      for (int k = 0; k < N; ++k)
        out[k] = p + 1 == radii.size() ? rowOut(y + k) : scratch.data() + ((p % 2) * kRows + std::size_t(k)) * bytes;
      BoxRows<B, N>(in, out, w, radii[p], divs[p]);
      for (int k = 0; k < N; ++k) in[k] = out[k];
    }
  };
  int y = first;
  for (; y + kRows <= last; y += kRows) run.template operator()<kRows>(y);
  for (; y < last; ++y) run.template operator()<1>(y);
}

// One row of a vertical pass: the means out, then the row entering the
// window in and the one leaving it out, in one sweep the compiler vectorises.
template <bool Enter, bool Leave>
void ColumnStep(std::uint8_t* __restrict out, std::uint32_t* __restrict sum, const std::uint8_t* __restrict enter,
                const std::uint8_t* __restrict leave, int n, const TDivider& div) {
  for (int i = 0; i < n; ++i) {
    out[i] = div(sum[i]);
    if constexpr (Enter) sum[i] += enter[i];
    if constexpr (Leave) sum[i] -= leave[i];
  }
}

// One vertical pass over `n` bytes of columns (the band's), row by row so
// memory is read in order, from rows `srcStride` apart to rows `dstStride`
// apart.
void BoxColumns(const std::uint8_t* src, qsizetype srcStride, std::uint8_t* dst, qsizetype dstStride, int h, int n,
                int r, const TDivider& div) {
  std::vector<std::uint32_t> sums(std::size_t(n), 0);
  std::uint32_t* sum = sums.data();
  auto row = [&](int y) { return src + qsizetype(y) * srcStride; };
  for (int y = 0; y <= std::min(r, h - 1); ++y) {
    const std::uint8_t* in = row(y);
    for (int i = 0; i < n; ++i) sum[i] += in[i];
  }
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = dst + qsizetype(y) * dstStride;
    const bool enter = y + r + 1 < h, leave = y - r >= 0;
    if (enter && leave) ColumnStep<true, true>(out, sum, row(y + r + 1), row(y - r), n, div);
    else if (enter) ColumnStep<true, false>(out, sum, row(y + r + 1), nullptr, n, div);
    else if (leave) ColumnStep<false, true>(out, sum, nullptr, row(y - r), n, div);
    else ColumnStep<false, false>(out, sum, nullptr, nullptr, n, div);
  }
}

// Vertical passes of the given radii over the columns [x0, x1) of src into
// dst: the passes between run in buffers of the band's own, which stay in
// its core's cache, not in whole pictures.
void VerticalPasses(const QImage& src, QImage& dst, int x0, int x1, const std::vector<int>& radii,
                    const std::vector<TDivider>& divs) {
  const int bpp = BytesPerPixel(src), h = src.height(), n = (x1 - x0) * bpp;
  thread_local std::vector<std::uint8_t> band[2];
  const std::uint8_t* from = src.constBits() + x0 * bpp;
  qsizetype fromStride = src.bytesPerLine();
  for (std::size_t p = 0; p < radii.size(); ++p) {
    const bool last = p + 1 == radii.size();
    std::uint8_t* to;
    qsizetype toStride;
    if (last) {
      to = dst.bits() + x0 * bpp;
      toStride = dst.bytesPerLine();
    } else {
      std::vector<std::uint8_t>& buffer = band[p % 2];
      buffer.resize(std::size_t(n) * std::size_t(h));
      to = buffer.data();
      toStride = n;
    }
    BoxColumns(from, fromStride, to, toStride, h, n, radii[p], divs[p]);
    from = to;
    fromStride = toStride;
  }
}

// Horizontal passes of the given radii from src into dst, in bands.
void HorizontalBlur(const QImage& src, QImage& dst, const std::vector<int>& radii) {
  std::vector<TDivider> divs;
  for (int r : radii) divs.emplace_back(std::uint32_t(2 * r + 1));
  const int w = src.width();
  const auto in = [&](int y) { return src.constScanLine(y); };
  const auto out = [&](int y) { return dst.scanLine(y); };
  ParallelRows(src.height(), w, [&](int first, int last) {
    if (BytesPerPixel(src) == 1) HorizontalPasses<1>(first, last, w, radii, divs, in, out);
    else HorizontalPasses<4>(first, last, w, radii, divs, in, out);
  });
}

// A premultiplied ARGB32 picture as the sampler reads it.
struct TSource {
  explicit TSource(const QImage& img)
      : Bits(img.constBits()), Stride(img.bytesPerLine()), W(img.width()), H(img.height()) {}
  const std::uint8_t* Row(int y) const { return Bits + qsizetype(y) * Stride; }
  const std::uint8_t* Bits;
  qsizetype Stride;
  int W, H;
};

// A point as the sampler takes it: in 1/256 of a pixel from the first
// pixel's centre, so x0 = X >> 8 and the weight of x0 + 1 is X & 255.
constexpr std::int32_t kNothing = INT32_MIN;  // samples nothing

// Bilinear weights of four pixels, each channel's sum weighted to 65536 in
// all: (256 - wx)(256 - wy) for the first and so on. Exact in integers:
// along x each product stays below 2^16, and the sum down y below 2^24.
#if defined(__SSE2__)
using TSum = __m128i;  // blue, green, red, alpha
inline TSum SumZero() { return _mm_setzero_si128(); }
inline TSum SumAdd(TSum a, TSum b) { return _mm_add_epi32(a, b); }
// p0 and p1 side by side in `top`, p2 and p3 in `bottom`.
inline TSum Bilinear(std::uint64_t top, std::uint64_t bottom, std::uint32_t wx, std::uint32_t wy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_unpacklo_epi8(_mm_cvtsi64_si128(std::int64_t(top)), zero);
  const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi64_si128(std::int64_t(bottom)), zero);
  // (256 - w) in the four lanes of the first pixel, w in the second's.
  const __m128i wxs = _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - wx)), _mm_set1_epi16(short(wx)));
  __m128i ha = _mm_mullo_epi16(a, wxs), hb = _mm_mullo_epi16(b, wxs);
  ha = _mm_add_epi16(ha, _mm_srli_si128(ha, 8));
  hb = _mm_add_epi16(hb, _mm_srli_si128(hb, 8));
  const __m128i h = _mm_unpacklo_epi64(ha, hb);
  const __m128i wys = _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - wy)), _mm_set1_epi16(short(wy)));
  const __m128i lo = _mm_mullo_epi16(h, wys), hi = _mm_mulhi_epu16(h, wys);
  return _mm_add_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
}
inline QRgb SumPixel(TSum s, std::uint32_t half, int shift) {
  __m128i q = _mm_srl_epi32(_mm_add_epi32(s, _mm_set1_epi32(int(half))), _mm_cvtsi32_si128(shift));
  q = _mm_packs_epi32(q, q);
  return QRgb(_mm_cvtsi128_si32(_mm_packus_epi16(q, q)));
}
#else
struct TSum {
  std::uint32_t C[4];
};
inline TSum SumZero() { return {}; }
inline TSum SumAdd(TSum a, TSum b) {
  for (int c = 0; c < 4; ++c) a.C[c] += b.C[c];
  return a;
}
inline TSum Bilinear(std::uint64_t top, std::uint64_t bottom, std::uint32_t wx, std::uint32_t wy) {
  TSum s;
  for (int c = 0; c < 4; ++c) {
    const auto ch = [&](std::uint64_t two, int k) { return std::uint32_t(two >> (32 * k + 8 * c)) & 255; };
    s.C[c] = (ch(top, 0) * (256 - wx) + ch(top, 1) * wx) * (256 - wy) + (ch(bottom, 0) * (256 - wx) + ch(bottom, 1) * wx) * wy;
  }
  return s;
}
inline QRgb SumPixel(TSum s, std::uint32_t half, int shift) {
  QRgb p = 0;
  for (int c = 0; c < 4; ++c) p |= ((s.C[c] + half) >> shift) << (8 * c);
  return p;
}
#endif

inline std::uint64_t Two(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The points of a row within the picture's pixel centres, as the pairs of
// pixels they are read from and the weights of the second pixel of each
// pair (0 to 256) across and down: on the last column or row the weight of
// a next pixel would be 0, so the pair before it is read with all weight on
// its second pixel. A point that is not a number gets weight kNoPoint.
constexpr std::int32_t kNoPoint = 512;

PIX_VECTOR_CLONES void EdgePairs(const QPointF* __restrict points, int n, int w, int h, std::int32_t* __restrict x0,
                                 std::int32_t* __restrict y0, std::int32_t* __restrict wx,
                                 std::int32_t* __restrict wy) {
  const double right = w - 0.5, bottom = h - 0.5;
  // Written without branches, so the compiler vectorises it.
  for (int i = 0; i < n; ++i) {
    double x = points[i].x(), y = points[i].y();
    const std::int32_t none = std::int32_t(x != x) | std::int32_t(y != y);
    x = x != x ? 0.5 : x;
    y = y != y ? 0.5 : y;
    x = std::min(std::max(x, 0.5), right);
    y = std::min(std::max(y, 0.5), bottom);
    // In 1/256 of a pixel from the first centre, rounded; at least 0, so
    // truncation is the floor.
    const std::int32_t fx = std::int32_t(x * 256.0 - 127.5), fy = std::int32_t(y * 256.0 - 127.5);
    const std::int32_t lastX = std::int32_t((fx >> 8) >= w - 1), lastY = std::int32_t((fy >> 8) >= h - 1);
    x0[i] = (fx >> 8) - lastX;
    y0[i] = (fy >> 8) - lastY;
    wx[i] = none ? kNoPoint : (fx & 255) + (lastX << 8);
    wy[i] = (fy & 255) + (lastY << 8);
  }
}

#if defined(__x86_64__)
// A row of the edge road on AVX2 with FMA: a pixel's two pairs in single
// precision, weighted and summed with every product and sum a whole number
// below 2^24, so as exact as the integer road.
__attribute__((target("avx2,fma"))) void EdgeRowAvx2(const std::uint8_t* bits, qsizetype stride,
                                                      const std::int32_t* x0, const std::int32_t* y0,
                                                      const std::int32_t* wx, const std::int32_t* wy, int w, int taps,
                                                      std::uint32_t half, int shift, QRgb* out) {
  const __m128i rounding = _mm_set1_epi32(int(half)), count = _mm_cvtsi32_si128(shift);
  for (int x = 0, i = 0; x < w; ++x) {
    __m128i acc = _mm_setzero_si128();
    for (int t = 0; t < taps; ++t, ++i) {
      if (wx[i] == kNoPoint) continue;
      const std::uint8_t* top = bits + qsizetype(y0[i]) * stride + qsizetype(x0[i]) * 4;
      const __m256 a = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top))));
      const __m256 b =
          _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + stride))));
      const float fx = float(wx[i]), fy = float(wy[i]), gx = 256.0f - fx, gy = 256.0f - fy;
      const __m256 wa = _mm256_set_m128(_mm_set1_ps(fx * gy), _mm_set1_ps(gx * gy));
      const __m256 wb = _mm256_set_m128(_mm_set1_ps(fx * fy), _mm_set1_ps(gx * fy));
      const __m256 sum = _mm256_fmadd_ps(b, wb, _mm256_mul_ps(a, wa));
      acc = _mm_add_epi32(acc, _mm_cvttps_epi32(_mm_add_ps(_mm256_castps256_ps128(sum), _mm256_extractf128_ps(sum, 1))));
    }
    __m128i q = _mm_srl_epi32(_mm_add_epi32(acc, rounding), count);
    q = _mm_packs_epi32(q, q);
    out[x] = QRgb(_mm_cvtsi128_si32(_mm_packus_epi16(q, q)));
  }
}

const bool kAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
constexpr bool kAvx2 = false;
#endif

#if PIX_SIMD

// The eight-wide road of one-tap sampling: eight pixels at once, the four
// pixels around each point loaded in pairs, the channels weighted in 16-bit
// lanes, in whole numbers throughout, so it gives what the integer road
// gives. No fused multiply-add is enabled here: the points' arithmetic
// rounds as the plain code's does.

// A picture as the wide road reads it: in pixels, with the limits of the
// points and of the pairs' first pixels.
struct TWideSource {
  const int* Bits;
  int Stride;  // pixels
  double Right, Bottom;
  int LastPairX, LastPairY;  // w - 2, h - 2
};

// Eight pixels as their channels in 16-bit lanes: blue and red in Even,
// green and alpha in Odd.
struct TEight {
  __m256i Even, Odd;
};

PIX_SIMD_AVX2_INLINE TEight Split(__m256i p) {
  return {_mm256_and_si256(p, _mm256_set1_epi32(0x00FF00FF)), _mm256_srli_epi16(p, 8)};
}

PIX_SIMD_AVX2_INLINE __m256i Join(const TEight& e) { return _mm256_or_si256(e.Even, _mm256_slli_epi16(e.Odd, 8)); }

// a (256 - w) + b w in 16-bit lanes for a and b up to 255 and w up to 256
// (v is 256 - w): each product and the sum are below 2^16.
PIX_SIMD_AVX2_INLINE __m256i Weigh(__m256i a, __m256i b, __m256i v, __m256i w) {
  return _mm256_add_epi16(_mm256_mullo_epi16(a, v), _mm256_mullo_epi16(b, w));
}

// One lane pair of bilinear samples, rounded as SumPixel rounds one tap:
// down each column first (below 2^16), then across, the columns' high and
// low bytes apart, so every sum stays in 16 bits: (256 H + L + 2^15) >> 16
// is (H + (L >> 8) + 128) >> 8, which stays below 256 as the mean does.
PIX_SIMD_AVX2_INLINE __m256i Bilinear16(__m256i p00, __m256i p01, __m256i p10, __m256i p11, __m256i wx, __m256i wy) {
  const __m256i full = _mm256_set1_epi16(256), vx = _mm256_sub_epi16(full, wx), vy = _mm256_sub_epi16(full, wy);
  const __m256i c0 = Weigh(p00, p10, vy, wy), c1 = Weigh(p01, p11, vy, wy);
  const __m256i low = _mm256_set1_epi16(255);
  const __m256i h = Weigh(_mm256_srli_epi16(c0, 8), _mm256_srli_epi16(c1, 8), vx, wx);
  const __m256i l = Weigh(_mm256_and_si256(c0, low), _mm256_and_si256(c1, low), vx, wx);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(h, _mm256_srli_epi16(l, 8)), _mm256_set1_epi16(128)),
                           8);
}

// Four coordinates within the pixel centres [0.5, far], in 1/256 of a pixel
// from the first centre, as EdgePairs rounds them (not a number: 0.5).
PIX_SIMD_AVX2_INLINE __m128i Fixed(__m256d v, double far) {
  v = _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(0.5)), _mm256_set1_pd(far));
  return _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_mul_pd(v, _mm256_set1_pd(256.0)), _mm256_set1_pd(127.5)));
}

// The first pixels of the pairs and the weights of the second (each in both
// 16-bit halves) for eight coordinates, as EdgePairs gives them.
PIX_SIMD_AVX2_INLINE void Pairs(__m256i f, int lastPair, __m256i& first, __m256i& weight) {
  const __m256i whole = _mm256_srai_epi32(f, 8);
  const __m256i last = _mm256_cmpgt_epi32(whole, _mm256_set1_epi32(lastPair));
  first = _mm256_add_epi32(whole, last);
  const __m256i w =
      _mm256_add_epi32(_mm256_and_si256(f, _mm256_set1_epi32(255)), _mm256_and_si256(last, _mm256_set1_epi32(256)));
  weight = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
}

// Two pixels side by side from each of two places, as one vector.
PIX_SIMD_AVX2_INLINE __m128i TwoPairs(const int* p, const int* q) {
  std::int64_t second;
  std::memcpy(&second, q, 8);
  return _mm_insert_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), second, 1);
}

// The pixels at `at` (eight offsets from `bits`) and those after them, as
// two vectors of eight: loaded in pairs, which costs less than gathers.
PIX_SIMD_AVX2_INLINE void Pairs8(const int* bits, const std::int32_t* at, __m256i& first, __m256i& second) {
  // Points 0, 1 and 4, 5 in one vector, 2, 3 and 6, 7 in the other: each
  // half of the shuffles below then holds four points in order.
  const __m256 a = _mm256_castsi256_ps(
      _mm256_setr_m128i(TwoPairs(bits + at[0], bits + at[1]), TwoPairs(bits + at[4], bits + at[5])));
  const __m256 b = _mm256_castsi256_ps(
      _mm256_setr_m128i(TwoPairs(bits + at[2], bits + at[3]), TwoPairs(bits + at[6], bits + at[7])));
  first = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
  second = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Where eight points (x, y pairs) are read: the offsets of their pairs'
// first pixels, the weights across and down, and a bit for each point that
// is not a number.
struct TWhere8 {
  alignas(32) std::int32_t At[8];
  __m256i Wx, Wy;
  int Lost;
};

PIX_SIMD_AVX2_INLINE void Where8(const TWideSource& s, const double* points, TWhere8& where) {
  const __m256d v0 = _mm256_loadu_pd(points), v1 = _mm256_loadu_pd(points + 4);
  const __m256d v2 = _mm256_loadu_pd(points + 8), v3 = _mm256_loadu_pd(points + 12);
  // The points in the order 0, 2, 1, 3 and 4, 6, 5, 7, put back below.
  const __m256d xa = _mm256_unpacklo_pd(v0, v1), ya = _mm256_unpackhi_pd(v0, v1);
  const __m256d xb = _mm256_unpacklo_pd(v2, v3), yb = _mm256_unpackhi_pd(v2, v3);
  const __m256i order = _mm256_setr_epi32(0, 2, 1, 3, 4, 6, 5, 7);
  const __m256i fx = _mm256_permutevar8x32_epi32(_mm256_setr_m128i(Fixed(xa, s.Right), Fixed(xb, s.Right)), order);
  const __m256i fy = _mm256_permutevar8x32_epi32(_mm256_setr_m128i(Fixed(ya, s.Bottom), Fixed(yb, s.Bottom)), order);
  __m256i x0, y0;
  Pairs(fx, s.LastPairX, x0, where.Wx);
  Pairs(fy, s.LastPairY, y0, where.Wy);
  _mm256_store_si256(reinterpret_cast<__m256i*>(where.At),
                     _mm256_add_epi32(_mm256_mullo_epi32(y0, _mm256_set1_epi32(s.Stride)), x0));
  where.Lost = _mm256_movemask_pd(_mm256_cmp_pd(xa, ya, _CMP_UNORD_Q)) |
               _mm256_movemask_pd(_mm256_cmp_pd(xb, yb, _CMP_UNORD_Q)) << 4;
}

// The samples of a picture (`bits`, rows `stride` pixels apart) at eight
// points; a point that is not a number samples nothing.
PIX_SIMD_AVX2_INLINE TEight Read8(const int* bits, int stride, const TWhere8& where) {
  __m256i p00, p01, p10, p11;
  Pairs8(bits, where.At, p00, p01);
  Pairs8(bits + stride, where.At, p10, p11);
  const TEight a = Split(p00), b = Split(p01), c = Split(p10), d = Split(p11);
  TEight out{Bilinear16(a.Even, b.Even, c.Even, d.Even, where.Wx, where.Wy),
             Bilinear16(a.Odd, b.Odd, c.Odd, d.Odd, where.Wx, where.Wy)};
  if (where.Lost) {
    alignas(32) std::int32_t keep[8];
    for (int k = 0; k < 8; ++k) keep[(k & 4) | (k & 1) << 1 | (k & 2) >> 1] = where.Lost & (1 << k) ? 0 : -1;
    const __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(keep));
    out.Even = _mm256_and_si256(out.Even, mask);
    out.Odd = _mm256_and_si256(out.Odd, mask);
  }
  return out;
}

// Eight pixels of a span: sampled at their points, or the pixels themselves
// where there are no points.
PIX_SIMD_AVX2_INLINE TEight Span8(const TWideSource& s, const QPointF* points, const QRgb* row, int k) {
  if (points) {
    TWhere8 where;
    Where8(s, reinterpret_cast<const double*>(points + k), where);
    return Read8(s.Bits, s.Stride, where);
  }
  return Split(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + k)));
}

// Mix() on eight pixels' lanes.
PIX_SIMD_AVX2_INLINE __m256i Mix16(__m256i a, __m256i b, __m256i keep, __m256i take) {
  const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, keep), _mm256_mullo_epi16(b, take));
  return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// Eight pixels of MixSpan.
PIX_SIMD_AVX2_INLINE __m256i Mixed8(const TWideSource& a, const QPointF* pa, const QRgb* ra, const TWideSource& b,
                               const QPointF* pb, const QRgb* rb, int k, std::uint32_t w) {
  if (w == 0) return Join(Span8(a, pa, ra, k));
  if (w == 256) return Join(Span8(b, pb, rb, k));
  TEight x, y;
  if (pa && pa == pb && a.Stride == b.Stride) {
    // The same points in pictures of one size: the same offsets and weights.
    TWhere8 where;
    Where8(a, reinterpret_cast<const double*>(pa + k), where);
    x = Read8(a.Bits, a.Stride, where);
    y = Read8(b.Bits, b.Stride, where);
  } else {
    x = Span8(a, pa, ra, k);
    y = Span8(b, pb, rb, k);
  }
  const __m256i keep = _mm256_set1_epi16(short(256 - w)), take = _mm256_set1_epi16(short(w));
  return Join({Mix16(x.Even, y.Even, keep, take), Mix16(x.Odd, y.Odd, keep, take)});
}

// MixSpan on the wide road. The last few pixels go through eight-pixel
// copies (spare points at the first pixel's centre).
PIX_SIMD_AVX2 void MixSpanAvx2(const TWideSource& a, const QPointF* pa, const QRgb* ra, const TWideSource& b,
                          const QPointF* pb, const QRgb* rb, int n, std::uint32_t w, QRgb* out) {
  int k = 0;
  for (; k + 8 <= n; k += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), Mixed8(a, pa, ra, b, pb, rb, k, w));
  if (k == n) return;
  const int rest = n - k;
  QPointF qa[8], qb[8];
  QRgb sa[8] = {}, sb[8] = {}, done[8];
  for (int i = 0; i < 8; ++i) qa[i] = qb[i] = QPointF(0.5, 0.5);
  for (int i = 0; i < rest; ++i) {
    if (pa) qa[i] = pa[k + i];
    if (pb) qb[i] = pb[k + i];
    if (ra) sa[i] = ra[k + i];
    if (rb) sb[i] = rb[k + i];
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(done),
                      Mixed8(a, pa ? qa : nullptr, sa, b, pb ? qb : nullptr, sb, 0, w));
  std::memcpy(out + k, done, std::size_t(rest) * sizeof(QRgb));
}

TWideSource Wide(const TSource& s) {
  return {reinterpret_cast<const int*>(s.Bits), int(s.Stride / 4), s.W - 0.5, s.H - 0.5, s.W - 2, s.H - 2};
}
#endif

// Whether a picture takes the edge road (one pixel wide or high has no
// pairs) and the wide road (its pixels counted in 32 bits).
bool EdgeRoad(const TSource& s) { return s.W > 1 && s.H > 1; }
bool WideRoad(const TSource& s) {
  return simd::VectorLevel() >= 2 && EdgeRoad(s) && qint64(s.Stride / 4) * (s.H + 1) < INT32_MAX;
}

// Scratch of a band of rows for the edge road.
struct TEdgeScratch {
  explicit TEdgeScratch(std::size_t n) : X0(n), Y0(n), Wx(n), Wy(n) {}
  std::vector<std::int32_t> X0, Y0, Wx, Wy;
};

// A row of the edge road: `taps` points a pixel, `w` pixels, into out.
void EdgeRow(const TSource& src, const QPointF* points, int w, int taps, std::uint32_t half, int shift,
             TEdgeScratch& s, QRgb* __restrict out) {
  EdgePairs(points, w * taps, src.W, src.H, s.X0.data(), s.Y0.data(), s.Wx.data(), s.Wy.data());
  const std::int32_t *x0 = s.X0.data(), *y0 = s.Y0.data(), *wx = s.Wx.data(), *wy = s.Wy.data();
#if defined(__x86_64__)
  if (kAvx2) {
    EdgeRowAvx2(src.Bits, src.Stride, x0, y0, wx, wy, w, taps, half, shift, out);
    return;
  }
#endif
  for (int x = 0, i = 0; x < w; ++x) {
    TSum acc = SumZero();
    for (int t = 0; t < taps; ++t, ++i) {
      if (wx[i] == kNoPoint) continue;
      const std::uint8_t* top = src.Row(y0[i]) + x0[i] * 4;
      acc = SumAdd(acc, Bilinear(Two(top), Two(top + src.Stride), std::uint32_t(wx[i]), std::uint32_t(wy[i])));
    }
    out[x] = SumPixel(acc, half, shift);
  }
}

// n pixels: Mix(a sampled at pa, b sampled at pb, w), a point list left
// null standing for the pixels ra (rb) themselves; at w 0 b is not read,
// at 256 a is not. Both pictures take the edge road.
void MixSpan(const TSource& a, const QPointF* pa, const QRgb* ra, const TSource& b, const QPointF* pb,
             const QRgb* rb, int n, std::uint32_t w, TEdgeScratch& s, std::vector<QRgb>& spare, QRgb* out) {
#if PIX_SIMD
  if (WideRoad(a) && (w == 0 || WideRoad(b))) {
    MixSpanAvx2(Wide(a), pa, ra, w ? Wide(b) : Wide(a), pb, rb, n, w, out);
    return;
  }
#endif
  const auto sample = [&](const TSource& src, const QPointF* points, const QRgb* row, QRgb* into) {
    if (points) EdgeRow(src, points, n, 1, 1u << 15, 16, s, into);
    else if (row != into) std::memcpy(into, row, std::size_t(n) * sizeof(QRgb));
  };
  if (w == 256) return sample(b, pb, rb, out);
  sample(a, pa, ra, out);
  if (w == 0) return;
  sample(b, pb, rb, spare.data());
  MixRow(out, spare.data(), n, w);
}

// One sample at (fx, fy) (1/256 of a pixel) whose pair lies inside.
inline TSum Inside(const TSource& src, std::int32_t fx, std::int32_t fy) {
  const std::uint8_t* top = src.Row(fy >> 8) + (fx >> 8) * 4;
  return Bilinear(Two(top), Two(top + src.Stride), std::uint32_t(fx & 255), std::uint32_t(fy & 255));
}

// One sample anywhere: what lies outside the picture is transparent.
inline TSum Anywhere(const TSource& src, std::int32_t fx, std::int32_t fy) {
  if (fx == kNothing) return SumZero();
  const int x0 = fx >> 8, y0 = fy >> 8;
  if (x0 >= 0 && y0 >= 0 && x0 + 1 < src.W && y0 + 1 < src.H) return Inside(src, fx, fy);
  const auto at = [&](int x, int y) -> std::uint64_t {
    if (x < 0 || y < 0 || x >= src.W || y >= src.H) return 0;
    std::uint32_t p;
    std::memcpy(&p, src.Row(y) + x * 4, 4);
    return p;
  };
  return Bilinear(at(x0, y0) | at(x0 + 1, y0) << 32, at(x0, y0 + 1) | at(x0 + 1, y0 + 1) << 32,
                  std::uint32_t(fx & 255), std::uint32_t(fy & 255));
}

// The points of a row to 1/256 of a pixel, rounded; kNothing for a point a
// whole pixel or more outside, or not a number.
void ToFixed(const QPointF* points, std::size_t n, std::int32_t* fx, std::int32_t* fy, const TSource& src) {
  for (std::size_t i = 0; i < n; ++i) {
    const double ax = points[i].x() * 256.0 - 128.0, ay = points[i].y() * 256.0 - 128.0;
    if (!(ax > -256.0 && ax < 256.0 * src.W && ay > -256.0 && ay < 256.0 * src.H)) {
      fx[i] = fy[i] = kNothing;
      continue;
    }
    // Above -256 a shifted truncation is the floor.
    fx[i] = std::int32_t(ax + 256.5) - 256;
    fy[i] = std::int32_t(ay + 256.5) - 256;
  }
}

}  // namespace

QImage Remap(const QImage& source, const TRowMap& map, int taps, TOutside outside) {
  const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // A power of two, so the mean is a shift.
  int shift = 16;
  while (shift < 20 && (1 << (shift - 15)) <= taps) ++shift;
  taps = 1 << (shift - 16);
  QImage dst = NewPicture(src.size(), src.format());
  if (src.isNull() || dst.isNull()) return dst;
  const int w = src.width();
  const std::uint32_t half = std::uint32_t(1) << (shift - 1);
  const TSource from(src);
  // A picture one pixel wide or high has no pairs to read: the general road
  // (which reads what lies outside as transparent, the same here).
  const bool edge = outside == TOutside::Edge && EdgeRoad(from);
  const int n = w * taps;
  const qsizetype outStride = dst.bytesPerLine();
  std::uint8_t* const outBits = dst.bits();
  ParallelRows(src.height(), n, [&](int first, int last) {
    const TSource local = from;  // in registers, not read through the closure
    const auto count = static_cast<std::size_t>(n);
    std::vector<QPointF> points(count);
    TEdgeScratch scratch(count);
    std::vector<QRgb> spare;
    for (int y = first; y < last; ++y) {
      map(y, points.data());
      QRgb* __restrict out = reinterpret_cast<QRgb*>(outBits + qsizetype(y) * outStride);
      if (edge && taps == 1) {
        MixSpan(local, points.data(), nullptr, local, nullptr, nullptr, w, 0, scratch, spare, out);
      } else if (edge) {
        EdgeRow(local, points.data(), w, taps, half, shift, scratch, out);
      } else {
        ToFixed(points.data(), count, scratch.X0.data(), scratch.Y0.data(), local);
        const std::int32_t *px = scratch.X0.data(), *py = scratch.Y0.data();
        for (int x = 0; x < w; ++x) {
          TSum acc = SumZero();
          for (int t = 0; t < taps; ++t, ++px, ++py) acc = SumAdd(acc, Anywhere(local, *px, *py));
          out[x] = SumPixel(acc, half, shift);
        }
      }
    }
  });
  return dst;
}

QImage RemapMix(const QImage& firstSource, const QImage& secondSource, QRect rect, std::uint32_t w,
                const TSpanMap& fromFirst, const TSpanMap& fromSecond) {
  const QImage a = firstSource.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage b = w ? secondSource.convertToFormat(QImage::Format_ARGB32_Premultiplied) : a;
  rect &= a.rect();
  const TSource ta(a), tb(b);
  // A map of a picture one pixel wide or high goes through Remap's general
  // road, which this pass does not take.
  const bool moves = (w < 256 && fromFirst) || (w > 0 && fromSecond);
  if (moves && !rect.isEmpty() && (!EdgeRoad(ta) || !EdgeRoad(tb))) {
    const auto moved = [&](const QImage& picture, const TSpanMap& map) {
      if (!map) return picture;
      return Remap(picture, [&](int y, QPointF* points) {
        for (int x = 0; x < picture.width(); ++x) points[x] = QPointF(x + 0.5, y + 0.5);
        if (y >= rect.top() && y <= rect.bottom()) map(y, rect.left(), rect.right() + 1, points + rect.left());
      });
    };
    return RemapMix(moved(a, w < 256 ? fromFirst : TSpanMap()), moved(b, w > 0 ? fromSecond : TSpanMap()), rect, w,
                    nullptr, nullptr);
  }
  if (b.size() != a.size()) return QImage();
  QImage out = NewPicture(a.size());
  if (out.isNull() || a.isNull()) return out;
  const TPixelRows to(out);
  const int width = a.width(), x0 = rect.left(), n = rect.width();
  const TSpanMap* const mapA = w < 256 && fromFirst ? &fromFirst : nullptr;
  const TSpanMap* const mapB = w > 0 && fromSecond ? &fromSecond : nullptr;
  // One map for both pictures gives both the same points.
  const bool shared = mapA && mapA == mapB;
  ParallelRows(a.height(), width, [&](int first, int last) {
    const auto count = std::size_t(std::max(n, 0));
    std::vector<QPointF> pa(mapA ? count : 0), pb(mapB && !shared ? count : 0);
    TEdgeScratch scratch(mapA || mapB ? count : 0);
    std::vector<QRgb> spare(count);
    for (int y = first; y < last; ++y) {
      const QRgb* ra = reinterpret_cast<const QRgb*>(ta.Row(y));
      QRgb* row = to[y];
      if (n <= 0 || y < rect.top() || y > rect.bottom()) {
        std::memcpy(row, ra, std::size_t(width) * sizeof(QRgb));
        continue;
      }
      std::memcpy(row, ra, std::size_t(x0) * sizeof(QRgb));
      std::memcpy(row + x0 + n, ra + x0 + n, std::size_t(width - x0 - n) * sizeof(QRgb));
      if (mapA) (*mapA)(y, x0, x0 + n, pa.data());
      if (mapB && !shared) (*mapB)(y, x0, x0 + n, pb.data());
      MixSpan(ta, mapA ? pa.data() : nullptr, ra + x0, tb, mapB ? (shared ? pa : pb).data() : nullptr,
              reinterpret_cast<const QRgb*>(tb.Row(y)) + x0, n, w, scratch, spare, row + x0);
    }
  });
  return out;
}

namespace {

// ZoomBlur works in whole numbers, each tap of a round as two steps. Down:
// a row blended from its two source rows, top (256 - wy) + bottom wy, which
// stays below 2^16 and is kept less 2^15 as a signed 16-bit value. Across:
// a pixel's pair of blended columns, (256 - wx) a + wx b, one multiply-add
// of 16-bit pairs; the bias comes out as 2^23 a tap, as the two weights
// always sum to 256. The mean of the two taps, each weighted to 65536, is
// then (sum + 2^16) >> 17.
constexpr std::int32_t kZoomRound = (2 << 23) + (1 << 16);

// The columns a round's two taps read, the same for every row: for each
// pixel of the area the first column of its pair (from the area's left)
// and the weights (256 - wx) | wx << 16, and the span of columns each tap
// reads. For AVX2 also the weights of each four pixels i..i+3 as two
// vectors, (i, i + 2) and (i + 1, i + 3), and whether in both taps their
// pairs start at consecutive columns, so one load of four pixels reads
// them all.
struct TZoomColumns {
  TZoomColumns(int left, int right, double cx, const double* scales, bool lanes);
  int N;
  std::vector<std::int32_t> X0[2];
  std::vector<std::uint32_t> Weights[2];
  int Lo[2], Hi[2];
  std::vector<std::int32_t> Lanes[2];
  std::vector<std::uint8_t> Run;
};

// The columns a row of one scaled tap reads: source pixel centres
// cx + (x + 0.5 - cx) z, held within [left + 0.5, right + 0.5], from `left`.
PIX_VECTOR_CLONES void ZoomColumns(int left, int right, double cx, double z, std::int32_t* __restrict x0,
                                   std::uint32_t* __restrict weights, int n) {
  const double lo = left + 0.5, hi = right + 0.5;
  for (int i = 0; i < n; ++i) {
    const double x = std::min(std::max(cx + (left + i + 0.5 - cx) * z, lo), hi);
    // At least 0, so truncation is the floor.
    const std::int32_t f = std::int32_t((x - left) * 256.0 - 127.5);
    x0[i] = f >> 8;
    weights[i] = std::uint32_t(256 - (f & 255)) | std::uint32_t(f & 255) << 16;
  }
}

TZoomColumns::TZoomColumns(int left, int right, double cx, const double* scales, bool lanes) : N(right - left + 1) {
  const auto n = std::size_t(N);
  for (int t = 0; t < 2; ++t) {
    X0[t].resize(n);
    Weights[t].resize(n);
    ZoomColumns(left, right, cx, scales[t], X0[t].data(), Weights[t].data(), N);
    // The scale keeps the columns in order.
    Lo[t] = X0[t][0];
    Hi[t] = std::min(X0[t][n - 1] + 1, N - 1);
    if (!lanes) continue;
    Lanes[t].resize(n / 4 * 16);
    for (std::size_t g = 0; g + 4 <= n; g += 4)
      for (std::size_t k = 0; k < 4; ++k) {
        Lanes[t][g * 4 + k] = std::int32_t(Weights[t][g]);
        Lanes[t][g * 4 + 4 + k] = std::int32_t(Weights[t][g + 2]);
        Lanes[t][g * 4 + 8 + k] = std::int32_t(Weights[t][g + 1]);
        Lanes[t][g * 4 + 12 + k] = std::int32_t(Weights[t][g + 3]);
      }
  }
  if (!lanes) return;
  // Steps of 1 only: where the columns reach the area's edge they stop, so
  // steps of 2 and of 0 may add up to the same span.
  const auto run = [](const std::int32_t* x) { return x[1] - x[0] == 1 && x[2] - x[1] == 1 && x[3] - x[2] == 1; };
  Run.resize(n / 4);
  for (std::size_t g = 0; g + 4 <= n; g += 4) Run[g / 4] = run(&X0[0][g]) && run(&X0[1][g]);
}

// `count` channels of two rows blended down with weight wy on the second,
// less 2^15.
void BlendDownScalar(const std::uint8_t* top, const std::uint8_t* bottom, int wy, std::int16_t* out, int count) {
  for (int i = 0; i < count; ++i)
    out[i] = std::int16_t(std::uint16_t((top[i] * (256 - wy) + bottom[i] * wy) ^ 0x8000));
}

// Across for pixels [from, n): each the two taps' pairs of blended rows'
// columns weighted, the mean rounded.
void ZoomAcrossScalar(const TZoomColumns& columns, const std::int16_t* const* blend, std::uint8_t* out, int from) {
  for (int i = from; i < columns.N; ++i) {
    std::int32_t sum[4] = {kZoomRound, kZoomRound, kZoomRound, kZoomRound};
    for (int t = 0; t < 2; ++t) {
      const std::int16_t* a = blend[t] + columns.X0[t][std::size_t(i)] * 4;
      const std::uint32_t w = columns.Weights[t][std::size_t(i)];
      const std::int32_t g = std::int32_t(w & 0xFFFF), f = std::int32_t(w >> 16);
      for (int c = 0; c < 4; ++c) sum[c] += a[c] * g + a[c + 4] * f;
    }
    for (int c = 0; c < 4; ++c) out[i * 4 + c] = std::uint8_t(sum[c] >> 17);
  }
}

#if PIX_SIMD
void BlendDownSse2(const std::uint8_t* top, const std::uint8_t* bottom, int wy, std::int16_t* out, int count) {
  const __m128i zero = _mm_setzero_si128(), g = _mm_set1_epi16(short(256 - wy)), f = _mm_set1_epi16(short(wy)),
                bias = _mm_set1_epi16(short(0x8000));
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), g),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), f));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), g),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), f));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(lo, bias));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_xor_si128(hi, bias));
  }
  BlendDownScalar(top + i, bottom + i, wy, out + i, count - i);
}

// A pixel's pair of blended columns, each channel's two side by side, times
// the pair of weights.
inline __m128i PairTimes(const std::int16_t* a, std::uint32_t weights) {
  const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  return _mm_madd_epi16(_mm_unpacklo_epi16(p, _mm_srli_si128(p, 8)), _mm_set1_epi32(int(weights)));
}

void ZoomAcrossSse2(const TZoomColumns& columns, const std::int16_t* const* blend, std::uint8_t* out) {
  const __m128i round = _mm_set1_epi32(kZoomRound);
  const std::int16_t *b0 = blend[0], *b1 = blend[1];
  const std::int32_t *x0 = columns.X0[0].data(), *x1 = columns.X0[1].data();
  const std::uint32_t *w0 = columns.Weights[0].data(), *w1 = columns.Weights[1].data();
  for (int i = 0; i < columns.N; ++i) {
    __m128i sum = _mm_add_epi32(_mm_add_epi32(round, PairTimes(b0 + x0[i] * 4, w0[i])), PairTimes(b1 + x1[i] * 4, w1[i]));
    sum = _mm_srai_epi32(sum, 17);
    sum = _mm_packs_epi32(sum, sum);
    const std::int32_t p = _mm_cvtsi128_si32(_mm_packus_epi16(sum, sum));
    std::memcpy(out + i * 4, &p, 4);
  }
}

PIX_SIMD_AVX2 void BlendDownAvx2(const std::uint8_t* top, const std::uint8_t* bottom, int wy, std::int16_t* out,
                                 int count) {
  const __m256i g = _mm256_set1_epi16(short(256 - wy)), f = _mm256_set1_epi16(short(wy)),
                bias = _mm256_set1_epi16(short(0x8000));
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i)));
    const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i)));
    const __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_xor_si256(v, bias));
  }
  BlendDownScalar(top + i, bottom + i, wy, out + i, count - i);
}

// The pairs of four pixels whose pairs start at consecutive columns from
// `a`: pixels x..x+3 and x+1..x+4 side by side give (i, i + 2) and
// (i + 1, i + 3), one pixel to a lane.
PIX_SIMD_AVX2 inline void PairsRun(const std::int16_t* a, __m256i& p02, __m256i& p13) {
  const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
  const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 4));
  p02 = _mm256_unpacklo_epi16(first, second);
  p13 = _mm256_unpackhi_epi16(first, second);
}

// The same for any four pixels, each pair loaded on its own.
PIX_SIMD_AVX2 inline void PairsApart(const std::int16_t* blend, const std::int32_t* x, __m256i& p02, __m256i& p13) {
  const __m256i a = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(blend + x[2] * 4),
                                        reinterpret_cast<const __m128i*>(blend + x[0] * 4));
  const __m256i b = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(blend + x[3] * 4),
                                        reinterpret_cast<const __m128i*>(blend + x[1] * 4));
  p02 = _mm256_unpacklo_epi16(a, _mm256_srli_si256(a, 8));
  p13 = _mm256_unpacklo_epi16(b, _mm256_srli_si256(b, 8));
}

PIX_SIMD_AVX2 void ZoomAcrossAvx2(const TZoomColumns& columns, const std::int16_t* const* blend,
                                  std::uint8_t* __restrict out) {
  // In locals: the stores through bytes would make the compiler read them
  // again for every pixel.
  const std::int16_t *const b0 = blend[0], *const b1 = blend[1];
  const std::int32_t *const x0 = columns.X0[0].data(), *const x1 = columns.X0[1].data();
  const auto* const w0 = reinterpret_cast<const __m256i*>(columns.Lanes[0].data());
  const auto* const w1 = reinterpret_cast<const __m256i*>(columns.Lanes[1].data());
  const std::uint8_t* const run = columns.Run.data();
  const __m256i round = _mm256_set1_epi32(kZoomRound);
  const int n = columns.N;
  int i = 0;
  for (int g = 0; i + 4 <= n; i += 4, ++g) {
    __m256i a02, a13, b02, b13;
    if (run[g]) {
      PairsRun(b0 + x0[i] * 4, a02, a13);
      PairsRun(b1 + x1[i] * 4, b02, b13);
    } else {
      PairsApart(b0, x0 + i, a02, a13);
      PairsApart(b1, x1 + i, b02, b13);
    }
    const __m256i s02 = _mm256_add_epi32(_mm256_add_epi32(round, _mm256_madd_epi16(a02, _mm256_loadu_si256(w0 + 2 * g))),
                                         _mm256_madd_epi16(b02, _mm256_loadu_si256(w1 + 2 * g)));
    const __m256i s13 =
        _mm256_add_epi32(_mm256_add_epi32(round, _mm256_madd_epi16(a13, _mm256_loadu_si256(w0 + 2 * g + 1))),
                         _mm256_madd_epi16(b13, _mm256_loadu_si256(w1 + 2 * g + 1)));
    // Words of pixels i, i + 1 in the low lane and i + 2, i + 3 in the
    // high one, then bytes: the low 8 of each lane in order.
    const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(s02, 17), _mm256_srai_epi32(s13, 17));
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0xD8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), _mm256_castsi256_si128(bytes));
  }
  ZoomAcrossScalar(columns, blend, out, i);
}

#endif

// On the vectors of simd::VectorLevel: AVX2 from 2 on, SSE2 at 1.
void BlendDown(int vectors, const std::uint8_t* top, const std::uint8_t* bottom, int wy, std::int16_t* out,
               int count) {
#if PIX_SIMD
  if (vectors >= 2) return BlendDownAvx2(top, bottom, wy, out, count);
  if (vectors == 1) return BlendDownSse2(top, bottom, wy, out, count);
#endif
  BlendDownScalar(top, bottom, wy, out, count);
}

void ZoomAcross(int vectors, const TZoomColumns& columns, const std::int16_t* const* blend, std::uint8_t* out) {
#if PIX_SIMD
  if (vectors >= 2) return ZoomAcrossAvx2(columns, blend, out);
  if (vectors == 1) return ZoomAcrossSse2(columns, blend, out);
#endif
  ZoomAcrossScalar(columns, blend, out, 0);
}

}  // namespace

QImage ZoomBlur(const QImage& source, QRect area, double cx, double cy, double spread, double reach) {
  QImage current = Prepared(source);
  area &= current.rect();
  if (!(spread > 0) || area.isEmpty() || current.format() != QImage::Format_ARGB32_Premultiplied) return current;
  const int rounds = reach > 1 ? std::min(10, int(std::ceil(std::log2(2 * reach) - 1e-6))) : 1;
  const int n = area.width(), h = area.height();
  const int vectors = simd::VectorLevel();
  double step = 1;
  for (int j = 1; j <= rounds; ++j) {
    step /= 2;
    const double in = std::exp(-spread * step), scales[2] = {in, 1 / in};
    QImage next = area == current.rect() ? NewPicture(current.size()) : Copy(current);
    if (next.isNull()) return current;
    const TZoomColumns columns(area.left(), area.right(), cx, scales, vectors >= 2);
    const TConstRows from(current);
    const TPixelRows to(next);
    ParallelRows(h, 2 * n, [&](int first, int last) {
      // Each tap's blended row has one column more than the area, a copy of
      // its last, which the last column's pair reads at weight 0.
      std::vector<std::int16_t> blendRows(std::size_t(n + 1) * 8);
      std::int16_t* const blend[2] = {blendRows.data(), blendRows.data() + std::size_t(n + 1) * 4};
      for (int y = first; y < last; ++y) {
        for (int t = 0; t < 2; ++t) {
          double sy = cy + (area.top() + y + 0.5 - cy) * scales[t];
          sy = std::min(std::max(sy, area.top() + 0.5), area.bottom() + 0.5);
          const std::int32_t f = std::int32_t((sy - area.top()) * 256.0 - 127.5);
          // The last row pairs with itself at weight 0.
          const int row = area.top() + (f >> 8), below = std::min(row + 1, area.bottom());
          const int lo = columns.Lo[t];
          BlendDown(vectors, reinterpret_cast<const std::uint8_t*>(from[row] + area.left() + lo),
                    reinterpret_cast<const std::uint8_t*>(from[below] + area.left() + lo), f & 255,
                    blend[t] + lo * 4, (columns.Hi[t] - lo + 1) * 4);
          std::copy_n(blend[t] + (n - 1) * 4, 4, blend[t] + n * 4);
        }
        ZoomAcross(vectors, columns, blend, reinterpret_cast<std::uint8_t*>(to[area.top() + y] + area.left()));
      }
    });
    current = next;
  }
  return current;
}

namespace {

// One set of worker threads for the whole process, started the first time a
// picture is large enough to share out and kept waiting for the next one.
// A job is a body over bands of rows; the caller works on bands too, and
// the workers take the bands one by one from a counter, so a slow thread
// holds up no one.
class TPool {
public:
  static TPool& Get() {
    static TPool pool;
    return pool;
  }
  int Threads() const { return int(FWorkers.size()) + 1; }

  // Runs band(b) for every b in [0, bands) and returns when all are done
  // and no worker holds the job any more; false (nothing run) when the pool
  // is busy with another thread's job.
  bool Run(int bands, const std::function<void(int)>& band) {
    std::unique_lock<std::mutex> busy(FBusy, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    {
      std::lock_guard<std::mutex> lock(FLock);
      FBand = &band;
      FBands = bands;
      FNext.store(0, std::memory_order_relaxed);
      FPending = bands;
      ++FGeneration;
    }
    FWake.notify_all();
    tInPool = true;
    const int done = Work(band, bands);
    tInPool = false;
    std::unique_lock<std::mutex> lock(FLock);
    FPending -= done;
    FDone.wait(lock, [&] { return FPending == 0 && FActive == 0; });
    FBand = nullptr;
    return true;
  }

  ~TPool() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FStop = true;
    }
    FWake.notify_all();
    for (std::thread& t : FWorkers) t.join();
  }

private:
  TPool() {
    const int cpus = UsableCpus();
    try {
      for (int i = 1; i < cpus; ++i) FWorkers.emplace_back([this] { Loop(); });
    } catch (const std::system_error&) {
      // Fewer threads than CPUs: the caller and those started do the work.
    }
  }

  // Takes bands until none is left; how many it ran.
  int Work(const std::function<void(int)>& band, int bands) {
    int done = 0;
    for (int b = FNext.fetch_add(1, std::memory_order_relaxed); b < bands;
         b = FNext.fetch_add(1, std::memory_order_relaxed)) {
      band(b);
      ++done;
    }
    return done;
  }

  void Loop() {
    tInPool = true;
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void(int)>* band;
      int bands;
      {
        std::unique_lock<std::mutex> lock(FLock);
        FWake.wait(lock, [&] { return FStop || (FGeneration != seen && FBand); });
        if (FStop) return;
        seen = FGeneration;
        band = FBand;
        bands = FBands;
        ++FActive;  // the caller waits for this worker to let go of the job
      }
      const int done = Work(*band, bands);
      std::lock_guard<std::mutex> lock(FLock);
      FPending -= done;
      --FActive;
      if (FPending == 0 && FActive == 0) FDone.notify_all();
    }
  }

public:
  // Set on the pool's own threads: a body that shares out work again runs
  // it in place.
  static thread_local bool tInPool;

private:
  std::vector<std::thread> FWorkers;
  std::mutex FBusy;  // one job at a time
  std::mutex FLock;
  std::condition_variable FWake, FDone;
  const std::function<void(int)>* FBand = nullptr;
  int FBands = 0;
  int FPending = 0;  // bands not yet finished
  int FActive = 0;   // workers inside the job
  std::atomic<int> FNext{0};
  std::uint64_t FGeneration = 0;
  bool FStop = false;
};

thread_local bool TPool::tInPool = false;

}  // namespace

void ParallelRows(int rows, int width, const std::function<void(int, int)>& body) {
  if (rows <= 0) return;
  const long pixels = long(rows) * std::max(1, width);
  // Small pictures never start the pool.
  int bands = pixels < kParallelPixels ? 1 : int(std::min<long>(rows, pixels / kBandPixels));
  if (const int limit = gThreadLimit.load(); limit > 0) bands = std::min(bands, limit);
  if (bands > 1 && !TPool::tInPool) {
    TPool& pool = TPool::Get();
    // A few bands per thread, so one slow thread holds up little.
    bands = std::min(bands, pool.Threads() == 1 ? 1 : 4 * pool.Threads());
    if (const int limit = gThreadLimit.load(); limit > 0) bands = std::min(bands, limit);
    if (bands > 1) {
      const int per = (rows + bands - 1) / bands;
      bands = (rows + per - 1) / per;
      // A failure in a band reaches the caller, never a worker's end.
      std::vector<std::exception_ptr> failures(static_cast<std::size_t>(bands));
      const std::function<void(int)> band = [&](int b) {
        try {
          body(b * per, std::min(rows, (b + 1) * per));
        } catch (...) {
          failures[std::size_t(b)] = std::current_exception();
        }
      };
      if (pool.Run(bands, band)) {
        for (const std::exception_ptr& e : failures)
          if (e) std::rethrow_exception(e);
        return;
      }
    }
  }
  body(0, rows);
}

namespace {

// Freed picture buffers kept for the next picture of the same size: at
// most a few, newest first. Never destroyed, so a picture that outlives
// static destruction can still hand its buffer back.
class TRecycler {
public:
  static TRecycler& Get() {
    static auto* recycler = new TRecycler;
    return *recycler;
  }

  // A buffer of `bytes`, 64-byte aligned, with room before it for its size.
  std::uint8_t* Take(std::size_t bytes) {
    {
      std::lock_guard<std::mutex> lock(FLock);
      for (auto it = FFree.begin(); it != FFree.end(); ++it)
        if (Size(*it) == bytes) {
          std::uint8_t* data = *it;
          FFree.erase(it);
          FKept -= bytes;
          return data;
        }
    }
    void* block = std::aligned_alloc(kHead, kHead + ((bytes + kHead - 1) / kHead) * kHead);
    if (!block) return nullptr;
    auto* data = static_cast<std::uint8_t*>(block) + kHead;
    std::memcpy(static_cast<std::uint8_t*>(block), &bytes, sizeof bytes);
    return data;
  }

  void Give(std::uint8_t* data) {
    std::vector<std::uint8_t*> drop;
    {
      std::lock_guard<std::mutex> lock(FLock);
      FFree.insert(FFree.begin(), data);
      FKept += Size(data);
      while (FFree.size() > kMostBuffers || FKept > kMostBytes) {
        drop.push_back(FFree.back());
        FKept -= Size(FFree.back());
        FFree.pop_back();
      }
    }
    for (std::uint8_t* d : drop) std::free(d - kHead);
  }

  static void Release(void* data) { Get().Give(static_cast<std::uint8_t*>(data)); }

private:
  static constexpr std::size_t kHead = 64;
  // A filter's pictures at full HD: enough for a transition's few at once.
  static constexpr std::size_t kMostBuffers = 8, kMostBytes = std::size_t(160) << 20;
  static std::size_t Size(const std::uint8_t* data) {
    std::size_t bytes;
    std::memcpy(&bytes, data - kHead, sizeof bytes);
    return bytes;
  }
  std::mutex FLock;
  std::vector<std::uint8_t*> FFree;
  std::size_t FKept = 0;
};

}  // namespace

QImage NewPicture(QSize size, QImage::Format format) {
  if (size.isEmpty()) return QImage(size, format);
  const int depth = format == QImage::Format_Alpha8 ? 1 : 4;
  if (format != QImage::Format_Alpha8 && format != QImage::Format_ARGB32_Premultiplied &&
      format != QImage::Format_ARGB32 && format != QImage::Format_RGB32)
    return QImage(size, format);
  // Rows of whole 32-bit words, as QImage keeps them.
  const qsizetype stride = ((qsizetype(size.width()) * depth + 3) / 4) * 4;
  if (stride > (qsizetype(1) << 40) / std::max(1, size.height())) return QImage();
  std::uint8_t* data = TRecycler::Get().Take(std::size_t(stride) * std::size_t(size.height()));
  if (!data) return QImage();
  return QImage(data, size.width(), size.height(), stride, format, &TRecycler::Release, data);
}

std::shared_ptr<std::uint8_t[]> ScratchBytes(std::size_t bytes) {
  std::uint8_t* data = TRecycler::Get().Take(std::max<std::size_t>(bytes, 1));
  if (!data) return nullptr;
  return std::shared_ptr<std::uint8_t[]>(data, [](std::uint8_t* d) { TRecycler::Release(d); });
}

QImage Copy(const QImage& source) {
  const QImage src = Prepared(source);
  QImage out = NewPicture(src.size(), src.format());
  if (out.isNull() || src.isNull()) return out;
  if (out.bytesPerLine() == src.bytesPerLine()) {
    std::memcpy(out.bits(), src.constBits(), std::size_t(src.sizeInBytes()));
  } else {
    const std::size_t row = std::size_t(src.width()) * std::size_t(src.depth() / 8);
    for (int y = 0; y < src.height(); ++y) std::memcpy(out.scanLine(y), src.constScanLine(y), row);
  }
  return out;
}

namespace simd {

namespace {

int DetectedLevel() {
#if PIX_SIMD
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi")) return 3;
  if (__builtin_cpu_supports("avx2")) return 2;
  return 1;
#else
  return 0;
#endif
}

std::atomic<int> gVectorLimit{INT_MAX};

}  // namespace

int VectorLevel() {
  static const int detected = DetectedLevel();
  return std::min(detected, gVectorLimit.load(std::memory_order_relaxed));
}

void LimitVectors(int level) { gVectorLimit = std::max(0, level); }

}  // namespace simd

// Rows that do not alias and the count in an argument, so it vectorises.
PIX_VECTOR_CLONES void MixRow(QRgb* __restrict row, const QRgb* __restrict from, int n, std::uint32_t w) {
  for (int x = 0; x < n; ++x) row[x] = Mix(row[x], from[x], w);
}

bool StreamOut(const QImage& img) { return img.sizeInBytes() >= (qsizetype(1) << 22); }

void SetThreadLimit(int threads) { gThreadLimit = std::max(0, threads); }

int PoolThreads() { return TPool::tInPool ? 1 : TPool::Get().Threads(); }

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
  QImage dst = NewPicture(src.size(), src.format());
  HorizontalBlur(src, dst, {r});
  return dst;
}

QImage BoxPassV(const QImage& source, int r) {
  const QImage src = Prepared(source);
  if (r <= 0 || src.isNull()) return src;
  QImage dst = NewPicture(src.size(), src.format());
  const std::vector<int> radii{r};
  const std::vector<TDivider> divs{TDivider(std::uint32_t(2 * r + 1))};
  dst.bits();  // not detached by the bands at once
  ParallelRows(src.width(), src.height(), [&](int first, int last) { VerticalPasses(src, dst, first, last, radii, divs); });
  return dst;
}

QImage GaussianBlur(const QImage& src, double sigma) {
  const QImage img = Prepared(src);
  std::vector<int> radii;
  for (int r : GaussBoxes(sigma))
    if (r > 0) radii.push_back(r);  // a box of radius 0 changes nothing
  if (radii.empty() || img.isNull()) return img;
  // The passes of a direction run in one go per band of rows or columns, so
  // each band stays in its core's cache.
  QImage across = NewPicture(img.size(), img.format());
  HorizontalBlur(img, across, radii);
  std::vector<TDivider> divs;
  for (int r : radii) divs.emplace_back(std::uint32_t(2 * r + 1));
  QImage out = NewPicture(img.size(), img.format());
  out.bits();
  ParallelRows(img.width(), img.height(), [&](int first, int last) {
    VerticalPasses(across, out, first, last, radii, divs);
  });
  return out;
}

QImage AlphaMask(const QImage& source, QPoint offset) {
  const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage mask = NewPicture(src.size(), QImage::Format_Alpha8);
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

namespace {

// One row of TintUnder: the tint of each mask level (premultiplied, packed)
// under each pixel, u * (255 - alpha) / 255 rounded by a shift the compiler
// vectorises (exact for every product below 255 * 255 + 128).
PIX_VECTOR_CLONES void TintRow(const uchar* __restrict m, const QRgb* __restrict src, QRgb* __restrict dst, int w,
                               const std::uint32_t* __restrict lut) {
  for (int x = 0; x < w; ++x) {
    const std::uint32_t t = lut[m[x]], s = src[x], keep = 255 - (s >> 24);
    std::uint32_t pixel = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const std::uint32_t v = ((t >> shift) & 255u) * keep + 127u;
      pixel |= (((s >> shift) & 255u) + ((v + (v >> 8) + 1u) >> 8)) << shift;
    }
    dst[x] = pixel;
  }
}

}  // namespace

QImage TintUnder(const QImage& mask, QRgb colour, float opacity, const QImage& overSource) {
  const QImage over = Prepared(overSource);
  QImage out = NewPicture(over.size());
  if (out.isNull()) return out;
  if (!std::isfinite(opacity)) opacity = 0;
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  // The premultiplied tint for every mask level.
  std::array<std::uint32_t, 256> lut{};
  for (int m = 0; m < 256; ++m) {
    const double a = qAlpha(colour) * double(opacity) * m / 255.0;
    const auto ch = [&](int v) { return std::uint32_t(std::lround(v * a / 255.0)); };
    lut[std::size_t(m)] = qRgba(int(ch(qRed(colour))), int(ch(qGreen(colour))), int(ch(qBlue(colour))),
                                int(std::lround(a)));
  }
  const int w = over.width(), h = over.height();
  const TConstRows from(over);
  const TPixelRows to(out);
  ParallelRows(h, w, [&](int first, int last) {
    for (int y = first; y < last; ++y) TintRow(mask.constScanLine(y), from[y], to[y], w, lut.data());
  });
  return out;
}

QImage ReplicateEdges(const QImage& source, int pad) {
  const QImage src = Prepared(source);
  if (pad <= 0 || src.isNull()) return src;
  const int w = src.width(), h = src.height(), bpp = BytesPerPixel(src);
  QImage out = NewPicture(QSize(w + 2 * pad, h + 2 * pad), src.format());
  ParallelRows(out.height(), out.width(), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const uchar* in = src.constScanLine(std::clamp(y - pad, 0, h - 1));
      uchar* row = out.scanLine(y);
      for (int x = 0; x < pad; ++x) std::memcpy(row + x * bpp, in, std::size_t(bpp));
      std::memcpy(row + pad * bpp, in, std::size_t(w * bpp));
      for (int x = pad + w; x < w + 2 * pad; ++x) std::memcpy(row + x * bpp, in + (w - 1) * bpp, std::size_t(bpp));
    }
  });
  return out;
}

QImage EdgeBlur(const QImage& src, double sigma) {
  const int pad = BlurReach(sigma);
  if (pad == 0 || src.isNull()) return Prepared(src);
  return GaussianBlur(ReplicateEdges(src, pad), sigma).copy(pad, pad, src.width(), src.height());
}

QImage LumaPlane(const QImage& source, int ground) {
  const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage plane = NewPicture(src.size(), QImage::Format_Alpha8);
  ground = std::clamp(ground, 0, 255);
  ParallelRows(src.height(), src.width(), [&, w = src.width()](int first, int last) {
    for (int y = first; y < last; ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      uchar* out = plane.scanLine(y);
      for (int x = 0; x < w; ++x) out[x] = uchar(Luma(in[x]) + ((255 - qAlpha(in[x])) * ground + 127) / 255);
    }
  });
  return plane;
}

namespace {

// The matrix in the form 16-bit multiplies take: K[i] holds the
// coefficients of result channel i (red, green, blue) for the inputs
// blue, red, green and alpha (a pixel's blue and red bytes are the even
// 16-bit halves of its word, green and alpha the odd ones), in fixed point
// of `Shift` fraction bits: the most that keep every coefficient inside 16
// bits, 16 for magnitudes below 1/2 down to 11 at 8. The sum is rounded
// half up, like the scalar form below, so every path gives the same bytes.
struct TFixedMatrix {
  std::array<std::array<std::int16_t, 4>, 3> K{};
  int Shift = 16;
};

TFixedMatrix FixMatrix(const TColorMatrix& m) {
  const auto finite = [](double v) { return std::clamp(std::isnan(v) ? 0.0 : v, -8.0, 8.0); };
  std::array<std::array<double, 4>, 3> k{};
  double most = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    k[i] = {finite(m.M[i][2]), finite(m.M[i][0]), finite(m.M[i][1]), finite(m.Offset[i])};
    for (double v : k[i]) most = std::max(most, std::abs(v));
  }
  TFixedMatrix f;
  while (f.Shift > 11 && std::lround(most * double(1 << f.Shift)) > 32767) --f.Shift;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 4; ++j) f.K[i][j] = std::int16_t(std::lround(k[i][j] * double(1 << f.Shift)));
  return f;
}

// Rows through the matrix (see simd.h).
struct TMatrixKernel {
  using TParams = TFixedMatrix;

  static void Pixels(const QRgb* in, QRgb* out, int from, int to, const TFixedMatrix& m) {
    const std::int32_t half = 1 << (m.Shift - 1);
    for (int x = from; x < to; ++x) {
      const QRgb p = in[x];
      const std::int32_t b = std::int32_t(p & 255), r = std::int32_t((p >> 16) & 255), g = std::int32_t((p >> 8) & 255),
                         a = std::int32_t(p >> 24);
      const auto channel = [&](std::size_t i) {
        const auto& k = m.K[i];
        const std::int32_t v = (k[0] * b + k[1] * r + k[2] * g + k[3] * a + half) >> m.Shift;
        return std::uint32_t(std::clamp(v, 0, a));
      };
      out[x] = (std::uint32_t(a) << 24) | (channel(0) << 16) | (channel(1) << 8) | channel(2);
    }
  }

#if PIX_SIMD
  template <class T, bool Stream>
  [[gnu::always_inline]] static int Vectors(const QRgb* in, QRgb* out, int x, int n, const TFixedMatrix& m) {
    using V = typename T::V;
    V even[3], odd[3];
    for (std::size_t i = 0; i < 3; ++i) {
      even[i] = T::Splat(Pair(m.K[i][0], m.K[i][1]));
      odd[i] = T::Splat(Pair(m.K[i][2], m.K[i][3]));
    }
    const V low = T::Splat(0x00FF00FFu), half = T::Splat(1u << (m.Shift - 1));
    const __m128i shift = _mm_cvtsi32_si128(m.Shift);
    for (; x + T::kPixels <= n; x += T::kPixels) {
      const V p = T::Load(in + x);
      const V e = T::And(p, low), o = T::Srl16By8(p), a = T::Alpha(p);
      const V r = Channel<T>(e, o, even[0], odd[0], half, shift);
      const V g = Channel<T>(e, o, even[1], odd[1], half, shift);
      const V b = Channel<T>(e, o, even[2], odd[2], half, shift);
      // Each channel limited to 0..alpha: the signed minimum with alpha
      // here, the unsigned saturation of the byte pack for the rest.
      const V aa = T::Packs32(a, a);
      const V br = T::Min16(T::Packs32(b, r), aa), ga = T::Min16(T::Packs32(g, a), aa);
      T::template Store<Stream>(out + x, T::Interleave(T::Packus16(br, ga)));
    }
    return x;
  }

 private:
  static std::uint32_t Pair(std::int16_t lo, std::int16_t hi) {
    return std::uint32_t(std::uint16_t(lo)) | (std::uint32_t(std::uint16_t(hi)) << 16);
  }
  // One result channel of the pixels whose blue and red halves are `e` and
  // green and alpha `o`: 32-bit sums, rounded and shifted.
  template <class T>
  [[gnu::always_inline]] static typename T::V Channel(typename T::V e, typename T::V o, typename T::V even,
                                                      typename T::V odd, typename T::V half, __m128i shift) {
    return T::Sra32(T::Add32(T::Add32(T::Madd(e, even), T::Madd(o, odd)), half), shift);
  }
#endif
};

}  // namespace

QImage ColorMatrixFilter(const QImage& source, const TColorMatrix& m) {
  return simd::MapKernel<TMatrixKernel>(source, FixMatrix(m));
}

TColorMatrix GreyMatrix() {
  TColorMatrix m;
  for (auto& row : m.M) row = {kLumaR, kLumaG, kLumaB};
  return m;
}

namespace {

// Rows of ChannelCurve (see simd.h): with byte lookups, the colour
// unpremultiplied by simd::MulDivide (as qUnpremultiply does), looked up,
// and premultiplied again as qPremultiply does, every pixel the same way.
struct TCurveKernel {
  using TParams = TCurve;

  static void Pixels(const QRgb* in, QRgb* out, int from, int to, const TCurve& curve) {
    for (int x = from; x < to; ++x) {
      const QRgb p = in[x];
      const int a = qAlpha(p);
      if (a == 255) {
        out[x] = qRgba(curve[qRed(p)], curve[qGreen(p)], curve[qBlue(p)], 255);
      } else if (a == 0) {
        out[x] = 0;
      } else {
        const QRgb u = qUnpremultiply(p);
        out[x] = qPremultiply(qRgba(curve[qRed(u)], curve[qGreen(u)], curve[qBlue(u)], a));
      }
    }
  }

#if PIX_SIMD
  template <class T, bool Stream>
  [[gnu::always_inline]] static int Vectors(const QRgb* in, QRgb* out, int x, int n, const TCurve& curve) {
    if constexpr (T::kByteLookup) {
      using V = typename T::V;
      using F = typename T::F;
      V table[256 / sizeof(V)];
      for (std::size_t i = 0; i < std::size(table); ++i) table[i] = T::LoadBytes(curve.data() + i * sizeof(V));
      const V low = T::Splat(0x00FF00FFu), word = T::Splat(0xFFFFu);
      const F one = T::SplatF(1), full = T::SplatF(255);
      for (; x + T::kPixels <= n; x += T::kPixels) {
        const V p = T::Load(in + x);
        const V e = T::And(p, low), o = T::Srl16By8(p), a = T::Alpha(p);
        const F hf = T::Float(T::Srl32By(a, 1)), inv = T::Div(one, T::Max(T::Float(a), one));
        const V br = T::Packs32(simd::MulDivide<T>(T::And(e, word), full, hf, inv),
                                simd::MulDivide<T>(T::Srl32By(e, 16), full, hf, inv));
        const V ga = T::Packs32(simd::MulDivide<T>(T::And(o, word), full, hf, inv), a);
        const V plain = T::Packus16(br, ga);
        const V mapped = T::MulRound255(T::Lookup(plain, table), T::SpreadAlpha(plain));
        T::template Store<Stream>(out + x, T::Interleave(T::KeepAlpha(mapped, plain)));
      }
    }
    return x;
  }
#endif
};

}  // namespace

QImage ChannelCurve(const QImage& src, const TCurve& curve) { return simd::MapKernel<TCurveKernel>(src, curve); }

QImage BlurFilter(const QImage& src, double sigma) { return GaussianBlur(src, sigma); }

QImage GlowFilter(const QImage& src, double sigma, QRgb colour, float opacity) {
  // The spread alpha at twice its strength: at the edge of an opaque shape
  // the glow starts at full strength instead of half.
  QImage mask = GaussianBlur(AlphaMask(src), sigma);
  ParallelRows(mask.height(), mask.width(), [&, w = mask.width()](int first, int last) {
    for (int y = first; y < last; ++y) {
      uchar* m = mask.scanLine(y);
      for (int x = 0; x < w; ++x) m[x] = uchar(std::min(255, 2 * m[x]));
    }
  });
  return TintUnder(mask, colour, opacity, src);
}

QImage ShadowFilter(const QImage& src, double sigma, QPoint offset, QRgb colour, float opacity) {
  return TintUnder(GaussianBlur(AlphaMask(src, offset), sigma), colour, opacity, src);
}

}  // namespace pix
