// The colour adjustment, fill, mask, blend, bloom, gloom and stylising
// filters on small pictures with pixels worked out by hand, and the blend
// target drawn through a control's effect stack.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>
#include <numbers>

#include "lib/gui/effects/colourpixels.h"
#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"
#include "lib/gui/effects/simd.h"
#include "lib/gui/effects/stylepixels.h"
#include "lib/gui/effects/transitions/transitionframe.h"
#include "lib/gui/frame/bitmap.h"
#include "tests/unit/gui_harness.h"
#include "tests/unit/vector_levels.h"

namespace {

// A premultiplied picture from rows of premultiplied pixels.
QImage Picture(std::initializer_list<std::initializer_list<QRgb>> rows) {
  const int h = int(rows.size()), w = int(rows.begin()->size());
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  int y = 0;
  for (const auto& row : rows) {
    int x = 0;
    for (QRgb p : row) img.setPixel(x++, y, p);
    ++y;
  }
  return img;
}

QImage Flat(int w, int h, QRgb p) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(p);
  return img;
}

QRgb Grey(int g, int a = 255) { return qRgba(g, g, g, a); }

// Hex form for readable failures.
std::string Hex(QRgb p) { return QString::number(p, 16).rightJustified(8, QLatin1Char('0')).toStdString(); }

using TOnePixel = std::function<QImage(const QImage&)>;

struct TPixelCase {
  const char* What;
  TOnePixel Filter;
  QRgb In, Out;
};

void ExpectPixels(const std::vector<TPixelCase>& cases) {
  for (const TPixelCase& c : cases) {
    const QImage out = c.Filter(Picture({{c.In}}));
    EXPECT_EQ(Hex(out.pixel(0, 0)), Hex(c.Out)) << c.What << " of " << Hex(c.In);
  }
}

TEST(ColourFilters, OnePixelTable) {
  using namespace pix;
  const auto invert = [](const QImage& i) { return InvertFilter(i); };
  const auto mono = [](const QImage& i) { return MonochromeFilter(i); };
  const auto sepia = [](double amount) { return [amount](const QImage& i) { return SepiaFilter(i, amount); }; };
  const auto contrast = [](double k, double b) { return [k, b](const QImage& i) { return ContrastFilter(i, k, b); }; };
  const auto hue = [](double h) { return [h](const QImage& i) { return HueFilter(i, h); }; };
  const auto key = [](QRgb k, float t) { return [k, t](const QImage& i) { return ColorKeyFilter(i, k, t); }; };
  const auto fillRgb = [](QRgb c) { return [c](const QImage& i) { return FillRgbFilter(i, c); }; };
  const auto mask = [](const QImage& i) { return MaskToAlphaFilter(i); };
  ExpectPixels({
      // c' = a - c on premultiplied channels: 1 - c of the colour
      {"invert", invert, qRgba(30, 100, 200, 255), qRgba(225, 155, 55, 255)},
      {"invert", invert, qRgba(20, 60, 100, 128), qRgba(108, 68, 28, 128)},
      {"invert", invert, 0, 0},
      // 0.299 r + 0.587 g + 0.114 b
      {"monochrome", mono, qRgba(255, 0, 0, 255), Grey(76)},        // 76.245
      {"monochrome", mono, qRgba(0, 255, 0, 255), Grey(150)},       // 149.685
      {"monochrome", mono, qRgba(100, 150, 200, 255), Grey(141)},   // 140.75
      {"monochrome", mono, qRgba(0, 0, 128, 128), Grey(15, 128)},   // 14.6
      // grey g: 1.351 g, 1.203 g, 0.937 g
      {"sepia 1", sepia(1), Grey(100), qRgba(135, 120, 94, 255)},
      {"sepia 1", sepia(1), Grey(200), qRgba(255, 241, 187, 255)},  // 270.2 limited
      {"sepia 0.5", sepia(0.5), Grey(100), qRgba(118, 110, 97, 255)},  // 117.55 110.15 96.85
      {"sepia 0", sepia(0), qRgba(10, 20, 30, 255), qRgba(10, 20, 30, 255)},
      {"sepia 1", sepia(1), Grey(100, 128), qRgba(128, 120, 94, 128)},  // limited to the alpha
      // (c - 0.5) * k + 0.5 + b: premultiplied k c + (0.5 - 0.5 k + b) a
      {"contrast 1 0", contrast(1, 0), qRgba(10, 100, 250, 255), qRgba(10, 100, 250, 255)},
      {"contrast 1.5 0", contrast(1.5, 0), qRgba(100, 200, 10, 255), qRgba(86, 236, 0, 255)},  // 86.25 236.25 -48.75
      {"contrast 1 0.2", contrast(1, 0.2), qRgba(100, 220, 0, 255), qRgba(151, 255, 51, 255)},
      {"contrast 1 0.2", contrast(1, 0.2), Grey(50, 128), Grey(76, 128)},  // 50 + 25.6
      {"contrast 0 -1", contrast(0, -1), Grey(200), Grey(0)},
      // a third of a turn takes red to green, a half turn to cyan at 2/3
      {"hue 2/3", hue(2.0 / 3), qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 255)},
      {"hue -2/3", hue(-2.0 / 3), qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 255)},
      {"hue 2/3", hue(2.0 / 3), qRgba(0, 0, 200, 200), qRgba(200, 0, 0, 200)},
      {"hue 1", hue(1), qRgba(255, 0, 0, 255), qRgba(0, 170, 170, 255)},  // -85 170 170
      {"hue 0.3 grey", hue(0.3), Grey(90), Grey(90)},
      // within 0.2 of red: 51 of 255 per channel at most (0.2 in single
      // precision is a hair above, so 51 is inside)
      {"key edge", key(0xFFFF0000u, 0.2f), qRgba(204, 0, 0, 255), 0},
      {"key edge", key(0xFFFF0000u, 0.2f), qRgba(255, 51, 0, 255), 0},
      {"key outside", key(0xFFFF0000u, 0.2f), qRgba(203, 0, 0, 255), qRgba(203, 0, 0, 255)},
      {"key outside", key(0xFFFF0000u, 0.2f), qRgba(255, 52, 0, 255), qRgba(255, 52, 0, 255)},
      {"key exact", key(0x00FF0000u, 0), qRgba(255, 0, 0, 255), 0},  // the key's alpha plays no part
      {"key exact", key(0xFFFF0000u, 0), qRgba(254, 0, 0, 255), qRgba(254, 0, 0, 255)},
      {"key 0.3 black", key(0, 0.3f), qRgba(76, 76, 0, 255), 0},  // 76.5 is the limit
      {"key 0.3 black", key(0, 0.3f), qRgba(77, 0, 0, 255), qRgba(77, 0, 0, 255)},
      {"key half alpha", key(0xFF000000u, 0.3f), qRgba(38, 0, 0, 128), 0},  // 75.7 unpremultiplied
      // the colour's red, green and blue, the pixel's alpha
      {"fill rgb", fillRgb(0xFF00FF00u), qRgba(10, 20, 30, 255), qRgba(0, 255, 0, 255)},
      {"fill rgb", fillRgb(0x0000FF00u), qRgba(5, 5, 5, 128), qRgba(0, 128, 0, 128)},
      {"fill rgb", fillRgb(0xFF00FF00u), 0, 0},
      // alpha' = grey, colour kept: c' = c g / a
      {"mask", mask, Grey(255), Grey(255)},
      {"mask", mask, Grey(128), Grey(64, 128)},                  // 128 * 128 / 255 = 64.25
      {"mask", mask, qRgba(255, 0, 0, 255), qRgba(76, 0, 0, 76)},
      {"mask", mask, Grey(0), 0},
  });
}

