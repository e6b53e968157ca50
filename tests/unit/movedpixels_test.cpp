// The fast roads of moving pixels against their plain definitions, on
// every vector build: the sampler and the one-pass remap and mix, the rows
// of a map about a centre, and the crumpled-paper move worked out a cell at
// a time.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "lib/gui/effects/filters/distortion.h"
#include "lib/gui/effects/pixels.h"
#include "lib/gui/effects/transitions/moves.h"
#include "tests/unit/vector_levels.h"

namespace {

// Every pixel different and some of them see-through, so a pixel or a
// channel out of place shows.
QImage Speckled(int w, int h, int salt) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int a = (x * 7 + y * 13 + salt) % 5 ? 255 : (x * 41 + y * 17 + salt) % 256;
      const auto c = [&](int k) { return (x * k + y * (k + 23) + salt * 3) % (a + 1); };
      reinterpret_cast<QRgb*>(img.scanLine(y))[x] = qRgba(c(29), c(71), c(113), a);
    }
  return img;
}

QRgb Raw(const QImage& img, int x, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x]; }

// One tap as the sampler defines it: the point held within the pixel
// centres, rounded to 1/256 of a pixel, the four pixels around it weighted
// to 65536 and rounded; nothing for a point that is not a number.
QRgb Sampled(const QImage& img, QPointF p) {
  if (std::isnan(p.x()) || std::isnan(p.y())) return 0;
  const int w = img.width(), h = img.height();
  const long fx = std::lround(std::clamp(p.x(), 0.5, w - 0.5) * 256 - 128);
  const long fy = std::lround(std::clamp(p.y(), 0.5, h - 0.5) * 256 - 128);
  const int x0 = int(fx >> 8), y0 = int(fy >> 8), wx = int(fx & 255), wy = int(fy & 255);
  const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  QRgb out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto c = [&](int x, int y) { return long(Raw(img, x, y) >> shift & 255); };
    const long sum = (c(x0, y0) * (256 - wx) + c(x1, y0) * wx) * (256 - wy) + (c(x0, y1) * (256 - wx) + c(x1, y1) * wx) * wy;
    out |= QRgb((sum + 32768) >> 16) << shift;
  }
  return out;
}

// Points everywhere: inside, on and beyond every edge, far away, infinite
// and not numbers.
QPointF Wild(int x, int y, double salt) {
  const int i = x * 3 + y * 5;
  if (i % 17 == 3) return {std::numeric_limits<double>::quiet_NaN(), y + 0.5};
  if (i % 19 == 4) return {x + 0.5, std::numeric_limits<double>::quiet_NaN()};
  if (i % 23 == 5) return {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  if (i % 29 == 6) return {-1e12, 3e9};
  return {x * 1.37 - 3.1 + salt * y, y * 0.71 + 0.13 * x - 1.9 + salt};
}

pix::TSpanMap WildMap(double salt) {
  return [salt](int y, int x0, int x1, QPointF* points) {
    for (int x = x0; x < x1; ++x) *points++ = Wild(x, y, salt);
  };
}

TEST(MovedPixels, OneTapRemapIsTheBilinearSampleOfEachPoint) {
  OnEveryVectorLevel([&] {
    // Rows of 8 pixels and more with some over, one band and many.
    for (const QSize size : {QSize(37, 13), QSize(8, 3), QSize(2, 2), QSize(1030, 530)}) {
      const QImage img = Speckled(size.width(), size.height(), 5);
      const QImage out = pix::Remap(img, [&](int y, QPointF* points) {
        for (int x = 0; x < size.width(); ++x) points[x] = Wild(x, y, 0.3);
      });
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
          ASSERT_EQ(Raw(out, x, y), Sampled(img, Wild(x, y, 0.3))) << size.width() << ": " << x << ", " << y;
    }
  });
}

TEST(MovedPixels, RemapMixIsTwoRemapsAndAMixInsideTheRectangle) {
  OnEveryVectorLevel([&] {
    const QImage a = Speckled(37, 13, 1), b = Speckled(37, 13, 2);
    const pix::TSpanMap first = WildMap(0.3), second = WildMap(-0.45), none;
    struct TMaps {
      const char* What;
      const pix::TSpanMap &First, &Second;
    };
    const TMaps maps[] = {{"two maps", first, second},
                          {"first only", first, none},
                          {"second only", none, second},
                          {"one map for both", first, first},
                          {"no maps", none, none}};
    const QRect rects[] = {a.rect(), QRect(3, 2, 20, 9), QRect(-5, -3, 13, 40), QRect(30, 4, 1, 1), QRect()};
    for (const TMaps& m : maps)
      for (const QRect& rect : rects)
        for (const std::uint32_t w : {0u, 1u, 128u, 255u, 256u}) {
          const QImage out = pix::RemapMix(a, b, rect, w, m.First, m.Second);
          const QRect inside = rect & a.rect();
          for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
              QRgb want = Raw(a, x, y);
              if (inside.contains(x, y)) {
                const QRgb pa = m.First ? Sampled(a, Wild(x, y, &m.First == &first ? 0.3 : -0.45)) : want;
                const QRgb pb = m.Second ? Sampled(b, Wild(x, y, &m.Second == &first ? 0.3 : -0.45)) : Raw(b, x, y);
                want = pix::Mix(pa, pb, w);
              }
              ASSERT_EQ(Raw(out, x, y), want) << m.What << ", weight " << w << ", rect " << rect.x() << "," << rect.y()
                                              << ": " << x << ", " << y;
            }
        }
  });
}

