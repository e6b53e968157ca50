#pragma once
// Arcs of BASIC programs: the arc of the ellipse inside the bounds from the
// start angle over a sweep of the end angle; the fill, off by default,
// closes it with the chord.

#include "lib/gui/shapes/angleshape.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kArcKind;

class TBasArc : public TAngleShape {
public:
  TBasArc();  // no fill drawn: the light grey is kept for when it is switched on
  QString ClassName() const override { return QStringLiteral("TBasArc"); }
  QPainterPath FillPath() const override;
  QPainterPath StrokePath() const override;
};

void RegisterArcLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
