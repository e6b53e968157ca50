#pragma once
// Rectangles of BASIC programs: the shape frame with corner radii, a choice
// of rounded corners and a choice of drawn sides.

#include "lib/gui/shapes/shapecommon.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kRectangleKind;

// Bits of the corner and side sets, as BASIC exchanges them.
enum TRectCorner : int { rcTopLeft = 1, rcTopRight = 2, rcBottomLeft = 4, rcBottomRight = 8 };
enum TRectSide : int { rsTop = 1, rsLeft = 2, rsBottom = 4, rsRight = 8 };

class TBasRectangle : public TGuiShape {
public:
  // The rectangle defaults: square corners (radii 0), every corner chosen
  // for rounding, every side drawn.
  TBasRectangle();
  QString ClassName() const override { return QStringLiteral("TBasRectangle"); }

  float XRadius() const { return FXRadius; }
  float YRadius() const { return FYRadius; }
  void SetXRadius(float r);
  void SetYRadius(float r);
  int Corners() const { return FCorners; }
  void SetCorners(int bits);  // the four lowest bits count
  int Sides() const { return FSides; }
  void SetSides(int bits);

  QPainterPath FillPath() const override;
  QPainterPath StrokePath() const override;

private:
  float FXRadius = 0, FYRadius = 0;
  int FCorners = 0xF, FSides = 0xF;
};

// The outline of a rectangle in `r` with only the sides in `sides` drawn:
// open lines along the drawn sides, a rounded corner going with any drawn
// side next to it; the closed figure when all four are drawn.
QPainterPath RectSidesPath(const QRectF& r, qreal rx, qreal ry, int corners, int sides);

void RegisterRectangleLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
