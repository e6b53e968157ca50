#include "lib/gui/effects/transitions/slidetranslib.h"

#include <cmath>

#include "lib/gui/effects/transitions/transitionframe.h"

using namespace slidetrans;

namespace {

// The shift in whole pixels: the amount (a fraction of the size) times the
// progress; past the size everything has moved out.
int Shift(double amount, double progress, int size) {
  const double d = std::round(amount * progress * size);
  return d >= size ? size : int(d);
}

}  // namespace

// The picture moves right and down by SlideAmount times the progress; where
// it has moved away the target shows.
QImage slidetrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                         const TEffectContext& where) {
  const QImage src = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out = trans::Writable(src);
  const QImage t = trans::Fitted(target, out, where);
  const QRect rect = trans::ObjectRect(where);
  const int dx = Shift(v[kAmountX], progress, rect.width()), dy = Shift(v[kAmountY], progress, rect.height());
  if (dx == 0 && dy == 0) return out;
  const QRect visible = rect & src.rect();
  trans::ForEachRow(out, rect, [&](int y, int x0, int x1) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const auto* over = reinterpret_cast<const std::uint32_t*>(t.constScanLine(y));
    const int sy = y - dy;
    const bool rowIn = sy >= rect.top() && sy >= visible.top();
    const auto* from = rowIn ? reinterpret_cast<const std::uint32_t*>(src.constScanLine(sy)) : nullptr;
    for (int x = x0; x < x1; ++x) {
      const int sx = x - dx;
      row[x] = from && sx >= rect.left() && sx >= visible.left() ? from[sx] : over[x];
    }
  });
  return out;
}

void RegisterSlideTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "slidetrans",
      .ClassName = "TSlideTransitionEffect",
      .Style = TTransitionStyle::A,
      .Target = TTargetForm::None,
      .Params = {{"SlideAmount.X", 150, 0, 65535}, {"SlideAmount.Y", 150, 0, 65535}},
      .Creation = {{kAmountX, 0}, {kAmountY, 0}},
      .Keys = effects::Rows({effects::Prop("_amountx", kAmountX, TSetRule::Unbounded),
                             effects::Prop("_amounty", kAmountY, TSetRule::Unbounded)}),
      .Blend = slidetrans::Blend,
  });
  unit.Register(table);
}
