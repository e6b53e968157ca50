#include "lib/gui/effects/transitions/circletranslib.h"

#include <cmath>

#include "lib/gui/effects/transitions/transitionframe.h"

using namespace circletrans;

// The circle's edge runs from the centre (progress 0) to the circle size
// times the distance to the farthest corner plus the rim (progress 1), so
// at size 1 the whole object shows the target at the end. Inside the rim,
// FuzzyAmount times that distance wide, the two pictures blend.
QImage circletrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                          const TEffectContext& where) {
  QImage out = trans::Writable(picture);
  const QImage t = trans::Fitted(target, out, where);
  const QRect rect = trans::ObjectRect(where);
  const double cx = rect.left() + v[kCenterX] * rect.width(), cy = rect.top() + v[kCenterY] * rect.height();
  double reach = 0;
  for (const QPoint corner : {rect.topLeft(), rect.topRight() + QPoint(1, 0), rect.bottomLeft() + QPoint(0, 1),
                              rect.bottomRight() + QPoint(1, 1)})
    reach = std::max(reach, std::hypot(corner.x() - cx, corner.y() - cy));
  const double rim = v[kFuzzy] * reach, edge = progress * v[kSize] * (reach + rim);
  // Only the rim needs a root: inside it the target, outside the picture.
  const double inner = std::max(0.0, edge - rim), inner2 = inner * inner, edge2 = edge * edge;
  trans::ForEachRow(out, rect, [&](int y, int x0, int x1) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const auto* over = reinterpret_cast<const std::uint32_t*>(t.constScanLine(y));
    const double dy = y + 0.5 - cy;
    for (int x = x0; x < x1; ++x) {
      const double dx = x + 0.5 - cx, d2 = dx * dx + dy * dy;
      if (d2 >= edge2) continue;
      if (d2 < inner2 || rim <= 0) {
        row[x] = over[x];
        continue;
      }
      row[x] = trans::Mix(row[x], over[x], trans::Weight((edge - std::sqrt(d2)) / rim));
    }
  });
  return out;
}

void RegisterCircleTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "circletrans",
      .ClassName = "TCircleTransitionEffect",
      .Style = TTransitionStyle::A,
      .Target = TTargetForm::Checked,
      .Params = {{"FuzzyAmount", 0.1, 0, 1},
                 {"CircleSize", 1, 0, 2},
                 {"Center.X", 150, 0, 65535},
                 {"Center.Y", 150, 0, 65535}},
      .Creation = {{kFuzzy, 0.1}, {kSize, 1}, {kCenterX, 0.5}, {kCenterY, 0.5}},
      .Keys = effects::Rows({effects::Prop("_fuzzy", kFuzzy, TSetRule::Clamp, 0, 1),
                             effects::Prop("_circlesize", kSize, TSetRule::Clamp, 0, 2)}),
      .Blend = circletrans::Blend,
  });
  unit.Register(table);
}
