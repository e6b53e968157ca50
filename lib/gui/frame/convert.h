#pragma once
// The checked number conversions of every GUI family. BASIC numbers are
// doubles; every conversion here is defined for NaN, infinities and values
// out of range, so no family has undefined behaviour on odd input.

#include <cstdint>

enum class TIntRule : std::uint8_t {
  Trunc,     // toward zero
  HalfEven,  // to the nearest, halves to the even neighbour
};

// How a family's _strerror$ makes its argument an error code.
enum class TCodeRule : std::uint8_t {
  Trunc,          // truncated toward zero, kept whole
  HalfEven,       // rounded half to even, kept whole
  TruncLow32,     // truncated, then taken as a 32-bit integer: its low 32 bits
  HalfEvenLow32,  // rounded half to even, then its low 32 bits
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
// An error code: whole codes beyond the 64-bit range clamp to its ends, NaN
// gives 0; a 32-bit code wraps (2^32 + 1 gives 1, 3e9 gives -1294967296).
std::int64_t ToCode(double v, TCodeRule rule);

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
