// Numeric built-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "lib/registration.h"
#include "lib/runtime/numlib.h"
#include "tests/unit/builtin_call.h"

namespace {

// Calls the numeric built-ins through signature keys such as "max@nn" and compares the results
// with exact or nearly exact expectations. The fixture registers the library in the table it
// inherits, and the tests pass a key and numbers to Num. ExpectSame serves where NaN or the sign
// of a zero matters. The random built-ins draw from one shared generator, so the repeatability
// check reseeds it before each of its two draws. The last test uses its own table to register all
// libraries together.
class NumLib : public TBuiltinTest {
protected:
  NumLib() { RegisterNumLib(Table); }
};

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Same double, NaN equal to NaN and the sign of zero significant.
void ExpectSame(double got, double want, const std::string& what) {
  // NaN compares unequal even to itself, so EXPECT_EQ would fail here.
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << what << " gave " << got;
    return;
  }
  EXPECT_EQ(got, want) << what;
  // -0.0 == 0.0 holds, so only the sign bit tells the two zeros apart.
  EXPECT_EQ(std::signbit(got), std::signbit(want)) << what << " sign";
}

TEST_F(NumLib, RoundingAndSigns) {
  struct Case { const char* key; double x; double want; };
  // int@n goes down (-2.1 gives -3), fix@n and cint@n cut towards zero (-2.9 gives -2), and
  // round@n sends halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
  const Case cases[] = {
      {"int@n", 2.7, 2},      {"int@n", -2.5, -3},    {"int@n", -2, -2},     {"int@n", -2.1, -3},
      {"fix@n", -2.7, -2},    {"fix@n", -2.1, -2},    {"frac@n", -2.75, -0.75},
      {"round@n", 0.5, 0},    {"round@n", 1.5, 2},    {"round@n", 2.5, 2},   {"round@n", 3.5, 4},
      {"round@n", -2.5, -2},  {"round@n", -2.6, -3},  {"cint@n", -2.9, -2},  {"cint@n", 7.99, 7},
      {"abs@n", -0.0, 0},     {"abs@n", -3, 3},       {"sgn@n", -0.0, 0},    {"sgn@n", kNaN, 0},
      {"sgn@n", -4, -1},      {"sgn@n", 1e-300, 1},
      // Beyond the 64-bit range the whole-number results are infinite; NaN stays NaN.
      {"cint@n", 1e300, kInf}, {"round@n", -1e19, -kInf}, {"cint@n", kNaN, kNaN},
      {"round@n", 9007199254740993.0, 9007199254740992.0},
  };
  for (const Case& c : cases) ExpectSame(Num(c.key, {N(c.x)}), c.want, std::string(c.key) + " " + std::to_string(c.x));
}

TEST_F(NumLib, LogarithmsAreExactForPowersOfTheirBase) {
  // -1074 is the exponent of the smallest subnormal double, 1023 that of the largest finite power
  // of two.
  for (int k = -1074; k <= 1023; ++k)
    ASSERT_EQ(Num("log2@n", {N(std::ldexp(1.0, k))}), k) << k;
  double p = 1;
  // 10^22 is the largest power of ten a double holds exactly, so p gathers no rounding error.
  for (int k = 0; k <= 22; ++k, p *= 10) ASSERT_EQ(Num("log10@n", {N(p)}), k) << k;
  EXPECT_EQ(Num("log2@n", {N(8)}), 3);
  EXPECT_TRUE(std::isnan(Num("ln@n", {N(-1)})));
  EXPECT_EQ(Num("ln@n", {N(0)}), -kInf);
}

TEST_F(NumLib, TrigonometryAndAngles) {
  EXPECT_DOUBLE_EQ(Num("atan2@nn", {N(1), N(0)}), M_PI / 2);  // y first, then x
  EXPECT_DOUBLE_EQ(Num("atan2@nn", {N(0), N(-1)}), M_PI);
  EXPECT_DOUBLE_EQ(Num("atan2@nn", {N(-1), N(-1)}), -3 * M_PI / 4);
  EXPECT_DOUBLE_EQ(Num("radtodeg@n", {N(Num("degtorad@n", {N(90)}))}), 90);
  EXPECT_DOUBLE_EQ(Num("asinh@n", {N(Num("sinh@n", {N(1.5)}))}), 1.5);
  EXPECT_TRUE(std::isnan(Num("acos@n", {N(2)})));
}

