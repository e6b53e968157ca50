#include "lib/gui/effects/transitions/dissolvetranslib.h"

#include <cmath>

#include "lib/gui/effects/transitions/transitionframe.h"

using namespace dissolvetrans;

namespace {

// Noise from 0 to 1 for a pixel of the object at scale 1: a 32-bit integer
// hash, so the order looks random but is the same at every paint.
double Noise(std::int64_t x, std::int64_t y) {
  std::uint32_t h = std::uint32_t(x) * 0x8DA6B343u ^ std::uint32_t(y) * 0xD8163841u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h / 4294967296.0;
}

}  // namespace

// A pixel switches to the target once the progress passes its noise value
// shifted by the seed (wrapped into 0 to 1): none at 0, every one at 1.
QImage dissolvetrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                            const TEffectContext& where) {
  QImage out = trans::Writable(picture);
  const QImage t = trans::Fitted(target, out, where);
  const QRect rect = trans::ObjectRect(where);
  const double scale = where.Scale > 0 ? where.Scale : 1, seed = v[kSeed];
  trans::ForEachRow(out, rect, [&](int y, int x0, int x1) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const auto* over = reinterpret_cast<const std::uint32_t*>(t.constScanLine(y));
    const auto ly = std::int64_t(std::floor((y + 0.5 - rect.top()) / scale));
    for (int x = x0; x < x1; ++x) {
      const double n = Noise(std::int64_t(std::floor((x + 0.5 - rect.left()) / scale)), ly) + seed;
      if (n - std::floor(n) < progress) row[x] = over[x];
    }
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
