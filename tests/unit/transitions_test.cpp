// Transition blends on small pictures with pixels worked out by hand, the
// messages and codes of the five styles on test families, the registry's
// hold on transitions that live there, and a transition drawn on a control.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <numbers>
#include <set>

#include "lib/gui/effects/transitions/bandedswirltrlib.h"
#include "lib/gui/effects/transitions/blindtranslib.h"
#include "lib/gui/effects/transitions/bloodtranslib.h"
#include "lib/gui/effects/transitions/blurtranslib.h"
#include "lib/gui/effects/transitions/brighttranslib.h"
#include "lib/gui/effects/transitions/circletranslib.h"
#include "lib/gui/effects/transitions/crumpletranslib.h"
#include "lib/gui/effects/transitions/dissolvetranslib.h"
#include "lib/gui/effects/transitions/droptranslib.h"
#include "lib/gui/effects/transitions/fadetranslib.h"
#include "lib/gui/effects/transitions/linetranslib.h"
#include "lib/gui/effects/transitions/magnifytranslib.h"
#include "lib/gui/effects/transitions/moves.h"
#include "lib/gui/effects/transitions/pixelatetranslib.h"
#include "lib/gui/effects/transitions/rippletranslib.h"
#include "lib/gui/effects/transitions/rotcrumpletranslib.h"
#include "lib/gui/effects/transitions/saturatranslib.h"
#include "lib/gui/effects/transitions/shapetranslib.h"
#include "lib/gui/effects/transitions/slidetranslib.h"
#include "lib/gui/effects/transitions/swipetranslib.h"
#include "lib/gui/effects/transitions/swirltranslib.h"
#include "lib/gui/effects/transitions/transitionframe.h"
#include "lib/gui/effects/transitions/watertranslib.h"
#include "lib/gui/effects/transitions/wavetranslib.h"
#include "lib/gui/effects/transitions/wiggletranslib.h"
#include "tests/unit/gui_harness.h"

namespace {

constexpr QRgb kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

QImage Filled(int w, int h, QRgb c) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(c);
  return img;
}

// Every pixel different, so a pixel out of place shows.
QImage Pattern(int w, int h, int salt) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgba((x * 37 + salt) % 256, (y * 53 + salt) % 256, salt, 255));
  return img;
}

TEffectContext Whole(const QImage& img) {
  TEffectContext where;
  where.Size = QSizeF(img.size());
  return where;
}

QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y); }
// The stored (premultiplied) pixel.
std::uint32_t Raw(const QImage& img, int x, int y) {
  return reinterpret_cast<const std::uint32_t*>(img.constScanLine(y))[x];
}

// Red rises by `step` a column; green and blue are 0.
QImage Ramp(int w, int h, int step) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * step, 0, 0));
  return img;
}

TEST(TransitionBlends, ProgressReadsFractionsAndPercentages) {
  const std::pair<double, float> cases[] = {{1, 100},    {0.25, 25},  {1.5, 1.5}, {100, 100}, {250, 100},
                                            {-3, 0},     {0, 0},      {0.004, 0.4f}, {1e300, 100}, {-1e300, 0}};
  for (const auto& [given, percent] : cases) EXPECT_EQ(ProgressPercent(given), percent) << given;
}

TEST(TransitionBlends, FadeMixesEveryChannel) {
  QImage pic = Filled(2, 1, 0);
  pic.setPixel(0, 0, qRgba(200, 100, 0, 255));
  QImage tgt = Filled(2, 1, qRgba(100, 100, 100, 100));
  tgt.setPixel(0, 0, qRgba(0, 0, 200, 255));
  const TEffectContext where = Whole(pic);
  EXPECT_EQ(fadetrans::Blend(pic, tgt, 0, {}, where), pic);
  EXPECT_EQ(fadetrans::Blend(pic, tgt, 1, {}, where), tgt);
  // w = 128: (200 * 128 + 128) / 256 = 100.5 -> 100, (100 * 128 + 128) / 256 -> 50.
  const QImage half = fadetrans::Blend(pic, tgt, 0.5, {}, where);
  EXPECT_EQ(At(half, 0, 0), qRgba(100, 50, 100, 255));
  EXPECT_EQ(At(half, 1, 0), qRgba(50, 50, 50, 50));
  // w = 64: 200 * 192 / 256 = 150, 100 * 192 / 256 = 75, 200 * 64 / 256 = 50.
  EXPECT_EQ(At(fadetrans::Blend(pic, tgt, 0.25, {}, where), 0, 0), qRgba(150, 75, 50, 255));
}

TEST(TransitionBlends, BlindsWidenFromTheTopOfEachStrip) {
  const QImage pic = Filled(3, 4, kRed), tgt = Filled(3, 4, kBlue);
  const TEffectContext where = Whole(pic);
  // Two blinds of two rows: row centres lie at 0.25 and 0.75 of a blind.
  auto rows = [&](double progress, double blinds) {
    const QImage out = blindtrans::Blend(pic, tgt, progress, {blinds}, where);
    QString s;
    for (int y = 0; y < 4; ++y) s += At(out, 1, y) == kBlue ? QLatin1Char('T') : QLatin1Char('p');
    return s;
  };
  EXPECT_EQ(rows(0, 2), QStringLiteral("pppp"));
  EXPECT_EQ(rows(0.3, 2), QStringLiteral("TpTp"));
  EXPECT_EQ(rows(0.5, 2), QStringLiteral("TpTp"));
  EXPECT_EQ(rows(0.8, 2), QStringLiteral("TTTT"));
  EXPECT_EQ(rows(1, 2), QStringLiteral("TTTT"));
  // One blind of four rows (centres at 1/8, 3/8, 5/8, 7/8).
  EXPECT_EQ(rows(0.5, 1), QStringLiteral("TTpp"));
}