// Every channel value under every alpha (c <= a) in grey, red, green and
// blue, then mixed colours, in rows of 1025: vectors and a pixel over,
// rows starting at every alignment, and a picture large enough to be
// written past the caches.
QImage AllPixels() {
  std::vector<QRgb> pixels;
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c <= a; ++c)
      for (QRgb p : {qRgba(c, c, c, a), qRgba(c, 0, 0, a), qRgba(0, c, 0, a), qRgba(0, 0, c, a)}) pixels.push_back(p);
  QImage img(1025, 1024, QImage::Format_ARGB32_Premultiplied);
  std::uint32_t seed = 1;
  const auto next = [&](int most) {
    seed = seed * 1664525u + 1013904223u;
    return int((seed >> 8) % std::uint32_t(most + 1));
  };
  for (std::size_t i = 0; i < std::size_t(img.width()) * std::size_t(img.height()); ++i) {
    QRgb p = 0;
    if (i < pixels.size()) {
      p = pixels[i];
    } else {
      const int a = next(255);
      p = qRgba(next(a), next(a), next(a), a);
    }
    img.setPixel(int(i % std::size_t(img.width())), int(i / std::size_t(img.width())), p);
  }
  return img;
}

const QRgb* Row(const QImage& img, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y)); }

// The matrix in fixed point against double precision: exact, but where
// the exact value lies within `Near` of a half, where it may round either
// way (the coefficients are 16-bit, so wider ones have fewer fraction bits).
TEST(ColourFilters, MatrixAgreesWithDoublePrecision) {
  struct TCase {
    const char* What;
    pix::TColorMatrix M;
    double Near;
  };
  pix::TColorMatrix sepia, contrast, mixed, wide;
  sepia.M = {{{0.393, 0.769, 0.189}, {0.349, 0.686, 0.168}, {0.272, 0.534, 0.131}}};
  contrast.M = {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}};
  contrast.Offset = {-0.8, -0.8, -0.8};
  mixed.M = {{{0.2, -0.7, 1.3}, {0.9, 0.4, -0.25}, {-0.5, 0.61, 0.77}}};
  mixed.Offset = {0.1, -0.3, 0.45};
  wide.M = {{{7.9, -8, 0.5}, {-3.3, 2.2, 1.1}, {0.01, 0.02, -0.03}}};
  wide.Offset = {-2.5, 0.5, 6};
  const std::vector<TCase> cases{{"grey", pix::GreyMatrix(), 0.07},
                                 {"sepia", sepia, 0.07},
                                 {"contrast", contrast, 0.07},
                                 {"mixed", mixed, 0.07},
                                 {"wide", wide, 0.26}};
  const QImage img = AllPixels();
  OnEveryVectorLevel([&] {
    for (const TCase& c : cases) {
      const QImage out = pix::ColorMatrixFilter(img, c.M);
      ASSERT_EQ(out.size(), img.size());
      int wrong = 0;
      for (int y = 0; y < img.height() && wrong < 5; ++y)
        for (int x = 0; x < img.width() && wrong < 5; ++x) {
          const QRgb p = Row(img, y)[x], q = Row(out, y)[x];
          const double in[3] = {double(qRed(p)), double(qGreen(p)), double(qBlue(p))};
          const int a = qAlpha(p), got[3] = {qRed(q), qGreen(q), qBlue(q)};
          bool ok = qAlpha(q) == a;
          for (std::size_t i = 0; i < 3; ++i) {
            const auto& k = c.M.M[i];
            const double v = k[0] * in[0] + k[1] * in[1] + k[2] * in[2] + c.M.Offset[i] * a;
            const int want = std::clamp(int(std::floor(v + 0.5)), 0, a);
            const bool near = std::abs(v - std::floor(v) - 0.5) < c.Near;
            ok = ok && (got[i] == want || (near && std::abs(got[i] - want) <= 1));
          }
          if (!ok) {
            ++wrong;
            ADD_FAILURE() << c.What << " of " << Hex(p) << " at " << x << "," << y << ": " << Hex(q);
          }
        }
    }
  });
}

