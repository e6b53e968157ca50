#include "lib/gui/effects/transitions/blindtranslib.h"

#include <cmath>
#include <cstring>

#include "lib/gui/effects/transitions/transitionframe.h"

using namespace blindtrans;

// Each of the blinds shows the target from its top down to the progress's
// share of its height; a row shows wholly one picture or the other.
QImage blindtrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                         const TEffectContext& where) {
  QImage out = trans::Writable(picture);
  const QImage t = trans::Fitted(target, out, where);
  const QRect rect = trans::ObjectRect(where);
  const double blinds = v[kNumBlinds], height = std::max(1, rect.height());
  trans::ForEachRow(out, rect, [&](int y, int x0, int x1) {
    const double at = (y + 0.5 - rect.top()) / height * blinds;
    if (at - std::floor(at) >= progress) return;
    std::memcpy(out.scanLine(y) + x0 * 4, t.constScanLine(y) + x0 * 4, std::size_t(x1 - x0) * 4);
  });
  return out;
}

void RegisterBlindTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "blindtrans",
      .ClassName = "TBlindTransitionEffect",
      .Style = TTransitionStyle::A,
      .Target = TTargetForm::Checked,
      .Params = {{"NumberOfBlinds", 5, 2, 15}},
      .Creation = {{kNumBlinds, 5}},
      .Keys = effects::Prop("_numblinds", kNumBlinds, TSetRule::Clamp, 2, 100),
      .Blend = blindtrans::Blend,
  });
  unit.Register(table);
}
