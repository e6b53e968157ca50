#pragma once
// Shapes drawn on the ellipse inscribed in their bounds between a start and
// an end angle (arcs and pies), and the rows of their angles. Angles are in
// degrees, 0 at three o'clock, growing clockwise on the screen; they are
// stored as given (not wrapped, clamped or ordered).

#include "lib/gui/shapes/shapecommon.h"

class TAngleShape : public TGuiShape {
public:
  using TGuiShape::TGuiShape;

  float StartAngle() const { return FStart; }
  float EndAngle() const { return FEnd; }
  // A new angle within 0.0001 of the current one is ignored; any other
  // change repaints.
  void SetStartAngle(float degrees);
  void SetEndAngle(float degrees);

private:
  float FStart = 0, FEnd = -90;
};

// "_startangle" and "_endangle" (each getter, then setter) and
// "_angles#@#nn" (start, then end).
void AngleRows(TGuiRegistrar& r);

// The arc of the ellipse in `r` from `start` over `sweep` degrees (negative
// sweeps run counter-clockwise); a sweep beyond a full turn is a full turn,
// a NaN angle draws nothing.
QPainterPath ArcPath(const QRectF& r, double start, double sweep);
// The closed sector: from the centre to the arc's start, along the arc and
// back to the centre.
QPainterPath PiePath(const QRectF& r, double start, double sweep);
