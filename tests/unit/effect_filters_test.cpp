// The filters of the bevel, inner glow, reflection, distortion, blur and
// transform effects on small pictures with pixels worked out by hand, and
// the effect stack drawing the ones that reach outside their parent.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"
#include "tests/unit/gui_harness.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr QRgb kNone = 0, kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

using TValues = std::vector<std::pair<const char*, double>>;

// A family registered by the host, found by its prefix.
const TEffectUnit& Unit(const char* prefix) {
  static const bool registered = [] {
    static TFunctionTable table;
    RegisterAllLibraries(table, nullptr, nullptr);
    return true;
  }();
  (void)registered;
  for (const TEffectUnit* u : EffectUnits())
    if (qstrcmp(u->Def.Prefix, prefix) == 0) return *u;
  ADD_FAILURE() << "no family " << prefix;
  return *EffectUnits().first();
}

// A parent that fills the whole picture.
TEffectContext Whole(const QImage& img) {
  TEffectContext where;
  where.Size = img.size();
  return where;
}

// The family's filter with a new effect's values, some changed by the
// class's parameter name, each kept as the class keeps it.
TEffectValues Values(const TEffectUnit& u, const TValues& changes) {
  TEffectValues v = u.CreationValues();
  for (const auto& [name, value] : changes) {
    int i = 0;
    while (i < u.Def.Params.size() && qstrcmp(u.Def.Params[i].Name, name) != 0) ++i;
    if (i == u.Def.Params.size()) {
      ADD_FAILURE() << u.Def.Prefix << " has no parameter " << name;
      continue;
    }
    v[i] = u.Kept(i, value);
  }
  return v;
}
QImage Apply(const char* prefix, const QImage& img, const TValues& changes, const TEffectContext& where) {
  const TEffectUnit& u = Unit(prefix);
  return u.Def.Filter(img, Values(u, changes), where);
}
QImage Apply(const char* prefix, const QImage& img, const TValues& changes = {}) {
  return Apply(prefix, img, changes, Whole(img));
}

QImage Fill(int w, int h, QRgb c) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(c);
  return img;
}
QImage With(QImage img, std::initializer_list<std::tuple<int, int, QRgb>> dots) {
  for (const auto& [x, y, c] : dots) img.setPixel(x, y, c);
  return img;
}
QImage Dots(int w, int h, std::initializer_list<std::tuple<int, int, QRgb>> dots) { return With(Fill(w, h, 0), dots); }
// Opaque grey whose level rises by `step` a column.
QImage Ramp(int w, int h, int step) {
  QImage img = Fill(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgba(x * step, x * step, x * step, 255));
  return img;
}
QRgb Grey(int v, int a = 255) { return qRgba(v, v, v, a); }

struct TPixel {
  int X, Y;
  QRgb Want;
};
void ExpectPixels(const QImage& got, std::initializer_list<TPixel> want, const char* what) {
  for (const TPixel& p : want) EXPECT_EQ(got.pixel(p.X, p.Y), p.Want) << what << " at " << p.X << "," << p.Y;
}
// A grey level within one of the expected (rounding of values kept in
// single precision).
void ExpectLevel(const QImage& got, int x, int y, int want, const char* what) {
  EXPECT_NEAR(qRed(got.pixel(x, y)), want, 1) << what << " at " << x << "," << y;
}

// The box passes work on four rows at once and on the rest one by one, and
// the sampler reads the picture's inside and edges by different roads:
// each must give what the plain definition gives.
TEST(EffectFilters, PassesAndSamplingAgreeWithTheirDefinitions) {
  QImage img = Fill(11, 7, 0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x) {
      const int a = (x * 53 + y * 31) % 256;
      img.setPixel(x, y, qRgba(a * x / 11, a * y / 7, a / 3, a));
    }
  const QImage h = pix::BoxPassH(img, 2);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x) {
      int sum[4] = {};
      for (int i = x - 2; i <= x + 2; ++i)
        if (i >= 0 && i < 11) {
          const QRgb p = img.pixel(i, y);
          sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p), sum[3] += qAlpha(p);
        }
      const auto mean = [](int s) { return int(std::lround(s / 5.0)); };
      ASSERT_EQ(h.pixel(x, y), qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3]))) << x << "," << y;
    }
  // A quarter pixel right and down: 9/16, 3/16, 3/16, 1/16 of four pixels,
  // the ones outside the picture transparent, or the nearest edge pixel.
  for (const pix::TOutside outside : {pix::TOutside::Transparent, pix::TOutside::Edge}) {
    const QImage moved = pix::Remap(
        img,
        [](int y, QPointF* p) {
          for (int x = 0; x < 11; ++x) p[x] = QPointF(x + 0.75, y + 0.75);
        },
        1, outside);
    const bool edge = outside == pix::TOutside::Edge;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 11; ++x) {
        const auto at = [&](int px, int py, int (*ch)(QRgb)) {
          if (edge) return ch(img.pixel(std::min(px, 10), std::min(py, 6)));
          return px < 11 && py < 7 ? ch(img.pixel(px, py)) : 0;
        };
        const auto mix = [&](int (*ch)(QRgb)) {
          return (at(x, y, ch) * 9 + at(x + 1, y, ch) * 3 + at(x, y + 1, ch) * 3 + at(x + 1, y + 1, ch) + 8) / 16;
        };
        ASSERT_EQ(moved.pixel(x, y), qRgba(mix(qRed), mix(qGreen), mix(qBlue), mix(qAlpha)))
            << x << "," << y << (edge ? " edge" : " transparent");
      }
  }
}

