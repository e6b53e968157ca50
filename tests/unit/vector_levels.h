#pragma once
// Holding vector pixel kernels to their one-pixel forms on every build the
// processor can run.

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "lib/gui/effects/simd.h"

// Runs `check` on every build of the pixel kernels the processor can run,
// down to one pixel at a time.
inline void OnEveryVectorLevel(const std::function<void()>& check) {
  struct TRestore {
    ~TRestore() { pix::simd::LimitVectors(INT_MAX); }
  } restore;
  for (int level = pix::simd::VectorLevel(); level >= 0; --level) {
    SCOPED_TRACE(testing::Message() << "vector level " << level);
    pix::simd::LimitVectors(level);
    check();
  }
}
