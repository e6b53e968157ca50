#pragma once
// Pure pixel work shared by the effects and transitions: pictures are
// premultiplied ARGB32 QImages (masks Alpha8), every function returns a new
// picture or fills one it is given, and large pictures are worked on in
// bands of rows on several threads.

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRgb>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace pix {

// Runs body(first, last) over the rows [0, rows) of a picture `width` pixels
// wide: in one piece for small pictures, otherwise in bands shared out
// between the caller and one process-wide pool of threads (as many as the
// CPUs the process may use), returning when every band is done. Bands never
// overlap; a body that calls this again runs its work in place.
void ParallelRows(int rows, int width, const std::function<void(int first, int last)>& body);
// At most this many bands for ParallelRows (the benchmark's one-core
// figures); 0, the default, shares out by the pool's size.
void SetThreadLimit(int threads);
// The threads that share out work: the pool's and the caller's.
int PoolThreads();

// A new picture of `size` (contents undefined) whose memory is that of a
// picture freed a moment ago where one of the same size was: the first
// write to fresh memory costs a page fault every 4 KB (thousands for a
// full-HD picture), more than many filters' whole work. A few freed
// buffers are kept for this; a null picture when there is no memory.
QImage NewPicture(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied);
// A writable copy of a picture in such memory, as premultiplied ARGB32
// (Alpha8 stays Alpha8).
QImage Copy(const QImage& src);
// Whether a filter writes a new picture of this size with streaming
// stores, past the caches: beyond a few megabytes it would not stay in
// them anyway, and an ordinary store that misses first reads the memory it
// overwrites. A smaller picture (a window under an animated effect) stays
// cached for what draws it next.
bool StreamOut(const QImage& img);
// Working memory of `count` values (contents undefined) from the same
// recycled buffers; null when there is no memory.
template <class T>
std::shared_ptr<T[]> Scratch(std::size_t count);
std::shared_ptr<std::uint8_t[]> ScratchBytes(std::size_t bytes);
template <class T>
std::shared_ptr<T[]> Scratch(std::size_t count) {
  static_assert(std::is_trivial_v<T>);
  std::shared_ptr<std::uint8_t[]> bytes = ScratchBytes(count * sizeof(T));
  return std::shared_ptr<T[]>(bytes, reinterpret_cast<T*>(bytes.get()));
}

// Rows of a picture to write from worker threads: the picture is detached
// once here, where scanLine() would touch its shared data from every thread.
class TPixelRows {
public:
  explicit TPixelRows(QImage& img) : FBits(img.bits()), FStride(img.bytesPerLine()) {}
  QRgb* operator[](int y) const { return reinterpret_cast<QRgb*>(FBits + qsizetype(y) * FStride); }

private:
  uchar* FBits;
  qsizetype FStride;
};
// Rows of a picture to read from worker threads.
class TConstRows {
public:
  explicit TConstRows(const QImage& img) : FBits(img.constBits()), FStride(img.bytesPerLine()) {}
  const QRgb* operator[](int y) const { return reinterpret_cast<const QRgb*>(FBits + qsizetype(y) * FStride); }

private:
  const uchar* FBits;
  qsizetype FStride;
};

// Pixel loops built twice where the compiler can: for AVX2 (eight 32-bit
// lanes, with 32-bit products, which SSE2 lacks) and for the baseline,
// chosen once when the program loads by what the processor has.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PIX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PIX_VECTOR_CLONES
#endif

// One row of MapPixelsAt: plain enough for the compiler to vectorise a
// simple f (the width in an argument, rows that do not alias, f a copy of
// its own so its tables alias nothing either).
template <class F>
PIX_VECTOR_CLONES void MapRow(const QRgb* __restrict in, QRgb* __restrict out, int n, int y, F f) {
  for (int x = 0; x < n; ++x) out[x] = f(x, y, in[x]);
}

// f(x, y, pixel) for every pixel of a picture taken as premultiplied
// ARGB32, as a new picture of the same size; f -> QRgb runs on several
// threads.
template <class F>
QImage MapPixelsAt(const QImage& source, F f) {
  const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out = NewPicture(src.size());
  if (out.isNull()) return out;
  const uchar* inBits = src.constBits();
  uchar* outBits = out.bits();
  const qsizetype inStride = src.bytesPerLine(), outStride = out.bytesPerLine();
  const int w = src.width();
  ParallelRows(src.height(), w, [&](int first, int last) {
    for (int y = first; y < last; ++y)
      MapRow(reinterpret_cast<const QRgb*>(inBits + y * inStride), reinterpret_cast<QRgb*>(outBits + y * outStride), w,
             y, f);
  });
  return out;
}
// f(pixel) for every pixel.
template <class F>
QImage MapPixels(const QImage& source, F f) {
  return MapPixelsAt(source, [f](int, int, QRgb p) { return f(p); });
}

// The radii of three box passes whose sum approximates a Gaussian of
// standard deviation `sigma` pixels; all 0 for sigma below about 0.6.
std::array<int, 3> GaussBoxes(double sigma);
// How far a blur of `sigma` spreads a pixel: the sum of the box radii.
int BlurReach(double sigma);

// One box pass of radius r (window 2r + 1, transparent outside the
// picture), along rows or along columns; each channel is the rounded mean.
// Works on ARGB32 premultiplied and on Alpha8 pictures.
QImage BoxPassH(const QImage& src, int r);
QImage BoxPassV(const QImage& src, int r);
// Three box passes each way: a Gaussian blur of `sigma` pixels.
QImage GaussianBlur(const QImage& src, double sigma);

// What a sample that falls outside the picture takes.
enum class TOutside : std::uint8_t {
  Edge,         // the nearest edge pixel: a moved picture never shows holes
  Transparent,  // nothing: a picture moved or shrunk shows what lies around it
};

// Inverse mapping, the one sampler of every distortion: each pixel of the
// result is the mean of `taps` (1, 2, 4, 8 or 16; others are taken down to
// one of these) points of `src`, each sampled bilinearly (to 1/256 of a
// pixel) in premultiplied ARGB; outside the picture as `outside` says.
// map(y, points) fills the points of row y, `taps` for each pixel in turn,
// in pixel coordinates of `src` whose pixel centres lie at .5: the point
// (x + 0.5, y + 0.5) gives the pixel back unchanged. A point that is not
// finite samples nothing.
using TRowMap = std::function<void(int y, QPointF* points)>;
QImage Remap(const QImage& src, const TRowMap& map, int taps = 1, TOutside outside = TOutside::Edge);

// Each channel of two premultiplied pixels mixed by `w` of 256:
// (a * (256 - w) + b * w + 128) / 256, so 0 gives a and 256 gives b.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  const std::uint32_t ag = ((((a >> 8) & 0xFF00FFu) * v + ((b >> 8) & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  return rb | (ag << 8);
}
// row[x] = Mix(row[x], from[x], w) for n pixels, in a loop the compiler
// vectorises.
void MixRow(QRgb* row, const QRgb* from, int n, std::uint32_t w);

