#include "lib/gui/effects/transitions/brighttranslib.h"

#include "lib/gui/effects/transitions/moves.h"

// The two pictures blend by the progress while a light rises to white half
// way and falls again: each colour channel is lifted toward the pixel's
// alpha (white as opaque as the pixel) by 1 - |2 progress - 1|.
QImage brighttrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues&,
                          const TEffectContext& where) {
  QImage out = trans::Writable(picture);
  const QImage t = trans::Fitted(target, out, where);
  const std::uint32_t w = trans::Weight(progress), lift = trans::Weight(trans::Peak(progress));
  trans::ForEachRow(out, trans::ObjectRect(where), [&](int y, int x0, int x1) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const auto* over = reinterpret_cast<const std::uint32_t*>(t.constScanLine(y));
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t mixed = trans::Mix(row[x], over[x], w);
      row[x] = trans::Mix(mixed, (mixed >> 24) * 0x01010101u, lift);
    }
  });
  return out;
}

void RegisterBrightTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "brighttrans",
      .ClassName = "TBrightTransitionEffect",
      .Style = TTransitionStyle::C0,
      .Blend = brighttrans::Blend,
  });
  unit.Register(table);
}
