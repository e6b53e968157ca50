#pragma once
// Pure pixel work shared by the effects and transitions: pictures are
// premultiplied ARGB32 QImages (masks Alpha8), every function returns a new
// picture or fills one it is given, and large pictures are worked on in
// bands of rows on several threads.

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <array>
#include <functional>

namespace pix {

// Runs body(first, last) over the rows [0, rows) of a picture `width` pixels
// wide: in one piece for small pictures, otherwise in bands on worker
// threads, returning when every band is done. Bands never overlap.
void ParallelRows(int rows, int width, const std::function<void(int first, int last)>& body);

// The radii of three box passes whose sum approximates a Gaussian of
// standard deviation `sigma` pixels; all 0 for sigma below about 0.6.
std::array<int, 3> GaussBoxes(double sigma);
// How far a blur of `sigma` spreads a pixel: the sum of the box radii.
int BlurReach(double sigma);

// One box pass of radius r (window 2r + 1, transparent outside the
// picture), along rows or along columns; each channel is the rounded mean.
// Works on ARGB32 premultiplied and on Alpha8 pictures.
QImage BoxPassH(const QImage& src, int r);
QImage BoxPassV(const QImage& src, int r);
// Three box passes each way: a Gaussian blur of `sigma` pixels.
QImage GaussianBlur(const QImage& src, double sigma);

// The alpha channel of a picture as an Alpha8 mask, moved by `offset`
// pixels (what leaves the picture is lost, what comes in is transparent).
QImage AlphaMask(const QImage& src, QPoint offset = {});
// `colour` (unpremultiplied ARGB) times `opacity` times the mask, as a
// premultiplied picture; then `over` is drawn on top of it (source over).
QImage TintUnder(const QImage& mask, QRgb colour, float opacity, const QImage& over);

// The blur, glow and shadow filters on pixel units.
QImage BlurFilter(const QImage& src, double sigma);
QImage GlowFilter(const QImage& src, double sigma, QRgb colour, float opacity);
QImage ShadowFilter(const QImage& src, double sigma, QPoint offset, QRgb colour, float opacity);

}  // namespace pix
