/*
 * Maps linear progress to eased progress and translates curve and type names both ways. In holds
 * the ease-in formula of each curve; Ease derives the other two types from it by mirroring and
 * joining, and returns the end points before a formula runs. The name tables are indexed by
 * enumerator value, so their order must match the enumerations in the header.
 */
#include "lib/gui/effects/animations/easing.h"

#include <array>
#include <cmath>
#include <numbers>

#include "core/names.h"

namespace easing {

namespace {

constexpr double kPi = std::numbers::pi;

// Four parabolas that meet at height 1. Since k equals w * w, the first reaches 1 at t = 1 / w;
// the second is centred on 1.5 / w, where it dips to 0.75, and starts at 0.25 + 0.75 = 1.
double BounceOut(double t) {
  constexpr double k = 7.5625, w = 2.75;
  if (t < 1 / w) return k * t * t;
  if (t < 2 / w) {
    t -= 1.5 / w;
    return k * t * t + 0.75;
  }
  if (t < 2.5 / w) {
    t -= 2.25 / w;
    return k * t * t + 0.9375;
  }
  t -= 2.625 / w;
  return k * t * t + 0.984375;
}

// The ease-in half of a curve. Out is its mirror, 1 - In(1 - t), and InOut
// joins the two at 0.5; Back and Elastic use a stronger overshoot and a
// longer period in InOut, as Penner's equations do.
double In(TInterpolation c, double t, bool inOut) {
  switch (c) {
    case TInterpolation::Linear: return t;
    case TInterpolation::Quadratic: return t * t;
    case TInterpolation::Cubic: return t * t * t;
    case TInterpolation::Quartic: return t * t * t * t;
    case TInterpolation::Quintic: return t * t * t * t * t;
    case TInterpolation::Sinusoidal: return 1 - std::cos(t * kPi / 2);
    // Without the test, 0 would give 2^-10, about 0.001, instead of 0.
    case TInterpolation::Exponential: return t == 0 ? 0 : std::pow(2.0, 10 * (t - 1));
    case TInterpolation::Circular: return 1 - std::sqrt(1 - t * t);
    case TInterpolation::Elastic: {
      if (t == 0 || t == 1) return t;
      // A shift of a quarter period puts the sine at -1 when t is 1, so the negated product ends
      // at 1.
      const double p = inOut ? 0.45 : 0.3, s = p / 4;
      const double u = t - 1;
      return -(std::pow(2.0, 10 * u) * std::sin((u - s) * 2 * kPi / p));
    }
    case TInterpolation::Back: {
      const double s = inOut ? 1.70158 * 1.525 : 1.70158;
      // Negative while t is below s / (s + 1), about 0.63 for the plain overshoot; this is the
      // pull back before the move.
      return t * t * ((s + 1) * t - s);
    }
    case TInterpolation::Bounce: return 1 - BounceOut(1 - t);
  }
  // Reached only by a value outside the enumeration, which then eases as Linear.
  return t;
}

const std::array<QStringView, 3> kTypeNames{u"In", u"Out", u"InOut"};
const std::array<QStringView, 11> kInterpolationNames{
    u"Linear", u"Quadratic", u"Cubic", u"Quartic", u"Quintic", u"Sinusoidal",
    u"Exponential", u"Circular", u"Elastic", u"Back", u"Bounce"};

template <std::size_t N>
int IndexOf(const std::array<QStringView, N>& names, QStringView name) {
  for (std::size_t i = 0; i < N; ++i)
    if (SameNameIgnoringCase(name, names[i])) return int(i);
  return -1;
}

}  // namespace

double Ease(TInterpolation curve, TAnimationType type, double t) {
  // Every curve starts at 0 and ends at 1; the formulas would leave a
  // rounding residue there.
  if (t == 0 || t == 1) return t;
  switch (type) {
    case TAnimationType::In: return In(curve, t, false);
    case TAnimationType::Out: return 1 - In(curve, 1 - t, false);
    case TAnimationType::InOut:
      // Quadratic at 0.25 gives In(0.5) / 2 = 0.125, and at 0.75 gives 1 - 0.125 = 0.875.
      return t < 0.5 ? In(curve, 2 * t, true) / 2 : 1 - In(curve, 2 - 2 * t, true) / 2;
  }
  return t;
}

QString TypeName(TAnimationType type) { return kTypeNames[std::size_t(type)].toString(); }

QString InterpolationName(TInterpolation curve) { return kInterpolationNames[std::size_t(curve)].toString(); }

std::optional<TAnimationType> TypeByName(QStringView name) {
  const int i = IndexOf(kTypeNames, name);
  if (i < 0) return std::nullopt;
  return TAnimationType(i);
}

std::optional<TInterpolation> InterpolationByName(QStringView name) {
  const int i = IndexOf(kInterpolationNames, name);
  if (i < 0) return std::nullopt;
  return TInterpolation(i);
}

}  // namespace easing
