#include "lib/gui/effects/animations/spline.h"

#include <algorithm>
#include <cmath>

TIndexSpline::TIndexSpline(std::vector<QPointF> points) : FPoints(std::move(points)), FBend(FPoints.size()) {
  const std::size_t n = FPoints.size();
  if (n < 3) return;
  // M[i-1] + 4 M[i] + M[i+1] = 6 (p[i+1] - 2 p[i] + p[i-1]) for the inner
  // points, M at both ends 0: one pass forward, one back (Thomas).
  std::vector<double> c(n, 0.0);
  std::vector<QPointF> d(n);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const QPointF rhs = 6.0 * (FPoints[i + 1] - 2.0 * FPoints[i] + FPoints[i - 1]);
    const double m = 4.0 - c[i - 1];
    c[i] = 1.0 / m;
    d[i] = (rhs - d[i - 1]) / m;
  }
  for (std::size_t i = n - 2; i >= 1; --i) FBend[i] = d[i] - c[i] * FBend[i + 1];
}

QPointF TIndexSpline::At(double u) const {
  const int n = Count();
  if (n == 0) return {};
  if (n == 1 || std::isnan(u)) return FPoints[0];
  const int i = int(std::clamp(std::floor(u), 0.0, double(n - 2)));
  const double s = u - i, r = 1 - s;
  return r * FPoints[i] + s * FPoints[i + 1] + ((r * r * r - r) * FBend[i] + (s * s * s - s) * FBend[i + 1]) / 6.0;
}
