#include "lib/gui/buttons/valuerange.h"

#include <algorithm>
#include <cmath>

namespace {

// Two numbers this close count as the same: 1e-12, or 1e-12 of the smaller
// magnitude when that is more.
bool Close(double a, double b) {
  const double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
  return std::fabs(a - b) <= eps;
}

double Clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

void TValueRange::SetMin(double v) {
  if (std::isnan(v)) return;
  Min = std::min(v, Max);
  Normalize();
}

void TValueRange::SetMax(double v) {
  if (std::isnan(v)) return;
  Max = std::max(v, Min);
  Normalize();
}

void TValueRange::SetValue(double v) {
  if (std::isnan(v)) return;
  Value = v;
  Normalize();
}

void TValueRange::SetFrequency(double v) {
  if (std::isnan(v)) return;
  Frequency = v < 0 ? 0 : v;
  Normalize();
}

void TValueRange::Normalize() {
  double v = Clamp(Value, Min, Max);
  if (Close(v, Min)) v = Min;
  else if (Close(v, Max)) v = Max;
  if (Frequency > 0 && v > Min && v < Max) {
    const double steps = std::round(v / Frequency);
    // A step too fine to count leaves the value as it is.
    if (std::isfinite(steps)) v = Clamp(steps * Frequency, Min, Max);
  }
  Value = v;
}

double TValueRange::Fraction() const {
  const double span = Max - Min;
  if (!(span > 0) || !std::isfinite(span)) return 0;
  return Clamp((Value - Min) / span, 0, 1);
}

double TValueRange::At(int pos, int scale) const {
  const double span = Max - Min;
  if (pos <= 0 || scale <= 0 || !(span > 0) || !std::isfinite(span)) return Min;
  if (pos >= scale) return Max;
  const double step = span / scale;
  const double v = Min + span * (double(pos) / scale);
  // Integers divided by an exact power of ten give the nearest double to the
  // decimal; a grid the number does not fit leaves it as it is.
  const double k = std::floor(std::log10(step));
  const double grid = std::pow(10.0, std::fabs(k));
  const double onGrid = k < 0 ? std::round(v * grid) / grid : std::round(v / grid) * grid;
  return std::isfinite(onGrid) ? onGrid : v;
}
