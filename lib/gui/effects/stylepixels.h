#pragma once
// The stylising filters: pure functions on premultiplied ARGB32 pictures,
// each returning a new picture. Sizes are in pixels; `area` is the object's
// rectangle in the picture (it may reach past the picture's edges), and the
// filters that work on it leave the rest of the picture as it is. The grey
// filters keep each pixel's alpha and take the picture's grey as seen over a
// ground: mid grey for the relief, white paper for the sketches, so dark and
// light shapes on a transparent ground both show their edges.

#include <QImage>
#include <QRect>

namespace pix {

// Relief lit from the upper left: grey 0.5 + amount * (g(x + d, y + d) -
// g(x - d, y - d)), g in 0..1, limited to 0..1; pixels beyond the edges
// repeat the edge.
QImage EmbossFilter(const QImage& src, double amount, int distance);

// A drawing on white paper: the grey colour-dodged by its own blurred
// negative, g / (1 - blur(1 - g)) limited to 1, the blur a Gaussian of
// `brush` pixels. Flat regions come out white, edges as soft lines.
QImage PaperSketchFilter(const QImage& src, double brush);

// Pencil strokes on white: the edge strength e = |g(x+1) - g(x-1)| +
// |g(y+1) - g(y-1)|, averaged along the rising diagonal over `reach`
// pixels each way, drawn as grey 1 - 2 * e limited to 0..1.
QImage PencilStrokeFilter(const QImage& src, int reach);

// Square blocks, `blocks` of them across the object's width (counted from
// its left and top edges), each the mean of its pixels.
QImage PixelateFilter(const QImage& src, const QRect& area, double blocks);

// Unsharp mask: c + amount * (c - mean), the mean over the (2r + 1)^2
// square around the pixel (edges repeated, weighted by alpha so
// transparent neighbours do not count), limited to 0..alpha.
QImage SharpenFilter(const QImage& src, double amount, int radius);

// Each channel of the unpremultiplied colour to the nearest of `levels`
// evenly spaced levels from 0 to 1: round(c * (levels - 1)) / (levels - 1).
QImage ToonFilter(const QImage& src, double levels);

// Horizontal bands: intensity * sin(density * v) added to each channel of
// the unpremultiplied colour, v the row's centre from 0 at the object's top
// to 1 at its bottom; limited to 0..1.
QImage BandsFilter(const QImage& src, const QRect& area, double density, double intensity);

// The object's picture shrunk into a grid of `hTiles` by `vTiles` tiles
// (fractions allowed; fewer than one enlarges) and repeated over it, moved
// by the offsets (in tiles).
QImage TilerFilter(const QImage& src, const QRect& area, double hTiles, double vTiles, double hOffset,
                   double vOffset);

}  // namespace pix