// Both argument orders are tried because a bare comparison sees the two zeros as equal, and the
// result would then depend on the order.
TEST_F(NumLib, MaxMinTreatNaNAndSignedZeros) {
  ExpectSame(Num("max@nn", {N(3), N(3)}), 3, "max 3 3");
  ExpectSame(Num("max@nn", {N(-0.0), N(0.0)}), 0.0, "max -0 +0");
  ExpectSame(Num("max@nn", {N(0.0), N(-0.0)}), 0.0, "max +0 -0");
  ExpectSame(Num("min@nn", {N(0.0), N(-0.0)}), -0.0, "min +0 -0");
  ExpectSame(Num("min@nn", {N(-0.0), N(0.0)}), -0.0, "min -0 +0");
  ExpectSame(Num("max@nn", {N(1), N(kNaN)}), kNaN, "max 1 NaN");
  ExpectSame(Num("min@nn", {N(kNaN), N(1)}), kNaN, "min NaN 1");
  ExpectSame(Num("min@nn", {N(-2), N(5)}), -2, "min -2 5");
}

TEST_F(NumLib, TolerantComparison) {
  struct Case { double a, b, t; double want; };
  // A tolerance of 0 selects a default that grows with the operands: at 1e20 a gap of 1e7 counts
  // as equal, a relative gap of 1e-11 does not. A NaN on either side gives 1.
  const Case cases[] = {
      {1, 1 + 1e-13, 0, 0}, {1, 1.001, 0, -1}, {1.001, 1, 0, 1},  {1, 1.001, 0.01, 0},
      {1e20, 1e20 + 1e7, 0, 0}, {1e20, 1e20 * (1 + 1e-11), 0, -1}, {0, 1e-12, 0, 0},
      {kNaN, 1, 0, 1},      {1, kNaN, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Num("cmpval@nnn", {N(c.a), N(c.b), N(c.t)}), c.want) << c.a << " " << c.b << " " << c.t;
    if (c.t == 0) {
      EXPECT_EQ(Num("cmpval@nn", {N(c.a), N(c.b)}), c.want) << c.a << " " << c.b;
    }
  }
}

TEST_F(NumLib, RandomNumbers) {
  std::set<double> seen;
  for (int i = 0; i < 2000; ++i) {
    const double r = Num("rnd@n", {N(6.9)});  // 6.9 truncates to 6
    ASSERT_TRUE(r >= 0 && r <= 5 && r == std::trunc(r)) << r;
    seen.insert(r);
    const double u = Num("rnd@");
    ASSERT_TRUE(u >= 0 && u < 1) << u;
    ASSERT_EQ(u * 4294967296.0, std::trunc(u * 4294967296.0)) << u;
    const double neg = Num("rnd@n", {N(-3)});
    ASSERT_TRUE(neg <= 0 && neg >= -2) << neg;
  }
  // The chance that 2000 draws miss one of the six values is about 6 * (5/6)^2000, practically
  // zero.
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(Num("rnd@n", {N(0)}), 0);
  EXPECT_EQ(Num("randomize@"), 1);
  // The generator is shared: reseeding it repeats the sequence.
  ProcessRandom::Reseed(42);
  const double first = Num("rnd@");
  ProcessRandom::Reseed(42);
  EXPECT_EQ(Num("rnd@"), first);
}

TEST(Registration, AllRoutinesRegisterWithoutDuplicates) {
  TFunctionTable table;
  ASSERT_NO_THROW(RegisterAllLibraries(table, nullptr, nullptr));
  for (const char* key : {"abs@n", "dim#@nnnnnnnnnn", "incyear@nn", "colortostr$@n", "os_check@nnn"})
    EXPECT_TRUE(table.Contains(QString::fromLatin1(key))) << key;
}

}  // namespace
