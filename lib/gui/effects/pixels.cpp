#include "lib/gui/effects/pixels.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pix {

namespace {

// Below this many pixels a picture is worked on in one piece: starting
// threads would cost more than it saves.
constexpr long kParallelPixels = 1L << 16;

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

// The columns [x0, x1) of one vertical pass, row by row so memory is read
// in order.
template <int B>
void BoxColumns(const QImage& src, QImage& dst, int x0, int x1, int r, const TDivider& div) {
  const int h = src.height();
  const int n = (x1 - x0) * B;
  std::vector<std::uint32_t> sums(std::size_t(n), 0);
  std::uint32_t* sum = sums.data();
  auto row = [&](int y) { return src.constScanLine(y) + x0 * B; };
  for (int y = 0; y <= std::min(r, h - 1); ++y) {
    const std::uint8_t* in = row(y);
    for (int i = 0; i < n; ++i) sum[i] += in[i];
  }
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = dst.scanLine(y) + x0 * B;
    const bool enter = y + r + 1 < h, leave = y - r >= 0;
    if (enter && leave) ColumnStep<true, true>(out, sum, row(y + r + 1), row(y - r), n, div);
    else if (enter) ColumnStep<true, false>(out, sum, row(y + r + 1), nullptr, n, div);
    else if (leave) ColumnStep<false, true>(out, sum, nullptr, row(y - r), n, div);
    else ColumnStep<false, false>(out, sum, nullptr, nullptr, n, div);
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
  QRgb At(int x, int y) const {
    QRgb p;
    std::memcpy(&p, Bits + y * Stride + x * 4, 4);
    return p;
  }
  const std::uint8_t* Bits;
  qsizetype Stride;
  int W, H;
};

// A pixel's four channels in two 64-bit words, one channel in each 32-bit
// half (blue and red, green and alpha), so a weight multiplies two
// channels at once without carries: 255 * 65536 * 16 taps < 2^32.
inline void AddWeighted(QRgb p, std::uint64_t weight, std::uint64_t acc[2]) {
  acc[0] += ((p & 0xFFu) | (std::uint64_t(p & 0xFF0000u) << 16)) * weight;
  acc[1] += (((p >> 8) & 0xFFu) | (std::uint64_t(p >> 24) << 32)) * weight;
}

// Adds the bilinear sample of `src` at (x, y) (pixel centres at .5), each
// channel weighted to a total of 65536, to acc.
inline void AddSample(const TSource& src, double x, double y, std::uint64_t acc[2]) {
  // In 1/256 of a pixel from the first pixel's centre; what lies a whole
  // pixel or more outside (and NaN) adds nothing.
  const double fx = x * 256.0 - 128.0, fy = y * 256.0 - 128.0;
  if (!(fx > -256.0 && fx < 256.0 * src.W && fy > -256.0 && fy < 256.0 * src.H)) return;
  // Rounded to the nearest 256th; above -256 a shifted truncation is the
  // floor, without a call into the maths library.
  const int ix = int(fx + 256.5) - 256, iy = int(fy + 256.5) - 256;
  const int x0 = ix >> 8, y0 = iy >> 8;
  const std::uint32_t wx = std::uint32_t(ix & 255), wy = std::uint32_t(iy & 255);
  const std::uint32_t weight[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
  if (x0 >= 0 && y0 >= 0 && x0 + 1 < src.W && y0 + 1 < src.H) {
    AddWeighted(src.At(x0, y0), weight[0], acc);
    AddWeighted(src.At(x0 + 1, y0), weight[1], acc);
    AddWeighted(src.At(x0, y0 + 1), weight[2], acc);
    AddWeighted(src.At(x0 + 1, y0 + 1), weight[3], acc);
    return;
  }
  const int px[4] = {x0, x0 + 1, x0, x0 + 1}, py[4] = {y0, y0, y0 + 1, y0 + 1};
  for (int i = 0; i < 4; ++i)
    if (weight[i] != 0 && px[i] >= 0 && px[i] < src.W && py[i] >= 0 && py[i] < src.H)
      AddWeighted(src.At(px[i], py[i]), weight[i], acc);
}

}  // namespace

QImage Remap(const QImage& source, const TRowMap& map, int taps, TOutside outside) {
  const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // A power of two, so the mean is a shift.
  int shift = 16;
  while (shift < 20 && (1 << (shift - 15)) <= taps) ++shift;
  taps = 1 << (shift - 16);
  QImage dst(src.size(), src.format());
  const int w = src.width();
  const std::uint32_t half = std::uint32_t(1) << (shift - 1);
  const TSource from(src);
  // Edge: every point moved to the nearest pixel centre within the picture
  // (NaN stays NaN and samples nothing).
  const double right = src.width() - 0.5, bottom = src.height() - 0.5;
  ParallelRows(src.height(), w * taps, [&](int first, int last) {
    std::vector<QPointF> points(std::size_t(w * taps));
    for (int y = first; y < last; ++y) {
      map(y, points.data());
      if (outside == TOutside::Edge)
        for (QPointF& p : points) p = QPointF(std::clamp(p.x(), 0.5, right), std::clamp(p.y(), 0.5, bottom));
      auto* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
      const QPointF* pt = points.data();
      for (int x = 0; x < w; ++x) {
        std::uint64_t acc[2] = {};
        for (int t = 0; t < taps; ++t, ++pt) AddSample(from, pt->x(), pt->y(), acc);
        const auto mean = [&](std::uint64_t lane) { return int((std::uint32_t(lane) + half) >> shift); };
        out[x] = qRgba(mean(acc[0] >> 32), mean(acc[1]), mean(acc[0]), mean(acc[1] >> 32));
      }
    }
  });
  return dst;
}


namespace {

// The CPUs this process may run on (taskset, cgroup cpusets), not the
// machine's: more threads than that only queue for the same CPUs.
int UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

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
  int bands = std::min<long>(rows, pixels / kParallelPixels + 1);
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
  QImage dst(src.size(), src.format());
  HorizontalBlur(src, dst, {r});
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
  std::vector<int> radii;
  for (int r : GaussBoxes(sigma))
    if (r > 0) radii.push_back(r);  // a box of radius 0 changes nothing
  if (radii.empty() || img.isNull()) return img;
  // The passes of a direction run in one go per band of rows or columns, so
  // each band stays in its core's cache.
  QImage across(img.size(), img.format());
  HorizontalBlur(img, across, radii);
  std::vector<TDivider> divs;
  for (int r : radii) divs.emplace_back(std::uint32_t(2 * r + 1));
  std::vector<QImage> steps{across};
  for (std::size_t p = 0; p < radii.size(); ++p) steps.emplace_back(img.size(), img.format());
  const int bpp = BytesPerPixel(img);
  ParallelRows(img.width(), img.height(), [&](int first, int last) {
    for (std::size_t p = 0; p < radii.size(); ++p) {
      if (bpp == 1) BoxColumns<1>(steps[p], steps[p + 1], first, last, radii[p], divs[p]);
      else BoxColumns<4>(steps[p], steps[p + 1], first, last, radii[p], divs[p]);
    }
  });
  return steps.back();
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

QImage ReplicateEdges(const QImage& source, int pad) {
  const QImage src = Prepared(source);
  if (pad <= 0 || src.isNull()) return src;
  const int w = src.width(), h = src.height(), bpp = BytesPerPixel(src);
  QImage out(w + 2 * pad, h + 2 * pad, src.format());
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

int Luma(QRgb p) {
  // 0.299, 0.587 and 0.114 in 16-bit fixed point; the three sum to 65536.
  return int((19595u * std::uint32_t(qRed(p)) + 38470u * std::uint32_t(qGreen(p)) +
              7471u * std::uint32_t(qBlue(p)) + 32768u) >> 16);
}

QImage LumaPlane(const QImage& source, int ground) {
  const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage plane(src.size(), QImage::Format_Alpha8);
  ground = std::clamp(ground, 0, 255);
  ParallelRows(src.height(), src.width(), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      uchar* out = plane.scanLine(y);
      for (int x = 0; x < src.width(); ++x) out[x] = uchar(Luma(in[x]) + ((255 - qAlpha(in[x])) * ground + 127) / 255);
    }
  });
  return plane;
}

QImage ColorMatrixFilter(const QImage& src, const TColorMatrix& m) {
  // 16-bit fixed point: |coefficient| <= 8 keeps every sum inside 32 bits.
  const auto fixed = [](double v) {
    return std::int32_t(std::lround(std::clamp(std::isnan(v) ? 0.0 : v, -8.0, 8.0) * 65536));
  };
  std::array<std::array<std::int32_t, 4>, 3> k{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) k[i][j] = fixed(m.M[i][j]);
    k[i][3] = fixed(m.Offset[i]);
  }
  return MapPixels(src, [&k](QRgb p) {
    const std::int32_t r = qRed(p), g = qGreen(p), b = qBlue(p), a = qAlpha(p);
    const auto channel = [&](const std::array<std::int32_t, 4>& row) {
      return std::clamp((row[0] * r + row[1] * g + row[2] * b + row[3] * a + 32768) >> 16, 0, a);
    };
    return qRgba(channel(k[0]), channel(k[1]), channel(k[2]), a);
  });
}

TColorMatrix GreyMatrix() {
  TColorMatrix m;
  for (auto& row : m.M) row = {kLumaR, kLumaG, kLumaB};
  return m;
}

QImage ChannelCurve(const QImage& src, const TCurve& curve) {
  return MapPixels(src, [&curve](QRgb p) -> QRgb {
    const int a = qAlpha(p);
    if (a == 255) return qRgba(curve[qRed(p)], curve[qGreen(p)], curve[qBlue(p)], 255);
    if (a == 0) return 0;
    const QRgb u = qUnpremultiply(p);
    return qPremultiply(qRgba(curve[qRed(u)], curve[qGreen(u)], curve[qBlue(u)], a));
  });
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
