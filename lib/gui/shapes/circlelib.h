#pragma once
// Circles of BASIC programs: a circle inside the bounds, as large as their
// shorter side allows, centred.

#include "lib/gui/shapes/shapecommon.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kCircleKind;

class TBasCircle : public TGuiShape {
public:
  TBasCircle();
  QString ClassName() const override { return QStringLiteral("TBasCircle"); }
  QPainterPath FillPath() const override;
};

// The square of side min(width, height) centred in `r`.
QRectF CenteredSquare(const QRectF& r);

void RegisterCircleLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