TEST(MovedPixels, RemapMixOfAOnePixelWidePictureIsThatOfRemap) {
  // No pairs to read: the general road, outside transparent.
  const QImage a = Speckled(1, 9, 3), b = Speckled(1, 9, 4);
  const auto whole = [](const pix::TSpanMap& map) {
    return [&map](int y, QPointF* points) { map(y, 0, 1, points); };
  };
  const pix::TSpanMap first = WildMap(0.2), second = WildMap(0.6);
  const QImage ma = pix::Remap(a, whole(first)), mb = pix::Remap(b, whole(second));
  const QImage out = pix::RemapMix(a, b, QRect(0, 2, 1, 5), 100, first, second);
  for (int y = 0; y < 9; ++y)
    EXPECT_EQ(Raw(out, 0, y), y >= 2 && y < 7 ? pix::Mix(Raw(ma, 0, y), Raw(mb, 0, y), 100) : Raw(a, 0, y)) << y;
}

TEST(MovedPixels, CentreMapRowsAreItsPoints) {
  OnEveryVectorLevel([&] {
    TEffectContext where;
    where.Origin = QPoint(3, 2);
    where.Size = QSizeF(40, 25);
    const distort::TCentreMap map(QSize(53, 31), where, 0.37, 0.61, 1.6, [](double d) {
      return distort::TStep{1 + 0.3 * std::sin(9 * d), 2 * std::cos(5 * d), 1 + 0.5 * d};
    });
    ASSERT_TRUE(map.Moves());
    // Spans of every length around the four the rows are worked out by.
    for (const auto& [x0, x1] : std::vector<std::pair<int, int>>{{0, 53}, {5, 6}, {7, 20}, {11, 14}, {40, 53}})
      for (int y = 0; y < 31; y += 3) {
        std::vector<QPointF> points(std::size_t(x1 - x0));
        std::vector<float> lights(points.size());
        map.Row(y, x0, x1, points.data(), lights.data());
        for (int x = x0; x < x1; ++x) {
          float light = 0;
          const QPointF p = map.From(x + 0.5, y + 0.5, &light);
          const std::size_t k = std::size_t(x - x0);
          ASSERT_NEAR(points[k].x(), p.x(), 1e-9) << x << ", " << y;
          ASSERT_NEAR(points[k].y(), p.y(), 1e-9) << x << ", " << y;
          ASSERT_NEAR(lights[k], light, 1e-5) << x << ", " << y;
        }
      }
  });
}

TEST(MovedPixels, CreasedMovesAreTheShiftAtEachPoint) {
  // A wide, low object: cells a few pixels across, many to a row.
  TEffectContext where;
  where.Origin = QPoint(5, 3);
  where.Size = QSizeF(300, 40);
  const trans::TBox box(where);
  for (const double seed : {0.0, 0.3, 0.999}) {
    const trans::TCreases creases(box, seed);
    for (const bool turned : {false, true}) {
      const double cs = turned ? std::cos(0.7) : 1, sn = turned ? std::sin(0.7) : 0, reach = 9.5;
      const trans::TMove move = creases.Move(box, reach, turned, cs, sn);
      for (const auto& [x0, x1] : std::vector<std::pair<int, int>>{{5, 305}, {0, 310}, {17, 18}, {40, 47}})
        for (int y = 0; y < 46; y += 5) {
          std::vector<QPointF> points(std::size_t(x1 - x0));
          move(y, x0, x1, points.data());
          for (int x = x0; x < x1; ++x) {
            const double px = x + 0.5, py = y + 0.5, dx = px - box.CentreX, dy = py - box.CentreY;
            const QPointF from = turned ? QPointF(box.CentreX + dx * cs - dy * sn, box.CentreY + dx * sn + dy * cs)
                                        : QPointF(px, py);
            const QPointF p = from + creases(px, py) * reach;
            const QPointF want = box.Inside(p.x(), p.y()), got = points[std::size_t(x - x0)];
            ASSERT_EQ(got.x(), want.x()) << seed << " " << x << ", " << y;
            ASSERT_EQ(got.y(), want.y()) << seed << " " << x << ", " << y;
          }
        }
    }
  }
}

}  // namespace
