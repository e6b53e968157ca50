#pragma once
// Callout rectangles of BASIC programs: a speech balloon, a rectangle with
// rounded corners and a pointer on one of its sides. The pointer lies inside
// the shape's bounds: the rectangle gives up the pointer's length on that
// side.

#include "lib/gui/shapes/shapecommon.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kCalloutKind;

enum class TCalloutPosition : std::uint8_t { Top, Left, Bottom, Right };

// 0 Top, 1 Left, 3 Right; every other number Bottom.
TCalloutPosition NumToCalloutPosition(int n);
inline int CalloutPositionToNum(TCalloutPosition p) { return int(p); }

// What the callout's figure is made of, as BASIC set it (nothing clamped).
struct TCalloutGeometry {
  float Width = 23;   // of the pointer where it meets the rectangle
  float Length = 11;  // how far the pointer reaches out of the rectangle
  TCalloutPosition Position = TCalloutPosition::Top;
  // Where the pointer sits along its side: 0 centred; more than 0 that far
  // from the side's left (or top) end; less than 0 that far from its right
  // (or bottom) end.
  float Offset = 0;
  float XRadius = 0, YRadius = 0;
};

class TBasCalloutRectangle : public TGuiShape {
public:
  TBasCalloutRectangle();
  QString ClassName() const override { return QStringLiteral("TBasCalloutRectangle"); }

  const TCalloutGeometry& Geometry() const { return FGeometry; }
  void SetGeometry(const TCalloutGeometry& g);

  QPainterPath FillPath() const override;

private:
  TCalloutGeometry FGeometry;
};

// The closed outline of a callout in `r`, clockwise from the top left. For
// drawing, the length is limited to the rectangle, the radii to half the
// rectangle's sides, and the pointer to the straight part of its side; a
// pointer without width or length is left out.
QPainterPath CalloutPath(const QRectF& r, const TCalloutGeometry& g);

void RegisterCalloutRectangleLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
