#include "lib/gui/effects/transitions/blurtranslib.h"

#include <cmath>

#include "lib/gui/effects/transitions/moves.h"

namespace {

// The longest streak, as a share of a pixel's distance from the middle.
constexpr double kStreak = 0.25;

// The picture blurred toward the box's middle over `length` of each
// pixel's distance: the mean of the 2^rounds points c + (p - c) s^k, k from
// 0 up, the last at 1 - length, in rounds of two-point means (round j pairs
// each point with its own at s^(2^j)), so 64 points cost 12 samples.
QImage Streaked(const QImage& picture, const trans::TBox& box, double length) {
  if (!(length > 0)) return picture;
  const double reach = std::hypot(box.Width, box.Height) / 2;
  // About a pixel and a half between the points of the longest streak.
  const int rounds = std::clamp(int(std::ceil(std::log2(std::max(1.0, length * reach / 1.5)))), 1, 6);
  const double s = std::pow(1 - length, 1.0 / ((1 << rounds) - 1));
  QImage out = picture;
  for (int j = 0; j < rounds; ++j) {
    const double k = std::pow(s, 1 << j);
    out = trans::Moved(out, box.Rect, {[&box, k](int y, int x0, int x1, QPointF* points) {
                                         const double py = y + 0.5, sy = box.CentreY + (py - box.CentreY) * k;
                                         for (int x = x0; x < x1; ++x) {
                                           *points++ = QPointF(x + 0.5, py);
                                           *points++ = QPointF(box.CentreX + (x + 0.5 - box.CentreX) * k, sy);
                                         }
                                       },
                                       2});
  }
  return out;
}

}  // namespace

// Each pixel is the mean of points on its way to the object's middle, a
// streak of up to a quarter of its distance times the amount, so the blur
// grows outward: the picture blurs as the progress grows, the target
// sharpens, and the two blend by the progress.
QImage blurtrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues&,
                        const TEffectContext& where) {
  const trans::TBox box(where);
  return trans::MixChanged(picture, target, progress, where, [&](const QImage& image, bool isTarget) {
    return Streaked(image, box, kStreak * (isTarget ? 1 - progress : progress));
  });
}

void RegisterBlurTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "blurtrans",
      .ClassName = "TBlurTransitionEffect",
      .Style = TTransitionStyle::B,
      .Blend = blurtrans::Blend,
  });
  unit.Register(table);
}