// Every family left at values that change nothing gives the picture back,
// also with the parent inside a padded picture.
TEST(EffectFilters, IdentityValuesLeaveThePictureAlone) {
  QImage img = Fill(14, 12, 0);
  for (int y = 1; y < 11; ++y)
    for (int x = 1; x < 13; ++x) {
      const int a = 80 + (x * 37 + y * 11) % 176;
      img.setPixel(x, y, qRgba(a * x / 14, a * y / 12, a / 2, a));
    }
  TEffectContext padded;
  padded.Origin = QPoint(1, 1);
  padded.Size = QSizeF(12, 10);
  const std::vector<std::pair<const char*, TValues>> identities = {
      {"bevel", {{"Size", 0}}},
      {"innerglow", {{"Opacity", 0}}},
      {"reflection", {{"Opacity", 0}}},
      {"magnify", {{"Magnification", 1}}},
      {"smag", {{"Magnification", 1}}},
      {"pinch", {{"Strength", 0}}},
      {"ripple", {{"Amplitude", 0}}},
      {"swirl", {{"SpiralStrength", 0}}},
      {"bswirl", {{"Strength", 0}}},
      {"bswirl", {{"Bands", 0}}},
      {"wrap", {}},
      {"boxblur", {{"BlurAmount", 0}}},
      {"gaussblur", {{"BlurAmount", 0}}},
      {"radblur", {{"BlurAmount", 0}}},
      {"affine", {}},
      {"crop", {{"RightBottom.X", 12}, {"RightBottom.Y", 10}}},
      {"persp", {{"TopRight.X", 12}, {"BottomRight.X", 12}, {"BottomRight.Y", 10}, {"BottomLeft.Y", 10}}},
  };
  for (const auto& [prefix, values] : identities) {
    EXPECT_EQ(Apply(prefix, img, values, padded), img) << prefix;
    EXPECT_EQ(Apply(prefix, img.copy(1, 1, 12, 10), values), img.copy(1, 1, 12, 10)) << prefix;
  }
}

// ---- bevel, inner glow, reflection

TEST(EffectFilters, BevelLightsTheEdgesFacingTheLight) {
  // A grey square; size 1 spreads the alpha by a box of 1, so a straight
  // edge has a slope of 170 over the two pixels across it: a facet turned
  // 45 degrees from the light is lit by cos 45 * 0.75 = 0.53.
  QImage square = Fill(7, 7, 0);
  for (int y = 1; y < 6; ++y)
    for (int x = 1; x < 6; ++x) square.setPixel(x, y, Grey(128));
  const QImage lit = Apply("bevel", square);
  ExpectPixels(lit,
               {{1, 3, Grey(195)},    // 128 + 127 * 0.53, left edge toward the light
                {5, 3, Grey(60)},     // 128 * (1 - 0.53), right edge away from it
                {3, 1, Grey(195)},    // the top likewise
                {3, 3, Grey(128)},    // flat
                {1, 1, Grey(218)},    // the corner: slopes 113 both ways, 0.94 * 0.75
                {0, 0, kNone}},       // around it stays clear
               "bevel 45");
  ExpectPixels(Apply("bevel", square, {{"Direction", 225}}), {{1, 3, Grey(60)}, {5, 3, Grey(195)}}, "bevel 225");
}

TEST(EffectFilters, InnerGlowTintsFromTheEdgesInward) {
  // Softness 1 is a deviation of 1.5 pixels: three boxes of radius 1. The
  // clear outside spreads 94 into the edge pixel (255 * 10 / 27 with the
  // passes' rounding), doubled to 188: red over blue by 188 / 255.
  const QImage blue = Fill(9, 9, kBlue);
  const QImage glow = Apply("innerglow", blue, {{"GlowColor", kRed}, {"Softness", 1}, {"Opacity", 1}});
  ExpectPixels(glow, {{0, 4, qRgba(188, 0, 67, 255)}, {4, 0, qRgba(188, 0, 67, 255)}, {4, 4, kBlue}}, "inner glow");
  // The glow keeps every alpha: half-transparent pixels take it at half.
  const QImage half = Apply("innerglow", Fill(3, 3, qRgba(0, 0, 0, 128)), {{"GlowColor", kRed}, {"Softness", 0}});
  EXPECT_EQ(qAlpha(half.pixel(1, 1)), 128);
  EXPECT_EQ(qRed(half.pixel(1, 1)), 115);  // 254 / 255 * 0.9 * 128 = 114.75
}

