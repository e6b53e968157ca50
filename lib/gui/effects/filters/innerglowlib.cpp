#include "lib/gui/effects/filters/innerglowlib.h"

#include <algorithm>
#include <cmath>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"

namespace {

enum { kColor, kSoftness, kOpacity };

// Softness 1 spreads the glow with a deviation of one and a half pixels, as
// the outer glow's does.
double Sigma(const TEffectValues& v, qreal scale) { return v[kSoftness] * 1.5 * scale; }

// The parent's transparency, with everything around the picture counted as
// transparent, spread by the softness at twice its strength (so the glow is
// full at an opaque edge, as the outer glow is), tints the parent from its
// edges inward. The glow lies on the parent only: every alpha is kept.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const QImage src = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const double sigma = Sigma(v, where.Scale);
  const int margin = pix::BlurReach(sigma) + 1, w = src.width(), h = src.height();
  QImage clear = pix::NewPicture(QSize(w + 2 * margin, h + 2 * margin), QImage::Format_Alpha8);
  clear.fill(255);
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    uchar* m = clear.scanLine(y + margin) + margin;
    for (int x = 0; x < w; ++x) m[x] = uchar(255 - qAlpha(in[x]));
  }
  const QImage spread = pix::GaussianBlur(clear, sigma);
  const QRgb colour = QRgb(std::uint32_t(v[kColor]));
  const double strength = qAlpha(colour) / 255.0 * v[kOpacity] / 255.0;
  QImage out = pix::NewPicture(src.size());
  pix::ParallelRows(h, w, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      const uchar* g = spread.constScanLine(y + margin) + margin;
      auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const QRgb p = in[x];
        const int alpha = qAlpha(p);
        const double k = std::min(255, 2 * g[x]) * strength;
        if (alpha == 0 || k == 0) {
          dst[x] = p;
          continue;
        }
        const auto mix = [&](int c, int glow) { return int(std::lround(c * (1 - k) + glow * k * alpha / 255.0)); };
        dst[x] = qRgba(mix(qRed(p), qRed(colour)), mix(qGreen(p), qGreen(colour)), mix(qBlue(p), qBlue(colour)), alpha);
      }
    }
  });
  return out;
}

}  // namespace

void RegisterInnerGlowEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "innerglow",
      .ClassName = "TInnerGlowEffect",
      .Params = {{"GlowColor", 0xFFFFD700u, 0, 0, TParamType::Color}, {"Softness", 0.4, 0, 9}, {"Opacity", 0.9, 0, 1}},
      .Creation = {{kColor, 0xFFFFD700u}, {kSoftness, 4}, {kOpacity, 0.9}},
      .Keys = Rows({{Setter("_color", kColor, TSetRule::ColorText), Getter("_color", kColor, TGetForm::ColorText)},
                    Prop("_softness", kSoftness, TSetRule::Clamp, 0, 9),
                    Prop("_opacity", kOpacity, TSetRule::Clamp, 0, 1)}),
      .ExtraErrors = {{6, "Invalid color value"}},
      .Filter = Filter,
  });
  unit.Register(table);
}
