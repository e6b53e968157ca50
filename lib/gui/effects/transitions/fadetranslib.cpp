#include "lib/gui/effects/transitions/fadetranslib.h"

#include "lib/gui/effects/transitions/transitionframe.h"

QImage fadetrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues&,
                        const TEffectContext& where) {
  QImage out = trans::Writable(picture);
  const QImage t = trans::Fitted(target, out, where);
  const std::uint32_t w = trans::Weight(progress);
  trans::ForEachRow(out, trans::ObjectRect(where), [&](int y, int x0, int x1) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const auto* over = reinterpret_cast<const std::uint32_t*>(t.constScanLine(y));
    for (int x = x0; x < x1; ++x) row[x] = trans::Mix(row[x], over[x], w);
  });
  return out;
}

void RegisterFadeTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "fadetrans",
      .ClassName = "TFadeTransitionEffect",
      .Style = TTransitionStyle::A,
      .Target = TTargetForm::Checked,
      .Blend = fadetrans::Blend,
  });
  unit.Register(table);
}