// Where the pixels [x0, x1) of row y take their colour from: fills
// `points`, one for each, as a TRowMap does.
using TSpanMap = std::function<void(int y, int x0, int x1, QPointF* points)>;

// Two pictures of one size each remapped (one tap, the nearest edge pixel
// outside) and mixed, in one pass that writes the result once: inside
// `rect` each pixel is Mix(first sampled at fromFirst's point, second
// sampled at fromSecond's, w), the same pixels as two Remap calls and a
// mix give; outside it the first picture as it is. An empty map samples
// each pixel at its own centre, which is the pixel itself; at w 0 the
// second picture is not read, at 256 the first is not sampled. One map
// given for both (the same object) is asked once a row.
QImage RemapMix(const QImage& first, const QImage& second, QRect rect, std::uint32_t w, const TSpanMap& fromFirst,
                const TSpanMap& fromSecond);

// A zoom blur inside `area` of the picture (the rest stays as it is):
// each pixel the mean of the points on its ray from (cx, cy) (pixels)
// between e^-spread and e^spread times as far, sampled bilinearly within
// the area (the nearest edge pixel beyond it). In rounds of two-tap means,
// round j averaging the points e^(+-spread 2^-j) times as far, enough of
// them that points `reach` pixels out (the farthest that moves, in pixels)
// lie a pixel apart. Each round resamples row by row: a row's source rows
// are blended once, so a point costs a blend across, not a full bilinear.
QImage ZoomBlur(const QImage& src, QRect area, double cx, double cy, double spread, double reach);

// The alpha channel of a picture as an Alpha8 mask, moved by `offset`
// pixels (what leaves the picture is lost, what comes in is transparent).
QImage AlphaMask(const QImage& src, QPoint offset = {});
// `colour` (unpremultiplied ARGB) times `opacity` times the mask, as a
// premultiplied picture; then `over` is drawn on top of it (source over).
QImage TintUnder(const QImage& mask, QRgb colour, float opacity, const QImage& over);

// The picture grown by `pad` pixels on every side, its edge pixels repeated
// outward; ARGB32 premultiplied and Alpha8.
QImage ReplicateEdges(const QImage& src, int pad);
// A Gaussian blur that repeats the edge pixels outward instead of fading
// into transparency, so a flat picture stays flat up to its border.
QImage EdgeBlur(const QImage& src, double sigma);

// ---- colour maths

// The grey of a colour, by the Rec. 601 luminance weights (they sum to 1).
inline constexpr double kLumaR = 0.299, kLumaG = 0.587, kLumaB = 0.114;
// The grey (0..255) of a premultiplied pixel: its luminance as seen over
// black. 0.299, 0.587 and 0.114 in 16-bit fixed point; the three sum to
// 65536. Inline, so pixel loops that use it still vectorise.
inline int Luma(QRgb p) {
  return int((19595u * ((p >> 16) & 255u) + 38470u * ((p >> 8) & 255u) + 7471u * (p & 255u) + 32768u) >> 16);
}
// The grey of every pixel as an Alpha8 plane, as seen over a ground of grey
// level `ground` (0 black, 255 white).
QImage LumaPlane(const QImage& src, int ground = 0);

// A linear colour map: rgb' = M * rgb + Offset * alpha on premultiplied
// channels, each result limited to 0..alpha, alpha kept. Being linear, it
// is the same map of the unpremultiplied colour (with Offset in 0..1
// units), with no division per pixel. Coefficients are limited to -8..8
// and worked with in 16 bits, so a result is the exact one rounded half
// up, or one off where the exact value lies within 1/16 of a half (1/4
// for coefficients beyond 2).
struct TColorMatrix {
  std::array<std::array<double, 3>, 3> M{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<double, 3> Offset{};
};
QImage ColorMatrixFilter(const QImage& src, const TColorMatrix& m);
// The matrix that maps every colour to its grey.
TColorMatrix GreyMatrix();
// Each colour channel of the unpremultiplied pixel through a table; alpha
// kept.
using TCurve = std::array<std::uint8_t, 256>;
QImage ChannelCurve(const QImage& src, const TCurve& curve);

// The blur, glow and shadow filters on pixel units.
QImage BlurFilter(const QImage& src, double sigma);
QImage GlowFilter(const QImage& src, double sigma, QRgb colour, float opacity);
QImage ShadowFilter(const QImage& src, double sigma, QPoint offset, QRgb colour, float opacity);

}  // namespace pix
