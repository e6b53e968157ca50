#include "lib/gui/effects/transitions/linetranslib.h"

#include <cmath>

#include "lib/gui/effects/transitions/moves.h"

using namespace linetrans;

// A straight edge sweeps over the object away from Origin (in fractions of
// its size), square to the way from Origin to the object's middle (left to
// right when the two meet). It enters where the object begins in that
// direction and has passed all of it at the end; behind it the target
// shows, and over FuzzyAmount of the sweep behind the edge the two blend.
QImage linetrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                        const TEffectContext& where) {
  QImage out = trans::Writable(picture);
  const QImage t = trans::Fitted(target, out, where);
  const trans::TBox box(where);
  const QPointF origin = box.At(v[kOriginX], v[kOriginY]);
  double nx = box.CentreX - origin.x(), ny = box.CentreY - origin.y();
  const double length = std::hypot(nx, ny);
  if (length > 1e-9) {
    nx /= length;
    ny /= length;
  } else {
    nx = 1;
    ny = 0;
  }
  // The object's extent along the sweep.
  const double right = box.Left + box.Width, bottom = box.Top + box.Height;
  double lo = 0, hi = 0;
  bool first = true;
  for (const QPointF corner : {QPointF(box.Left, box.Top), QPointF(right, box.Top), QPointF(box.Left, bottom),
                               QPointF(right, bottom)}) {
    const double s = corner.x() * nx + corner.y() * ny;
    lo = first ? s : std::min(lo, s);
    hi = first ? s : std::max(hi, s);
    first = false;
  }
  const double span = std::max(hi - lo, 1e-9), fuzzy = v[kFuzzy], edge = progress * (1 + fuzzy);
  trans::ForEachRow(out, box.Rect, [&](int y, int x0, int x1) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const auto* over = reinterpret_cast<const std::uint32_t*>(t.constScanLine(y));
    const double step = nx / span;
    double s = ((x0 + 0.5) * nx + (y + 0.5) * ny - lo) / span;  // how far along the sweep, 0 to 1
    for (int x = x0; x < x1; ++x, s += step) {
      const double behind = edge - s;
      if (behind <= 0) continue;
      row[x] = fuzzy > 0 && behind < fuzzy ? trans::Mix(row[x], over[x], trans::Weight(behind / fuzzy)) : over[x];
    }
  });
  return out;
}

void RegisterLineTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "linetrans",
      .ClassName = "TLineTransitionEffect",
      .Style = TTransitionStyle::C1,
      .Params = {{"FuzzyAmount", 0.1, 0, 1}, {"Origin.X", 0, 0, 65535}, {"Origin.Y", 0, 0, 65535}},
      .Keys = effects::Rows({effects::Prop("_fuzzyamount", kFuzzy, TSetRule::Unbounded),
                             effects::Prop("_originx", kOriginX, TSetRule::Unbounded),
                             effects::Prop("_originy", kOriginY, TSetRule::Unbounded)}),
      .Blend = linetrans::Blend,
  });
  unit.Register(table);
}
