/*
 * Works out how many CPUs this process may use: the smaller of its affinity count and its cgroup
 * quota, but at least one. UsableCpus gathers both figures once and UsableCpusGiven combines them.
 * Quotas are in CPUs and may be fractional; a missing or unreadable file counts as no limit, held
 * as an empty optional by the helpers and as -1 by the two functions that take or return a plain
 * number.
 */
#include "core/cpus.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

int AffinityCpus() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  // Also reached when the affinity call fails. hardware_concurrency may return 0 when the count is
  // unknown, hence the lower bound.
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

// The cgroup path of this process for a controller ("" for the unified
// hierarchy), from /proc/self/cgroup.
std::optional<std::string> CgroupPath(const std::string& controller) {
  std::ifstream in("/proc/self/cgroup");
  for (std::string line; std::getline(in, line);) {
    const auto first = line.find(':');
    const auto second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    // In "4:cpu,cpuacct:/a" the colons are at 1 and 13, giving the list "cpu,cpuacct" and the path
    // "/a". Later colons belong to the path.
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::stringstream list(controllers);
    for (std::string c; std::getline(list, c, ',');)
      if (c == controller) return line.substr(second + 1);
    // The unified line looks like "0::/a"; its empty list yields no items in the loop above, so it
    // needs its own test.
    if (controller.empty() && controllers.empty()) return line.substr(second + 1);
  }
  return std::nullopt;
}

// The lowest quota, in CPUs, on the way from `dir` + `path` up to `dir`;
// `read` gives one folder's quota, none where it sets no limit.
template <class F>
std::optional<double> LowestQuota(const std::string& dir, std::string path, F read) {
  std::optional<double> lowest;
  for (;;) {
    // A parent's limit also binds its children, so each level counts: "/a/b" is read first, then
    // "/a", then `dir` itself.
    if (const std::optional<double> q = read(dir + path); q && (!lowest || *q < *lowest)) lowest = q;
    if (path.empty() || path == "/") return lowest;
    const auto slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash);
  }
}

std::optional<double> UnifiedQuota(const std::string& folder) {
  std::ifstream in(folder + "/cpu.max");
  std::string text;
  if (!std::getline(in, text)) return std::nullopt;
  const double quota = QuotaOfCpuMax(text);
  return quota < 0 ? std::nullopt : std::optional<double>(quota);
}

// cgroup v1: "cpu.cfs_quota_us" (-1 for none) over "cpu.cfs_period_us".
std::optional<double> CfsQuota(const std::string& folder) {
  std::ifstream quotaIn(folder + "/cpu.cfs_quota_us"), periodIn(folder + "/cpu.cfs_period_us");
  double quota = -1, period = 0;
  if (!(quotaIn >> quota) || !(periodIn >> period) || quota <= 0 || period <= 0) return std::nullopt;
  return quota / period;
}

std::optional<double> CgroupQuota() {
  std::optional<double> quota;
  if (const auto path = CgroupPath("")) quota = LowestQuota("/sys/fs/cgroup", *path, UnifiedQuota);
  if (const auto path = CgroupPath("cpu")) {
    // The controller may be mounted under either name; a folder that does not exist just yields no
    // quota.
    for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
      const auto v1 = LowestQuota(mount, *path, CfsQuota);
      if (v1 && (!quota || *v1 < *quota)) quota = v1;
    }
  }
  return quota;
}

}  // namespace

double QuotaOfCpuMax(const std::string& text) {
  // "max 100000" or "<quota> <period>", in microseconds.
  std::istringstream in(text);
  // Read as text because the field may be the word "max". "150000 100000" gives 1.5.
  std::string quota;
  double period = 0;
  if (!(in >> quota >> period) || quota == "max" || period <= 0) return -1;
  try {
    const double q = std::stod(quota);
    return q > 0 ? q / period : -1;
  } catch (...) {
    return -1;
  }
}

int UsableCpusGiven(int affinityCpus, double quota) {
  const int n = std::max(1, affinityCpus);
  // Part CPUs are rounded down: a quota of 2.5 with 8 CPUs gives 2, and 0.5 gives 1 rather than 0.
  return quota < 0 ? n : std::min(n, std::max(1, int(std::floor(quota))));
}

int UsableCpus() {
  // Computed on the first call and kept, so later changes to affinity or quota go unseen.
  // Initialisation of a local static is thread-safe.
  static const int cpus = UsableCpusGiven(AffinityCpus(), CgroupQuota().value_or(-1));
  return cpus;
}