TEST(TransitionBlends, CircleGrowsFromTheCentreWithABlendedRim) {
  const QImage pic = Filled(4, 4, kRed), tgt = Filled(4, 4, kBlue);
  const TEffectContext where = Whole(pic);
  // Centre (2, 2); the farthest corner lies sqrt(8) away. Without a rim,
  // half way the edge is at sqrt(2): the middle four pixels (0.71 away) are
  // inside, the edge pixels (1.58) and corners (2.12) outside.
  const QImage sharp = circletrans::Blend(pic, tgt, 0.5, {0, 1, 0.5, 0.5}, where);
  EXPECT_EQ(At(sharp, 1, 1), kBlue);
  EXPECT_EQ(At(sharp, 2, 2), kBlue);
  EXPECT_EQ(At(sharp, 1, 0), kRed);
  EXPECT_EQ(At(sharp, 0, 0), kRed);
  // A rim of half that distance (1.41): the edge moves to (2.83 + 1.41) / 2
  // = 2.12, and an edge pixel is (2.12 - 1.58) / 1.41 = 0.38 inside: w = 98.
  const QImage soft = circletrans::Blend(pic, tgt, 0.5, {0.5, 1, 0.5, 0.5}, where);
  EXPECT_EQ(At(soft, 1, 1), kBlue);
  EXPECT_EQ(At(soft, 1, 0), qRgba(157, 0, 98, 255));
  EXPECT_EQ(At(soft, 0, 0), kRed);
  // Size 0 never shows the target; the creator's values do at the end.
  EXPECT_EQ(circletrans::Blend(pic, tgt, 1, {0.1, 0, 0.5, 0.5}, where), pic);
  EXPECT_EQ(circletrans::Blend(pic, tgt, 1, {0.1, 1, 0.5, 0.5}, where), tgt);
  EXPECT_EQ(circletrans::Blend(pic, tgt, 0, {0.1, 1, 0.5, 0.5}, where), pic);
}

TEST(TransitionBlends, DissolveSwitchesMorePixelsAsProgressGrows) {
  const QImage pic = Filled(32, 32, kRed), tgt = Filled(32, 32, kBlue);
  const TEffectContext where = Whole(pic);
  auto switched = [&](double progress, double seed) {
    const QImage out = dissolvetrans::Blend(pic, tgt, progress, {seed}, where);
    std::set<int> on;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const QRgb p = At(out, x, y);
        EXPECT_TRUE(p == kRed || p == kBlue) << "a pixel is one picture or the other";
        if (p == kBlue) on.insert(y * 32 + x);
      }
    return on;
  };
  EXPECT_TRUE(switched(0, 0.7).empty());
  EXPECT_EQ(switched(1, 0.7).size(), 1024u);
  const std::set<int> third = switched(0.3, 0), twoThirds = switched(0.6, 0);
  EXPECT_NEAR(double(third.size()), 0.3 * 1024, 80);
  EXPECT_NEAR(double(twoThirds.size()), 0.6 * 1024, 80);
  EXPECT_TRUE(std::includes(twoThirds.begin(), twoThirds.end(), third.begin(), third.end()));
  EXPECT_NE(switched(0.3, 0.5), third) << "the seed shifts the order";
  // Scale 2: each pixel of the object at scale 1 is a 2 x 2 block.
  TEffectContext doubled = Whole(pic);
  doubled.Size = QSizeF(16, 16);
  doubled.Scale = 2;
  const QImage blocks = dissolvetrans::Blend(pic, tgt, 0.5, {0}, doubled);
  for (int y = 0; y < 32; y += 2)
    for (int x = 0; x < 32; x += 2) {
      EXPECT_EQ(At(blocks, x + 1, y), At(blocks, x, y));
      EXPECT_EQ(At(blocks, x, y + 1), At(blocks, x, y));
    }
}

TEST(TransitionBlends, SlideMovesThePictureAndUncoversTheTarget) {
  const QImage pic = Pattern(4, 2, 10), tgt = Pattern(4, 2, 200);
  const TEffectContext where = Whole(pic);
  // Half the width at the end: two columns.
  const QImage moved = slidetrans::Blend(pic, tgt, 1, {0.5, 0}, where);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(At(moved, 0, y), At(tgt, 0, y));
    EXPECT_EQ(At(moved, 1, y), At(tgt, 1, y));
    EXPECT_EQ(At(moved, 2, y), At(pic, 0, y));
    EXPECT_EQ(At(moved, 3, y), At(pic, 1, y));
  }
  // Half way: 0.5 * 0.5 * 4 = 1 column; down by a whole height: all target.
  EXPECT_EQ(At(slidetrans::Blend(pic, tgt, 0.5, {0.5, 0}, where), 1, 0), At(pic, 0, 0));
  EXPECT_EQ(slidetrans::Blend(pic, tgt, 1, {0, 1}, where), tgt);
  EXPECT_EQ(slidetrans::Blend(pic, tgt, 1, {0, 0}, where), pic);
  EXPECT_EQ(slidetrans::Blend(pic, tgt, 0, {1, 1}, where), pic);
  // Both ways at once: (1, 1) takes the picture's (0, 0).
  EXPECT_EQ(At(slidetrans::Blend(pic, tgt, 0.5, {0.5, 1}, where), 1, 1), At(pic, 0, 0));
}

TEST(TransitionBlends, SwipeFoldsThePageTowardTheMousePoint) {
  const QImage pic = Filled(8, 8, kRed), tgt = Filled(8, 8, kBlue);
  const TEffectContext where = Whole(pic);
  using namespace swipetrans;
  TEffectValues v(5, 0);
  v[kMouseX] = 4;
  v[kMouseY] = 4;
  // The corner (0, 0) drawn to (4, 4) folds along x + y = 4 (pixel centres).
  const QImage flat = Blend(pic, tgt, 0, v, where);
  EXPECT_EQ(At(flat, 0, 0), kBlue);
  EXPECT_EQ(At(flat, 1, 1), kBlue);
  EXPECT_EQ(At(flat, 2, 0), kBlue);
  // The flap mirrors (2, 2) onto (1, 1): red through white paper, mixed
  // half with white: (255, 128, 128).
  EXPECT_EQ(At(flat, 2, 2), qRgba(255, 128, 128, 255));
  EXPECT_EQ(At(flat, 3, 2), qRgba(255, 128, 128, 255));
  // Where the mirror leaves the page, the picture stays.
  EXPECT_EQ(At(flat, 6, 6), kRed);
  EXPECT_EQ(At(flat, 7, 0), kRed);
  // Deep 100 shades the flap toward the fold: at (2, 2), 0.71 from the
  // fold of a half length 2.83, keep 1 - 0.5 * 0.75 = 0.625 (w 160).
  v[kDeep] = 100;
  EXPECT_EQ(At(Blend(pic, tgt, 0, v, where), 2, 2), qRgba(159, 80, 80, 255));
  // No fold with the mouse on the corner; all target once the fold passes
  // the far corner.
  v[kMouseX] = v[kMouseY] = 0;
  EXPECT_EQ(Blend(pic, tgt, 0, v, where), pic);
  v[kMouseX] = v[kMouseY] = 17;
  EXPECT_EQ(Blend(pic, tgt, 0, v, where), tgt);
}

