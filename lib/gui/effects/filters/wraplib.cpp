#include "lib/gui/effects/filters/wraplib.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kLeftStart, kLeftControl1, kLeftControl2, kLeftEnd, kRightStart, kRightControl1, kRightControl2, kRightEnd };

// The cubic Bezier value of four numbers at t.
double Bezier(const TEffectValues& v, int first, double t) {
  const double s = 1 - t;
  return s * s * s * v[first] + 3 * s * s * t * v[first + 1] + 3 * s * t * t * v[first + 2] + t * t * t * v[first + 3];
}

// Each row of the parent is stretched between the two curves, given as
// fractions of its width from top (t = 0) to bottom (t = 1): the left edge
// moves to the left curve and the right edge to the right one, and beside
// the curves the picture shows what lies around it. Curves that cross draw
// the row mirrored; where they meet the row is not drawn. Rows above and
// below the parent follow its first and last row.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const QRectF r = distort::ParentRect(where);
  if (!(r.width() > 0 && r.height() > 0)) return picture;
  const int width = picture.width();
  return pix::Remap(
      picture,
      [&](int y, QPointF* out) {
        const double t = std::clamp((y + 0.5 - r.top()) / r.height(), 0.0, 1.0);
        const double left = Bezier(v, kLeftStart, t), right = Bezier(v, kRightStart, t);
        const double span = right - left;
        for (int x = 0; x < width; ++x) {
          const double u = ((x + 0.5 - r.left()) / r.width() - left) / span;
          out[x] = std::abs(span) > 1e-6 ? QPointF(r.left() + u * r.width(), y + 0.5)
                                         : QPointF(std::numeric_limits<double>::quiet_NaN(), 0);
        }
      },
      1, pix::TOutside::Transparent);
}

}  // namespace

void RegisterWrapEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "wrap",
      .ClassName = "TWrapEffect",
      .Params = {{"LeftStart", 0, 0, 1},
                 {"LeftControl1", 0, 0, 1},
                 {"LeftControl2", 0, 0, 1},
                 {"LeftEnd", 0, 0, 1},
                 {"RightStart", 1, 0, 1},
                 {"RightControl1", 1, 0, 1},
                 {"RightControl2", 1, 0, 1},
                 {"RightEnd", 1, 0, 1}},
      .Creation = {{kLeftStart, 0},
                   {kLeftControl1, 0},
                   {kLeftControl2, 0},
                   {kLeftEnd, 0},
                   {kRightStart, 1},
                   {kRightControl1, 1},
                   {kRightControl2, 1},
                   {kRightEnd, 1}},
      .Keys = Rows({Prop("_leftstart", kLeftStart, TSetRule::Clamp, 0, 1),
                    Prop("_leftctrl1", kLeftControl1, TSetRule::Clamp, 0, 1),
                    Prop("_leftctrl2", kLeftControl2, TSetRule::Clamp, 0, 1),
                    Prop("_leftend", kLeftEnd, TSetRule::Clamp, 0, 1)}),
      .Filter = Filter,
  });
  unit.Register(table);
}
