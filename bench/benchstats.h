#pragma once
// What the C++ benchmarks share with benchlib.py: the smoke switch, the
// number of rounds, and the figures, medians of the rounds and of the
// rounds' ratios.

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {

// BENCH_SMOKE set: tiny work, once, nothing judged.
inline bool Smoke() { return !qEnvironmentVariableIsEmpty("BENCH_SMOKE"); }

// BENCH_ROUNDS (3, at least 1); 1 in a smoke run.
inline int Rounds() {
  if (Smoke()) return 1;
  return std::max(1, qEnvironmentVariableIsEmpty("BENCH_ROUNDS") ? 3 : qEnvironmentVariableIntValue("BENCH_ROUNDS"));
}

// The median of the finite figures; NaN when there is none.
inline double Median(std::vector<double> xs) {
  std::erase_if(xs, [](double x) { return !std::isfinite(x); });
  if (xs.empty()) return std::nan("");
  std::sort(xs.begin(), xs.end());
  const std::size_t n = xs.size();
  return n % 2 ? xs[n / 2] : (xs[n / 2 - 1] + xs[n / 2]) / 2;
}

// The median of the rounds' ratios a[r] / b[r].
inline double PairedRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (std::size_t r = 0; r < a.size() && r < b.size(); ++r)
    if (b[r] > 0) ratios.push_back(a[r] / b[r]);
  return Median(ratios);
}

}  // namespace bench