TEST(EffectFilters, ReflectionMirrorsTheBottomBelowTheParent) {
  // A 4x4 parent in a picture padded below it: its bottom half, mirrored,
  // fades from 0.5 at the first row (at the middle of a row: 0.375) down.
  QImage img = Fill(4, 9, 0);
  for (int x = 0; x < 4; ++x) {
    img.setPixel(x, 2, kRed);
    img.setPixel(x, 3, kWhite);
  }
  TEffectContext where;
  where.Size = QSizeF(4, 4);
  ExpectPixels(Apply("reflection", img, {}, where),
               {{1, 3, kWhite}, {1, 4, Grey(96, 96)}, {1, 5, qRgba(32, 0, 0, 32)}, {1, 6, kNone}}, "reflection");
  ExpectPixels(Apply("reflection", img, {{"Offset", 1}}, where), {{1, 4, kNone}, {1, 5, Grey(96, 96)}},
               "reflection offset 1");
  ExpectPixels(Apply("reflection", img, {{"Length", 1}, {"Opacity", 1}}, where),
               {{1, 4, Grey(223, 223)}, {1, 5, qRgba(159, 0, 0, 159)}, {1, 7, kNone}}, "reflection length 1");
}

// ---- magnify, smooth magnify, pinch (9x9 or 21x21, centre in the middle
// pixel, aspect 1: one unit of distance is the picture's height)

TEST(EffectFilters, MagnifyingAndPinching) {
  const QImage dots = Dots(9, 9, {{5, 4, kWhite}, {8, 4, kWhite}});
  // Twice as large about the centre: pixel 6 shows pixel 5, pixel 5 the
  // middle between 4 and 5.
  ExpectPixels(Apply("magnify", dots, {{"AspectRatio", 1}}), {{6, 4, kWhite}, {5, 4, Grey(128, 128)}, {4, 4, kNone}},
               "magnify");
  // A radius of 0.2 (1.8 pixels): the dot at 8 is outside it.
  ExpectPixels(Apply("magnify", dots, {{"AspectRatio", 1}, {"Radius", 0.2}}),
               {{5, 4, Grey(128, 128)}, {6, 4, kNone}, {8, 4, kWhite}}, "magnify radius 0.2");
  // Smooth: magnified inside 0.15, untouched beyond 0.3; pixel 6 (0.22)
  // shows the point 1.47 from the centre: smoothstep(0.48) = 0.47 of the
  // way from magnification 2 back to 1.
  const QImage smooth = Apply("smag", dots, {{"InnerRadius", 0.15}, {"OuterRadius", 0.3}});
  ExpectPixels(smooth, {{5, 4, Grey(128, 128)}, {8, 4, kWhite}}, "smag");
  ExpectLevel(smooth, 6, 4, 134, "smag rim");
  // A pinch of strength 1 over the whole picture: pixel 15 (t = 5/21)
  // shows t^(1/1.76) = 0.443, the point 19.8 of a ramp of 12 a column.
  const QImage ramp = Ramp(21, 21, 12);
  const QImage pinched = Apply("pinch", ramp, {{"Radius", 1}, {"Strength", 1}});
  ExpectLevel(pinched, 15, 10, 232, "pinch");
  EXPECT_EQ(pinched.pixel(10, 10), ramp.pixel(10, 10));
  // However strong, the pinch never folds: inside a radius of 0.4 the ramp
  // still rises, and beyond it nothing moves.
  const QImage strong = Apply("pinch", ramp, {{"Radius", 0.4}, {"Strength", 20}});
  for (int x = 11; x < 21; ++x) EXPECT_GE(qRed(strong.pixel(x, 10)), qRed(strong.pixel(x - 1, 10))) << "folds at " << x;
  EXPECT_EQ(strong.pixel(20, 10), ramp.pixel(20, 10));
}

// ---- ripple, swirl, banded swirl, wave, wrap

TEST(EffectFilters, RipplesAndSwirls) {
  // The swirl twists within the circle that fits the parent (radius 10.5
  // pixels here), by strength (1 - d / radius)^2: a point 5 pixels from the
  // centre turns a quarter at strength pi/2 (21/11)^2. Right of the centre
  // shows below it, below shows left of it; the centre and the corners
  // stay.
  const QImage marks = Dots(21, 21, {{10, 15, kRed}, {5, 10, kGreen}, {10, 10, kBlue}, {0, 0, kWhite}});
  const QImage swirled = Apply("swirl", marks, {{"SpiralStrength", kPi / 2 * (21.0 / 11) * (21.0 / 11)}});
  ExpectPixels(swirled, {{15, 10, kRed}, {10, 15, kGreen}, {10, 10, kBlue}, {0, 0, kWhite}}, "swirl");
  // Banded: 1.05 bands turn by strength (1 - t^2)^2 sin(pi 1.05 t), t the
  // distance over the radius: a quarter turn at 5 pixels (t = 10/21), none
  // beyond the radius (the corner).
  const double band = (1 - 100.0 / 441) * (1 - 100.0 / 441);
  const QImage banded = Apply("bswirl", With(marks, {{20, 20, kWhite}}), {{"Bands", 1.05}, {"Strength", kPi / 2 / band}});
  ExpectPixels(banded, {{15, 10, kRed}, {10, 15, kGreen}, {20, 20, kWhite}}, "bswirl");
  // A ripple of frequency 0 and phase pi/2 pushes out by a tenth of the
  // amplitude times (1 - d)^2: pixel 15 shows the ramp at 16.72.
  const QImage ramp = Ramp(21, 21, 12);
  ExpectLevel(Apply("ripple", ramp, {{"Amplitude", 1}, {"Frequency", 0}, {"Phase", kPi / 2}, {"AspectRatio", 1}}),
              15, 10, 195, "ripple");
  // The waves die away at distance 1: a parent 21 high in the middle of a
  // wider picture keeps its far ends, and its centre.
  TEffectContext middle;
  middle.Origin = QPoint(15, 0);
  middle.Size = QSizeF(21, 21);
  const QImage wide = Ramp(51, 21, 5);
  const QImage rippled = Apply("ripple", wide, {{"AspectRatio", 1}}, middle);
  ExpectPixels(rippled, {{0, 10, Grey(0)}, {50, 10, Grey(250)}, {25, 10, Grey(125)}}, "ripple far and centre");
  EXPECT_NE(rippled.pixel(28, 10), wide.pixel(28, 10));
}