// The vector paths of the mask and the channel curve give what their
// one-pixel definitions give, for every channel under every alpha.
TEST(ColourFilters, MaskAndCurveMatchTheirDefinitionsEverywhere) {
  const QImage img = AllPixels();
  pix::TCurve curve{};
  for (std::size_t c = 0; c < curve.size(); ++c) curve[c] = std::uint8_t((c * 167 + 41) % 256);  // no order to lean on
  OnEveryVectorLevel([&] {
    const QImage mask = pix::MaskToAlphaFilter(img), curved = pix::ChannelCurve(img, curve);
    int wrong = 0;
    for (int y = 0; y < img.height() && wrong < 5; ++y)
      for (int x = 0; x < img.width() && wrong < 5; ++x) {
        const QRgb p = Row(img, y)[x], gotMask = Row(mask, y)[x], gotCurve = Row(curved, y)[x];
        const int a = qAlpha(p), g = a == 0 ? 0 : pix::Luma(p);
        const auto keep = [&](int c) { return a == 0 ? 0 : (c * g + a / 2) / a; };
        const QRgb masked = qRgba(keep(qRed(p)), keep(qGreen(p)), keep(qBlue(p)), g);
        const QRgb u = qUnpremultiply(p);
        const QRgb mapped = a == 0 ? 0 : qPremultiply(qRgba(curve[qRed(u)], curve[qGreen(u)], curve[qBlue(u)], a));
        if (gotMask != masked || gotCurve != mapped) {
          ++wrong;
          ADD_FAILURE() << Hex(p) << " at " << x << "," << y << ": mask " << Hex(gotMask) << " not " << Hex(masked)
                        << ", curve " << Hex(gotCurve) << " not " << Hex(mapped);
        }
      }
  });
}

TEST(ColourFilters, FillAndBlendWorkOnTheObjectsRectangle) {
  const QImage img = Flat(4, 2, Grey(10));
  const QImage filled = pix::FillFilter(img, QRect(1, 0, 2, 2), 0x80FF0000u);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(Hex(filled.pixel(x, y)), Hex(x == 1 || x == 2 ? qRgba(128, 0, 0, 128) : Grey(10))) << x << "," << y;
  // A rectangle reaching past the picture is cut.
  EXPECT_EQ(pix::FillFilter(img, QRect(-5, -5, 20, 20), 0xFF0000FFu).pixel(3, 1), 0xFF0000FFu);
  // Rows above the rectangle and columns either side keep the picture.
  const QImage lower = pix::FillFilter(Flat(3, 2, Grey(10)), QRect(1, 1, 1, 1), 0xFF0000FFu);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(Hex(lower.pixel(x, y)), Hex(x == 1 && y == 1 ? 0xFF0000FFu : Grey(10))) << x << "," << y;

  // Source over: a half-transparent blue target over opaque red.
  const QImage red = Flat(2, 1, qRgba(255, 0, 0, 255));
  const QImage blended = pix::NormalBlendFilter(red, Flat(2, 1, qRgba(0, 0, 128, 128)), red.rect());
  EXPECT_EQ(Hex(blended.pixel(0, 0)), Hex(qRgba(127, 0, 128, 255)));
  // Stretched over the area only; no target, no change.
  const QImage part = pix::NormalBlendFilter(Flat(4, 1, 0), Flat(1, 1, 0xFF00FF00u), QRect(2, 0, 2, 1));
  EXPECT_EQ(part.pixel(1, 0), 0u);
  EXPECT_EQ(part.pixel(2, 0), 0xFF00FF00u);
  EXPECT_EQ(part.pixel(3, 0), 0xFF00FF00u);
  EXPECT_EQ(pix::NormalBlendFilter(red, QImage(), red.rect()), red);
}