TEST(TransitionBlends, TransparentPixelsOnTheBackOfThePageArePaper) {
  const QImage pic = Filled(8, 8, 0), tgt = Filled(8, 8, kBlue);
  TEffectValues v(5, 0);
  v[swipetrans::kMouseX] = v[swipetrans::kMouseY] = 4;
  EXPECT_EQ(At(swipetrans::Blend(pic, tgt, 0, v, Whole(pic)), 2, 2), kWhite);
}

// ---- the blends that move pixels, blend and light them

TEST(TransitionBlends, BandedSwirlTurnsEachRingByTheSineOfItsDistance) {
  const QImage pic = Pattern(5, 5, 7), tgt = Pattern(5, 5, 150);
  using namespace bandedswirltr;
  // The centre (2.5, 2.5); 1.25 periods to the shorter side (5) is a
  // quarter period a pixel: the ring at distance 1 turns by the whole
  // strength, the one at 2 not at all. Half way, strength pi turns the
  // picture a quarter turn clockwise and the target a quarter turn back.
  TEffectValues v(4);
  v[kStrength] = std::numbers::pi;
  v[kFrequency] = 1.25;
  v[kCenterX] = v[kCenterY] = 0.5;
  const QImage out = Blend(pic, tgt, 0.5, v, Whole(pic));
  auto mixed = [&](QPoint p, QPoint t) { return trans::Mix(Raw(pic, p.x(), p.y()), Raw(tgt, t.x(), t.y()), 128); };
  EXPECT_EQ(Raw(out, 3, 2), mixed({2, 3}, {2, 1}));
  EXPECT_EQ(Raw(out, 2, 1), mixed({3, 2}, {1, 2}));
  EXPECT_EQ(Raw(out, 2, 2), mixed({2, 2}, {2, 2}));
  EXPECT_EQ(Raw(out, 4, 2), mixed({4, 2}, {4, 2}));
}

TEST(TransitionBlends, BloodRunsEachColumnDownByADripOfItsOwn) {
  const QImage pic = Pattern(8, 10, 7), tgt = Pattern(8, 10, 150);
  // How far each column has run: the target above, the picture moved down.
  auto falls = [&](double progress, double seed) {
    const QImage out = bloodtrans::Blend(pic, tgt, progress, {seed}, Whole(pic));
    QVector<int> fall;
    for (int x = 0; x < 8; ++x) {
      int f = 0;
      while (f < 10 && Raw(out, x, f) == Raw(tgt, x, f)) ++f;
      for (int y = f; y < 10; ++y) EXPECT_EQ(Raw(out, x, y), Raw(pic, x, y - f)) << x << ", " << y;
      fall << f;
    }
    return fall;
  };
  // 0.3 squared (slow drips) to its root (fast ones) of 10 rows.
  const QVector<int> early = falls(0.3, 0.3), later = falls(0.5, 0.3);
  for (int x = 0; x < 8; ++x) {
    EXPECT_GE(early[x], 1);
    EXPECT_LE(early[x], 5);
    EXPECT_GE(later[x], early[x]);
  }
  EXPECT_GT(*std::max_element(early.begin(), early.end()), *std::min_element(early.begin(), early.end()))
      << "drips of uneven length";
  EXPECT_NE(falls(0.3, 0.8), early) << "the seed moves the drips";
}

TEST(TransitionBlends, BlurZoomsEachPixelAlongItsRay) {
  // 8 x 1, the middle at x = 4. Half way each picture takes the mean of
  // the points e^-1/32 and e^1/32 times as far out: for pixel 7 (3.5 out)
  // 7.392 (28 of 256 from pixel 6, 228 from 7) and 7.611, held at pixel 7's
  // centre; for pixel 5, 5.454 (12 from 4, 244 from 5) and 5.548 (244 from
  // 5, 12 from 6). A clear target takes half of each.
  QImage pic = Filled(8, 1, 0xFF000000u);
  const QImage clear = Filled(8, 1, 0);
  pic.setPixel(7, 0, kWhite);
  // (484 * 255 * 256 + 65536) >> 17 = 241; mixed with nothing: 121 at alpha 128.
  EXPECT_EQ(Raw(blurtrans::Blend(pic, clear, 0.5, {}, Whole(pic)), 7, 0), 0x80797979u);
  pic.setPixel(7, 0, 0xFF000000u);
  pic.setPixel(6, 0, kWhite);
  // 28 of 512 and 12 of 512 of white: 14 and 6, halved: 7 and 3.
  const QImage out = blurtrans::Blend(pic, clear, 0.5, {}, Whole(pic));
  EXPECT_EQ(Raw(out, 7, 0), 0x80070707u);
  EXPECT_EQ(Raw(out, 5, 0), 0x80030303u);
}

TEST(TransitionBlends, BrightLiftsTheMixToWhiteHalfWay) {
  QImage pic = Filled(2, 1, 0x80640000u), tgt = Filled(2, 1, 0x80640000u);
  pic.setPixel(0, 0, qRgba(200, 100, 0, 255));
  tgt.setPixel(0, 0, qRgba(0, 0, 200, 255));
  const TEffectContext where = Whole(pic);
  // A quarter: the mix (150, 75, 50) lifted half way to 255:
  // (150 * 128 + 255 * 128 + 128) / 256 = 203, then 165 and 153.
  EXPECT_EQ(Raw(brighttrans::Blend(pic, tgt, 0.25, {}, where), 0, 0), qRgba(203, 165, 153, 255));
  // Half way all is white, as opaque as it was.
  const QImage half = brighttrans::Blend(pic, tgt, 0.5, {}, where);
  EXPECT_EQ(Raw(half, 0, 0), kWhite);
  EXPECT_EQ(Raw(half, 1, 0), 0x80808080u);
}

