#include "lib/gui/effects/filters/bevellib.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"

namespace {

enum { kDirection, kSize };

// How far a facet turned straight to the light goes toward white (or, turned
// away, toward black).
constexpr double kDepth = 0.75;

// The parent's alpha spread by a box of `size` pixels either way is a
// height map whose edges are flat slopes, the facets of the bevel. Light
// travels along the direction (degrees clockwise from the right, as a
// shadow falls: 45 lights the top left edges and darkens the bottom right
// ones); each pixel is lit by how its slope faces the light, and its alpha
// is kept. Size 0 is no bevel.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const int r = int(std::lround(v[kSize] * where.Scale));
  if (r <= 0) return picture;
  const QImage src = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage height = pix::BoxPassV(pix::BoxPassH(pix::AlphaMask(src), r), r);
  const double a = v[kDirection] * std::numbers::pi / 180;
  // A facet rises 255 over 2r + 1 pixels; the central difference spans two.
  const double gain = (2 * r + 1) / (2 * 255.0);
  const double lx = std::cos(a) * gain, ly = std::sin(a) * gain;
  const int w = src.width(), h = src.height();
  const auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0 : int(height.constScanLine(y)[x]); };
  QImage out = pix::NewPicture(src.size());
  pix::ParallelRows(h, w, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const QRgb p = in[x];
        const int alpha = qAlpha(p);
        const double lit = (at(x + 1, y) - at(x - 1, y)) * lx + (at(x, y + 1) - at(x, y - 1)) * ly;
        const double s = std::clamp(lit, -1.0, 1.0) * kDepth;
        if (alpha == 0 || s == 0) {
          dst[x] = p;
          continue;
        }
        const auto shade = [&](int c) { return int(std::lround(s > 0 ? c + (alpha - c) * s : c * (1 + s))); };
        dst[x] = qRgba(shade(qRed(p)), shade(qGreen(p)), shade(qBlue(p)), alpha);
      }
    }
  });
  return out;
}

}  // namespace

void RegisterBevelEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "bevel",
      .ClassName = "TBevelEffect",
      .Params = {{"Direction", 45}, {"Size", 10, -1e10, 1e10, TParamType::Int}},
      .Creation = {{kDirection, 45}, {kSize, 1}},
      .Keys = Rows({Prop("_direction", kDirection, TSetRule::Angle), Prop("_size", kSize, TSetRule::IntClamp, 0, 10)}),
      .Filter = Filter,
  });
  unit.Register(table);
}
