#include "lib/gui/effects/filters/blendlib.h"

#include "lib/gui/effects/colourpixels.h"
#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/frame/bitmap.h"

namespace {

// A blend keeps its own copy of the target picture: later changes to the
// image control, or freeing it, do not reach it until the target is set
// again.
class TBlendEffect : public TPixelEffect {
public:
  using TPixelEffect::TPixelEffect;

  void SetTarget(const QImage& picture) {
    FTarget = picture;
    FFitted = QImage();
    Redraw();
  }

  QImage ApplyEffect(const QImage& picture, const TEffectContext& where) override {
    if (FTarget.isNull()) return {};
    const QRect area = effects::Area(picture, where);
    // Stretched once per size, not on every paint.
    if (FFitted.size() != area.size())
      FFitted = FTarget.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return pix::NormalBlendFilter(picture, FFitted, area);
  }

private:
  QImage FTarget, FFitted;
};

void SetTarget(TPixelEffect& e, TGuiCall& c) {
  const THandle h = c.Handle(1);
  if (!h) {
    c.Fail(6, QStringLiteral("target is nil"));
    return;
  }
  TGuiBitmap* bitmap = ImageControlBitmap(h);
  if (!bitmap) {
    c.Fail(7, QStringLiteral("target must be a TImage"));
    return;
  }
  // The unit makes only blends, and the row has checked the unit.
  static_cast<TBlendEffect&>(e).SetTarget(bitmap->Picture());
}

TEffectKey TargetKey() {
  TEffectKey k;
  k.Suffix = QStringLiteral("_target#@##");
  k.Setter = true;
  k.Rule = TSetRule::Custom;
  k.Set = SetTarget;
  return k;
}

}  // namespace

void RegisterNormalBlendEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit({
      .Prefix = "blend",
      .ClassName = "TNormalBlendEffect",
      .Keys = {TargetKey()},
      .ExtraErrors = {{6, "Target is nil"}, {7, "Invalid target object"}},
      .Make = [](const TEffectUnit& u) -> TPixelEffect* { return new TBlendEffect(u); },
  });
  unit.Register(table);
}