TEST(EffectFilters, WavesAndWraps) {
  // Wave size 32: rows swing 4 pixels along a wave 32 rows long. The time
  // puts the crest on row 0; row 8 is a quarter wave on, row 16 a trough.
  const QImage ramp = Ramp(24, 17, 10);
  const QImage wave = Apply("wave", ramp, {{"WaveSize", 32}, {"Time", kPi / 2 - kPi / 32}});
  // Pixel 2 of row 0 would show -2: the edge pixel repeats.
  ExpectPixels(wave, {{10, 0, Grey(60)}, {2, 0, Grey(0)}, {10, 8, Grey(100)}, {10, 16, Grey(140)}}, "wave");
  // The left curve at the middle: each row squeezed into the right half,
  // two pixels into one.
  QImage pairs = Fill(8, 2, 0);
  const QRgb colours[4] = {kRed, kGreen, kBlue, kWhite};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) pairs.setPixel(x, y, colours[x / 2]);
  const QImage wrapped = Apply(
      "wrap", pairs, {{"LeftStart", 0.5}, {"LeftControl1", 0.5}, {"LeftControl2", 0.5}, {"LeftEnd", 0.5}});
  ExpectPixels(wrapped, {{3, 0, kNone}, {4, 0, kRed}, {5, 0, kGreen}, {6, 1, kBlue}, {7, 1, kWhite}}, "wrap");
}

// A picture no user would pick: a distortion that leaves holes in an opaque
// picture or throws its corners about. Wherever a sample falls outside the
// picture it takes the nearest edge pixel; the swirls twist only inside the
// circle (or ellipse) that fits the parent, so the corners stay.
TEST(EffectFilters, DistortionsKeepAnOpaquePictureWhole) {
  QImage img = Fill(48, 30, 0);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 48; ++x) img.setPixel(x, y, qRgba(x * 5, y * 8, (x / 4 + y / 4) % 2 ? 255 : 40, 255));
  struct TCase {
    const char* Prefix;
    TValues Values;
    bool KeepsCorners = false;  // a swirl about the middle
  };
  const TCase cases[] = {
      {"swirl", {{"SpiralStrength", 4}}, true},
      {"swirl", {{"SpiralStrength", -10}}, true},
      {"swirl", {{"SpiralStrength", 10}, {"Center.X", 0.2}, {"Center.Y", 0.7}}},
      {"bswirl", {}, true},
      {"bswirl", {{"Strength", 70}, {"Bands", 20}}, true},
      {"bswirl", {{"Strength", -5}, {"AspectRatio", 0.5}, {"Center.X", 0}, {"Center.Y", 0}}},
      {"pinch", {}},
      {"pinch", {{"Radius", 1}, {"Strength", 20}}},
      {"magnify", {}},
      {"magnify", {{"Magnification", 5}, {"Radius", 0.3}, {"Center.X", 0}, {"Center.Y", 1}}},
      {"smag", {{"Magnification", 5}, {"InnerRadius", 0.3}, {"OuterRadius", 0.6}, {"Center.X", 1}, {"Center.Y", 1}}},
      {"ripple", {}},
      {"ripple", {{"Amplitude", 1}, {"Frequency", 100}}},
      {"ripple", {{"Amplitude", 1}, {"Frequency", 5}, {"Phase", 20}, {"Center.X", 0}, {"Center.Y", 0}}},
      {"wave", {}},
      {"wave", {{"WaveSize", 256}, {"Time", 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Prefix << " " << (c.Values.empty() ? "new" : c.Values.front().first) << " "
                                      << (c.Values.empty() ? 0.0 : c.Values.front().second));
    const QImage out = Apply(c.Prefix, img, c.Values);
    int holes = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 48; ++x) holes += qAlpha(out.pixel(x, y)) != 255;
    EXPECT_EQ(holes, 0);
    if (c.KeepsCorners) {
      for (const QPoint corner : {QPoint(0, 0), QPoint(1, 1), QPoint(47, 0), QPoint(0, 29), QPoint(46, 28)})
        EXPECT_EQ(out.pixel(corner), img.pixel(corner)) << "moves the corner " << corner.x() << "," << corner.y();
    }
  }
}