TEST(ColourFilters, BloomScreensTheBrightPartAndGloomTheDark) {
  const pix::TBloom fresh{0.5, 1, 1, 1};  // what a new effect has
  // Grey 128: bright part (128 - 63.75) / 0.75 = 85.67, kept as 86; the
  // bloom is 86 / 255 * 0.5 = 0.1686, and 128 (1 - 0.1686) + 0.1686 * 255
  // = 149.4.
  EXPECT_EQ(Hex(pix::BloomFilter(Flat(1, 1, Grey(128)), fresh, 0, false).pixel(0, 0)), Hex(Grey(149)));
  EXPECT_EQ(Hex(pix::BloomFilter(Flat(1, 1, Grey(255)), fresh, 0, false).pixel(0, 0)), Hex(Grey(255)));
  EXPECT_EQ(Hex(pix::BloomFilter(Flat(1, 1, Grey(40)), fresh, 0, false).pixel(0, 0)), Hex(Grey(40)));
  // Gloom is the bloom of the negative: 127 blooms to 148, so 128 becomes 107.
  EXPECT_EQ(Hex(pix::BloomFilter(Flat(1, 1, Grey(128)), fresh, 0, true).pixel(0, 0)), Hex(Grey(107)));
  EXPECT_EQ(Hex(pix::BloomFilter(Flat(1, 1, Grey(0)), fresh, 0, true).pixel(0, 0)), Hex(Grey(0)));
  // No bloom, the base at saturation 0 and half intensity: red to half its grey.
  const pix::TBloom grey{0, 0.5, 1, 0};
  EXPECT_EQ(Hex(pix::BloomFilter(Flat(1, 1, qRgba(255, 0, 0, 255)), grey, 0, false).pixel(0, 0)), Hex(Grey(38)));
  // The light stays inside the pixel's alpha.
  EXPECT_EQ(Hex(pix::BloomFilter(Flat(1, 1, Grey(128, 128)), {1, 1, 1, 1}, 0, false).pixel(0, 0)),
            Hex(Grey(128, 128)));
  // Spread: a white pixel lights its black neighbours, and less further out.
  QImage spot = Flat(9, 9, Grey(0));
  spot.setPixel(4, 4, Grey(255));
  const QImage lit = pix::BloomFilter(spot, fresh, 2, false);
  EXPECT_GT(qRed(lit.pixel(5, 4)), qRed(lit.pixel(7, 4)));
  EXPECT_GT(qRed(lit.pixel(7, 4)), 0);
  EXPECT_EQ(qAlpha(lit.pixel(7, 4)), 255);
}

TEST(StyleFilters, ToonLevels) {
  // Five levels: 0, 63.75, 127.5, 191.25, 255.
  const QImage five = pix::ToonFilter(Picture({{qRgba(100, 30, 200, 255), qRgba(0, 255, 160, 255)}}), 5);
  EXPECT_EQ(Hex(five.pixel(0, 0)), Hex(qRgba(128, 0, 191, 255)));
  EXPECT_EQ(Hex(five.pixel(1, 0)), Hex(qRgba(0, 255, 191, 255)));  // 160: 2.51 steps
  // Three: 0, 127.5, 255.
  EXPECT_EQ(Hex(pix::ToonFilter(Picture({{qRgba(100, 30, 200, 255)}}), 3).pixel(0, 0)), Hex(qRgba(128, 0, 255, 255)));
  // Levels of the unpremultiplied colour: 50 at alpha 128 is 99.6, level 2
  // of 5, 127.5 at alpha 128.
  EXPECT_EQ(Hex(pix::ToonFilter(Picture({{Grey(50, 128)}}), 5).pixel(0, 0)), Hex(Grey(64, 128)));
}

