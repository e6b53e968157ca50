/*
 * Turns the doubles of BASIC programs into packed colours, whole numbers and frame rectangles,
 * with no state between calls. Low32Bits is the shared reduction: Rgba and InterpolateColor pass
 * each channel through it before masking to a byte. InterpolateWhole and SpriteFrame do their own
 * rounding and clamping.
 */
#include "lib/gui/effects/animations/anivalues.h"

#include <algorithm>
#include <cmath>

namespace ani {

std::uint32_t Low32Bits(double v) {
  const double t = std::trunc(v);
  // 2^63 itself is out of range; -2^63 is the smallest value inside it.
  if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) return 0;
  return std::uint32_t(std::uint64_t(std::int64_t(t)) & 0xFFFFFFFFu);
}

TAlphaColor Rgba(double red, double green, double blue, double alpha) {
  auto byte = [](double v) { return Low32Bits(v) & 0xFFu; };
  return (byte(alpha) << 24) | (byte(red) << 16) | (byte(green) << 8) | byte(blue);
}

TAlphaColor InterpolateColor(TAlphaColor from, TAlphaColor to, float t) {
  TAlphaColor out = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const double a = double((from >> shift) & 0xFFu), b = double((to >> shift) & 0xFFu);
    // From 0 to 255, t = 0.5 gives 127.5 and stores 127; t = 1.1 gives 280 and wraps to 24.
    out |= (Low32Bits(a + (b - a) * double(t)) & 0xFFu) << shift;
  }
  return out;
}

double InterpolateWhole(std::int32_t from, std::int32_t to, float t) {
  // A float holds whole numbers exactly only up to 2^24, so 16777217 already becomes 16777216
  // here.
  const float a = float(from), b = float(to);
  return std::nearbyint(double(a + (b - a) * t));  // the default rounding: ties to even
}

QRect SpriteFrame(QSize sheet, std::int32_t count, std::int32_t rows, double progress) {
  if (sheet.isEmpty() || count < 1) return {};
  rows = std::max(rows, 1);
  // Division rounded up, in 64 bits so the sum cannot overflow: 10 frames in 3 rows need 4
  // columns.
  const std::int64_t columns = (std::int64_t(count) + rows - 1) / rows;
  const int width = int(sheet.width() / columns), height = sheet.height() / rows;
  if (width < 1 || height < 1) return {};
  // NaN and a progress below 0 (an overshooting curve) show the first frame.
  const double at = std::isnan(progress) ? 0 : std::trunc(progress * count);
  // Progress 1 with 8 frames gives 8, held at 7; clamping before the cast keeps a huge value
  // convertible.
  const std::int64_t index = std::int64_t(std::clamp(at, 0.0, double(count - 1)));
  return {int(index % columns) * width, int(index / columns) * height, width, height};
}

}  // namespace ani
