#include "lib/gui/effects/transitions/droptranslib.h"

#include <cmath>
#include <vector>

#include "lib/gui/effects/transitions/moves.h"

using namespace droptrans;

namespace {

struct TDrop {
  double X, Y, Radius;
};

}  // namespace

// Drops of the target fall on the picture, one in each cell of a grid six
// cells across the shorter side, at a place in its cell and a moment in
// the first 60 percent of the progress drawn from RandomSeed. Each grows
// from its moment to the end, when it reaches past every corner of its
// cell; its rim blends over a pixel.
QImage droptrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                        const TEffectContext& where) {
  QImage out = trans::Writable(picture);
  const QImage t = trans::Fitted(target, out, where);
  const trans::TBox box(where);
  const double cell = std::max(2.0, box.Unit / 6);
  const int columns = int(std::ceil(box.Width / cell)), rows = int(std::ceil(box.Height / cell));
  const std::uint32_t seed = trans::SeedBits(v[kSeed]);
  const double full = cell * std::sqrt(2.0) + 1;
  std::vector<TDrop> drops(std::size_t(columns) * std::size_t(rows));
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const double start = 0.6 * trans::Fraction(trans::Hash(i, j, seed + 2));
      drops[std::size_t(j * columns + i)] = {box.Left + (i + trans::Fraction(trans::Hash(i, j, seed))) * cell,
                                             box.Top + (j + trans::Fraction(trans::Hash(i, j, seed + 1))) * cell,
                                             full * std::clamp((progress - start) / (1 - start), 0.0, 1.0)};
    }
  trans::ForEachRow(out, box.Rect, [&](int y, int x0, int x1) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const auto* over = reinterpret_cast<const std::uint32_t*>(t.constScanLine(y));
    const double py = y + 0.5;
    const int j = std::clamp(int((py - box.Top) / cell), 0, rows - 1);
    for (int x = x0; x < x1; ++x) {
      const double px = x + 0.5;
      const int i = std::clamp(int((px - box.Left) / cell), 0, columns - 1);
      double cover = 0;
      for (int nj = std::max(0, j - 1); nj <= std::min(rows - 1, j + 1) && cover < 1; ++nj)
        for (int ni = std::max(0, i - 1); ni <= std::min(columns - 1, i + 1) && cover < 1; ++ni) {
          const TDrop& d = drops[std::size_t(nj * columns + ni)];
          const double dx = px - d.X, dy = py - d.Y;
          if (dx * dx + dy * dy >= d.Radius * d.Radius) continue;
          cover = std::max(cover, std::min(1.0, d.Radius - std::sqrt(dx * dx + dy * dy)));
        }
      if (cover > 0) row[x] = trans::Mix(row[x], over[x], trans::Weight(cover));
    }
  });
  return out;
}

void RegisterDropTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "droptrans",
      .ClassName = "TDropTransitionEffect",
      .Style = TTransitionStyle::C1,
      .Params = {{"RandomSeed", 0.3, 0, 1}},
      .Keys = effects::Prop("_randomseed", kSeed, TSetRule::Unbounded),
      .Blend = droptrans::Blend,
  });
  unit.Register(table);
}