TEST(StyleFilters, PixelateAveragesBlocksFromTheObjectsCorner) {
  const QImage img = Picture({
      {qRgba(0, 0, 0, 255), qRgba(40, 0, 0, 255), Grey(255), Grey(255)},
      {qRgba(20, 0, 0, 255), qRgba(40, 0, 0, 255), Grey(0), Grey(1)},
  });
  // Two blocks across four pixels: 2 x 2 each.
  const QImage two = pix::PixelateFilter(img, img.rect(), 2);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(Hex(two.pixel(0, y)), Hex(qRgba(25, 0, 0, 255)));
    EXPECT_EQ(Hex(two.pixel(1, y)), Hex(qRgba(25, 0, 0, 255)));
    EXPECT_EQ(Hex(two.pixel(3, y)), Hex(Grey(128)));  // 511 / 4 = 127.75
  }
  EXPECT_EQ(pix::PixelateFilter(img, img.rect(), 4), img);  // a block per pixel
  // One block over the object at x 1..2: the rest stays.
  const QImage inner = pix::PixelateFilter(img, QRect(1, 0, 2, 2), 1);
  EXPECT_EQ(inner.pixel(0, 1), img.pixel(0, 1));
  EXPECT_EQ(inner.pixel(3, 0), img.pixel(3, 0));
  EXPECT_EQ(Hex(inner.pixel(1, 0)), Hex(qRgba(84, 64, 64, 255)));  // (40+255+40+0) / 4, (255+0) / 4
  // Blocks of 2.5 pixels: x 0..2 and 3..4.
  const QImage row = pix::PixelateFilter(Picture({{Grey(0), Grey(30), Grey(60), Grey(100), Grey(200)}}),
                                         QRect(0, 0, 5, 1), 2);
  EXPECT_EQ(Hex(row.pixel(2, 0)), Hex(Grey(30)));
  EXPECT_EQ(Hex(row.pixel(3, 0)), Hex(Grey(150)));
}

TEST(StyleFilters, TilerRepeatsTheShrunkPicture) {
  const QRgb r = 0xFFFF0000u, b = 0xFF0000FFu;
  const QImage halves = Picture({{r, r, b, b}, {r, r, b, b}});
  // Two tiles across: each tile is the picture at half width.
  const QImage two = pix::TilerFilter(halves, halves.rect(), 2, 1, 0, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Hex(two.pixel(x, y)), Hex(x % 2 ? b : r)) << x << "," << y;
  // One tile moved by half a tile: columns 2, 3, 0, 1.
  const QImage cols = Picture({{Grey(0), Grey(1), Grey(2), Grey(3)}});
  const QImage moved = pix::TilerFilter(cols, cols.rect(), 1, 1, 0.5, 0);
  EXPECT_EQ(Hex(moved.pixel(0, 0)), Hex(Grey(2)));
  EXPECT_EQ(Hex(moved.pixel(1, 0)), Hex(Grey(3)));
  EXPECT_EQ(Hex(moved.pixel(2, 0)), Hex(Grey(0)));
  EXPECT_EQ(pix::TilerFilter(cols, cols.rect(), 1, 1, 0, 0), cols);
  // No tiles: the first column everywhere.
  EXPECT_EQ(pix::TilerFilter(cols, cols.rect(), 0, 1, 0, 0).pixel(3, 0), Grey(0));
}

TEST(StyleFilters, BandsAddASineDownTheObject) {
  // Density pi over a one-row object: the row's centre is at sin(pi / 2).
  const QImage one = pix::BandsFilter(Picture({{Grey(100), Grey(50, 128)}}), QRect(0, 0, 2, 1), std::numbers::pi, 0.4);
  EXPECT_EQ(Hex(one.pixel(0, 0)), Hex(Grey(202)));       // + 0.4 * 255
  EXPECT_EQ(Hex(one.pixel(1, 0)), Hex(Grey(101, 128)));  // + 0.4 * 128 = 51.2
  // Two rows: centres at a quarter and three quarters, sin(pi / 4) both.
  const QImage two = pix::BandsFilter(Flat(1, 2, Grey(100)), QRect(0, 0, 1, 2), std::numbers::pi, 0.4);
  EXPECT_EQ(Hex(two.pixel(0, 0)), Hex(Grey(172)));  // + 72.1
  EXPECT_EQ(Hex(two.pixel(0, 1)), Hex(Grey(172)));
  EXPECT_EQ(pix::BandsFilter(Flat(3, 3, Grey(100)), QRect(0, 0, 3, 3), 50, 0), Flat(3, 3, Grey(100)));
}

