#include "lib/gui/effects/filters/distortion.h"

#include <algorithm>
#include <limits>

namespace distort {

QRectF ParentRect(const TEffectContext& where) {
  return {QPointF(where.Origin), where.Size * where.Scale};
}

QVector<TEffectKey> CentreKeys(int x, int y, TSetRule rule, double lo, double hi) {
  return effects::Rows({effects::Prop("_centerx", x, rule, lo, hi), effects::Prop("_centery", y, rule, lo, hi)});
}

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

QImage ByMatrix(const QImage& picture, const QTransform& m) {
  constexpr double kNowhere = std::numeric_limits<double>::quiet_NaN();
  return pix::Remap(picture, [&](int y, QPointF* out) {
    const double py = y + 0.5;
    for (int x = 0; x < picture.width(); ++x) {
      const double px = x + 0.5;
      const double w = m.m13() * px + m.m23() * py + m.m33();
      out[x] = w > 1e-12 ? QPointF((m.m11() * px + m.m21() * py + m.m31()) / w,
                                   (m.m12() * px + m.m22() * py + m.m32()) / w)
                         : QPointF(kNowhere, kNowhere);
    }
  });
}

QImage HalvingBlur(const QImage& picture, double reach, const TPairMap& pair) {
  const int rounds = reach > 1 ? std::min(10, int(std::ceil(std::log2(2 * reach)))) : 1;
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
