#pragma once
// Easing of the animation families: Robert Penner's equations, each over
// progress 0..1, eased in at the start (In), out at the end (Out) or at both
// ends (InOut). Linear is the same for every type. Elastic and Back overshoot
// below 0 and above 1 on purpose. Pure functions, no Qt objects.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

enum class TAnimationType : std::uint8_t { In, Out, InOut };

enum class TInterpolation : std::uint8_t {
  Linear, Quadratic, Cubic, Quartic, Quintic, Sinusoidal, Exponential, Circular, Elastic, Back, Bounce,
};

namespace easing {

// The eased progress of `t` (0 at the start of a run, 1 at its end).
double Ease(TInterpolation curve, TAnimationType type, double t);

// Names as the getters give them: "In", "Out", "InOut"; "Linear" to "Bounce".
QString TypeName(TAnimationType type);
QString InterpolationName(TInterpolation curve);

// The value whose name equals `name` when A-Z and a-z are taken as the
// same; nothing for any other text.
std::optional<TAnimationType> TypeByName(QStringView name);
std::optional<TInterpolation> InterpolationByName(QStringView name);

}  // namespace easing
