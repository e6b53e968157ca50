#pragma once
// Pixel kernels in vector steps the compiler cannot find by itself (16-bit
// multiply-adds, saturating packs, byte shuffles, streaming stores). A
// kernel K is written once: K::Pixels(in, out, from, to, params) one pixel
// at a time, and K::Vectors<T, Stream>(in, out, from, to, params) over
// whole vectors of one of the step sets below, returning where it stopped.
// Every step works within 128-bit lanes of four pixels, so the same steps
// mean the same on SSE2, AVX2 and AVX-512; MapKernel builds each and runs
// the widest the processor has.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PIX_SIMD 1
#else
#define PIX_SIMD 0
#endif

#include <QImage>
#include <cstdint>

#include "lib/gui/effects/pixels.h"

namespace pix::simd {
// What MulDivide adds before it rounds down.
inline constexpr float kDivideLift = 0.0009765625f;

// The vectors the kernels run on: 0 none (one pixel at a time), 1 SSE2,
// 2 AVX2, 3 AVX-512 with byte permutes; the widest the processor has, or
// fewer after LimitVectors, so tests can hold every build to the same.
int VectorLevel();
void LimitVectors(int level);
}  // namespace pix::simd

#if PIX_SIMD
#include <immintrin.h>

// A kernel template instantiated with TAvx2 or TAvx512 passes wide vectors
// between functions built for those targets only; the ABI note is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

#define PIX_SIMD_AVX2 __attribute__((target("avx2")))
#define PIX_SIMD_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#define PIX_SIMD_AVX512 __attribute__((target("avx512bw,avx512vbmi")))

