#include "lib/gui/effects/transitions/dissolvetranslib.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib/gui/effects/transitions/moves.h"

using namespace dissolvetrans;

namespace {

// Noise for a pixel of the object at scale 1: a 32-bit integer hash of its
// column and row parts, so the order looks random but is the same at every
// paint. Read as a fraction of 2^32.
std::uint32_t Noise(std::uint32_t column, std::uint32_t row) { return trans::Scramble(column ^ row); }

std::uint32_t ColumnPart(std::int64_t x) { return std::uint32_t(x) * 0x8DA6B343u; }
std::uint32_t RowPart(std::int64_t y) { return std::uint32_t(y) * 0xD8163841u; }

}  // namespace

// A pixel switches to the target once the progress passes its noise value
// shifted by the seed, wrapped into 0 to 1: none at 0, every one at 1. In
// fractions of 2^32 the wrap is the integer's own.
QImage dissolvetrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                            const TEffectContext& where) {
  QImage out = trans::Writable(picture);
  const QImage t = trans::Fitted(target, out, where);
  const QRect rect = trans::ObjectRect(where);
  const double scale = where.Scale > 0 ? where.Scale : 1;
  const auto shift = std::uint32_t(std::uint64_t(std::llround(std::clamp(v[kSeed], 0.0, 1.0) * 4294967296.0)));
  const auto below = std::uint64_t(std::llround(std::clamp(progress, 0.0, 1.0) * 4294967296.0));
  std::vector<std::uint32_t> columns(std::size_t(std::max(0, rect.width())));
  for (int i = 0; i < rect.width(); ++i) columns[std::size_t(i)] = ColumnPart(std::int64_t(std::floor((i + 0.5) / scale)));
  trans::ForEachRow(out, rect, [&](int y, int x0, int x1) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const auto* over = reinterpret_cast<const std::uint32_t*>(t.constScanLine(y));
    const std::uint32_t rowPart = RowPart(std::int64_t(std::floor((y + 0.5 - rect.top()) / scale)));
    const std::uint32_t* column = columns.data() - rect.left();
    for (int x = x0; x < x1; ++x)
      if (std::uint32_t(Noise(column[x], rowPart) + shift) < below) row[x] = over[x];
  });
  return out;
}

void RegisterDissolveTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "dissolvetrans",
      .ClassName = "TDissolveTransitionEffect",
      .Style = TTransitionStyle::A,
      .Target = TTargetForm::Checked,
      .Params = {{"RandomSeed", 0.3, 0, 1}},
      .Creation = {{kSeed, 0}},
      .Keys = effects::Prop("_seed", kSeed, TSetRule::Clamp, 0, 1),
      .Blend = dissolvetrans::Blend,
  });
  unit.Register(table);
}
