// Replays saved inputs through a fuzz target's entry point: each argument is
// a file or a folder searched recursively; a missing one is skipped. A crash
// or sanitizer report (memory the inputs leaked included) ends the run with
// a failure; otherwise it prints how many inputs ran.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/leakcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern bool gFuzzReplay;

namespace {

int RunFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::fprintf(stderr, "%s\n", path.c_str());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  gFuzzReplay = true;
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  int count = 0, failed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path arg(argv[i]);
    if (!std::filesystem::exists(arg)) {
      std::fprintf(stderr, "%s: nothing saved\n", arg.c_str());
      continue;
    }
    if (!std::filesystem::is_directory(arg)) {
      failed += RunFile(arg);
      ++count;
      continue;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      failed += RunFile(f);
      ++count;
    }
  }
#ifdef TOVIK_LEAK_CHECKS
  // Memory the inputs left unreachable is a finding, as under libFuzzer
  // (when the environment turns leak detection on). Checked once, while the
  // targets' objects kept from input to input still live.
  if (__lsan_do_recoverable_leak_check()) {
    std::fprintf(stderr, "the inputs leaked memory\n");
    ++failed;
  }
#endif
  std::printf("%d inputs replayed, %d failed\n", count, failed);
  return failed ? 1 : 0;
}
