#pragma once
// Numeric built-ins: rounding, signs, roots, logarithms, trigonometry,
// minimum and maximum, random numbers and a tolerant comparison.

#include <cstdint>

#include "core/value.h"

void RegisterNumLib(TFunctionTable& table);

// The process-wide pseudo-random generator, seeded from the clock when the
// process starts. Other families that need random values draw from it too.
namespace ProcessRandom {
std::uint32_t Next();               // uniform over 0 .. 2^32 - 1
std::uint32_t Below(std::uint32_t n);  // uniform over 0 .. n - 1; 0 for n = 0
void Reseed(std::uint64_t seed);
}  // namespace ProcessRandom