// ---- box, directional, Gaussian and radial blur

TEST(EffectFilters, Blurs) {
  // Amount 0.1 is a box of radius 1: a constant picture stays constant
  // inside and fades at its edges (2/3, then 2/3 of that at a corner).
  const QImage flat = Fill(9, 9, qRgba(90, 60, 30, 255));
  ExpectPixels(Apply("boxblur", flat),
               {{4, 4, qRgba(90, 60, 30, 255)}, {0, 4, qRgba(60, 40, 20, 170)}, {0, 0, qRgba(40, 27, 13, 113)}},
               "box blur");
  // A dot spreads over 3x3 as 255 / 3 / 3.
  const QImage dot = Dots(9, 9, {{4, 4, kWhite}});
  ExpectPixels(Apply("boxblur", dot), {{3, 3, Grey(28, 28)}, {5, 4, Grey(28, 28)}, {2, 4, kNone}}, "box blur dot");
  // A deviation of one pixel is two boxes of radius 1 each way: 1 2 3 2 1
  // ninths along a row (85, then 57 and 28 beside it), the same down.
  ExpectPixels(Apply("gaussblur", dot),
               {{4, 4, Grey(28, 28)}, {3, 3, Grey(13, 13)}, {2, 4, Grey(9, 9)}, {1, 4, kNone}}, "gaussian dot");
  // Directional: one round of two taps half a pixel either way along the
  // angle, 1/4, 1/2, 1/4.
  const QImage small = Dots(5, 5, {{2, 2, kWhite}});
  ExpectPixels(Apply("dirblur", small),
               {{1, 2, Grey(64, 64)}, {2, 2, Grey(128, 128)}, {3, 2, Grey(64, 64)}, {2, 1, kNone}}, "dirblur 0");
  ExpectPixels(Apply("dirblur", small, {{"Angle", 90}}),
               {{2, 1, Grey(64, 64)}, {2, 2, Grey(128, 128)}, {2, 3, Grey(64, 64)}, {1, 2, kNone}}, "dirblur 90");
  // The blur's softness: at 0.4 (a new blur) a dark line two pixels wide on
  // white stays nearly black, at 1 it is clearly softened but still plainly
  // there, at 3 it has all but gone; each blurs more than the one before.
  QImage paper = Fill(41, 81, kWhite);
  for (int y = 0; y < 81; ++y)
    for (int x = 19; x < 21; ++x) paper.setPixel(x, y, 0xFF000000u);
  int previous = -1;
  for (const auto& [softness, lo, hi] : {std::tuple{0.4, 0, 100}, std::tuple{1.0, 100, 180}, std::tuple{3.0, 200, 250}}) {
    const int level = qRed(Apply("blur", paper, {{"Softness", softness}}).pixel(19, 40));
    EXPECT_GE(level, lo) << "softness " << softness;
    EXPECT_LE(level, hi) << "softness " << softness;
    EXPECT_GT(level, previous) << "softness " << softness;
    previous = level;
  }

  // Radial: along rays, so a line through the centre stays a line where
  // the zoom keeps within it (the rows beside it see it only through the
  // sampling's half pixel); a dot smears along its ray.
  QImage line = Fill(21, 21, 0);
  for (int x = 3; x < 18; ++x) line.setPixel(x, 10, kWhite);
  const QImage zoomed = Apply("radblur", line);
  for (int x = 6; x < 15; ++x) {
    EXPECT_EQ(zoomed.pixel(x, 10), kWhite) << x;
    EXPECT_LT(qAlpha(zoomed.pixel(x, 9)), 16) << x;
    EXPECT_EQ(zoomed.pixel(x, 8), kNone) << x;
  }
  // A dot on a diagonal ray, 18 pixels out, smears a tenth of that along
  // the ray either way; across it only the sampling's half pixel reaches.
  const QImage far = Apply("radblur", Dots(41, 41, {{33, 8, kWhite}}));
  EXPECT_LT(qAlpha(far.pixel(33, 8)), 128);
  for (const auto& [along, across] : {std::pair{QPoint(34, 7), QPoint(34, 9)}, std::pair{QPoint(32, 9), QPoint(32, 7)}})
    EXPECT_GT(qAlpha(far.pixel(along)), 3 * qAlpha(far.pixel(across))) << along.x() << "," << along.y();
}

// ---- affine, crop, perspective