namespace pix::simd {

struct TSse2 {
  using V = __m128i;
  static constexpr int kPixels = 4;
  static constexpr bool kByteLookup = false;
  static V Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
  template <bool Stream>
  static void Store(std::uint32_t* p, V v) {
    if constexpr (Stream) _mm_stream_si128(reinterpret_cast<V*>(p), v);
    else _mm_storeu_si128(reinterpret_cast<V*>(p), v);
  }
  static V Splat(std::uint32_t x) { return _mm_set1_epi32(int(x)); }
  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
  static V Madd(V a, V b) { return _mm_madd_epi16(a, b); }
  static V Srl16By8(V a) { return _mm_srli_epi16(a, 8); }
  static V Alpha(V a) { return _mm_srli_epi32(a, 24); }
  static V Sra32(V a, __m128i n) { return _mm_sra_epi32(a, n); }
  static V Packs32(V a, V b) { return _mm_packs_epi32(a, b); }
  static V Min16(V a, V b) { return _mm_min_epi16(a, b); }
  static V Packus16(V a, V b) { return _mm_packus_epi16(a, b); }
  static V Srl32By(V a, int n) { return _mm_srli_epi32(a, n); }
  static V Sll32By(V a, int n) { return _mm_slli_epi32(a, n); }
  // `v` where `a` is not 0, else 0.
  static V ZeroWhereZero(V v, V a) { return _mm_andnot_si128(_mm_cmpeq_epi32(a, _mm_setzero_si128()), v); }
  using F = __m128;
  static F Float(V a) { return _mm_cvtepi32_ps(a); }
  static V Truncate(F a) { return _mm_cvttps_epi32(a); }
  static F SplatF(float x) { return _mm_set1_ps(x); }
  static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
  static F Add(F a, F b) { return _mm_add_ps(a, b); }
  static F Div(F a, F b) { return _mm_div_ps(a, b); }
  static F Max(F a, F b) { return _mm_max_ps(a, b); }
  // Lane bytes [b0..b3 r0..r3 g0..g3 a0..a3] to four pixels.
  static V Interleave(V v) {
    const V t = _mm_unpacklo_epi8(v, _mm_srli_si128(v, 8));
    return _mm_unpacklo_epi16(t, _mm_srli_si128(t, 8));
  }
};

#pragma GCC push_options
#pragma GCC target("avx2")
struct TAvx2 {
  using V = __m256i;
  static constexpr int kPixels = 8;
  static constexpr bool kByteLookup = false;
  static V Load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
  template <bool Stream>
  static void Store(std::uint32_t* p, V v) {
    if constexpr (Stream) _mm256_stream_si256(reinterpret_cast<V*>(p), v);
    else _mm256_storeu_si256(reinterpret_cast<V*>(p), v);
  }
  static V Splat(std::uint32_t x) { return _mm256_set1_epi32(int(x)); }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
  static V Madd(V a, V b) { return _mm256_madd_epi16(a, b); }
  static V Srl16By8(V a) { return _mm256_srli_epi16(a, 8); }
  static V Alpha(V a) { return _mm256_srli_epi32(a, 24); }
  static V Sra32(V a, __m128i n) { return _mm256_sra_epi32(a, n); }
  static V Packs32(V a, V b) { return _mm256_packs_epi32(a, b); }
  static V Min16(V a, V b) { return _mm256_min_epi16(a, b); }
  static V Packus16(V a, V b) { return _mm256_packus_epi16(a, b); }
  static V Srl32By(V a, int n) { return _mm256_srli_epi32(a, n); }
  static V Sll32By(V a, int n) { return _mm256_slli_epi32(a, n); }
  // `v` where `a` is not 0, else 0.
  static V ZeroWhereZero(V v, V a) { return _mm256_andnot_si256(_mm256_cmpeq_epi32(a, _mm256_setzero_si256()), v); }
  using F = __m256;
  static F Float(V a) { return _mm256_cvtepi32_ps(a); }
  static V Truncate(F a) { return _mm256_cvttps_epi32(a); }
  static F SplatF(float x) { return _mm256_set1_ps(x); }
  static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F Add(F a, F b) { return _mm256_add_ps(a, b); }
  static F Div(F a, F b) { return _mm256_div_ps(a, b); }
  static F Max(F a, F b) { return _mm256_max_ps(a, b); }
  static V Interleave(V v) {
    return _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15, 0, 8, 4, 12, 1,
                                                   9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15));
  }
};
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512bw,avx512vbmi")
// Some plain forms (shifts, conversions, max) warn under GCC 12, through
// the undefined vector they pass; the zero-masking forms with every lane
// on are the same.
struct TAvx512 {
  using V = __m512i;
  static constexpr int kPixels = 16;
  // Lookup, SpreadAlpha and MulRound255 are there.
  static constexpr bool kByteLookup = true;
  static V Load(const std::uint32_t* p) { return _mm512_loadu_si512(p); }
  template <bool Stream>
  static void Store(std::uint32_t* p, V v) {
    if constexpr (Stream) _mm512_stream_si512(reinterpret_cast<V*>(p), v);
    else _mm512_storeu_si512(p, v);
  }
  static V Splat(std::uint32_t x) { return _mm512_set1_epi32(int(x)); }
  static V And(V a, V b) { return _mm512_and_si512(a, b); }
  static V Add32(V a, V b) { return _mm512_add_epi32(a, b); }
  static V Madd(V a, V b) { return _mm512_madd_epi16(a, b); }
  static V Srl16By8(V a) { return _mm512_srli_epi16(a, 8); }
  static V Alpha(V a) { return _mm512_maskz_srli_epi32(0xFFFF, a, 24); }
  static V Sra32(V a, __m128i n) { return _mm512_maskz_sra_epi32(0xFFFF, a, n); }
  static V Packs32(V a, V b) { return _mm512_packs_epi32(a, b); }
  static V Min16(V a, V b) { return _mm512_min_epi16(a, b); }
  static V Packus16(V a, V b) { return _mm512_packus_epi16(a, b); }
  static V Srl32By(V a, int n) { return _mm512_maskz_srli_epi32(0xFFFF, a, unsigned(n)); }
  static V Sll32By(V a, int n) { return _mm512_maskz_slli_epi32(0xFFFF, a, unsigned(n)); }
  static V ZeroWhereZero(V v, V a) { return _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(a, a), v); }
  using F = __m512;
  static F Float(V a) { return _mm512_maskz_cvtepi32_ps(0xFFFF, a); }
  static V Truncate(F a) { return _mm512_maskz_cvttps_epi32(0xFFFF, a); }
  static F SplatF(float x) { return _mm512_set1_ps(x); }
  static F Mul(F a, F b) { return _mm512_mul_ps(a, b); }
  static F Add(F a, F b) { return _mm512_add_ps(a, b); }
  static F Div(F a, F b) { return _mm512_div_ps(a, b); }
  static F Max(F a, F b) { return _mm512_maskz_max_ps(0xFFFF, a, b); }
  static V LoadBytes(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
  // table[byte] for every byte, the table four vectors of 64 bytes.
  static V Lookup(V idx, const V* table) {
    const V low = _mm512_permutex2var_epi8(table[0], idx, table[1]);
    const V high = _mm512_permutex2var_epi8(table[2], idx, table[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(idx), low, high);
  }
  // Lane bytes [b0..b3 r0..r3 g0..g3 a0..a3] to [a0..a3] four times.
  static V SpreadAlpha(V v) {
    return _mm512_shuffle_epi8(v, _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_setr_epi8(12, 13, 14, 15, 12, 13, 14, 15, 12,
                                                                                     13, 14, 15, 12, 13, 14, 15)));
  }
  // x y / 255 of each byte, rounded as qPremultiply rounds.
  static V MulRound255(V x, V y) {
    const V zero = _mm512_setzero_si512();
    return _mm512_packus_epi16(MulRound255Words(_mm512_unpacklo_epi8(x, zero), _mm512_unpacklo_epi8(y, zero)),
                               MulRound255Words(_mm512_unpackhi_epi8(x, zero), _mm512_unpackhi_epi8(y, zero)));
  }
  static V MulRound255Words(V x, V y) {
    const V t = _mm512_mullo_epi16(x, y);
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(t, _mm512_srli_epi16(t, 8)), _mm512_set1_epi16(0x80)),
                             8);
  }
  // Lane bytes 12..15 of `alpha`, the rest of `v`.
  static V KeepAlpha(V v, V alpha) { return _mm512_mask_blend_epi8(0xF000F000F000F000ull, v, alpha); }
  static V Interleave(V v) {
    return _mm512_shuffle_epi8(
        v, _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_setr_epi8(0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15)));
  }
};
#pragma GCC pop_options

