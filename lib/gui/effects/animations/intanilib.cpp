/*
 * Steps an integer or floating-point property of the parent through whole numbers. The setters
 * reduce program numbers to 32-bit start and stop values, FirstFrame may replace the start with
 * the property's present value, and Animate writes each rounded step back. Both methods try the
 * integer accessor first and the float one only when there is none.
 */
#include "lib/gui/effects/animations/intanilib.h"

#include "lib/gui/effects/animations/anirows.h"
#include "lib/gui/effects/animations/anivalues.h"
#include "lib/gui/frame/convert.h"

const THandleKind kIntAnimationKind{"intani", &kAnimationKind};

namespace {

TGuiFamily& IntFamily() {
  return ani::UnitFamily<kIntAnimationKind>(ani::TStyle::Strict, "IntAnimation");
}

// Whole steps from the start value to the stop value, written to an integer
// property or, as whole numbers, to a floating-point one.
class TBasIntAnimation final : public TPropertyAnimation {
public:
  TBasIntAnimation() : TPropertyAnimation(IntFamily()) {}
  QString ClassName() const override { return QStringLiteral("TBasIntAnimation"); }

  std::int32_t StartValue = 0, StopValue = 0;

protected:
  void FirstFrame() override {
    if (!StartFromCurrent) return;
    if (const auto* a = Access<std::int32_t>()) StartValue = a->Get(*Parent());
    else if (const auto* f = Access<float>()) StartValue = gui::ToInt(f->Get(*Parent()), TIntRule::HalfEven);
  }
  void Animate(float t) override {
    // From 0 to 5, t = 0.5 gives 2.5 and writes 2. The result is already whole, so Trunc below
    // drops no fraction.
    const double v = ani::InterpolateWhole(StartValue, StopValue, t);
    if (const auto* a = Access<std::int32_t>()) a->Set(*Parent(), gui::ToInt(v, TIntRule::Trunc));
    else if (const auto* f = Access<float>()) f->Set(*Parent(), float(v));
  }
};

}  // namespace

void RegisterIntAnimationLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, IntFamily(), {engine, console});
  ani::TRows rows(r, ani::TStyle::Strict, [](TGuiObject*) { return new TBasIntAnimation; });
  rows.ValueUnit(&TBasIntAnimation::StartValue, &TBasIntAnimation::StopValue, &ani::LowInt32);
}