TEST(TransitionBlends, DropsGrowUntilTheyCoverThePicture) {
  const QImage pic = Filled(24, 24, kRed), tgt = Filled(24, 24, kBlue);
  auto blue = [&](double progress, double seed) {
    const QImage out = droptrans::Blend(pic, tgt, progress, {seed}, Whole(pic));
    QVector<int> b;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) b << qBlue(Raw(out, x, y));
    return b;
  };
  const QVector<int> early = blue(0.3, 0.3), later = blue(0.6, 0.3);
  EXPECT_GT(early.count(255), 0) << "some drops have fallen";
  EXPECT_GT(early.count(0), 0) << "and some not";
  for (int i = 0; i < early.size(); ++i) EXPECT_GE(later[i], early[i]) << i;
  EXPECT_GT(later.count(255), early.count(255));
  EXPECT_NE(blue(0.3, 0.9), early) << "the seed places the drops";
}

TEST(TransitionBlends, LineSweepsAwayFromItsOrigin) {
  const QImage pic = Filled(4, 2, kRed), tgt = Filled(4, 2, kBlue);
  using namespace linetrans;
  // From the left middle straight across: pixel centres lie 1/8, 3/8, 5/8
  // and 7/8 along; half way with a fuzzy 0.5 the edge is at 0.75, so they
  // are 0.625, 0.375, 0.125 and -0.125 behind it: target, 3/4, 1/4, picture.
  QImage out = Blend(pic, tgt, 0.5, {0.5, 0, 0.5}, Whole(pic));
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(Raw(out, 0, y), kBlue);
    EXPECT_EQ(Raw(out, 1, y), qRgb(64, 0, 191));
    EXPECT_EQ(Raw(out, 2, y), qRgb(191, 0, 64));
    EXPECT_EQ(Raw(out, 3, y), kRed);
  }
  // From the top left corner toward the middle, no fuzz, on 4 x 4: half way
  // the pixels with x + y below 3 have been passed.
  const QImage square = Filled(4, 4, kRed);
  out = Blend(square, Filled(4, 4, kBlue), 0.5, {0, 0, 0}, Whole(square));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Raw(out, x, y), x + y < 3 ? kBlue : kRed) << x << ", " << y;
}

TEST(TransitionBlends, MagnifyGrowsThePictureAboutItsCentre) {
  // Columns of red 0, 80, 160, 240 about the centre (2, 2). Half way the
  // picture is 2.5 times its size: pixel 3 samples 2 + 1.5 / 2.5 = 2.6,
  // 0.1 past pixel 2's centre (26 of 256): 168; pixel 0 samples 1.4,
  // pixel 1 with 230 of 256: 72. A clear target halves them.
  const QImage pic = Ramp(4, 4, 80), clear = Filled(4, 4, 0);
  const QImage out = magnifytrans::Blend(pic, clear, 0.5, {0.5, 0.5}, Whole(pic));
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(Raw(out, 3, y), 0x80540000u);
    EXPECT_EQ(Raw(out, 0, y), 0x80240000u);
  }
}

TEST(TransitionBlends, PixelateMakesBlocksHalfWay) {
  QImage pic = Filled(3, 3, 0xFF000000u);
  pic.setPixel(0, 0, kRed);
  pic.setPixel(1, 0, qRgb(0, 255, 0));
  pic.setPixel(0, 1, kBlue);
  pic.setPixel(2, 0, kWhite);
  const QImage clear = Filled(3, 3, 0);
  // Blocks of 2 from the top left: (255 + 2) / 4 = 64 in each colour; the
  // right column's block is 1 wide: white over black, 128; the corner alone.
  const QImage out = pixelatetrans::Blend(pic, clear, 0.5, {}, Whole(pic));
  EXPECT_EQ(Raw(out, 1, 1), trans::Mix(0xFF404040u, 0, 128));
  EXPECT_EQ(Raw(out, 0, 0), Raw(out, 1, 1));
  EXPECT_EQ(Raw(out, 2, 1), trans::Mix(0xFF808080u, 0, 128));
  EXPECT_EQ(Raw(out, 2, 2), trans::Mix(0xFF000000u, 0, 128));
  // A quarter of the way the blocks are still single pixels.
  EXPECT_EQ(pixelatetrans::Blend(pic, clear, 0.25, {}, Whole(pic)), fadetrans::Blend(pic, clear, 0.25, {}, Whole(pic)));
}

TEST(TransitionBlends, SaturateBurnsTheColoursAndKeepsThemWithinAlpha) {
  QImage pic = Filled(2, 1, 0x80402010u), tgt = Filled(2, 1, 0x80402010u);
  pic.setPixel(0, 0, qRgba(200, 100, 0, 255));
  tgt.setPixel(0, 0, qRgba(0, 0, 200, 255));
  // A quarter: the mix (150, 75, 50) has the grey 89.14; pushed away from it
  // 2.5 times: 241.3, 53.8 and -8.7, kept in 0 to 255.
  const QImage out = saturatrans::Blend(pic, tgt, 0.25, {}, Whole(pic));
  EXPECT_EQ(Raw(out, 0, 0), qRgba(241, 54, 0, 255));
  // (64, 32, 16) at alpha 128: grey 37.65, 4 times as far half way: 143.0
  // is held at the alpha, 15.1, and -49.0 at 0.
  EXPECT_EQ(Raw(saturatrans::Blend(pic, tgt, 0.5, {}, Whole(pic)), 1, 0), 0x80800F00u);
}

