#include "lib/gui/effects/transitions/shapetranslib.h"

#include <cmath>
#include <vector>

#include "lib/gui/effects/transitions/moves.h"

using namespace shapetrans;

// The target opens in diamonds, one about the middle of each cell of a grid
// eight cells across the shorter side (at least 2 pixels a cell). Each
// starts at a moment in the first half of the progress drawn from
// RandomSeed and grows until, at the end, it reaches a pixel past its
// cell's corners; its rim blends over a pixel.
QImage shapetrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                         const TEffectContext& where) {
  QImage out = trans::Writable(picture);
  const QImage t = trans::Fitted(target, out, where);
  const trans::TBox box(where);
  const double cell = std::max(2.0, box.Unit / 8);
  const int columns = int(std::ceil(box.Width / cell)), rows = int(std::ceil(box.Height / cell));
  const std::uint32_t seed = trans::SeedBits(v[kSeed]);
  std::vector<double> size(std::size_t(columns) * std::size_t(rows));
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const double start = 0.5 * trans::Fraction(trans::Hash(i, j, seed));
      size[std::size_t(j * columns + i)] = (cell + 1) * std::clamp((progress - start) / (1 - start), 0.0, 1.0);
    }
  trans::ForEachRow(out, box.Rect, [&](int y, int x0, int x1) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const auto* over = reinterpret_cast<const std::uint32_t*>(t.constScanLine(y));
    const double gy = (y + 0.5 - box.Top) / cell;
    const int j = std::clamp(int(gy), 0, rows - 1);
    const double dy = std::abs(gy - j - 0.5) * cell;
    for (int x = x0; x < x1; ++x) {
      const double gx = (x + 0.5 - box.Left) / cell;
      const int i = std::clamp(int(gx), 0, columns - 1);
      const double inside = size[std::size_t(j * columns + i)] - (std::abs(gx - i - 0.5) * cell + dy);
      if (inside > 0) row[x] = trans::Mix(row[x], over[x], trans::Weight(std::min(1.0, inside)));
    }
  });
  return out;
}

void RegisterShapeTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "shapetrans",
      .ClassName = "TShapeTransitionEffect",
      .Style = TTransitionStyle::C2,
      .Params = {{"RandomSeed", 0.3, 0, 1}},
      .Keys = effects::Prop("_randomseed", kSeed, TSetRule::Unbounded),
      .Blend = shapetrans::Blend,
  });
  unit.Register(table);
}
