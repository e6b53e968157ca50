/*
 * Converts BASIC doubles to floats, integers, flags, codes and angles with a defined result for
 * odd input. Each function settles NaN and out-of-range values before a cast or comparison could
 * go wrong on them, or leaves that to the shared truncating and rounding helpers.
 */
#include "lib/gui/frame/convert.h"

#include <cmath>
#include <limits>

#include "core/numtext.h"

namespace gui {

float ToSingle(double v) {
  if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
  constexpr double kMax = std::numeric_limits<float>::max();
  if (v > kMax || v < -kMax) {
    // Where IEEE rounding would give infinity, which the cast itself does not
    // promise: from halfway past the largest float (a tie rounds to even, away
    // from its odd mantissa).
    const double edge = kMax + std::ldexp(1.0, 103);
    if (v >= edge) return std::numeric_limits<float>::infinity();
    if (v <= -edge) return -std::numeric_limits<float>::infinity();
    // Between kMax, 2^128 - 2^104, and the edge, 2^128 - 2^103, the nearest float is still the
    // largest one.
    return v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  }
  return static_cast<float>(v);
}

std::int32_t ToInt(double v, TIntRule rule) {
  return rule == TIntRule::Trunc ? TruncToInt32(v) : RoundToInt32(v);
}

std::int64_t ToInt64(double v, TIntRule rule) {
  return rule == TIntRule::Trunc ? TruncToInt64(v) : RoundToInt64(v);
}

std::int64_t ToCode(double v, TCodeRule rule) {
  switch (rule) {
    case TCodeRule::Trunc: return TruncToInt64(v);
    case TCodeRule::HalfEven: return RoundToInt64(v);
    case TCodeRule::TruncLow32: return std::int32_t(std::uint32_t(std::uint64_t(TruncToInt64(v))));
    case TCodeRule::HalfEvenLow32: return std::int32_t(std::uint32_t(std::uint64_t(RoundToInt64(v))));
  }
  return TruncToInt64(v);
}

bool ToFlag(double v, TFlagRule rule) {
  switch (rule) {
    case TFlagRule::NonZero: return v != 0;  // NaN != 0
    // NaN is ruled out first, since it would compare as not 0.
    case TFlagRule::TruncNonZero: return std::isnan(v) ? false : std::trunc(v) != 0;
    // nearbyint follows the current rounding mode, so halves go to even only while the default
    // mode is set.
    case TFlagRule::RoundNonZero: return std::isnan(v) ? false : std::nearbyint(v) != 0;
  }
  return v != 0;
}

std::uint8_t Low8(double v) { return static_cast<std::uint8_t>(static_cast<std::uint64_t>(TruncToInt64(v)) & 0xFFu); }

std::uint32_t Low32(double v) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(TruncToInt64(v)) & 0xFFFFFFFFu);
}

double Clamp(double v, double lo, double hi) {
  // Comparisons with NaN are false, so without its own test NaN would come back unchanged.
  if (std::isnan(v) || v < lo) return lo;
  return v > hi ? hi : v;
}

float ClampSingle(float v, float lo, float hi) {
  if (std::isnan(v) || v < lo) return lo;
  return v > hi ? hi : v;
}

double AtLeast(double v, double lo) { return std::isnan(v) || v < lo ? lo : v; }

double WrapAngle(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  double r = std::fmod(degrees, 360.0);  // exact and bounded for any finite value
  if (r < 0) r += 360.0;
  // -90 becomes 270, but a tiny negative such as -1e-20 plus 360 rounds to exactly 360, which must
  // become 0.
  return r >= 360.0 ? 0.0 : r;
}

// The class range has the last word: 300 with a setter range of 0 to 255 and a class range of 0 to
// 100 gives 255, then 100.
float ClampTwice(double v, float setterLo, float setterHi, float classLo, float classHi) {
  return ClampSingle(ClampSingle(ToSingle(v), setterLo, setterHi), classLo, classHi);
}

}  // namespace gui
