#include "lib/gui/effects/transitions/blurtranslib.h"

#include <cmath>

#include "lib/gui/effects/pixels.h"
#include "lib/gui/effects/transitions/moves.h"

namespace {

// ln z of the widest zoom: points from 1/z to z times as far from the
// middle, an eighth of the distance either way.
constexpr double kSpread = 0.125;

// The picture blurred along each pixel's ray from the box's middle, the
// mean of the points between e^-spread and e^spread times as far, kept
// inside the box; outside it the picture stays as it is.
QImage Zoomed(const QImage& picture, const trans::TBox& box, double spread) {
  const double far = std::hypot(box.Width, box.Height) / 2;
  return pix::ZoomBlur(picture, box.Rect, box.CentreX, box.CentreY, spread, far * spread);
}

}  // namespace

// A zoom blur from the object's middle, each pixel the mean of the points
// on its ray up to an eighth of its distance nearer and farther times the
// amount, so the blur grows outward: the picture blurs as the progress
// grows, the target sharpens, and the two blend by the progress.
QImage blurtrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues&,
                        const TEffectContext& where) {
  const trans::TBox box(where);
  return trans::MixChanged(picture, target, progress, where, [&](const QImage& image, bool isTarget) {
    return Zoomed(image, box, kSpread * (isTarget ? 1 - progress : progress));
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
