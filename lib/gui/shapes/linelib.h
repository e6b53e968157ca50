#pragma once
// Lines of BASIC programs: a straight line inside the bounds, along the
// diagonal (top left to bottom right), the top edge or the left edge.

#include "lib/gui/shapes/shapecommon.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kLineKind;

// As BASIC exchanges them: 0, 1, 2.
enum class TLineType : std::uint8_t { Diagonal, Top, Left };

// 1 is Top, 2 Left, any other number Diagonal.
inline TLineType NumToLineType(int n) { return n == 1 || n == 2 ? TLineType(n) : TLineType::Diagonal; }
inline int LineTypeToNum(TLineType t) { return int(t); }

class TBasLine : public TGuiShape {
public:
  TBasLine();
  QString ClassName() const override { return QStringLiteral("TBasLine"); }

  TLineType LineType() const { return FType; }
  void SetLineType(TLineType t);

  // A line has no area: the stroke is all of it.
  QPainterPath FillPath() const override { return {}; }
  QPainterPath StrokePath() const override;
  // A point hits within a few pixels of the line, however thin or hidden
  // its stroke, so a line of thickness 1 can be clicked.
  bool HitsAt(QPointF local) const override;
  // A line on a zero width or height lies on the edge of its bounds: its
  // widget reaches past them by the stroke and the hit band.
  qreal PaintOverflow() const override;

private:
  TLineType FType = TLineType::Diagonal;
};

void RegisterLineLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
