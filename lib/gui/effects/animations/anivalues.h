#pragma once
// The values the animation families compute, as pure functions: the number
// reductions of their arguments, a colour and a whole number between a
// start and a stop value, and the frame of a sprite sheet shown at a point
// of a run.

#include <QRect>
#include <QSize>
#include <cstdint>

#include "core/utils.h"

namespace ani {

// The low 32 bits of `v` truncated toward zero to a 64-bit integer (colour
// numbers, counts): -1 gives 0xFFFFFFFF, 2^32 + 5 gives 5. NaN and values
// outside the 64-bit range give 0.
std::uint32_t Low32Bits(double v);
// The same read as a signed number: 2147483648 gives -2147483648.
inline std::int32_t LowInt32(double v) { return std::int32_t(Low32Bits(v)); }

// An opaque colour from channels, and one with alpha; each channel is the
// low 8 bits of its argument as Low32Bits takes it.
TAlphaColor Rgba(double red, double green, double blue, double alpha);

// Channel by channel (alpha, red, green, blue): start + (stop - start) * t,
// truncated toward zero, its low 8 bits. t outside 0..1 (an overshooting
// curve) wraps a channel rather than clamping it.
TAlphaColor InterpolateColor(TAlphaColor from, TAlphaColor to, float t);

// start + (stop - start) * t in single precision, rounded to the nearest
// whole number with ties to the even one.
double InterpolateWhole(std::int32_t from, std::int32_t to, float t);

// Where frame `progress` of a sheet of `count` frames in `rows` rows lies.
// The frames fill the sheet left to right, then top to bottom, in
// ceil(count / rows) columns; a frame is the sheet's size divided by the
// columns and rows, in whole pixels. The frame shown is progress * count
// truncated, held within 0 .. count - 1. Empty when the sheet is empty,
// there is no frame (count below 1) or a frame would be under a pixel.
QRect SpriteFrame(QSize sheet, std::int32_t count, std::int32_t rows, double progress);

}  // namespace ani