// How many pixels of a row at `out` come before the first whole vector of
// T that starts aligned, where streaming stores may begin (rows of pixels
// are 4-byte aligned).
template <class T>
int AlignedFrom(const std::uint32_t* out, int n) {
  const int head = int(((0 - reinterpret_cast<std::uintptr_t>(out)) & (sizeof(typename T::V) - 1)) / 4);
  return head < n ? head : n;
}

// floor((c m + h) / a) in each 32-bit lane, given h = floor(a / 2), a at
// least 1 and c m + h below 2^16 (`inv` is 1 / a in single precision): the
// product is off by under 2^-14, a quotient that is no whole number lies at
// least 1 / 255 below the next, and the 2^-10 added lifts a whole one that
// came out a hair low (a fused multiply-add only comes closer). Rounds c m
// / a half up; with m 255 it undoes premultiplying as qUnpremultiply does.
template <class T>
[[gnu::always_inline]] inline typename T::V MulDivide(typename T::V c, typename T::F m, typename T::F h,
                                                      typename T::F inv) {
  return T::Truncate(T::Add(T::Mul(T::Add(T::Mul(T::Float(c), m), h), inv), T::SplatF(kDivideLift)));
}

// One row through kernel K on vectors T; with streaming stores the vectors
// start where the output is aligned, and are fenced before other threads
// may read them.
template <class K, class T>
[[gnu::always_inline]] inline void RowBy(const std::uint32_t* in, std::uint32_t* out, int n,
                                         const typename K::TParams& k, bool stream) {
  if (!stream) return K::Pixels(in, out, K::template Vectors<T, false>(in, out, 0, n, k), n, k);
  const int head = AlignedFrom<T>(out, n);
  K::Pixels(in, out, 0, head, k);
  K::Pixels(in, out, K::template Vectors<T, true>(in, out, head, n, k), n, k);
  _mm_sfence();
}

template <class K>
PIX_SIMD_AVX512 void RowAvx512(const std::uint32_t* in, std::uint32_t* out, int n, const typename K::TParams& k,
                               bool stream) {
  RowBy<K, TAvx512>(in, out, n, k, stream);
}
template <class K>
PIX_SIMD_AVX2 void RowAvx2(const std::uint32_t* in, std::uint32_t* out, int n, const typename K::TParams& k,
                           bool stream) {
  RowBy<K, TAvx2>(in, out, n, k, stream);
}
template <class K>
void RowSse2(const std::uint32_t* in, std::uint32_t* out, int n, const typename K::TParams& k, bool stream) {
  RowBy<K, TSse2>(in, out, n, k, stream);
}

}  // namespace pix::simd

#endif

namespace pix::simd {

// One row through kernel K, on the vectors of VectorLevel.
template <class K>
void Row(const std::uint32_t* in, std::uint32_t* out, int n, const typename K::TParams& k, bool stream) {
  switch (VectorLevel()) {
#if PIX_SIMD
    case 3:
      return RowAvx512<K>(in, out, n, k, stream);
    case 2:
      return RowAvx2<K>(in, out, n, k, stream);
    case 1:
      return RowSse2<K>(in, out, n, k, stream);
#endif
    default:
      return K::Pixels(in, out, 0, n, k);
  }
}

// Kernel K over every pixel of a picture taken as premultiplied ARGB32, as
// a new picture, in bands of rows on several threads.
template <class K>
QImage MapKernel(const QImage& source, const typename K::TParams& k) {
  const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out = NewPicture(src.size());
  if (out.isNull()) return out;
  const TConstRows from(src);
  const TPixelRows to(out);
  const bool stream = StreamOut(out);
  ParallelRows(src.height(), src.width(), [&, w = src.width()](int first, int last) {
    for (int y = first; y < last; ++y) Row<K>(from[y], to[y], w, k, stream);
  });
  return out;
}

}  // namespace pix::simd
