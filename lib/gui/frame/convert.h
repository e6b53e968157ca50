#pragma once
// The checked number conversions of every GUI family. BASIC numbers are
// doubles; every conversion here is defined for NaN, infinities and values
// out of range, so no family has undefined behaviour on odd input.

#include <cstdint>

enum class TIntRule : std::uint8_t {
  Trunc,     // toward zero
  HalfEven,  // to the nearest, halves to the even neighbour
};

enum class TFlagRule : std::uint8_t {
  NonZero,       // any value but 0 (NaN counts as not 0)
  TruncNonZero,  // truncated toward zero, then not 0 (0.5 is false)
  RoundNonZero,  // rounded half to even, then not 0 (0.5 is false, 1.5 true)
};

namespace gui {

// To single precision as IEEE does it: NaN stays NaN, magnitudes beyond the
// float range become infinities.
float ToSingle(double v);

// To 32-bit integers: NaN gives 0, values beyond the range clamp to its ends.
std::int32_t ToInt(double v, TIntRule rule);
// To 64-bit integers, likewise.
std::int64_t ToInt64(double v, TIntRule rule);
bool ToFlag(double v, TFlagRule rule);

// The low 8 or 32 bits of the value truncated toward zero to 64 bits
// (colour channels, colour numbers): -1 gives 255 and 0xFFFFFFFF.
std::uint8_t Low8(double v);
std::uint32_t Low32(double v);

// v limited to lo..hi; NaN gives lo.
double Clamp(double v, double lo, double hi);
float ClampSingle(float v, float lo, float hi);
// v not below lo; NaN gives lo.
double AtLeast(double v, double lo);
// An angle in degrees wrapped into [0, 360), in bounded time for any
// magnitude; NaN and infinities give 0.
double WrapAngle(double degrees);
// A setter's own bounds first, then the class's declared range.
float ClampTwice(double v, float setterLo, float setterHi, float classLo, float classHi);

}  // namespace gui
