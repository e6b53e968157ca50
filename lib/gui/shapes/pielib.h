#pragma once
// Pies of BASIC programs: the sector of the ellipse inside the bounds from
// the start angle to the end angle (a sweep of end minus start).

#include "lib/gui/shapes/angleshape.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kPieKind;

class TBasPie : public TAngleShape {
public:
  TBasPie();
  QString ClassName() const override { return QStringLiteral("TBasPie"); }
  QPainterPath FillPath() const override;
};

void RegisterPieLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
