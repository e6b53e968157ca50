/*
 * Fades a colour property of the parent and registers the colour functions. The value setters
 * store packed 32-bit colours in StartValue and StopValue, and Animate blends the two and writes
 * the result through the parent's property accessor. The colour functions work on their arguments
 * alone and need no animation.
 */
#include "lib/gui/effects/animations/coloranilib.h"

#include "lib/gui/effects/animations/anirows.h"
#include "lib/gui/effects/animations/anivalues.h"

const THandleKind kColorAnimationKind{"colorani", &kAnimationKind};

namespace {

TGuiFamily& ColorFamily() {
  return ani::UnitFamily<kColorAnimationKind>(ani::TStyle::Strict, "ColorAnimation");
}

// Each channel from the start colour to the stop colour; both opaque white
// until the program sets them.
class TBasColorAnimation final : public TPropertyAnimation {
public:
  TBasColorAnimation() : TPropertyAnimation(ColorFamily()) {}
  QString ClassName() const override { return QStringLiteral("TBasColorAnimation"); }

  TAlphaColor StartValue = 0xFFFFFFFF, StopValue = 0xFFFFFFFF;

protected:
  // The captured colour replaces StartValue itself, so the getter reports it from then on and a
  // start colour set earlier is lost.
  void FirstFrame() override {
    if (!StartFromCurrent) return;
    if (const auto* a = Access<TAlphaColor>()) StartValue = a->Get(*Parent());
  }
  void Animate(float t) override {
    // Both ends are read at every step, so a value set during a run shows at the next one.
    if (const auto* a = Access<TAlphaColor>()) a->Set(*Parent(), ani::InterpolateColor(StartValue, StopValue, t));
  }
};

// The colour built-ins: no handle, no failure, no error state.
TAsmData Rgb(TArgs a) { return TAsmData::Number(ani::Rgba(a[0].n, a[1].n, a[2].n, 255)); }
TAsmData Rgba(TArgs a) { return TAsmData::Number(ani::Rgba(a[0].n, a[1].n, a[2].n, a[3].n)); }
TAsmData ColorToAlphaColor(TArgs a) { return TAsmData::Number(TUtils::ColorToAlphaColor(a[0].s)); }
TAsmData AlphaColorToString(TArgs a) { return TAsmData::Text(TUtils::AlphaColorToStr(ani::Low32Bits(a[0].n))); }

// The letters after @ must match the argument fields the functions read, n for a number and $ for
// text: rgb@nnn covers a[0].n to a[2].n.
const TBuiltin kColorBuiltins[] = {
    {"colortoalphacolor@$", &ColorToAlphaColor},
    {"alphacolortostring$@n", &AlphaColorToString},
    {"rgb@nnn", &Rgb},
    {"rgba@nnnn", &Rgba},
};

}  // namespace

void RegisterColorAnimationLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, ColorFamily(), {engine, console});
  ani::TRows rows(r, ani::TStyle::Strict, [](TGuiObject*) { return new TBasColorAnimation; });
  // ValueUnit calls the lambda before it returns, so capturing table by reference is enough.
  rows.ValueUnit(&TBasColorAnimation::StartValue, &TBasColorAnimation::StopValue, &ani::Low32Bits,
                 [&table] { RegisterBuiltins(table, kColorBuiltins); });
}
