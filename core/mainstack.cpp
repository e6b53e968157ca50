#include "core/mainstack.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The gap Linux keeps between a growing stack and the mapping below it.
constexpr std::size_t kGuardGap = std::size_t(1) << 20;

std::size_t gRoom = 0;

std::size_t SoftLimit() {
  rlimit lim{};
  if (getrlimit(RLIMIT_STACK, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return std::size_t(lim.rlim_cur);
}

// Distance from the top of the main thread's stack down to the end of the
// nearest mapping below it, less the guard gap; SIZE_MAX when unknown.
std::size_t GapBelowStack() {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return SIZE_MAX;
  char line[512];
  unsigned long stackLow = 0, stackHigh = 0, below = 0;
  // Mappings come in address order: the one before "[stack]" is below it.
  unsigned long prevHigh = 0;
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long low = 0, high = 0;
    if (std::sscanf(line, "%lx-%lx", &low, &high) != 2) continue;
    if (std::strstr(line, "[stack]")) {
      stackLow = low;
      stackHigh = high;
      below = prevHigh;
      break;
    }
    prevHigh = high;
  }
  std::fclose(maps);
  if (!stackHigh || below > stackLow) return SIZE_MAX;
  const std::size_t gap = stackHigh - below;
  return gap > kGuardGap ? gap - kGuardGap : 0;
}

}  // namespace

void RaiseMainStackLimit() {
  rlimit lim{};
  if (getrlimit(RLIMIT_STACK, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY &&
      lim.rlim_cur < kWantedMainStack) {
    // RLIM_INFINITY is the largest rlim_t, and the hard limit is never
    // below the soft one.
    lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, kWantedMainStack);
    setrlimit(RLIMIT_STACK, &lim);
  }
}

std::size_t MainStackRoom() {
  // Measured once, when a window is first made: a run without one reads no
  // mappings at start-up.
  if (!gRoom) {
    RaiseMainStackLimit();
    gRoom = std::min(SoftLimit(), GapBelowStack());
  }
  return gRoom;
}