TEST(EffectFilters, Transforms) {
  // 11x11, centre on pixel 5: a mark 3 right of it.
  const QImage mark = Dots(11, 11, {{8, 5, kWhite}});
  ExpectPixels(Apply("affine", mark, {{"Rotation", 90}}), {{5, 8, kWhite}, {8, 5, kNone}}, "rotation 90");
  ExpectPixels(Apply("affine", mark, {{"Rotation", 180}}), {{2, 5, kWhite}}, "rotation 180");
  ExpectPixels(Apply("affine", mark, {{"Rotation", -90}}), {{5, 2, kWhite}}, "rotation -90");
  // Twice as large: pixel 6 becomes 7, and half of it reaches 6.
  ExpectPixels(Apply("affine", Dots(11, 11, {{6, 5, kWhite}}), {{"Scale", 2}}),
               {{7, 5, kWhite}, {6, 5, Grey(128, 128)}}, "scale 2");
  // About a centre at the top left corner's pixel.
  ExpectPixels(Apply("affine", Dots(11, 11, {{3, 0, kWhite}}), {{"Center.X", 0.5 / 11}, {"Center.Y", 0.5 / 11}, {"Rotation", 90}}),
               {{0, 3, kWhite}}, "rotation about a corner");

  // Crop keeps [1, 4) x [2, 5) of the parent, where it is.
  const QImage full = Fill(6, 6, kGreen);
  ExpectPixels(Apply("crop", full, {{"LeftTop.X", 1}, {"LeftTop.Y", 2}, {"RightBottom.X", 4}, {"RightBottom.Y", 5}}),
               {{1, 2, kGreen}, {3, 4, kGreen}, {0, 2, kNone}, {4, 4, kNone}, {1, 1, kNone}, {1, 5, kNone}}, "crop");
  TEffectContext inner;
  inner.Origin = QPoint(2, 1);
  inner.Size = QSizeF(3, 3);
  ExpectPixels(Apply("crop", full, {{"RightBottom.X", 2}, {"RightBottom.Y", 2}}, inner),
               {{2, 1, kGreen}, {3, 2, kGreen}, {1, 1, kNone}, {4, 1, kNone}, {2, 3, kNone}}, "crop in a padded picture");
  EXPECT_EQ(Apply("crop", full, {{"LeftTop.X", 4}, {"RightBottom.X", 1}}), Fill(6, 6, 0));

  // Perspective onto half the square: each pixel shows a 2x2 block.
  QImage halves = Fill(8, 8, kBlue);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) halves.setPixel(x, y, kRed);
  const TValues half = {{"TopRight.X", 4}, {"BottomRight.X", 4}, {"BottomRight.Y", 4}, {"BottomLeft.Y", 4}};
  ExpectPixels(Apply("persp", halves, half), {{1, 0, kRed}, {2, 3, kBlue}, {4, 0, kNone}, {0, 4, kNone}}, "persp half");
  // A keystone: narrower at the bottom.
  const QImage key = Apply("persp", Fill(10, 10, kGreen),
                           {{"TopRight.X", 10}, {"BottomRight.X", 8}, {"BottomRight.Y", 10}, {"BottomLeft.X", 2},
                            {"BottomLeft.Y", 10}});
  ExpectPixels(key, {{5, 2, kGreen}, {5, 8, kGreen}, {1, 1, kGreen}, {0, 9, kNone}, {9, 9, kNone}}, "keystone");
  // Corners on one line draw nothing.
  EXPECT_EQ(Apply("persp", halves, {{"TopRight.X", 4}, {"BottomRight.X", 8}, {"BottomRight.Y", 0}, {"BottomLeft.Y", 0}}),
            Fill(8, 8, 0));
}

// A family that says what its result needs (its reach) gives the same
// pixels from a picture cut as the effect stack cuts it: within its padding
// of the cut edges for a near effect, everywhere for a map of the object.
TEST(EffectFilters, ReachesHoldOnACutPicture) {
  QImage big = Fill(120, 100, 0);
  for (int y = 30; y < 70; ++y)
    for (int x = 40; x < 80; ++x) {
      const int a = 60 + (x * 37 + y * 11) % 196;
      big.setPixel(x, y, qRgba(a * (x - 40) / 40, a * (y - 30) / 40, a / 2, a));
    }
  TEffectContext where;
  where.Origin = QPoint(40, 30);
  where.Size = QSizeF(40, 40);
  // Values beyond the new effect's that move the picture far or twist it.
  const std::vector<std::pair<const char*, TValues>> more = {
      {"persp", {{"TopRight.X", 1e9}, {"BottomLeft.Y", 20}}},
      {"persp", {{"TopLeft.X", 30}, {"BottomRight.Y", 9}}},
      {"affine", {{"Scale", 3}, {"Rotation", 30}, {"Center.X", 0.2}}},
      {"reflection", {{"Length", 1}, {"Offset", 3}}},
      {"shadow", {{"Distance", 12}, {"Softness", 0.5}}},
      {"crop", {{"LeftTop.X", 5}, {"RightBottom.X", 30}}},
  };
  Unit("persp");  // every family's unit exists from here
  int tried = 0;
  for (const TEffectUnit* u : EffectUnits()) {
    if (!u->Def.Filter || u->Def.Reach == TEffectReach::Whole) continue;
    std::vector<TValues> variants{{}};
    for (const auto& [prefix, values] : more)
      if (qstrcmp(prefix, u->Def.Prefix) == 0) variants.push_back(values);
    for (const TValues& values : variants) {
      const QImage full = Apply(u->Def.Prefix, big, values, where);
      // A near effect cut through its object on the left and top; a map
      // keeps the object whole.
      const bool near = u->Def.Reach == TEffectReach::Near;
      const QRect cut = near ? QRect(52, 41, 68, 59) : QRect(31, 26, 80, 62);
      TEffectContext moved = where;
      moved.Origin -= cut.topLeft();
      const QImage part = Apply(u->Def.Prefix, big.copy(cut), values, moved);
      const int keep = near && u->Def.Padding ? u->Def.Padding(Values(*u, values)) : 0;
      for (int y = cut.top() + keep; y <= cut.bottom(); ++y)
        for (int x = cut.left() + keep; x <= cut.right(); ++x)
          ASSERT_EQ(part.pixel(x - cut.left(), y - cut.top()), full.pixel(x, y))
              << u->Def.Prefix << " variant " << values.size() << " at " << x << "," << y;
      ++tried;
    }
  }
  EXPECT_GE(tried, 20);
}

