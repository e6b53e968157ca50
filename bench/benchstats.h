#pragma once
// The figures of the C++ benchmarks, worked out as benchlib.py works out
// the Python side's: medians of the rounds and of the rounds' ratios.

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {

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
