// The rasteriser of big figures: coverage worked out by hand on small areas,
// the non-zero rule, strokes that add up instead of cancelling, dashes,
// thinning and the outline hit test.
#include <gtest/gtest.h>

#include "lib/gui/shapes/pathraster.h"

namespace {

std::vector<float> Row(const TCoverage& c, int y) {
  std::vector<float> out(std::size_t(c.Width()));
  c.Row(y, out.data());
  return out;
}

QPolygonF Square(qreal l, qreal t, qreal r, qreal b, bool clockwise = true) {
  QPolygonF p = clockwise ? QPolygonF({{l, t}, {r, t}, {r, b}, {l, b}}) : QPolygonF({{l, t}, {l, b}, {r, b}, {r, t}});
  return p;
}

TEST(Coverage, SquaresCoverWholeAndHalfPixels) {
  struct TCase {
    QPolygonF poly;
    int y;
    std::vector<float> row;
  } cases[] = {
      // Whole pixels 1 and 2 of rows 1 and 2.
      {Square(1, 1, 3, 3), 1, {0, 1, 1, 0}},
      {Square(1, 1, 3, 3), 0, {0, 0, 0, 0}},
      // Half a pixel in x at both sides; half a row in y.
      {Square(0.5, 0.5, 2.5, 2), 0, {0.25f, 0.5f, 0.25f, 0}},
      {Square(0.5, 0.5, 2.5, 2), 1, {0.5f, 1, 0.5f, 0}},
      // Either turn fills alike; a figure reaching past the area is cut.
      {Square(1, 1, 3, 3, false), 2, {0, 1, 1, 0}},
      {Square(-100, -5, 2, 1e9), 3, {1, 1, 0, 0}},
      // A triangle: its diagonal halves the pixels it crosses.
      {QPolygonF({{0, 0}, {4, 4}, {0, 4}}), 1, {1, 0.5f, 0, 0}},
  };
  for (const TCase& c : cases) {
    TCoverage cov(4, 4);
    cov.Polygon(c.poly.constData(), c.poly.size());
    const std::vector<float> row = Row(cov, c.y);
    for (std::size_t x = 0; x < 4; ++x) EXPECT_NEAR(row[x], c.row[x], 1e-5) << "row " << c.y << " x " << x;
  }
}

TEST(Coverage, NonZeroWindingAndBadPoints) {
  // Two squares the same way round overlap to one; the other way round
  // their overlap is a hole, as the painter's winding fill has it.
  const QPolygonF a = Square(0, 0, 3, 1), same = Square(1, 0, 4, 1), other = Square(1, 0, 2, 1, false);
  TCoverage c(4, 1);
  c.Polygon(a.constData(), a.size());
  c.Polygon(same.constData(), same.size());
  EXPECT_EQ(Row(c, 0), std::vector<float>({1, 1, 1, 1}));
  TCoverage hole(4, 1);
  hole.Polygon(a.constData(), a.size());
  hole.Polygon(other.constData(), other.size());
  EXPECT_EQ(Row(hole, 0), std::vector<float>({1, 0, 1, 0}));
  // Edges that are not finite are left out; nothing else breaks.
  TCoverage nan(4, 1);
  nan.Edge({std::nan(""), 0}, {1, 1});
  nan.Edge({1e300, -1e300}, {-1e300, 1e300});
  for (float v : Row(nan, 0)) EXPECT_TRUE(v >= 0 && v <= 1);
}

TEST(Coverage, AMillionOverlaidEdgesLeaveNothingBehind) {
  // The same thin quad half a million times along a diagonal: its
  // rounding must not pile up and colour the pixels right of it.
  TCoverage c(50, 50);
  const QPointF quad[4] = {{0, 0.3}, {50, 49.7}, {50, 50}, {0, 0.6}};
  for (int i = 0; i < 500000; ++i) c.Polygon(quad, 4);
  const std::vector<float> row = Row(c, 25);
  EXPECT_NEAR(row[25], 1.0f, 1e-3);
  EXPECT_LT(row[45], 1e-3);
  EXPECT_LT(row[5], 1e-3);
}

TEST(RasterStroke, PiecesAddUpJoinsAndDashes) {
  // A line that runs right and back over itself: its quads overlap and must
  // not cancel. 2 pixels wide on row centres 1..2.
  QList<QPolygonF> back{QPolygonF({{0, 2}, {8, 2}, {4, 2}})};
  TRasterStroke s;
  s.Width = 2;
  TCoverage c(8, 4);
  AddStroke(c, back, s);
  EXPECT_EQ(Row(c, 1), std::vector<float>(8, 1.0f));
  EXPECT_EQ(Row(c, 0), std::vector<float>(8, 0.0f));
  // Dashes of 2 on, 2 off along the same line leave gaps.
  s.Dashes = {2, 2};
  TCoverage d(8, 4);
  AddStroke(d, {QPolygonF({{0, 2}, {8, 2}})}, s);
  EXPECT_EQ(Row(d, 1), std::vector<float>({1, 1, 0, 0, 1, 1, 0, 0}));
  // A right-angle corner of a thick stroke is filled by its join.
  TRasterStroke thick;
  thick.Width = 4;
  TCoverage j(10, 10);
  AddStroke(j, {QPolygonF({{0, 5}, {5, 5}, {5, 10}})}, thick);
  EXPECT_NEAR(Row(j, 4)[5], 1.0f, 1e-5);  // the outer corner, covered only by the join
}

TEST(RasterFigure, FillUnderStrokeAndWorkGrowsWithLength) {
  QPolygonF closed = Square(1, 1, 5, 5);
  closed << closed.first();
  const QList<QPolygonF> square{closed};
  TRasterStroke s;
  s.Width = 2;
  const QImage img = RasteriseFigure(square, 6, 6, 0xFFFF0000, true, 0xFF0000FF, s);
  EXPECT_EQ(img.pixel(3, 3), 0xFFFF0000u);  // fill
  EXPECT_EQ(img.pixel(1, 3), 0xFF0000FFu);  // stroke over it
  EXPECT_EQ(img.pixel(0, 3), 0xFF0000FFu);  // the stroke's outer half
  EXPECT_EQ(qAlpha(RasteriseFigure(square, 6, 6, 0xFFFF0000, false, 0, {}).pixel(3, 3)), 0);
  // The work counts the pixels crossed: a long zigzag costs more than a
  // short one with as many edges, and what lies outside costs little.
  QPolygonF tall, flat, outside;
  for (int i = 0; i < 100; ++i) {
    tall << QPointF(i % 2 ? 0 : 100, i * 1e-3);
    tall << QPointF(50, i % 2 ? 100 : 0);
    flat << QPointF(i, 1) << QPointF(i + 0.5, 2);
    outside << QPointF(-1e9, -1e6 - i) << QPointF(1e9, -1e9);
  }
  auto work = [](const QPolygonF& poly) { return RasterWork({poly}, 100, 100, true, {}) - RasterWork({}, 100, 100, true, {}); };
  EXPECT_GT(work(tall), 10 * work(flat));
  EXPECT_LT(work(outside), work(flat));
}

TEST(RasterFigure, ThinningKeepsEndsAndDots) {
  QList<QPolygonF> polys{QPolygonF({{0, 0}, {0.1, 0}, {0.2, 0}, {5, 0}, {5.1, 0}}),
                         QPolygonF({{9, 9}, {9.05, 9}}), QPolygonF({{std::nan(""), 0}})};
  ThinPolygons(polys, 0.25);
  ASSERT_EQ(polys.size(), 2);
  EXPECT_EQ(polys[0], QPolygonF({{0, 0}, {5.1, 0}}));
  EXPECT_EQ(polys[1], QPolygonF({{9, 9}, {9.05, 9}}));  // smaller than the tolerance, kept
  // Back and forth over the same piece is that piece once.
  QList<QPolygonF> retrace{QPolygonF({{0, 0}, {10, 0}, {0, 0}, {10, 0.1}, {0, 0.1}, {10, 0}, {5, 5}})};
  ThinPolygons(retrace, 0.25);
  EXPECT_EQ(retrace.first(), QPolygonF({{0, 0}, {10, 0}, {5, 5}}));
}

TEST(RasterFigure, HitTests) {
  // A square with a square hole the other way round, and an open line.
  auto line = [](const QPolygonF& p) { return TPathPolyline{std::vector<QPointF>(p.begin(), p.end()), false}; };
  const std::vector<TPathPolyline> polys{line(Square(0, 0, 10, 10)), line(Square(3, 3, 7, 7, false)),
                                         line(QPolygonF({{20, 0}, {30, 0}}))};
  struct {
    QPointF at;
    bool inside, near;
  } cases[] = {{{2, 2}, true, true},    {{5, 5}, false, false}, {{10.5, 5}, false, true},
               {{25, 1}, false, true}, {{25, 3}, false, false}, {{15, 5}, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(InsidePolygons(polys, c.at), c.inside) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(NearPolylines(polys, c.at, 1.5), c.near) << c.at.x() << "," << c.at.y();
  }
  // An open polyline is no outline along its closing side.
  EXPECT_FALSE(NearPolylines({line(QPolygonF({{0, 0}, {10, 0}, {10, 10}}))}, {5, 5}, 1));
  // Mapped: the open line scaled by 2 passes (50, 0).
  EXPECT_TRUE(NearPolylines(polys, {50, 1}, 1.5, QTransform::fromScale(2, 2)));
  EXPECT_FALSE(NearPolylines(polys, {2, 2}, 0));
}

}  // namespace
