#include "lib/gui/shapes/angleshape.h"

#include <cmath>

#include "lib/gui/frame/convert.h"

namespace {

// Whether a new angle counts as a change: one within 0.0001 of the current
// one does not (NaN always does).
bool AngleChanges(float current, float next) { return !(std::fabs(double(next) - double(current)) <= 0.0001); }

// Qt's angles run counter-clockwise on the screen, ours clockwise. False
// when there is nothing to draw.
bool QtSpan(double start, double sweep, double& qtStart, double& qtSweep) {
  if (std::isnan(start) || std::isnan(sweep)) return false;
  qtStart = -gui::WrapAngle(start);
  qtSweep = -std::clamp(sweep, -360.0, 360.0);
  return true;
}

}  // namespace

void TAngleShape::SetStartAngle(float degrees) {
  if (!AngleChanges(FStart, degrees)) return;
  FStart = degrees;
  ShapeChanged();
}

void TAngleShape::SetEndAngle(float degrees) {
  if (!AngleChanges(FEnd, degrees)) return;
  FEnd = degrees;
  ShapeChanged();
}

void AngleRows(TGuiRegistrar& r) {
  using A = TAngleShape;
  AnimatedProp(r, QStringLiteral("_startangle"), "StartAngle",
               TGuiProp<A, float>{[](A& s) { return s.StartAngle(); }, [](A& s, float v) { s.SetStartAngle(v); }});
  AnimatedProp(r, QStringLiteral("_endangle"), "EndAngle",
               TGuiProp<A, float>{[](A& s) { return s.EndAngle(); }, [](A& s, float v) { s.SetEndAngle(v); }});
  r.Set<A>(QStringLiteral("_angles#@#nn"), [](A& s, TGuiCall& c) {
    s.SetStartAngle(c.Single(1));
    s.SetEndAngle(c.Single(2));
  });
}

QPainterPath ArcPath(const QRectF& r, double start, double sweep) {
  QPainterPath path;
  double a = 0, span = 0;
  if (!QtSpan(start, sweep, a, span)) return path;
  path.arcMoveTo(r, a);
  path.arcTo(r, a, span);
  return path;
}

QPainterPath PiePath(const QRectF& r, double start, double sweep) {
  QPainterPath path;
  double a = 0, span = 0;
  if (!QtSpan(start, sweep, a, span)) return path;
  path.moveTo(r.center());
  path.arcTo(r, a, span);
  path.closeSubpath();
  return path;
}
