#pragma once
// Ellipses of BASIC programs: the ellipse that fills the bounds.

#include "lib/gui/shapes/shapecommon.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kEllipseKind;

class TBasEllipse : public TGuiShape {
public:
  TBasEllipse();
  QString ClassName() const override { return QStringLiteral("TBasEllipse"); }
  QPainterPath FillPath() const override;
};

void RegisterEllipseLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