TEST(TransitionBlends, ShapesOpenAsDiamondsInTheirCells) {
  const QImage pic = Filled(32, 32, kRed), tgt = Filled(32, 32, kBlue);
  // Cells of 4 pixels: the pixel centres lie 0.5 or 1.5 from the cell's
  // middle on each axis, 1, 2 or 3 away along the two axes together. A
  // diamond shows every pixel at the same such distance alike, the nearer
  // ones at least as much.
  bool opening = false;
  for (const double progress : {0.3, 0.6, 0.9}) {
    const QImage out = shapetrans::Blend(pic, tgt, progress, {0.3}, Whole(pic));
    for (int cy = 0; cy < 32; cy += 4)
      for (int cx = 0; cx < 32; cx += 4) {
        int seen[4] = {-1, -1, -1, -1};
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 4; ++x) {
            const int d = int(std::abs(x - 1.5) + std::abs(y - 1.5));
            const int b = qBlue(Raw(out, cx + x, cy + y));
            if (seen[d] < 0) seen[d] = b;
            EXPECT_EQ(b, seen[d]) << cx << ", " << cy;
          }
        EXPECT_GE(seen[1], seen[2]);
        EXPECT_GE(seen[2], seen[3]);
        opening = opening || (seen[1] > seen[3]);
      }
  }
  EXPECT_TRUE(opening);
}

TEST(TransitionBlends, SwirlTurnsTheMiddleMost) {
  const QImage pic = Pattern(4, 4, 7), tgt = Pattern(4, 4, 150);
  // The four middle pixels lie 0.71 from the middle, a quarter of half the
  // diagonal: they turn by strength half turns times 0.75 squared. With
  // strength 16/9, half way, the picture turns a quarter turn clockwise and
  // the target a quarter turn back.
  const QImage out = swirltrans::Blend(pic, tgt, 0.5, {16.0 / 9}, Whole(pic));
  EXPECT_EQ(Raw(out, 2, 1), trans::Mix(Raw(pic, 2, 2), Raw(tgt, 1, 1), 128));
  EXPECT_EQ(Raw(out, 2, 2), trans::Mix(Raw(pic, 1, 2), Raw(tgt, 2, 1), 128));
  EXPECT_EQ(Raw(out, 1, 1), trans::Mix(Raw(pic, 2, 1), Raw(tgt, 1, 2), 128));
}

TEST(TransitionBlends, WaveSwaysTheRows) {
  // 12 wide: half way the rows sway by up to a pixel, sin(2 pi (3 v + 0.5)):
  // rows 0 and 1 by -0.71, rows 2 and 3 by +0.71. Both pictures alike.
  const QImage ramp = Ramp(12, 4, 20);
  const QImage out = wavetrans::Blend(ramp, ramp, 0.5, {}, Whole(ramp));
  // Pixel 5 of row 0 samples 4.79: 75 of 256 toward pixel 5 from pixel 4.
  EXPECT_EQ(qRed(Raw(out, 5, 0)), 86);
  // Of row 2, 6.21: 181 of 256 toward pixel 6.
  EXPECT_EQ(qRed(Raw(out, 5, 2)), 114);
  // The edges are held.
  EXPECT_EQ(qRed(Raw(out, 0, 0)), 0);
  EXPECT_EQ(qRed(Raw(out, 11, 2)), 220);
}

TEST(TransitionBlends, WiggleMovesWholeRowsSideways) {
  // A ramp along x: only the rows' sideways moves show, each row moved as a
  // whole, the rows by different amounts.
  const QImage ramp = Ramp(16, 16, 10);
  const QImage out = wiggletrans::Blend(ramp, ramp, 0.5, {0.3}, Whole(ramp));
  std::set<int> middles;
  for (int y = 0; y < 16; ++y) {
    for (int x = 1; x < 14; ++x) EXPECT_NEAR(qRed(Raw(out, x + 1, y)) - qRed(Raw(out, x, y)), 10, 1) << x << ", " << y;
    middles.insert(qRed(Raw(out, 7, y)));
  }
  EXPECT_GT(middles.size(), 2u);
}

TEST(TransitionBlends, RippleMovesPointsAlongTheirWayFromTheMiddle) {
  // 25 x 25, the middle at (12.5, 12.5); half way, waves 25 / 6 long move a
  // point by 0.75 (25 / 6) / 2 pi = 0.497 times sin(2 pi (d / length - 1)).
  // Pixel 17 of the middle row (d = 5) moves out by 0.473 to 17.973: 121 of
  // 256 toward pixel 18, (170 * 135 + 180 * 121) / 256 = 174.7: 175.
  const QImage ramp = Ramp(25, 25, 10);
  const QImage out = rippletrans::Blend(ramp, ramp, 0.5, {}, Whole(ramp));
  EXPECT_EQ(qRed(Raw(out, 17, 12)), 175);
  EXPECT_EQ(Raw(out, 12, 12), Raw(ramp, 12, 12));
}

TEST(TransitionBlends, MovedPicturesStayInsideTheObject) {
  // Uniform pictures stay uniform whatever moves, as every point samples
  // inside the object: each pixel is the fade's. A pattern does move, and
  // the seed, where there is one, changes how.
  const QImage red = Filled(16, 12, kRed), blue = Filled(16, 12, kBlue);
  const QImage pic = Pattern(16, 12, 7), tgt = Pattern(16, 12, 150);
  const TEffectContext where = Whole(red);
  struct TCase {
    const char* name;
    TTransitionBlend blend;
    TEffectValues values;
    int seed;  // the index of RandomSeed, or -1
  };
  const TCase cases[] = {
      {"bandedswirltr", bandedswirltr::Blend, {2, 3, 0.5, 0.5}, -1},
      {"blurtrans", blurtrans::Blend, {}, -1},
      {"crumpletrans", crumpletrans::Blend, {0.3}, crumpletrans::kSeed},
      {"magnifytrans", magnifytrans::Blend, {0.3, 0.6}, -1},
      {"rotcrumpletrans", rotcrumpletrans::Blend, {0.3}, rotcrumpletrans::kSeed},
      {"swirltrans", swirltrans::Blend, {1}, -1},
      {"watertrans", watertrans::Blend, {0.3}, watertrans::kSeed},
      {"wavetrans", wavetrans::Blend, {}, -1},
      {"wiggletrans", wiggletrans::Blend, {0.3}, wiggletrans::kSeed},
      {"rippletrans", rippletrans::Blend, {}, -1},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(c.blend(red, blue, 0.4, c.values, where), fadetrans::Blend(red, blue, 0.4, {}, where)) << c.name;
    const QImage moved = c.blend(pic, tgt, 0.4, c.values, where);
    EXPECT_NE(moved, fadetrans::Blend(pic, tgt, 0.4, {}, where)) << c.name;
    if (c.seed < 0) continue;
    TEffectValues other = c.values;
    other[c.seed] = 0.9;
    EXPECT_NE(c.blend(pic, tgt, 0.4, other, where), moved) << c.name;
  }
  // In a padded picture nothing outside the object is sampled or changed.
  QImage padded = Filled(8, 6, qRgb(0, 255, 0));
  for (int y = 1; y < 5; ++y)
    for (int x = 2; x < 6; ++x) padded.setPixel(x, y, kRed);
  TEffectContext inner;
  inner.Origin = QPoint(2, 1);
  inner.Size = QSizeF(4, 4);
  const QImage out = swirltrans::Blend(padded, Filled(1, 1, kBlue), 0.5, {10}, inner);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(Raw(out, x, y), inner.Origin.x() <= x && x < 6 && 1 <= y && y < 5 ? trans::Mix(kRed, kBlue, 128)
                                                                                    : qRgb(0, 255, 0))
          << x << ", " << y;
}

