#pragma once
// Rounded rectangles of BASIC programs: the chosen corners are rounded with
// a radius of half the shorter side, the others square.

#include "lib/gui/shapes/shapecommon.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kRoundRectKind;

class TBasRoundRect : public TGuiShape {
public:
  TBasRoundRect();
  QString ClassName() const override { return QStringLiteral("TBasRoundRect"); }

  // Bits 1 top left, 2 top right, 4 bottom left, 8 bottom right.
  int Corners() const { return FCorners; }
  void SetCorners(int bits);  // the four lowest bits count

  QPainterPath FillPath() const override;

private:
  int FCorners = 0xF;
};

void RegisterRoundRectLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
