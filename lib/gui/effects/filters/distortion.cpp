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

// A step as the matrix it applies: scale times the turn, and the light.
struct TStepMatrix {
  double C = 1, S = 0, Light = 1;
};

}  // namespace

QImage AboutCentre(const QImage& picture, const TEffectContext& where, double cx, double cy, double aspect,
                   const std::function<TStep(double)>& step, bool lit) {
  const QRectF r = ParentRect(where);
  if (!(r.width() > 0 && r.height() > 0 && aspect > 0) || picture.isNull()) return picture;
  const double w = r.width(), h = r.height();
  const double ox = r.left() + cx * w, oy = r.top() + cy * h;  // the centre in pixels
  const auto distance = [&](double px, double py) { return std::hypot((px - ox) / w * aspect, (py - oy) / h); };
  const double far = std::max({distance(0, 0), distance(picture.width(), 0), distance(0, picture.height()),
                               distance(picture.width(), picture.height())});
  // The table's spacing, a sixteenth of a pixel's distance, widened for a
  // centre far outside the picture so the table stays small.
  const double spacing = std::max(1 / (16 * h), far / (1 << 18));
  std::vector<TStepMatrix> table(std::size_t(far / spacing) + 2);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TStep s = step(double(i) * spacing);
    table[i] = {s.Scale * std::cos(s.Turn), s.Scale * std::sin(s.Turn), s.Light};
  }
  std::vector<float> light(lit ? std::size_t(picture.width()) * std::size_t(picture.height()) : 0);
  QImage out = pix::Remap(picture, [&](int y, QPointF* points) {
    const double qy = (y + 0.5 - oy) / h;
    for (int x = 0; x < picture.width(); ++x) {
      const double qx = (x + 0.5 - ox) / w * aspect;
      const double f = std::min(std::sqrt(qx * qx + qy * qy) / spacing, double(table.size() - 1));
      const std::size_t i = std::min(std::size_t(f), table.size() - 2);
      const double t = f - double(i);
      const TStepMatrix &a = table[i], &b = table[i + 1];
      const double c = a.C + (b.C - a.C) * t, n = a.S + (b.S - a.S) * t;
      if (lit) light[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)] = float(a.Light + (b.Light - a.Light) * t);
      points[x] = QPointF(ox + (qx * c - qy * n) / aspect * w, oy + (qx * n + qy * c) * h);
    }
  });
  if (lit) Light(out, light);
  return out;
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