TEST(TransitionBlends, EveryFamilyShowsThePictureAtTheStartAndTheTargetAtTheEnd) {
  const QImage pic = Pattern(12, 9, 7), tgt = Pattern(12, 9, 150);
  const TEffectContext where = Whole(pic);
  // The values under which each family runs from one picture to the other.
  const QMap<QString, QVector<std::pair<int, double>>> values{
      {QStringLiteral("slidetrans"), {{slidetrans::kAmountX, 1}}},
      {QStringLiteral("swipetrans"), {}},
  };
  TFunctionTable table;  // the families make their units as they register
  RegisterAllLibraries(table, nullptr, nullptr);
  int seen = 0;
  for (const TTransitionUnit* unit : TransitionUnits()) {
    const QString prefix = QString::fromLatin1(unit->Def.Prefix);
    if (prefix.startsWith(QLatin1String("tst"))) continue;
    ++seen;
    TEffectValues v = unit->Effects.CreationValues();
    for (const auto& [param, value] : values.value(prefix)) v[param] = value;
    if (prefix == QLatin1String("swipetrans")) {
      // No progress: the mouse on the corner, then past the far corner.
      v[swipetrans::kMouseX] = v[swipetrans::kMouseY] = 0;
      EXPECT_EQ(unit->Def.Blend(pic, tgt, 0, v, where), pic);
      v[swipetrans::kMouseX] = v[swipetrans::kMouseY] = 30;
      EXPECT_EQ(unit->Def.Blend(pic, tgt, 0, v, where), tgt);
      continue;
    }
    EXPECT_EQ(unit->Def.Blend(pic, tgt, 0, v, where), pic) << prefix.toStdString();
    EXPECT_EQ(unit->Def.Blend(pic, tgt, 1, v, where), tgt) << prefix.toStdString();
  }
  EXPECT_EQ(seen, 23);
}

TEST(TransitionBlends, BlendsWorkInsideTheObjectOnly) {
  // A padded picture: the object is the 4 x 4 square at (2, 1).
  const QImage pic = Filled(8, 6, kRed);
  TEffectContext where;
  where.Origin = QPoint(2, 1);
  where.Size = QSizeF(4, 4);
  // A 1 x 1 target is stretched over the object.
  const QImage out = fadetrans::Blend(pic, Filled(1, 1, kBlue), 1, {}, where);
  EXPECT_EQ(At(out, 2, 1), kBlue);
  EXPECT_EQ(At(out, 5, 4), kBlue);
  EXPECT_EQ(At(out, 1, 1), kRed);
  EXPECT_EQ(At(out, 6, 4), kRed);
  EXPECT_EQ(At(out, 2, 0), kRed);
  const QImage placed = trans::PlaceTarget(Filled(2, 2, kBlue), QSize(8, 6), QRect(2, 1, 4, 4));
  EXPECT_EQ(At(placed, 3, 3), kBlue);
  EXPECT_EQ(At(placed, 0, 0), 0u);
  EXPECT_EQ(trans::ObjectRect(TEffectContext{QPoint(3, 4), QSizeF(10.4, 2.5), 2}), QRect(3, 4, 21, 5));
}

// ---- the styles, on test families

const TTransitionUnit& StyleB() {
  static const TTransitionUnit unit({
      .Prefix = "tsttrb",
      .ClassName = "TTestBTransitionEffect",
      .Style = TTransitionStyle::B,
      .Params = {{"Strength", 1, 0, 10}, {"Center.X", 150, 0, 65535}, {"Center.Y", 150, 0, 65535}},
      .Keys = effects::Rows({effects::Prop("_strength", 0, TSetRule::Unbounded),
                             effects::Prop("_centerx", 1, TSetRule::Unbounded),
                             effects::Prop("_centery", 2, TSetRule::Unbounded)}),
      .Blend = fadetrans::Blend,
  });
  return unit;
}

const TTransitionUnit& StyleC(TTransitionStyle style) {
  auto def = [](const char* prefix, TTransitionStyle s) {
    return TTransitionUnitDef{
        .Prefix = prefix,
        .ClassName = "TTestCTransitionEffect",
        .Style = s,
        .Params = {{"RandomSeed", 0.3, 0, 1}},
        .Keys = effects::Prop("_randomseed", 0, TSetRule::Unbounded),
        .Blend = fadetrans::Blend,
        .InvalidText = s == TTransitionStyle::C2 ? "Invalid" : nullptr,
        .InRegistry = s == TTransitionStyle::C2,
    };
  };
  static const TTransitionUnit c0(def("tsttrczero", TTransitionStyle::C0));
  static const TTransitionUnit c1(def("tsttrcone", TTransitionStyle::C1));
  static const TTransitionUnit c2(def("tsttrctwo", TTransitionStyle::C2));
  return style == TTransitionStyle::C0 ? c0 : style == TTransitionStyle::C1 ? c1 : c2;
}

class TransitionFrame : public guitest::TGuiFixture {
protected:
  TransitionFrame() {
    StyleB().Register(Engine.Functions());
    for (auto s : {TTransitionStyle::C0, TTransitionStyle::C1, TTransitionStyle::C2})
      StyleC(s).Register(Engine.Functions());
  }
};

