// Path shapes: the figure placed by each wrap mode, checked pixel by pixel,
// hit tests on the drawn figure, and the wheel kept by any hooked path.
#include <gtest/gtest.h>

#include <QTest>

#include "lib/gui/shapes/pathlib.h"
#include "tests/unit/gui_harness.h"
#include "tests/unit/shape_testing.h"

namespace {

using namespace shapetest;

std::unique_ptr<TBasPath> Path(const char* data, TPathWrapMode mode) {
  auto p = std::make_unique<TBasPath>();
  EXPECT_TRUE(p->SetDataText(QString::fromLatin1(data), nullptr));
  p->SetWrapMode(mode);
  return p;
}

TEST(PathPixels, WrapModes) {
  // A right triangle 10 wide and high: stretched over 20 x 20 its long side
  // runs from (20, 0) to (0, 20).
  const char* triangle = "M0,0 L10,0 L0,10 Z";
  auto p = Path(triangle, TPathWrapMode::Stretch);
  Look(*p, 20, 20, kRed, true, kBlack, false, 1);
  ExpectPixels(Render(*p, 20, 20),
               {{0, 0, kRed}, {2, 2, kRed}, {17, 1, kRed}, {1, 17, kRed}, {10, 10, kNone}, {17, 17, kNone}},
               "stretch");
  // Original: at its own size and place.
  p->SetWrapMode(TPathWrapMode::Original);
  ExpectPixels(Render(*p, 20, 20), {{2, 2, kRed}, {8, 0, kRed}, {12, 2, kNone}, {2, 12, kNone}}, "original");
  // Fit: 10 x 5 scaled evenly (by 2) into 20 x 20, centred: rows 5 to 14.
  p = Path("M0 0 h10 v5 h-10 z", TPathWrapMode::Fit);
  Look(*p, 20, 20, kRed, true, kBlack, false, 1);
  ExpectPixels(Render(*p, 20, 20),
               {{10, 4, kNone}, {10, 5, kRed}, {0, 10, kRed}, {19, 14, kRed}, {10, 15, kNone}}, "fit");
  // Tile: the 4 x 4 triangle again and again from the top left.
  p = Path("M0 0 L4 0 L0 4 Z", TPathWrapMode::Tile);
  Look(*p, 8, 8, kRed, true, kBlack, false, 1);
  ExpectPixels(Render(*p, 8, 8),
               {{0, 0, kRed}, {3, 3, kNone}, {4, 0, kRed}, {0, 4, kRed}, {4, 4, kRed}, {7, 7, kNone}}, "tile");
  // A figure of no height, stretched: centred on the shape's middle, the
  // stroke inside the bounds at both ends.
  p = Path("M0 0 L10 0", TPathWrapMode::Stretch);
  Look(*p, 20, 10, kRed, false, kBlack, true, 2);
  ExpectPixels(Render(*p, 20, 10),
               {{10, 3, kNone}, {10, 4, kBlack}, {10, 5, kBlack}, {10, 6, kNone}, {0, 5, kNone}, {1, 5, kBlack},
                {18, 5, kBlack}, {19, 5, kNone}},
               "line");
  // An empty path draws nothing and is hit nowhere.
  p = Path("", TPathWrapMode::Stretch);
  Look(*p, 20, 20, kRed, false, kBlack, true, 2);
  ExpectPixels(Render(*p, 20, 20), {{10, 10, kNone}, {1, 1, kNone}}, "empty");
  EXPECT_FALSE(p->HitsAt({10, 10}));
}

TEST(PathPixels, DrawnAfterEveryChange) {
  // The drawing operations repaint with the new figure: an arc added to a
  // move from the centre and closed is a quarter disc, turned by the
  // transforms, in the Original mode at its own coordinates.
  auto p = Path("", TPathWrapMode::Original);
  Look(*p, 20, 20, kRed, true, kBlack, false, 1);
  p->Edit([](TPathData& d) {
    d.MoveTo({0, 0});
    d.AddArc({0, 0}, 10, 10, 0, 90);
    d.ClosePath();
    d.ApplyMatrix(TPathMatrix::Translation(10, 10));
  });
  ExpectPixels(Render(*p, 20, 20), {{12, 12, kRed}, {7, 12, kNone}, {12, 7, kNone}, {18, 18, kNone}}, "quarter");
  EXPECT_TRUE(p->HitsAt({12, 12}));
  EXPECT_FALSE(p->HitsAt({7, 7}));
  // Half a turn about the path's origin, then back into view.
  p->Edit([](TPathData& d) {
    d.ApplyMatrix(TPathMatrix::Translation(-10, -10));
    d.ApplyMatrix(TPathMatrix::Rotation(float(180 * 0.017453292519943295)));
    d.ApplyMatrix(TPathMatrix::Translation(10, 10));
  });
  ExpectPixels(Render(*p, 20, 20), {{12, 12, kNone}, {7, 7, kRed}}, "turned");
}

TEST(PathPixels, FigureReachingPastTheBoundsIsNotCut) {
  // Original mode at its own place, 40 wide in a shape of 20 x 20: the
  // widget grows by the reach on every side and draws the far end.
  auto p = Path("M0 0 L40 0 L40 10 Z", TPathWrapMode::Original);
  Look(*p, 20, 20, kRed, true, kBlack, false, 1);
  QWidget* w = p->Widget();
  ASSERT_EQ(w->geometry(), QRect(-20, -20, 60, 60));
  QImage img(60, 60, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  ExpectPixels(img, {{20 + 38, 20 + 8, kRed}, {20 + 2, 20 + 8, kNone}}, "far end");
  // The miter tip of a thick stroke at a sharp corner reaches below the
  // bottom of a stretched triangle.
  p = Path("M0 0 L10 0 L5 10 Z", TPathWrapMode::Stretch);
  Look(*p, 20, 20, kRed, false, kBlack, true, 4);
  EXPECT_GT(p->Widget()->geometry().bottom(), 21);
  // Tiles end at the bounds: the second column of 15 wide tiles is cut.
  p = Path("M0 0 L15 0 L0 15 Z", TPathWrapMode::Tile);
  Look(*p, 20, 20, kRed, true, kBlack, true, 1);
  EXPECT_EQ(p->Widget()->geometry(), QRect(0, 0, 20, 20));
}

TEST(PathPixels, WidgetFollowsManyChangesOncePerTurnOfTheEventLoop) {
  // Points added one by one, the figure reaching past the shape: nothing
  // measures the figure per point; at the next turn of the event loop the
  // widget grows once to where the figure reaches.
  auto p = Path("", TPathWrapMode::Original);
  RegisterHandle(p.get(), kPathKind);
  Look(*p, 20, 20, kRed, true, kBlack, false, 1);
  QWidget* w = p->Widget();
  ASSERT_EQ(w->geometry(), QRect(0, 0, 20, 20));
  p->Edit([](TPathData& d) { d.MoveTo({0, 0}); });
  for (int i = 1; i <= 40; ++i) p->Edit([i](TPathData& d) { d.LineTo({float(i), float(i % 2 * 10)}); });
  EXPECT_EQ(w->geometry(), QRect(0, 0, 20, 20));
  QCoreApplication::processEvents();
  EXPECT_EQ(w->geometry(), QRect(-20, -20, 60, 60));
}

TEST(PathPixels, BigFiguresAreDrawnOnceIntoAPicture) {
  // A square of 20,000 points: too many to draw directly each time, drawn
  // into a picture, pixel for pixel as the small figure would be.
  QString data = QStringLiteral("M 0 0");
  for (int side = 0; side < 4; ++side)
    for (int i = 1; i <= 5000; ++i) {
      const double t = 10.0 * i / 5000;
      const double x = side == 0 ? t : side == 1 ? 10 : side == 2 ? 10 - t : 0;
      const double y = side == 0 ? 0 : side == 1 ? t : side == 2 ? 10 : 10 - t;
      data += QStringLiteral(" L %1 %2").arg(x).arg(y);
    }
  auto p = Path(qPrintable(data), TPathWrapMode::Stretch);
  Look(*p, 20, 20, kRed, true, kBlack, false, 1);
  ExpectPixels(Render(*p, 20, 20), {{1, 1, kRed}, {10, 10, kRed}, {18, 18, kRed}}, "picture");
  EXPECT_TRUE(p->DrewPicture());
  EXPECT_EQ(p->PictureScale(), 1);
  EXPECT_TRUE(p->HitsAt({10, 10}));
  EXPECT_FALSE(p->HitsAt({25, 25}));
  // A small figure is drawn directly.
  auto small = Path("M0,0 L10,0 L0,10 Z", TPathWrapMode::Stretch);
  Look(*small, 20, 20, kRed, true, kBlack, true, 1);
  Render(*small, 20, 20);
  EXPECT_FALSE(small->DrewPicture());
}

TEST(PathPixels, EdgesCrossingTheShapeAgainAndAgainLowerTheResolution) {
  // 100,000 edges, each across the whole shape: drawn at full resolution
  // they would cross 10^8 pixels; the picture is made smaller instead.
  auto p = Path("", TPathWrapMode::Stretch);
  p->Edit([](TPathData& d) {
    d.MoveTo({0, 0});
    for (int i = 0; i < 50000; ++i) {
      d.LineTo({1000, float(qint64(i) * 7919 % 997)});
      d.LineTo({0, float(qint64(i) * 104729 % 991)});
    }
  });
  Look(*p, 1000, 1000, kRed, true, kBlack, true, 2);
  const QImage img = Render(*p, 1000, 1000);
  EXPECT_TRUE(p->DrewPicture());
  EXPECT_LT(p->PictureScale(), 0.5);
  EXPECT_NE(qAlpha(img.pixel(500, 500)), 0);
}

class PathInput : public guitest::TGuiFixture {};

TEST_F(PathInput, WheelKeptByAHookedPathAndClicksOnTheFigure) {
  // A hooked wheel is kept even when the program has no such function;
  // clicks outside the drawn triangle go to the window.
  Run(QStringLiteral(
      "FUNCTION Outer(o#, d, s$)\n  PRINTLN \"parent \"; d\nENDFUNCTION\n"
      "FUNCTION Hit(o#)\n  PRINTLN \"path\"\nENDFUNCTION\n"
      "FUNCTION Parent(o#)\n  PRINTLN \"parent click\"\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\nq# = tst#(w#, 0, 0, 200, 200)\nx# = tst_onmousewheel#(q#, \"Outer\")\n"
      "x# = tst_onclick#(q#, \"Parent\")\n"
      "p# = path#(q#, 10, 10, 40, 40)\nx# = path_data#(p#, \"M0,0 L10,0 L0,10 Z\")\n"
      "x# = path_onclick#(p#, \"Hit\")\n"
      "FUNCTION Missing()\n  x# = path_onmousewheel#(p#, \"NoSuchFunction\")\nENDFUNCTION\n"));
  ShowWindows();
  MarkSeen();
  QWidget* p = WidgetOf("p");
  auto wheel = [&] { Wheel(p, QPoint(5, 5), 120); };
  wheel();
  EXPECT_EQ(Printed(), QStringList({"parent 120"}));
  CallUser(QStringLiteral("missing@"));
  wheel();
  EXPECT_TRUE(Printed().isEmpty());
  QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(35, 35));
  EXPECT_EQ(Printed(), QStringList({"path", "parent click"}));
}

}  // namespace
