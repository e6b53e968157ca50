#pragma once
// The colour adjustment, fill, mask, blend, bloom and gloom filters: pure
// functions on premultiplied ARGB32 pictures, each returning a new picture.
// Colours given as QRgb are unpremultiplied ARGB; amounts are the effect's
// own units. `area` is the object's rectangle in the picture (it may reach
// past the picture's edges); filters that work on the object's rectangle
// leave the rest of the picture as it is.

#include <QImage>
#include <QRect>
#include <QRgb>

namespace pix {

// Pixels whose unpremultiplied red, green and blue each lie within
// `tolerance` (0..1 of the full channel) of the key's become transparent;
// the key's alpha plays no part.
QImage ColorKeyFilter(const QImage& src, QRgb key, double tolerance);

// Every colour to its grey (Rec. 601 luminance).
QImage MonochromeFilter(const QImage& src);

// c' = (c - 0.5) * contrast + 0.5 + brightness per channel of the
// unpremultiplied colour (0..1), limited to 0..1.
QImage ContrastFilter(const QImage& src, double contrast, double brightness);

// The colour turned about the grey axis of the RGB cube by hue * 180
// degrees: a third of a turn (hue 2/3) takes red to green, green to blue
// and blue to red; greys stay.
QImage HueFilter(const QImage& src, double hue);

// c' = 1 - c per channel of the unpremultiplied colour.
QImage InvertFilter(const QImage& src);

// The classic sepia matrix (0.393 0.769 0.189 / 0.349 0.686 0.168 /
// 0.272 0.534 0.131), mixed with the colour by `amount` (0..1).
QImage SepiaFilter(const QImage& src, double amount);

// Every pixel takes the colour's red, green and blue and keeps its own
// alpha, so an outline keeps its soft edge.
QImage FillRgbFilter(const QImage& src, QRgb colour);

// The object's rectangle becomes the colour (its alpha included).
QImage FillFilter(const QImage& src, const QRect& area, QRgb colour);

// The grey level turns into opacity: alpha' is the pixel's luminance as
// seen over black, and the unpremultiplied colour stays.
QImage MaskToAlphaFilter(const QImage& src);

// `target` stretched over the object's rectangle and drawn over the
// picture (source over); an empty target leaves the picture.
QImage NormalBlendFilter(const QImage& src, const QImage& target, const QRect& area);

// Bloom: the bright part of the picture, (c - 0.25) / 0.75 per channel,
// spread by a Gaussian of `spread` pixels, is the bloom image. Each image
// is set to its saturation (grey + (c - grey) * s) and scaled by its
// intensity, and then they are screened: base * (1 - bloom) + bloom.
// Alpha is kept. Gloom is the bloom of the negative, turned back, so the
// dark regions spread instead.
struct TBloom {
  double Intensity = 1, BaseIntensity = 1, Saturation = 1, BaseSaturation = 1;
};
QImage BloomFilter(const QImage& src, const TBloom& bloom, double spread, bool gloom);

}  // namespace pix