// ---- the stack: effects that reach outside their parent

// The size of the last picture a probe was handed.
QSize gHanded;

// Two families that change nothing but note the size of their picture:
// "tstsize" needs nothing around a pixel; "tstwhole" needs the whole
// picture, so the stack cuts nothing that may show.
void RegisterProbes(TFunctionTable& table) {
  const auto note = [](const QImage& picture, const TEffectValues&, const TEffectContext&) {
    gHanded = picture.size();
    return picture;
  };
  static const TEffectUnit size({
      .Prefix = "tstsize",
      .ClassName = "TTestSizeEffect",
      .Filter = note,
      .Reach = TEffectReach::Near,
  });
  static const TEffectUnit whole({.Prefix = "tstwhole", .ClassName = "TTestWholeEffect", .Filter = note});
  size.Register(table);
  whole.Register(table);
}

class ReachingEffects : public guitest::TGuiFixture {
protected:
  ReachingEffects() { RegisterProbes(Engine.Functions()); }
  QImage Shot() {
    return WindowList().first()->Widget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  }
};

TEST_F(ReachingEffects, AFarCornerFiltersOnlyWhatTheWindowShows) {
  // Pulled to 65535, the top right corner stretches the top edge across the
  // window; the padding it asks for is thousands of pixels on every side.
  Run(QStringLiteral("w# = tstwin#(200, 150)\nc# = tst#(w#, 20, 20, 60, 30)\nx# = tst_color#(c#, \"black\")\n"
                     "p# = persp#(c#)\nx# = persp_toprightx#(p#, 1e308)\nx# = persp_bottomrightx#(p#, 60)\n"
                     "x# = persp_bottomrighty#(p#, 30)\nx# = persp_bottomlefty#(p#, 30)\ns# = tstsize#(c#)\n"));
  ShowWindows();
  const QImage shot = Shot();
  EXPECT_LE(gHanded.width(), 200);
  EXPECT_LE(gHanded.height(), 150);
  // The whole control shows a sliver of its top edge, magnified a
  // thousandfold: dark down to the bottom edge, black at the far side.
  EXPECT_LT(qGray(shot.pixel(25, 48)), 128) << "the control's bottom edge, where it was";
  EXPECT_EQ(shot.pixel(190, 48), 0xFF000000u) << "drawn to the window's edge";
  EXPECT_EQ(shot.pixel(190, 60), shot.pixel(190, 140)) << "below the bottom edge";
}

// Behind a map that throws the object far past the window, an effect of the
// whole picture and a second map get the picture only about as far around
// the window as half its size, not the thousands of pixels the far corner
// pads by on every side; upright and turned.
TEST_F(ReachingEffects, AFarCornerBeforeAWholeEffectOrASecondMapIsFilteredNearTheWindow) {
  const std::pair<const char*, const char*> cases[] = {
      {"an effect of the whole picture", "k# = tstwhole#(c#)\n"},
      {"a second map", "a# = affine#(c#)\nx# = affine_scale#(a#, 2)\nk# = tstsize#(c#)\n"},
  };
  for (const char* shape : {"", "x# = rectangle_rotation#(c#, 30)\n"})
    for (const auto& [what, after] : cases) {
      FreeAllForms();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      gHanded = QSize();
      Run(QStringLiteral("w# = tstwin#(200, 150)\nc# = rectangle#(w#, 70, 60, 60, 30)\n") + QLatin1String(shape) +
          "p# = persp#(c#)\nx# = persp_topleftx#(p#, 100000)\n" + QLatin1String(after));
      ShowWindows();
      // Turned, the picture is the upright one that covers that.
      EXPECT_GT(gHanded.width(), 0) << what;
      EXPECT_LE(gHanded.width(), 600) << what << (*shape ? ", turned" : "");
      EXPECT_LE(gHanded.height(), 600) << what << (*shape ? ", turned" : "");
    }
}