TEST(StyleFilters, EmbossLightsFromTheUpperLeft) {
  EXPECT_EQ(Hex(pix::EmbossFilter(Flat(3, 3, Grey(90)), 0.5, 1).pixel(1, 1)), Hex(Grey(128)));  // 127.5
  // White below right of the middle pixel: 0.5 + 0.5 * 1.
  QImage img = Flat(3, 3, Grey(0));
  img.setPixel(2, 2, Grey(255));
  const QImage lit = pix::EmbossFilter(img, 0.5, 1);
  EXPECT_EQ(Hex(lit.pixel(1, 1)), Hex(Grey(255)));
  EXPECT_EQ(Hex(lit.pixel(0, 0)), Hex(Grey(128)));
  // White above left: 0.5 - 0.5.
  img = Flat(3, 3, Grey(0));
  img.setPixel(0, 0, Grey(255));
  EXPECT_EQ(Hex(pix::EmbossFilter(img, 0.5, 1).pixel(1, 1)), Hex(Grey(0)));
  EXPECT_EQ(Hex(pix::EmbossFilter(img, 0.25, 1).pixel(1, 1)), Hex(Grey(64)));  // 0.25 * 255
  // Half-transparent black is seen over mid grey: 127 * 128 / 255 = 63.7,
  // so 0.5 + 0.5 * (64 - 255) / 255 = 0.1255 of the alpha 128.
  img = Flat(3, 3, Grey(0, 128));
  img.setPixel(0, 0, Grey(255));
  EXPECT_EQ(Hex(pix::EmbossFilter(img, 0.5, 1).pixel(1, 1)), Hex(Grey(16, 128)));
  EXPECT_EQ(Hex(pix::EmbossFilter(img, 1, 0).pixel(1, 1)), Hex(Grey(64, 128)));  // no distance: flat
  // Black on a transparent ground has edges too.
  img = Flat(3, 3, 0);
  img.setPixel(2, 2, Grey(0));
  EXPECT_EQ(pix::EmbossFilter(img, 1, 1).pixel(0, 0), 0u);
  EXPECT_EQ(Hex(pix::EmbossFilter(img, 1, 1).pixel(2, 2)), Hex(Grey(0)));  // 0.5 - 128 / 255
}

TEST(StyleFilters, SharpenIsAnUnsharpMask) {
  QImage img = Flat(5, 5, Grey(100));
  img.setPixel(2, 2, Grey(190));
  // The 3 x 3 mean around the middle and its neighbours: 990 / 9 = 110.
  const QImage half = pix::SharpenFilter(img, 0.5, 1);
  EXPECT_EQ(Hex(half.pixel(2, 2)), Hex(Grey(230)));  // 190 + 0.5 * 80
  EXPECT_EQ(Hex(half.pixel(2, 1)), Hex(Grey(95)));   // 100 - 0.5 * 10
  EXPECT_EQ(Hex(half.pixel(0, 0)), Hex(Grey(100)));  // the edge repeats: no halo
  EXPECT_EQ(Hex(pix::SharpenFilter(img, 2, 1).pixel(2, 2)), Hex(Grey(255)));
  EXPECT_EQ(pix::SharpenFilter(img, 0, 1), img);
  // Transparent neighbours do not count: a lone pixel stays about itself.
  const QImage lone = pix::SharpenFilter(Picture({{0, Grey(100), 0}}), 1, 1);
  EXPECT_EQ(Hex(lone.pixel(1, 0)), Hex(Grey(100)));
  EXPECT_EQ(lone.pixel(0, 0), 0u);
}

TEST(StyleFilters, SketchesAreWhitePaperWhereThePictureIsFlat) {
  for (QRgb flat : {Grey(0), Grey(100), Grey(255), Grey(100, 128)}) {
    const QImage img = Flat(6, 6, flat);
    const QRgb paper = Grey(qAlpha(flat), qAlpha(flat));  // white at the pixel's alpha
    EXPECT_EQ(Hex(pix::PaperSketchFilter(img, 1).pixel(3, 3)), Hex(paper)) << Hex(flat);
    EXPECT_EQ(Hex(pix::PencilStrokeFilter(img, 1).pixel(3, 3)), Hex(paper)) << Hex(flat);
  }
  // Black columns 0 and 1, white 2 to 4: edges of strength 1 at columns 1
  // and 2, averaged over the rising diagonal through the pixel, then drawn
  // as 1 - 2 e.
  QImage step = Flat(5, 5, Grey(255));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 2; ++x) step.setPixel(x, y, Grey(0));
  const QImage pencil = pix::PencilStrokeFilter(step, 1);
  EXPECT_EQ(Hex(pencil.pixel(1, 2)), Hex(Grey(0)));   // (1 + 1 + 0) / 3
  EXPECT_EQ(Hex(pencil.pixel(0, 2)), Hex(Grey(85)));  // (1 + 0 + 0) / 3
  EXPECT_EQ(Hex(pencil.pixel(3, 2)), Hex(Grey(85)));
  EXPECT_EQ(Hex(pencil.pixel(4, 2)), Hex(Grey(255)));
  // Paper sketch: the dark side of an edge is drawn, the light side is paper.
  const QImage sketch = pix::PaperSketchFilter(step, 1);
  EXPECT_EQ(Hex(sketch.pixel(1, 2)), Hex(Grey(0)));
  EXPECT_EQ(Hex(sketch.pixel(3, 2)), Hex(Grey(255)));
}

