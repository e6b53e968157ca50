#include "lib/gui/effects/transitions/saturatranslib.h"

#include <algorithm>
#include <cmath>

#include "lib/gui/effects/transitions/moves.h"

// The two pictures blend by the progress while their colours are pushed
// away from their grey (Rec. 709 luma) by a saturation of
// 1 + 3 (1 - |2 progress - 1|), four times half way; each channel stays
// within the pixel's alpha.
QImage saturatrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues&,
                          const TEffectContext& where) {
  QImage out = trans::Writable(picture);
  const QImage t = trans::Fitted(target, out, where);
  const std::uint32_t w = trans::Weight(progress);
  const double saturation = 1 + 3 * trans::Peak(progress);
  trans::ForEachRow(out, trans::ObjectRect(where), [&](int y, int x0, int x1) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const auto* over = reinterpret_cast<const std::uint32_t*>(t.constScanLine(y));
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t p = trans::Mix(row[x], over[x], w);
      if (saturation == 1) {
        row[x] = p;
        continue;
      }
      const std::uint32_t a = p >> 24;
      const double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      const double grey = 0.2126 * r + 0.7152 * g + 0.0722 * b;
      // Rounded half up, as lround does for what is not negative; what is
      // is held at 0 anyway.
      auto push = [&](double c) {
        const double v = std::clamp(grey + (c - grey) * saturation, -1.0, double(a));
        return std::uint32_t(std::max(0, int(v + 0.5)));
      };
      row[x] = (a << 24) | (push(r) << 16) | (push(g) << 8) | push(b);
    }
  });
  return out;
}

void RegisterSaturateTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "saturatrans",
      .ClassName = "TSaturateTransitionEffect",
      .Style = TTransitionStyle::C2,
      .Blend = saturatrans::Blend,
  });
  unit.Register(table);
}
