#include "lib/gui/effects/transitions/blurtranslib.h"

#include <cmath>

#include "lib/gui/effects/transitions/moves.h"

namespace {

// The longest streak, as a share of a pixel's distance from the middle.
constexpr double kStreak = 0.25;

}  // namespace

// Each pixel is the mean of points on its way to the object's middle, a
// streak of up to a quarter of its distance times the amount, so the blur
// grows outward: the picture blurs as the progress grows, the target
// sharpens, and the two blend by the progress.
QImage blurtrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues&,
                        const TEffectContext& where) {
  const trans::TBox box(where);
  const double reach = std::hypot(box.Width, box.Height) / 2;
  auto streak = [&](double amount) -> trans::TMove {
    const double length = kStreak * amount;
    if (!(length > 0)) return {};
    // About a point a pixel and a half along the longest streak.
    const int taps = std::clamp(int(std::ceil(length * reach / 1.5)), 2, 16);
    return {[&box, length, taps](int y, int x0, int x1, QPointF* points) {
              const double dy = y + 0.5 - box.CentreY;
              for (int x = x0; x < x1; ++x) {
                const double dx = x + 0.5 - box.CentreX;
                for (int i = 0; i < taps; ++i) {
                  const double k = 1 - length * (i + 0.5) / taps;
                  *points++ = QPointF(box.CentreX + dx * k, box.CentreY + dy * k);
                }
              }
            },
            taps};
  };
  return trans::MovedMix(picture, target, progress, where, streak(progress), streak(1 - progress));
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
