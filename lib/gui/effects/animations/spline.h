#pragma once
// A natural cubic spline through a row of points, with the point index as
// its parameter: the curve a path animation moves its control along. Pure.

#include <QPointF>
#include <vector>

class TIndexSpline {
public:
  TIndexSpline() = default;
  explicit TIndexSpline(std::vector<QPointF> points);

  int Count() const { return int(FPoints.size()); }
  // The point at parameter `u`: point i at u = i, the curve between them.
  // Before the first point and past the last, the end pieces go on (an
  // overshooting curve moves on along them). (0, 0) without points.
  QPointF At(double u) const;

private:
  std::vector<QPointF> FPoints;
  std::vector<QPointF> FBend;  // the second derivative at each point; 0 at both ends
};
