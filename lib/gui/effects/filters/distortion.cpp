#include "lib/gui/effects/filters/distortion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace distort {

QRectF ParentRect(const TEffectContext& where) {
  return {QPointF(where.Origin), where.Size * where.Scale};
}

QVector<TEffectKey> CentreKeys(int x, int y, TSetRule rule, double lo, double hi) {
  return effects::Rows({effects::Prop("_centerx", x, rule, lo, hi), effects::Prop("_centery", y, rule, lo, hi)});
}

namespace {

// Multiplies the colour of every pixel by its light (alpha kept).
void Light(QImage& picture, const std::vector<float>& light) {
  const int w = picture.width();
  pix::ParallelRows(picture.height(), w, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
      const float* l = light.data() + std::size_t(y) * std::size_t(w);
      for (int x = 0; x < w; ++x) {
        if (l[x] == 1) continue;
        const int a = qAlpha(row[x]);
        const auto c = [&](int v) { return std::clamp(int(std::lround(v * double(l[x]))), 0, a); };
        row[x] = qRgba(c(qRed(row[x])), c(qGreen(row[x])), c(qBlue(row[x])), a);
      }
    }
  });
}


}  // namespace

TCentreMap::TCentreMap(QSize size, const TEffectContext& where, double cx, double cy, double aspect,
                       const std::function<TStep(double d)>& step) {
  const QRectF r = ParentRect(where);
  if (!(r.width() > 0 && r.height() > 0 && aspect > 0) || size.isEmpty()) return;
  FW = r.width();
  FH = r.height();
  FAspect = aspect;
  FOx = r.left() + cx * FW;  // the centre in pixels
  FOy = r.top() + cy * FH;
  const auto distance = [&](double px, double py) { return std::hypot((px - FOx) / FW * aspect, (py - FOy) / FH); };
  const double far = std::max({distance(0, 0), distance(size.width(), 0), distance(0, size.height()),
                               distance(size.width(), size.height())});
  // The table's spacing, a sixteenth of a pixel's distance, widened for a
  // centre far outside the picture so the table stays small.
  FSpacing = std::max(1 / (16 * FH), far / (1 << 18));
  FTable.resize(std::size_t(far / FSpacing) + 2);
  for (std::size_t i = 0; i < FTable.size(); ++i) {
    const TStep s = step(double(i) * FSpacing);
    FTable[i] = {s.Scale * std::cos(s.Turn), s.Scale * std::sin(s.Turn), s.Light};
  }
}

QPointF TCentreMap::From(double px, double py, float* light) const {
  const double qx = (px - FOx) / FW * FAspect, qy = (py - FOy) / FH;
  const double f = std::min(std::sqrt(qx * qx + qy * qy) / FSpacing, double(FTable.size() - 1));
  const std::size_t i = std::min(std::size_t(f), FTable.size() - 2);
  const double t = f - double(i);
  const TStepMatrix &a = FTable[i], &b = FTable[i + 1];
  const double c = a.C + (b.C - a.C) * t, n = a.S + (b.S - a.S) * t;
  if (light) *light = float(a.Light + (b.Light - a.Light) * t);
  return {FOx + (qx * c - qy * n) / FAspect * FW, FOy + (qx * n + qy * c) * FH};
}

QImage AboutCentre(const QImage& picture, const TEffectContext& where, double cx, double cy, double aspect,
                   const std::function<TStep(double)>& step, bool lit) {
  const TCentreMap map(picture.size(), where, cx, cy, aspect, step);
  if (!map.Moves()) return picture;
  std::vector<float> light(lit ? std::size_t(picture.width()) * std::size_t(picture.height()) : 0);
  QImage out = pix::Remap(picture, [&](int y, QPointF* points) {
    float* l = lit ? light.data() + std::size_t(y) * std::size_t(picture.width()) : nullptr;
    for (int x = 0; x < picture.width(); ++x) points[x] = map.From(x + 0.5, y + 0.5, l ? l + x : nullptr);
  });
  if (lit) Light(out, light);
  return out;
}

QImage ByMatrix(const QImage& picture, const QTransform& m) {
  constexpr double kNowhere = std::numeric_limits<double>::quiet_NaN();
  // A picture turned or shrunk shows what lies around it: transparency.
  return pix::Remap(
      picture,
      [&](int y, QPointF* out) {
        const double py = y + 0.5;
        for (int x = 0; x < picture.width(); ++x) {
          const double px = x + 0.5;
          const double w = m.m13() * px + m.m23() * py + m.m33();
          out[x] = w > 1e-12 ? QPointF((m.m11() * px + m.m21() * py + m.m31()) / w,
                                       (m.m12() * px + m.m22() * py + m.m32()) / w)
                             : QPointF(kNowhere, kNowhere);
        }
      },
      1, pix::TOutside::Transparent);
}

QImage HalvingBlur(const QImage& picture, double reach, const TPairMap& pair) {
  const int rounds = reach > 1 ? std::min(10, int(std::ceil(std::log2(2 * reach) - 1e-6))) : 1;
  QImage out = picture;
  double step = 1;
  for (int j = 1; j <= rounds; ++j) {
    step /= 2;
    out = pix::Remap(out, [&](int y, QPointF* points) { pair(step, y, points); }, 2);
  }
  return out;
}

int Overreach(const QPolygonF& figure, QSizeF size) {
  double reach = 0;
  for (const QPointF& p : figure)
    reach = std::max({reach, -p.x(), -p.y(), p.x() - size.width(), p.y() - size.height()});
  // Far corners (a perspective pulled to 65535) would make pictures of
  // gigabytes: what lies beyond this is not drawn.
  return int(std::ceil(std::min(reach, 2048.0)));
}

}  // namespace distort