TEST_F(TransitionFrame, StyleBStartsWithTheClassValuesAndNamesTheClass) {
  EXPECT_EQ(Run(QStringLiteral(R"(w# = tstwin#(120, 100)
c# = tst#(w#, 10, 10, 40, 40)
nil# = pointer#(0)
b# = tsttrb#(c#)
PRINTLN tsttrb_progress(b#); " "; tsttrb_strength(b#); " "; tsttrb_centerx(b#); " "; tsttrb_enabled(b#)
x# = tsttrb_strength#(b#, 25)
y# = tsttrb_centerx#(b#, -3)
PRINTLN tsttrb_strength(b#); " "; tsttrb_centerx(b#); " "; tsttrb_centery(b#); " "; tsttrb_error()
x# = tsttrb_progress#(b#, 0.4)
PRINT tsttrb_progress(b#)
x# = tsttrb_progress#(b#, 0.004)
PRINT " "; tsttrb_progress(b#)
x# = tsttrb_enabled#(b#, 0.5)
PRINT " "; tsttrb_enabled(b#)
x# = tsttrb_enabled#(b#, 0)
PRINTLN " "; tsttrb_enabled(b#)
PRINTLN number(tsttrb_target#(b#, nil#)); " "; tsttrb_error(); " "; tsttrb_errormsg$()
PRINTLN number(tsttrb_loadtarget#(b#, "")); " "; tsttrb_error(); " "; tsttrb_errormsg$()
z# = tsttrczero#(c#)
PRINTLN number(tsttrb_progress#(z#, 1)); " "; tsttrb_error(); " "; tsttrb_errormsg$()
PRINTLN number(tsttrb_target#(z#)); " "; tsttrb_errormsg$()
PRINTLN number(tsttrb#(dict#())); " "; tsttrb_error(); " "; tsttrb_errormsg$()
PRINTLN tsttrb_free(nil#); " "; tsttrb_error(); " "; tsttrb_errormsg$()
PRINTLN tsttrb_strerror$(2); " / "; tsttrb_strerror$(5); " / "; tsttrb_strerror$(6); " / "; tsttrb_strerror$(9)
)")),
            QStringList({"0.3 1 150 1", "10 0 150 0", "0.4 0.004000000059605 1 0", "0 7 tsttrb_target#: bitmap is nil",
                         "0 6 tsttrb_loadtarget#: file not found",
                         "0 2 tsttrb_progress#: not a TTestBTransitionEffect",
                         "0 tsttrb_target#: not a TTestBTransitionEffect", "0 5 tsttrb#: not a valid parent",
                         "0 1 tsttrb_free: effect is nil",
                         "Invalid effect type / Invalid parent type / Failed to load image / Unknown error", ""}));
}

TEST_F(TransitionFrame, StylesCSayLessAndLess) {
  // The same calls in C0, C1 and C2.
  const QString program = QStringLiteral(R"(w# = tstwin#(120, 100)
c# = tst#(w#, 10, 10, 40, 40)
nil# = pointer#(0)
e# = P#(c#)
PRINTLN P_progress(e#); " "; P_randomseed(e#)
x# = P_randomseed#(e#, 7)
PRINTLN P_randomseed(e#); " "; P_error()
PRINTLN number(P_randomseed#(nil#, 1)); " "; P_error(); " "; P_errormsg$()
PRINTLN P_randomseed(tsttrb#(c#)); " "; P_error(); " "; P_errormsg$()
PRINTLN number(P#(nil#)); " "; P_error(); " "; P_errormsg$()
PRINTLN number(P#(dict#())); " "; P_error(); " "; P_errormsg$()
PRINTLN number(P_target#(e#, nil#)); " "; P_error(); " "; P_errormsg$()
PRINTLN number(P_target#(e#, w#)); " "; P_error(); " "; P_errormsg$()
PRINTLN number(P_loadtarget#(e#, "none.png")); " "; P_error(); " "; P_errormsg$()
PRINTLN number(P_loadtarget#(e#, "https://127.0.0.1:1/none.png")); " "; P_error(); " "; P_errormsg$()
PRINTLN P_strerror$(1); " / "; P_strerror$(2); " / "; P_strerror$(6); " / "; P_strerror$(8); " / "; P_strerror$(0.7)
)");
  const std::pair<const char*, QStringList> expected[] = {
      {"tsttrczero",
       {"0.3 0.3000000119209", "1 0", "0 1 tsttrczero_randomseed#: effect is nil", "0 2 tsttrczero_randomseed: invalid type",
        "0 4 tsttrczero#: parent is nil", "0 5 tsttrczero#: invalid parent", "0 7 tsttrczero_target#: bitmap is nil",
        "0 3 tsttrczero_target#: Cannot assign a TTestWindow to a TBitmap", "0 6 tsttrczero_loadtarget#: file not found",
        "0 6 tsttrczero_loadtarget#: URL load failed", "Effect is nil / Invalid effect / Load failed / Unknown error / No error",
        ""}},
      {"tsttrcone",
       {"0.3 0.3000000119209", "1 0", "0 1 tsttrcone_randomseed#: nil", "0 2 tsttrcone_randomseed: invalid",
        "0 4 tsttrcone#: nil", "0 5 tsttrcone#: invalid", "0 7 nil", "0 3 Cannot assign a TTestWindow to a TBitmap",
        "0 6 file", "0 6 URL", "Effect nil / Invalid effect / Load failed / Unknown / No error", ""}},
      {"tsttrctwo",
       {"0.3 0.3000000119209", "1 0", "0 1 tsttrctwo_randomseed#", "0 2 tsttrctwo_randomseed", "0 4 tsttrctwo#",
        "0 5 tsttrctwo#", "0 7 nil", "0 3 Cannot assign a TTestWindow to a TBitmap", "0 6 file", "0 6 URL",
        "Effect nil / Invalid / Load failed / Unknown / No error", ""}},
  };
  for (const auto& [prefix, lines] : expected) {
    QString source = program;
    source.replace(QStringLiteral("P_"), QLatin1String(prefix) + QLatin1Char('_'));
    source.replace(QStringLiteral("P#"), QLatin1String(prefix) + QLatin1Char('#'));
    EXPECT_EQ(Run(source), lines) << prefix;
    FreeAllForms();
  }
}

TEST_F(TransitionFrame, RegistryHoldsItsTransitionsUntilFreedOrTheirParentGoes) {
  Run(QStringLiteral(R"(w# = tstwin#(120, 100)
c# = tst#(w#, 10, 10, 40, 40)
a# = tsttrctwo#(c#)
b# = tsttrctwo#(c#)
k# = tsttrczero#(c#)
d# = pointer#(0)
FUNCTION FreeA()
  PRINTLN tsttrctwo_free(a#); " "; tsttrctwo_progress(a#); " "; tsttrctwo_error(); " "; tsttrctwo_errormsg$(); " "; tsttrctwo_progress(b#)
ENDFUNCTION
FUNCTION FreeParent()
  PRINTLN tst_free(c#); " "; tsttrctwo_enabled(b#); " "; tsttrctwo_error()
ENDFUNCTION
FUNCTION Another()
  d# = tsttrctwo#(w#)
ENDFUNCTION
)"));
  TGuiObject* a = Object("a");
  TGuiObject* b = Object("b");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(Gc.Contains(a));
  EXPECT_EQ(Gc.GetTag(a), QString::number(Global("a")));
  EXPECT_EQ(Gc.GetTag(b), QString::number(Global("b")));
  EXPECT_FALSE(Gc.Contains(Object("k"))) << "only families that say so are in the registry";
  MarkSeen();
  CallUser(QStringLiteral("freea@"));
  EXPECT_EQ(Printed(), QStringList({"1 0 2 tsttrctwo_progress 0.3"}));
  EXPECT_EQ(Gc.Count(), 1);
  CallUser(QStringLiteral("freeparent@"));
  EXPECT_EQ(Printed().value(0).section(QLatin1Char(' '), 1), QStringLiteral("0 2"));
  EXPECT_EQ(Gc.Count(), 0) << "a transition freed with its parent leaves the registry";
  CallUser(QStringLiteral("another@"));
  const THandle d = Global("d");
  ASSERT_TRUE(THandleTable::IsLive(d));
  Gc.CollectAll();
  EXPECT_FALSE(THandleTable::IsLive(d)) << "a new registry frees what the old one held";
  EXPECT_EQ(WindowList().size(), 1) << "and nothing else";
}

TEST_F(TransitionFrame, SwirlTransitionsAreHeldByTheRegistryToo) {
  Run(QStringLiteral(R"(w# = tstwin#(120, 100)
c# = tst#(w#, 10, 10, 40, 40)
s# = swirltrans#(c#)
t# = swirltrans#(w#)
b# = bloodtrans#(c#)
)"));
  ASSERT_TRUE(Object("s") && Object("t"));
  EXPECT_EQ(Gc.GetTag(Object("s")), QString::number(Global("s")));
  EXPECT_EQ(Gc.GetTag(Object("t")), QString::number(Global("t")));
  EXPECT_FALSE(Gc.Contains(Object("b")));
  // A new run's registry frees them; the other transition stays with its
  // parent until the windows go.
  const THandle s = Global("s"), t = Global("t"), b = Global("b");
  Gc.CollectAll();
  EXPECT_FALSE(THandleTable::IsLive(s));
  EXPECT_FALSE(THandleTable::IsLive(t));
  EXPECT_TRUE(THandleTable::IsLive(b));
}

// ---- drawn on a control

class TransitionDrawing : public guitest::TGuiFixture {
protected:
  QImage Shot() {
    QWidget* w = WindowList().first()->Widget();
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  }
  QString SavedPicture(const QImage& img, const char* name) {
    const QString path = FDir.filePath(QLatin1String(name));
    EXPECT_TRUE(img.save(path));
    return path;
  }
  QTemporaryDir FDir;
};

TEST_F(TransitionDrawing, FadeStretchesItsTargetOverTheControl) {
  // Left half red, right half blue, stretched from 2 x 1 to 40 x 40.
  QImage target = Filled(2, 1, kRed);
  target.setPixel(1, 0, kBlue);
  const QString path = SavedPicture(target, "target.png");
  Run(QStringLiteral("w# = tstwin#(120, 100)\nc# = tst#(w#, 10, 10, 40, 40)\nf# = fadetrans#(c#)\n"
                     "x# = fadetrans_loadtarget#(f#, \"%1\")\n"
                     "FUNCTION At(p)\n  x# = fadetrans_progress#(f#, p)\nENDFUNCTION\n")
          .arg(path));
  ShowWindows();
  const QImage start = Shot();
  EXPECT_EQ(start.pixel(30, 30), 0xFF3060C0u) << "progress 0 is the control's own picture";
  CallUser(QStringLiteral("at@n"), {TAsmData::Number(1)});
  const QImage end = Shot();
  EXPECT_EQ(end.pixel(12, 30), kRed);
  EXPECT_EQ(end.pixel(47, 30), kBlue);
  EXPECT_EQ(end.pixel(60, 30), start.pixel(60, 30));
  // Half way over the red half: (0x30 + 0xFF) / 2, 0x60 / 2, 0xC0 / 2.
  CallUser(QStringLiteral("at@n"), {TAsmData::Number(0.5)});
  EXPECT_EQ(Shot().pixel(12, 30), qRgb(152, 48, 96));
}

TEST_F(TransitionDrawing, BlindsDrawnOnAControlAndGoneWithTheirEffect) {
  Run(QStringLiteral(R"(w# = tstwin#(120, 100)
c# = tst#(w#, 10, 10, 40, 40)
x# = tst_color#(c#, "white")
b# = blindtrans#(c#)
x# = blindtrans_numblinds#(b#, 2)
x# = blindtrans_progress#(b#, 0.5)
FUNCTION Drop()
  PRINTLN blindtrans_free(b#)
ENDFUNCTION
)"));
  ShowWindows();
  // The empty target is transparent: the window shows through the top half
  // of each blind of 20 rows.
  const QImage blinds = Shot();
  const QRgb ground = blinds.pixel(5, 5);
  EXPECT_EQ(blinds.pixel(30, 12), ground);
  EXPECT_EQ(blinds.pixel(30, 25), kWhite);
  EXPECT_EQ(blinds.pixel(30, 32), ground);
  EXPECT_EQ(blinds.pixel(30, 45), kWhite);
  CallUser(QStringLiteral("drop@"));
  EXPECT_EQ(Shot().pixel(30, 12), kWhite);
}

}  // namespace
