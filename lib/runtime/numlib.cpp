/*
 * Implements the numeric built-ins and the process-wide random generator. Each built-in reads its
 * arguments as doubles and returns one number; most wrap a single maths expression, while
 * rounding, minimum, maximum and comparison have code of their own for NaN, signed zero and range.
 * The random built-ins go through ProcessRandom, so they share one generator state with every
 * other caller of that namespace. RegisterNumLib hands the whole table over to the function table.
 */
#include "lib/runtime/numlib.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "core/numtext.h"

namespace {

// PCG32: 64-bit state, 32-bit uniform output.
struct TPcg32 {
  std::uint64_t state = 0;
  static constexpr std::uint64_t kMul = 6364136223846793005ULL;
  static constexpr std::uint64_t kInc = 1442695040888963407ULL;

  // The step before adding the seed makes the state non-zero, and the step after it multiplies the
  // seed through the state, so neighbouring seeds do not start from neighbouring states.
  void Seed(std::uint64_t seed) {
    state = 0;
    Step();
    state += seed;
    Step();
  }
  void Step() { state = state * kMul + kInc; }
  // The output is made from the state before the step: its top five bits choose how far the 32
  // mixed bits are rotated right.
  std::uint32_t Next() {
    const std::uint64_t old = state;
    Step();
    const auto xorshifted = std::uint32_t(((old >> 18u) ^ old) >> 27u);
    const auto rot = std::uint32_t(old >> 59u);
    // The mask keeps the left shift below 32: for rot 0 it becomes 0 instead of an undefined shift
    // by 32, and the value passes unrotated.
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
  }
};

std::uint64_t ClockSeed() {
  const auto t = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  // Mix in an address so two processes started in the same tick still differ.
  static int anchor;
  return std::uint64_t(t) ^ (std::uint64_t(reinterpret_cast<std::uintptr_t>(&anchor)) << 16);
}

// Built and seeded from the clock at the first call, so a Reseed that comes first still replaces
// the clock seed.
TPcg32& Generator() {
  static TPcg32 gen = [] {
    TPcg32 g;
    g.Seed(ClockSeed());
    return g;
  }();
  return gen;
}

inline double Arg(TArgs a, std::size_t i) { return a[i].n; }
inline TAsmData Num(double v) { return TAsmData::Number(v); }

// Whole-number results beyond the signed 64-bit range: NaN stays NaN, other
// values become the infinity of their sign.
constexpr double kTwo63 = 9223372036854775808.0;
// The lower bound is included and the upper is not, because -2^63 fits a signed 64-bit integer and
// 2^63 does not. NaN fails both comparisons and so reaches OutOfRange.
inline bool InInt64Range(double v) { return v >= -kTwo63 && v < kTwo63; }
inline double OutOfRange(double v) {
  if (std::isnan(v)) return v;
  return v < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

TAsmData NumCint(TArgs a) {
  const double x = std::trunc(Arg(a, 0));
  return Num(InInt64Range(x) ? double(TruncToInt64(x)) : OutOfRange(x));
}
// x only decides whether the result fits; the value returned is rounded from the argument itself.
TAsmData NumRound(TArgs a) {
  const double x = std::nearbyint(Arg(a, 0));  // half to even in the default mode
  return Num(InInt64Range(x) ? double(RoundToInt64(Arg(a, 0))) : OutOfRange(x));
}
// One-argument functions of the maths library.
template <auto F>
TAsmData Unary(TArgs a) {
  return Num(F(Arg(a, 0)));
}
// Each use makes a distinct captureless lambda a template argument, which gives a plain function
// whose address can stand in the constexpr table.
#define MATH(expr) Unary<([](double x) { return expr; })>

// atan2 takes y first, then x.
TAsmData NumAtan2(TArgs a) { return Num(std::atan2(Arg(a, 0), Arg(a, 1))); }

// Zeros need their own case because -0.0 and 0.0 compare equal: the maximum prefers 0.0 and NumMin
// prefers -0.0, whichever comes first. A NaN on either side makes the result NaN.
TAsmData NumMax(TArgs a) {
  const double x = Arg(a, 0), y = Arg(a, 1);
  if (std::isnan(x) || std::isnan(y)) return Num(std::numeric_limits<double>::quiet_NaN());
  if (x == 0 && y == 0) return Num(std::signbit(x) ? y : x);
  return Num(x > y ? x : y);
}
TAsmData NumMin(TArgs a) {
  const double x = Arg(a, 0), y = Arg(a, 1);
  if (std::isnan(x) || std::isnan(y)) return Num(std::numeric_limits<double>::quiet_NaN());
  if (x == 0 && y == 0) return Num(std::signbit(x) ? x : y);
  return Num(x < y ? x : y);
}

TAsmData NumRandomize(TArgs) {
  ProcessRandom::Reseed(ClockSeed());
  return Num(1);
}
// The divisor is 2^32, one more than the largest draw, so the result lies in 0 to just under 1.
TAsmData NumRnd(TArgs) { return Num(double(ProcessRandom::Next()) / 4294967296.0); }
// A negative n gives 0 down to n + 1, the mirror of the positive range.
TAsmData NumRndN(TArgs a) {
  const std::int32_t n = TruncToInt32(Arg(a, 0));
  if (n >= 0) return Num(ProcessRandom::Below(std::uint32_t(n)));
  // Negating in 64 bits keeps the lowest 32-bit integer from overflowing. For n = -5, Below(5)
  // gives 0 to 4 and the result runs from 0 to -4.
  return Num(-double(ProcessRandom::Below(std::uint32_t(-std::int64_t(n)))));
}

double CompareTolerant(double x, double y, double t) {
  // A tolerance of 0 selects the default: 1e-12 of the smaller magnitude, but at least 1e-12. For
  // 1000 and 1000.0000000005 it is 1e-9, so they count as equal.
  if (t == 0) t = std::max(std::min(std::fabs(x), std::fabs(y)) * 1e-12, 1e-12);
  if (std::fabs(x - y) <= t) return 0;
  return x < y ? -1 : 1;
}
TAsmData NumCmpVal(TArgs a) { return Num(CompareTolerant(Arg(a, 0), Arg(a, 1), 0)); }
TAsmData NumCmpValTol(TArgs a) { return Num(CompareTolerant(Arg(a, 0), Arg(a, 1), Arg(a, 2))); }

// The functions index their arguments without checking how many came, so the n's after each @ must
// match what the function reads.
constexpr TBuiltin kBuiltins[] = {
    {"abs@n", MATH(std::fabs(x))},
    {"sgn@n", MATH(x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0)},
    {"int@n", MATH(std::floor(x))},
    {"fix@n", MATH(std::trunc(x))},
    {"cint@n", NumCint},
    {"round@n", NumRound},
    {"frac@n", MATH(x - std::trunc(x))},
    {"sqr@n", MATH(std::sqrt(x))},
    {"exp@n", MATH(std::exp(x))},
    {"ln@n", MATH(std::log(x))},
    {"log2@n", MATH(std::log2(x))},
    {"log10@n", MATH(std::log10(x))},
    {"sin@n", MATH(std::sin(x))},
    {"cos@n", MATH(std::cos(x))},
    {"tan@n", MATH(std::tan(x))},
    {"asin@n", MATH(std::asin(x))},
    {"acos@n", MATH(std::acos(x))},
    {"atan@n", MATH(std::atan(x))},
    {"atan2@nn", NumAtan2},
    {"sinh@n", MATH(std::sinh(x))},
    {"cosh@n", MATH(std::cosh(x))},
    {"tanh@n", MATH(std::tanh(x))},
    {"asinh@n", MATH(std::asinh(x))},
    {"acosh@n", MATH(std::acosh(x))},
    {"atanh@n", MATH(std::atanh(x))},
    {"degtorad@n", MATH(x * 0.017453292519943295)},
    {"radtodeg@n", MATH(x * 57.29577951308232)},
    {"max@nn", NumMax},
    {"min@nn", NumMin},
    {"randomize@", NumRandomize},
    {"rnd@", NumRnd},
    {"rnd@n", NumRndN},
    {"cmpval@nn", NumCmpVal},
    {"cmpval@nnn", NumCmpValTol},
};
static_assert(std::size(kBuiltins) == 34);
#undef MATH

}  // namespace

namespace ProcessRandom {
std::uint32_t Next() { return Generator().Next(); }
// Scales the draw by a 64-bit product and keeps the high half, which needs no division and is
// below n for any n above 0. With n = 6 a draw of 2^31 gives 3.
std::uint32_t Below(std::uint32_t n) {
  return std::uint32_t((std::uint64_t(n) * Generator().Next()) >> 32);
}
void Reseed(std::uint64_t seed) { Generator().Seed(seed); }
}  // namespace ProcessRandom

void RegisterNumLib(TFunctionTable& table) { RegisterBuiltins(table, kBuiltins); }