// One round of a zoom blur by plain sums: each pixel of the area the mean of
// its two points e^(-+s) times as far from (cx, cy), each sampled bilinearly
// to 1/256 of a pixel within the area.
QImage ZoomRound(const QImage& src, QRect area, double cx, double cy, double s) {
  QImage out = src.copy();
  const auto fixed = [](double v, int first, int last) {
    v = std::clamp(v, first + 0.5, last + 0.5);
    const int f = int((v - first) * 256.0 - 127.5);
    return std::pair{first + (f >> 8), f & 255};
  };
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      std::int64_t sum[4] = {};
      for (const double z : {std::exp(-s), std::exp(s)}) {
        const auto [x0, wx] = fixed(cx + (x + 0.5 - cx) * z, area.left(), area.right());
        const auto [y0, wy] = fixed(cy + (y + 0.5 - cy) * z, area.top(), area.bottom());
        const int x1 = std::min(x0 + 1, area.right()), y1 = std::min(y0 + 1, area.bottom());
        for (int c = 0; c < 4; ++c) {
          const auto at = [&](int px, int py) { return std::int64_t((src.pixel(px, py) >> (8 * c)) & 255); };
          sum[c] += (at(x0, y0) * (256 - wx) + at(x1, y0) * wx) * (256 - wy) +
                    (at(x0, y1) * (256 - wx) + at(x1, y1) * wx) * wy;
        }
      }
      QRgb p = 0;
      for (int c = 0; c < 4; ++c) p |= QRgb((sum[c] + 65536) >> 17) << (8 * c);
      out.setPixel(x, y, p);
    }
  return out;
}

// The zoom blur's rounds give exactly what plain sums give, on every build
// of its loops the processor can run: areas at odd places and of odd sizes
// (one pixel wide or high too), centres inside and outside them, with all
// channels, alpha too, varying.
TEST(EffectFilters, ZoomBlurRoundsAreExactMeansOfTwoPoints) {
  QImage pic(37, 23, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < pic.height(); ++y)
    for (int x = 0; x < pic.width(); ++x)
      pic.setPixel(x, y, qPremultiply(qRgba((x * 71 + y * 13) % 256, (x * y * 7) % 256, (x * 29 ^ y * 57) % 256,
                                            (x + y) % 3 ? 255 : (x * 37 + y * 11) % 256)));
  struct TCase {
    QRect Area;
    double Cx, Cy, Spread, Reach;
    int Rounds;  // of the reach
  };
  for (const TCase& c : {TCase{pic.rect(), 18.5, 11.5, 0.3, 0.5, 1}, TCase{pic.rect(), 3, 20, 0.2, 3, 3},
                         TCase{QRect(5, 3, 27, 17), 20.2, 9.7, 0.25, 7.9, 4}, TCase{QRect(9, 2, 1, 19), 9.5, 40, 0.4, 2, 2},
                         TCase{QRect(0, 7, 37, 1), -10, 7.5, 0.4, 2, 2}, TCase{QRect(36, 22, 1, 1), 0, 0, 0.5, 1, 1},
                         // Steps of two columns, which stop at the edge.
                         TCase{pic.rect(), 12.3, 8.1, 0.6, 1, 1}}) {
    QImage expected = pic;
    double step = 1;
    for (int j = 0; j < c.Rounds; ++j) expected = ZoomRound(expected, c.Area, c.Cx, c.Cy, c.Spread * (step /= 2));
    OnEveryVectorLevel([&] {
      const QImage got = pix::ZoomBlur(pic, c.Area, c.Cx, c.Cy, c.Spread, c.Reach);
      for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
          ASSERT_EQ(Hex(got.pixel(x, y)), Hex(expected.pixel(x, y)))
              << x << "," << y << " in " << c.Area.x() << "," << c.Area.y() << " " << c.Area.width() << "x"
              << c.Area.height();
    });
  }
}

// Every registered filter and transition, with its new-effect values, gives
// on many threads what it gives on one, and keeps a picture's size. The
// picture is large enough for the pool to share it out.
TEST(EffectFilters, BandsOfRowsGiveWhatOnePieceGives) {
  QImage big(1000, 560, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < big.height(); ++y)
    for (int x = 0; x < big.width(); ++x) big.setPixel(x, y, qPremultiply(qRgba(x % 256, y % 256, (x * y) % 256, 128 + x % 128)));
  const QImage target = big.mirrored(true, false);
  TFunctionTable table;
  RegisterAllLibraries(table, nullptr, nullptr);  // every family's unit exists from here
  TEffectContext where;
  where.Size = QSizeF(960, 520);
  where.Origin = QPoint(20, 20);
  const auto both = [](const std::function<QImage()>& run) {
    pix::SetThreadLimit(1);
    const QImage one = run();
    pix::SetThreadLimit(0);
    return std::pair{one, run()};
  };
  int tried = 0;
  for (const TEffectUnit* unit : EffectUnits()) {
    if (!unit->Def.Filter) continue;
    const TEffectValues values = unit->CreationValues();
    const auto [one, many] = both([&] { return unit->Def.Filter(big, values, where); });
    EXPECT_EQ(one, many) << unit->Def.Prefix;
    EXPECT_EQ(many.size(), big.size()) << unit->Def.Prefix;
    ++tried;
  }
  EXPECT_GE(tried, 22);
  const QImage placed = trans::PlaceTarget(target, big.size(), trans::ObjectRect(where));
  for (const TTransitionUnit* unit : TransitionUnits()) {
    if (!unit->Def.Blend) continue;
    const TEffectValues values = unit->Effects.CreationValues();
    const auto [one, many] = both([&] { return unit->Def.Blend(big, placed, 0.4, values, where); });
    EXPECT_EQ(one, many) << unit->Def.Prefix;
  }
}

