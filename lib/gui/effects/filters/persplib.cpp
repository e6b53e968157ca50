#include "lib/gui/effects/filters/persplib.h"

#include <cmath>

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kTopLeftX, kTopLeftY, kTopRightX, kTopRightY, kBottomRightX, kBottomRightY, kBottomLeftX, kBottomLeftY };

QPointF Corner(const TEffectValues& v, int x) { return {v[x], v[x + 1]}; }

QPolygonF Corners(const TEffectValues& v) {
  return QPolygonF({Corner(v, kTopLeftX), Corner(v, kTopRightX), Corner(v, kBottomRightX), Corner(v, kBottomLeftX)});
}

// The projective map of the unit square onto the four corners (0,0 to the
// top left, 1,0 to the top right, 1,1 to the bottom right); false when the
// corners lie on one line.
bool SquareToQuad(const QPolygonF& q, QTransform& m) {
  const double dx1 = q[1].x() - q[2].x(), dx2 = q[3].x() - q[2].x(), dx3 = q[0].x() - q[1].x() + q[2].x() - q[3].x();
  const double dy1 = q[1].y() - q[2].y(), dy2 = q[3].y() - q[2].y(), dy3 = q[0].y() - q[1].y() + q[2].y() - q[3].y();
  double g = 0, h = 0;
  if (dx3 != 0 || dy3 != 0) {
    const double den = dx1 * dy2 - dx2 * dy1;
    if (std::abs(den) < 1e-12) return false;
    g = (dx3 * dy2 - dx2 * dy3) / den;
    h = (dx1 * dy3 - dx3 * dy1) / den;
  }
  m = QTransform(q[1].x() - q[0].x() + g * q[1].x(), q[1].y() - q[0].y() + g * q[1].y(), g,
                 q[3].x() - q[0].x() + h * q[3].x(), q[3].y() - q[0].y() + h * q[3].y(), h, q[0].x(), q[0].y(), 1);
  return true;
}

// Maps the parent's rectangle onto the quadrilateral of the four corners
// (in the parent's units from its top-left corner), and whatever lies around
// the parent in the picture along with it. Corners on one line draw
// nothing.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const QRectF r = distort::ParentRect(where);
  QImage none(picture.size(), QImage::Format_ARGB32_Premultiplied);
  none.fill(0);
  QPolygonF corners = Corners(v);
  for (QPointF& c : corners) c = QPointF(where.Origin) + c * where.Scale;
  QTransform quad;
  if (!(r.width() > 0 && r.height() > 0) || !SquareToQuad(corners, quad)) return none;
  const QTransform toSquare(1 / r.width(), 0, 0, 1 / r.height(), -r.left() / r.width(), -r.top() / r.height());
  bool invertible = false;
  const QTransform toSource = (toSquare * quad).inverted(&invertible);
  return invertible ? distort::ByMatrix(picture, toSource) : none;
}

int Padding(const TEffectValues& v, QSizeF size) { return distort::Overreach(Corners(v), size); }

}  // namespace

void RegisterPerspectiveTransformEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "persp",
      .ClassName = "TPerspectiveTransformEffect",
      .Params = {{"TopLeft.X", 0, 0, 65535},
                 {"TopLeft.Y", 0, 0, 65535},
                 {"TopRight.X", 300, 0, 65535},
                 {"TopRight.Y", 0, 0, 65535},
                 {"BottomRight.X", 350, 0, 65535},
                 {"BottomRight.Y", 300, 0, 65535},
                 {"BottomLeft.X", 0, 0, 65535},
                 {"BottomLeft.Y", 300, 0, 65535}},
      .Keys = Rows({Prop("_topleftx", kTopLeftX, TSetRule::Unbounded), Prop("_toplefty", kTopLeftY, TSetRule::Unbounded),
                    Prop("_toprightx", kTopRightX, TSetRule::Unbounded),
                    Prop("_toprighty", kTopRightY, TSetRule::Unbounded),
                    Prop("_bottomrightx", kBottomRightX, TSetRule::Unbounded),
                    Prop("_bottomrighty", kBottomRightY, TSetRule::Unbounded),
                    Prop("_bottomleftx", kBottomLeftX, TSetRule::Unbounded),
                    Prop("_bottomlefty", kBottomLeftY, TSetRule::Unbounded)}),
      .Filter = Filter,
      .SizedPadding = Padding,
      .Reach = TEffectReach::Object,
  });
  unit.Register(table);
}
