/*
 * Registers the floating-point animation functions. TBasFloatAnimation only ties TFloatAnimation
 * to this unit's family and class name; the stepping is inherited.
 */
#include "lib/gui/effects/animations/floatanilib.h"

#include "lib/gui/effects/animations/anirows.h"
#include "lib/gui/frame/convert.h"

const THandleKind kFloatAnimationKind{"floatani", &kAnimationKind};

namespace {

TGuiFamily& FloatFamily() {
  return ani::UnitFamily<kFloatAnimationKind>(ani::TStyle::Strict, "FloatAnimation");
}

class TBasFloatAnimation final : public TFloatAnimation {
public:
  TBasFloatAnimation() : TFloatAnimation(FloatFamily()) {}
  QString ClassName() const override { return QStringLiteral("TBasFloatAnimation"); }
};

}  // namespace

void RegisterFloatAnimationLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, FloatFamily(), {engine, console});
  ani::TRows rows(r, ani::TStyle::Strict, [](TGuiObject*) { return new TBasFloatAnimation; });
  // V is deduced from both fields and from gui::ToSingle, so the fields must have exactly the type
  // that function returns.
  rows.ValueUnit(&TFloatAnimation::StartValue, &TFloatAnimation::StopValue, &gui::ToSingle);
}
