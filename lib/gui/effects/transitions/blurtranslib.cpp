#include "lib/gui/effects/transitions/blurtranslib.h"

#include <cmath>

#include "lib/gui/effects/transitions/moves.h"

namespace {

// ln z of the widest zoom: points from 1/z to z times as far from the
// middle, an eighth of the distance either way.
constexpr double kSpread = 0.125;

// The picture blurred along each pixel's ray from the box's middle, the
// mean of the points between e^-spread and e^spread times as far, kept
// inside the box; outside it the picture stays as it is.
QImage Zoomed(const QImage& picture, const trans::TBox& box, double spread) {
  if (!(spread > 0)) return picture;
  const QRect rect = box.Rect & picture.rect();
  const double far = std::hypot(box.Width, box.Height) / 2;
  const int width = picture.width();
  return distort::HalvingBlur(picture, far * spread, [&](double step, int y, QPointF* out) {
    const double in = std::exp(-spread * step), outward = 1 / in, py = y + 0.5, dy = py - box.CentreY;
    const bool row = y >= rect.top() && y <= rect.bottom();
    for (int x = 0; x < width; ++x) {
      const double px = x + 0.5, dx = px - box.CentreX;
      if (!row || x < rect.left() || x > rect.right()) {
        *out++ = QPointF(px, py);
        *out++ = QPointF(px, py);
        continue;
      }
      *out++ = box.Inside(box.CentreX + dx * in, box.CentreY + dy * in);
      *out++ = box.Inside(box.CentreX + dx * outward, box.CentreY + dy * outward);
    }
  });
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
