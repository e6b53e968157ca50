// Path text through the reader and the writer. Whatever the reader keeps,
// accepted or not, must write as text that reads back to the same points;
// bounds and flattening must finish on it.
#include <cstddef>
#include <cstdint>

#include "lib/gui/frame/pathdata.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TPathData d;
  d.SetText(FuzzText(data, size));
  TPathData again;
  if (!again.SetText(d.ToText()) || again.Points() != d.Points()) __builtin_trap();
  (void)d.Bounds();
  std::size_t points = 0;
  for (const TPathPolyline& line : d.Flatten(0.25)) points += line.Points.size();
  if (points > (std::size_t(1) << 23) + 2 * std::size_t(d.Count())) __builtin_trap();
  return 0;
}
