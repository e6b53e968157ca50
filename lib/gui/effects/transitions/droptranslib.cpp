#include "lib/gui/effects/transitions/droptranslib.h"

#include <algorithm>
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
  // A pixel in cell (i, j) is covered by the drops of the cells around it,
  // i and j one either way, by the most of min(1, radius - distance). Row by
  // row, each drop of those cells covers the span of the row inside it.
  const double left = box.Left, top = box.Top;
  trans::ForEachRow(out, box.Rect, [&](int y, int x0, int x1) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const auto* over = reinterpret_cast<const std::uint32_t*>(t.constScanLine(y));
    const double py = y + 0.5;
    const int j = std::clamp(int((py - top) / cell), 0, rows - 1);
    thread_local std::vector<double> cover;
    cover.assign(std::size_t(x1 - x0), 0.0);
    bool any = false;
    for (int nj = std::max(0, j - 1); nj <= std::min(rows - 1, j + 1); ++nj)
      for (int ni = 0; ni < columns; ++ni) {
        const TDrop& d = drops[std::size_t(nj * columns + ni)];
        const double dy = py - d.Y;
        if (dy * dy >= d.Radius * d.Radius) continue;
        // The pixels whose centres may lie inside, and only in the cells
        // next to the drop's.
        const double half = std::sqrt(d.Radius * d.Radius - dy * dy) + 1;
        const int from = std::max({x0, int(std::floor(d.X - half)), int(std::ceil(left + (ni - 1) * cell)) - 1});
        const int to = std::min({x1, int(std::ceil(d.X + half)) + 1, int(std::ceil(left + (ni + 2) * cell)) + 1});
        for (int x = from; x < to; ++x) {
          const double px = x + 0.5;
          const int i = std::clamp(int((px - left) / cell), 0, columns - 1);
          if (i < ni - 1 || i > ni + 1) continue;
          const double dx = px - d.X;
          if (dx * dx + dy * dy >= d.Radius * d.Radius) continue;
          double& c = cover[std::size_t(x - x0)];
          c = std::max(c, std::min(1.0, d.Radius - std::sqrt(dx * dx + dy * dy)));
          any = true;
        }
      }
    if (!any) return;
    for (int x = x0; x < x1; ++x)
      if (const double c = cover[std::size_t(x - x0)]; c > 0) row[x] = trans::Mix(row[x], over[x], trans::Weight(c));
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