// A large turned object's effects filter the object upright, as they would
// were it not turned, not the room its upright picture has around it for
// the window's corners.
TEST_F(ReachingEffects, ALargeTurnedObjectFiltersItselfUpright) {
  Run(QStringLiteral("w# = tstwin#(1920, 1080)\nc# = rectangle#(w#, 160, 140, 1600, 800)\n"
                     "x# = rectangle_rotation#(c#, 30)\nk# = tstsize#(c#)\n"));
  ShowWindows();
  // With a few pixels of the smoothing around it.
  EXPECT_GE(gHanded.width(), 1600);
  EXPECT_LE(gHanded.width(), 1610);
  EXPECT_GE(gHanded.height(), 800);
  EXPECT_LE(gHanded.height(), 810);
}

// The largest difference of a channel between two pictures of one size.
int Difference(const QImage& a, const QImage& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (int shift : {0, 8, 16, 24})
        most = std::max(most, std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)));
    }
  return most;
}

// Cut to what shows or not, the effects draw the same: a map of the object
// with near effects before and after it, on a control that reaches past the
// window's edges, upright and turned.
TEST_F(ReachingEffects, WhatShowsIsTheSameFromTheCutPicture) {
  const std::pair<const char*, const char*> cases[] = {
      {"perspective", "e# = persp#(c#)\nx# = persp_toprightx#(e#, 400)\nx# = persp_bottomlefty#(e#, 120)\n"},
      {"far corner", "e# = persp#(c#)\nx# = persp_toprightx#(e#, 1e9)\nx# = persp_bottomleftx#(e#, 70)\n"},
      {"blur, perspective, glow", "b# = blur#(c#)\nx# = blur_softness#(b#, 2)\ne# = persp#(c#)\n"
                                  "x# = persp_bottomrighty#(e#, 900)\ng# = glow#(c#)\n"},
      {"shadow, turn", "s# = shadow#(c#)\nx# = shadow_distance#(s#, 9)\na# = affine#(c#)\n"
                       "x# = affine_scale#(a#, 4)\nx# = affine_rotation#(a#, 33)\nx# = sepia#(c#)\n"},
      {"reflection", "r# = reflection#(c#)\nx# = reflection_length#(r#, 1)\nx# = reflection_offset#(r#, 9)\n"
                     "g# = gaussblur#(c#)\n"},
  };
  for (const char* shape : {"", "x# = rectangle_rotation#(c#, 30)\n"})
    for (const auto& [what, effects] : cases) {
      FreeAllForms();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      Run(QStringLiteral("w# = tstwin#(220, 160)\nc# = rectangle#(w#, -15, 60, 150, 70)\n") + QLatin1String(shape) +
          QLatin1String(effects) + "k# = tstwhole#(c#)\nx# = tstwhole_enabled#(k#, 0)\n"
                                    "FUNCTION Whole()\n  x# = tstwhole_enabled#(k#, 1)\nENDFUNCTION\n");
      ShowWindows();
      const QImage cut = Shot();
      CallUser(QStringLiteral("whole@"));
      // Qt's turned drawing rounds by where each row of it starts.
      EXPECT_LE(Difference(cut, Shot()), *shape ? 4 : 0) << what << (*shape ? ", turned" : "");
    }
}

TEST_F(ReachingEffects, ReflectionAndRotationDrawOutsideTheControlAndFollowItsSize) {
  Run(QStringLiteral("w# = tstwin#(200, 200)\nc# = tst#(w#, 20, 20, 60, 30)\nx# = tst_color#(c#, \"black\")\n"
                     "r# = reflection#(c#)\nx# = reflection_length#(r#, 1)\nx# = reflection_opacity#(r#, 1)\n"
                     "FUNCTION Taller()\n  x# = tst_height#(c#, 60)\nENDFUNCTION\n"
                     "FUNCTION Turn()\n  PRINTLN reflection_free(r#)\n  x# = tst_height#(c#, 30)\n  a# = affine#(c#)\n"
                     "  x# = affine_rotation#(a#, 90)\nENDFUNCTION\na# = r#\n"));
  ShowWindows();
  const QImage before = Shot();
  const int ground = qGray(before.pixel(150, 150));
  // The reflection starts at full strength under the bottom edge and fades.
  EXPECT_LT(qGray(before.pixel(50, 51)), ground);
  EXPECT_LT(qGray(before.pixel(50, 51)), qGray(before.pixel(50, 75)));
  EXPECT_EQ(qGray(before.pixel(50, 85)), ground);
  CallUser(QStringLiteral("taller@"));
  EXPECT_LT(qGray(Shot().pixel(50, 130)), ground) << "the reflection grows with its parent";
  // Turned a quarter about its middle (50, 35): 30 wide and 60 tall.
  CallUser(QStringLiteral("turn@"));
  const QImage turned = Shot();
  EXPECT_EQ(turned.pixel(50, 10), 0xFF000000u) << "above the control";
  EXPECT_EQ(qGray(turned.pixel(25, 35)), ground) << "inside the control, beside the turned picture";
  EXPECT_EQ(qGray(turned.pixel(50, 85)), ground) << "the reflection is gone";
}

}  // namespace