// The pool: every row once, however the rows are shared out; a failure in a
// band reaches the caller; work shared out from inside a band runs in place.
TEST(EffectFilters, PoolRunsEveryRowOnceAndPassesFailuresOn) {
  constexpr int kRows = 997, kWidth = 4096;  // four million pixels: shared out
  std::vector<std::atomic<int>> seen(kRows);
  for (int round = 0; round < 3; ++round)
    pix::ParallelRows(kRows, kWidth, [&](int first, int last) {
      for (int y = first; y < last; ++y) ++seen[std::size_t(y)];
    });
  for (int y = 0; y < kRows; ++y) ASSERT_EQ(seen[std::size_t(y)].load(), 3) << y;
  EXPECT_THROW(pix::ParallelRows(kRows, kWidth,
                                 [](int first, int) {
                                   if (first > 0) throw std::runtime_error("band");
                                 }),
               std::runtime_error);
  std::atomic<int> inner{0};
  pix::ParallelRows(kRows, kWidth, [&](int first, int last) {
    pix::ParallelRows(last - first, kWidth, [&](int a, int b) { inner += b - a; });
  });
  EXPECT_EQ(inner.load(), kRows);
  // A small picture stays on the calling thread.
  std::thread::id where;
  pix::ParallelRows(100, 100, [&](int, int) { where = std::this_thread::get_id(); });
  EXPECT_EQ(where, std::this_thread::get_id());
}

// A freed picture's memory serves the next picture of the same size.
TEST(EffectFilters, PicturesReuseTheMemoryOfFreedOnes) {
  const uchar* first = nullptr;
  {
    QImage a = pix::NewPicture(QSize(333, 77));
    ASSERT_FALSE(a.isNull());
    a.fill(0xFF102030u);
    first = a.constBits();
    const QImage copy = pix::Copy(a);
    EXPECT_EQ(copy, a);
    EXPECT_NE(copy.constBits(), first);
  }
  // The last freed is taken first.
  const QImage b = pix::NewPicture(QSize(333, 77));
  EXPECT_EQ(b.constBits(), first);
  EXPECT_EQ(b.bytesPerLine(), 333 * 4);
  EXPECT_EQ(pix::NewPicture(QSize(5, 3), QImage::Format_Alpha8).bytesPerLine(), 8);  // whole 32-bit words
}

class BlendTarget : public guitest::TGuiFixture {
protected:
  QImage Shot() {
    QWidget* w = WindowList().first()->Widget();
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  }
  void SetPicture(const char* image, QRgb colour) {
    auto* control = dynamic_cast<IImageControl*>(Object(image));
    ASSERT_NE(control, nullptr);
    control->Bitmap().SetPicture(Flat(4, 4, colour));
  }
};

TEST_F(BlendTarget, TheBlendDrawsItsOwnCopyOfTheImage) {
  Run(QStringLiteral("w# = tstwin#(160, 120)\nc# = tst#(w#, 10, 10, 40, 40)\n"
                     "i# = image#(w#, 100, 10, 20, 20)\nb# = blend#(c#)\n"
                     "FUNCTION Take() LOCAL x#\n  x# = blend_target#(b#, i#)\n  PRINTLN number(x#) - number(b#); blend_error()\nENDFUNCTION\n"
                     "FUNCTION Drop()\n  PRINTLN image_free(i#)\nENDFUNCTION\n"));
  ShowWindows();
  const QRgb own = Shot().pixel(30, 30);
  SetPicture("i", 0xFF00FF00u);
  EXPECT_EQ(Shot().pixel(30, 30), own) << "no target yet";
  CallUser(QStringLiteral("take@"));
  EXPECT_EQ(Printed(), QStringList({"00"}));
  EXPECT_EQ(Shot().pixel(30, 30), 0xFF00FF00u);
  // The image changes and goes; the blend keeps what it copied.
  SetPicture("i", 0xFFFF0000u);
  CallUser(QStringLiteral("drop@"));
  EXPECT_EQ(Shot().pixel(30, 30), 0xFF00FF00u);
  EXPECT_EQ(Shot().pixel(12, 12), 0xFF00FF00u);
}

}  // namespace
