#include "lib/gui/effects/transitions/bloodtranslib.h"

#include <cmath>
#include <vector>

#include "lib/gui/effects/transitions/moves.h"

using namespace bloodtrans;

// Each column of the picture runs down by the height times the progress
// raised to a power from 2 (slow) to 0.5 (fast), its drip, read from a
// noise line at RandomSeed; above the running picture the target shows,
// and at the end every column has run off.
QImage bloodtrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues& v,
                         const TEffectContext& where) {
  const QImage src = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out = trans::Writable(src);
  const QImage t = trans::Fitted(target, out, where);
  const trans::TBox box(where);
  const QRect rect = box.Rect;
  const int height = rect.height(), top = std::max(0, rect.top());
  const double seed = v[kSeed] * 61.7;
  std::vector<int> fall(std::size_t(std::max(0, rect.width())));
  for (std::size_t i = 0; i < fall.size(); ++i) {
    const double u = (double(i) + 0.5) / box.Width;
    const double drip = 0.6 * trans::Noise(u * 9 + seed, 0.5) + 0.4 * trans::Noise(u * 31 + seed, 7.5);
    if (progress > 0) fall[i] = int(std::min<double>(height, std::lround(height * std::pow(progress, 2 - 1.5 * drip))));
  }
  trans::ForEachRow(out, rect, [&](int y, int x0, int x1) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const auto* over = reinterpret_cast<const std::uint32_t*>(t.constScanLine(y));
    for (int x = x0; x < x1; ++x) {
      const int from = y - fall[std::size_t(x - rect.left())];
      row[x] = from >= top ? reinterpret_cast<const std::uint32_t*>(src.constScanLine(from))[x] : over[x];
    }
  });
  return out;
}

void RegisterBloodTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "bloodtrans",
      .ClassName = "TBloodTransitionEffect",
      .Style = TTransitionStyle::B,
      .Params = {{"RandomSeed", 0.3, 0, 1}},
      .Keys = effects::Prop("_randomseed", kSeed, TSetRule::Unbounded),
      .Blend = bloodtrans::Blend,
  });
  unit.Register(table);
}
