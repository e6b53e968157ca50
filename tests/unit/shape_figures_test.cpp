// Figures of the circle, rounded rectangle, ellipse, arc, pie and line
// families: pixels of small offscreen renders against values worked out by
// hand (a pixel is only named when it lies wholly inside or outside the
// figure, so antialiasing never decides), and the input rules that are a
// family's own.
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <memory>

#include "lib/gui/shapes/arclib.h"
#include "lib/gui/shapes/circlelib.h"
#include "lib/gui/shapes/ellipselib.h"
#include "lib/gui/shapes/linelib.h"
#include "lib/gui/shapes/pielib.h"
#include "lib/gui/shapes/roundrectlib.h"
#include "tests/unit/gui_harness.h"
#include "tests/unit/shape_testing.h"

namespace {

using namespace shapetest;

template <class S>
std::unique_ptr<S> Shape(float w, float h, TAlphaColor fill, bool fillOn, TAlphaColor stroke, bool strokeOn,
                         float thickness) {
  auto s = std::make_unique<S>();
  Look(*s, w, h, fill, fillOn, stroke, strokeOn, thickness);
  return s;
}

TEST(ShapeFigures, CircleIsCentredInTheShorterSide) {
  // 20 x 10: a disc of diameter 10 centred at 10, 5; the sides of the box
  // and its corners stay empty.
  auto c = Shape<TBasCircle>(20, 10, kRed, true, kBlack, false, 1);
  ExpectPixels(Render(*c, 20, 10),
               {{10, 5, kRed}, {9, 4, kRed}, {6, 5, kRed}, {10, 1, kRed}, {0, 0, kNone}, {19, 9, kNone},
                {3, 5, kNone}, {16, 5, kNone}, {5, 0, kNone}},
               "disc");
  // A stroke of 2 lies inside the bounds: the ring from radius 8 to 10
  // around 10, 10, the fill within it.
  c = Shape<TBasCircle>(20, 20, kRed, true, kBlue, true, 2);
  ExpectPixels(Render(*c, 20, 20), {{10, 1, kBlue}, {1, 9, kBlue}, {10, 10, kRed}, {10, 4, kRed}, {0, 0, kNone}},
               "ring");
  EXPECT_TRUE(c->HitsAt({10, 10}));
  EXPECT_FALSE(c->HitsAt({1, 1}));
}

TEST(ShapeFigures, RoundRectCornersHaveHalfTheShorterSide) {
  // 40 x 20: corners of radius 10, so the short sides are half circles.
  auto r = Shape<TBasRoundRect>(40, 20, kRed, true, kBlack, false, 1);
  ExpectPixels(Render(*r, 40, 20),
               {{20, 0, kRed}, {1, 10, kRed}, {20, 10, kRed}, {0, 0, kNone}, {1, 2, kNone}, {39, 19, kNone},
                {38, 17, kNone}},
               "all four");
  r->SetCorners(1);  // top left only
  ExpectPixels(Render(*r, 40, 20), {{0, 0, kNone}, {1, 2, kNone}, {39, 0, kRed}, {0, 19, kRed}, {39, 19, kRed}},
               "top left");
  r->SetCorners(-1);
  EXPECT_EQ(r->Corners(), 15);
  r->SetCorners(16);
  ExpectPixels(Render(*r, 40, 20), {{0, 0, kRed}, {39, 19, kRed}}, "square");
}

TEST(ShapeFigures, EllipseFillsItsBounds) {
  // 40 x 20 around 20, 10: 18 to the side the ellipse is 4.4 high either
  // way, 17 to the side 5.3.
  auto e = Shape<TBasEllipse>(40, 20, kRed, true, kBlack, false, 1);
  ExpectPixels(Render(*e, 40, 20),
               {{20, 10, kRed}, {20, 1, kRed}, {2, 10, kRed}, {37, 9, kRed}, {2, 3, kNone}, {0, 0, kNone},
                {39, 19, kNone}},
               "ellipse");
}

TEST(ShapeFigures, ArcRunsFromTheStartOverTheEndAngle) {
  // Stroke 2 on the circle of radius 9 around 10, 10 (the ring 8 to 10):
  // start 0 (three o'clock) over -90 is the upper right quarter, ending
  // flat on the horizontal and vertical through the centre.
  auto a = Shape<TBasArc>(20, 20, kRed, false, kBlue, true, 2);
  EXPECT_EQ(a->StartAngle(), 0);
  EXPECT_EQ(a->EndAngle(), -90);
  ExpectPixels(Render(*a, 20, 20),
               {{18, 9, kBlue}, {16, 3, kBlue}, {10, 1, kBlue}, {18, 10, kNone}, {9, 1, kNone}, {1, 10, kNone},
                {10, 18, kNone}, {10, 10, kNone}},
               "upper right");
  // From 90 (six o'clock) clockwise over 90: the lower left quarter.
  a->SetStartAngle(90);
  a->SetEndAngle(90);
  ExpectPixels(Render(*a, 20, 20), {{3, 16, kBlue}, {16, 3, kNone}, {16, 16, kNone}}, "lower left");
  // The fill closes the arc with its chord: the segment, not the sector.
  a = Shape<TBasArc>(20, 20, kRed, true, kBlue, false, 1);
  ExpectPixels(Render(*a, 20, 20), {{16, 3, kRed}, {12, 8, kNone}, {5, 5, kNone}}, "segment");
  // A change of 0.0001 or less is no change.
  a->SetStartAngle(0.00005f);
  EXPECT_EQ(a->StartAngle(), 0);
  a->SetStartAngle(0.001f);
  EXPECT_EQ(a->StartAngle(), 0.001f);
}

TEST(ShapeFigures, PieSweepsFromStartToEnd) {
  // The default pie is the upper right quarter of the disc around 10, 10.
  auto p = Shape<TBasPie>(20, 20, kRed, true, kBlue, false, 1);
  ExpectPixels(Render(*p, 20, 20), {{12, 8, kRed}, {16, 3, kRed}, {8, 8, kNone}, {12, 12, kNone}}, "upper right");
  // From 90 to 180 is a sweep of 90: the lower left quarter only.
  p->SetStartAngle(90);
  p->SetEndAngle(180);
  ExpectPixels(Render(*p, 20, 20), {{7, 13, kRed}, {7, 7, kNone}, {13, 13, kNone}, {13, 7, kNone}}, "lower left");
  // Sweeps beyond a full turn are a full turn; a NaN end draws nothing.
  p->SetEndAngle(1e30f);
  ExpectPixels(Render(*p, 20, 20), {{7, 7, kRed}, {13, 13, kRed}}, "full");
  p->SetEndAngle(std::nanf(""));
  ExpectPixels(Render(*p, 20, 20), {{7, 13, kNone}}, "NaN");
}

TEST(ShapeFigures, LineTypes) {
  // Thickness 2 with flat ends inside 20 x 10: the top edge covers rows 0
  // and 1 from x 1 to 19, the left edge columns 0 and 1 from y 1 to 9.
  auto l = Shape<TBasLine>(20, 10, kRed, true, kBlack, true, 2);
  l->SetLineType(TLineType::Top);
  ExpectPixels(Render(*l, 20, 10),
               {{10, 0, kBlack}, {10, 1, kBlack}, {1, 0, kBlack}, {10, 2, kNone}, {0, 0, kNone}, {19, 0, kNone},
                {10, 5, kNone}},
               "top");
  l->SetLineType(TLineType::Left);
  ExpectPixels(Render(*l, 20, 10),
               {{0, 5, kBlack}, {1, 5, kBlack}, {2, 5, kNone}, {0, 0, kNone}, {0, 9, kNone}, {10, 0, kNone}},
               "left");
  // The diagonal from 1, 1 to 19, 19; the line has no fill.
  l = Shape<TBasLine>(20, 20, kRed, true, kBlack, true, 2);
  ExpectPixels(Render(*l, 20, 20), {{10, 10, kBlack}, {3, 3, kBlack}, {15, 5, kNone}, {5, 15, kNone}}, "diagonal");
  // A hit lands within 3 pixels of the line, however thin it is.
  l->SetStroke({kBlack, true, 1});
  l->SetLineType(TLineType::Top);
  EXPECT_TRUE(l->HitsAt({10, 3}));
  EXPECT_FALSE(l->HitsAt({10, 4.5}));
  // Line type numbers: 1 and 2, anything else the diagonal.
  EXPECT_EQ(NumToLineType(2), TLineType::Left);
  EXPECT_EQ(NumToLineType(3), TLineType::Diagonal);
  EXPECT_EQ(NumToLineType(-1), TLineType::Diagonal);
}

TEST(ShapeFigures, WidgetFollowsTheReachOfTheStroke) {
  // A line of no height is as thick as its stroke: made thin, then
  // thickened, its widget grows with it; a rectangle stays in its bounds.
  auto l = Shape<TBasLine>(40, 0, kRed, false, kBlack, true, 1);
  l->SetStroke({kBlack, true, 20});
  const QRect g = l->Widget()->geometry();
  EXPECT_LE(g.top(), -10);
  EXPECT_GE(g.bottom(), 9);
  auto r = Shape<TBasRoundRect>(20, 10, kRed, true, kBlack, true, 6);
  EXPECT_EQ(r->Widget()->geometry(), QRect(0, 0, 20, 10));
}

// ---- input rules of the families ------------------------------------------

using ShapeFamilyInput = guitest::TGuiFixture;

TEST_F(ShapeFamilyInput, CircleKeepsTheWheelWhateverTheResult) {
  // A wheel function returning 0 and a missing one both keep the wheel
  // from the parent once a name is set.
  Run(QStringLiteral(
      "FUNCTION Wheel(o#, d, s$)\n  PRINTLN \"circle \"; d\n  RETURN 0\nENDFUNCTION\n"
      "FUNCTION Outer(o#, d, s$)\n  PRINTLN \"parent \"; d\nENDFUNCTION\n"
      "FUNCTION Missing()\n  x# = circle_onmousewheel#(c#, \"NoSuchFunction\")\nENDFUNCTION\n"
      "FUNCTION NoName()\n  x# = circle_onmousewheel#(c#, \"\")\nENDFUNCTION\n"
      "w# = form#(\"t\", 300, 200)\np# = tst#(w#, 0, 0, 200, 200)\nx# = tst_onmousewheel#(p#, \"Outer\")\n"
      "c# = circle#(p#, 10, 10, 50, 50)\nx# = circle_onmousewheel#(c#, \"Wheel\")\n"));
  ShowWindows();
  MarkSeen();
  QWidget* c = WidgetOf("c");
  Wheel(c, QPoint(25, 25), 120);
  EXPECT_EQ(Printed(), QStringList({"circle 120"}));
  CallUser(QStringLiteral("missing@"));
  Wheel(c, QPoint(25, 25), 120);
  EXPECT_TRUE(Printed().isEmpty());
  // Outside the disc, or with no name set, the parent gets it.
  Wheel(c, QPoint(2, 2), 240);
  CallUser(QStringLiteral("noname@"));
  Wheel(c, QPoint(25, 25), -120);
  EXPECT_EQ(Printed(), QStringList({"parent 240", "parent -120"}));
}

TEST_F(ShapeFamilyInput, LineTakesClicksNearItAndPassesTheRest) {
  Run(QStringLiteral(
      "FUNCTION Hit(o#)\n  PRINTLN \"line\"\nENDFUNCTION\n"
      "FUNCTION Parent(o#)\n  PRINTLN \"parent\"\nENDFUNCTION\n"
      "w# = form#(\"t\", 300, 200)\np# = tst#(w#, 0, 0, 200, 200)\nx# = tst_onclick#(p#, \"Parent\")\n"
      "l# = line#(p#, 10, 10, 100, 40)\nx# = line_linetype#(l#, 1)\nx# = line_onclick#(l#, \"Hit\")\n"));
  ShowWindows();
  MarkSeen();
  QWidget* l = WidgetOf("l");
  QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(50, 2));
  QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(50, 20));
  EXPECT_EQ(Printed(), QStringList({"line", "parent"}));
}

}  // namespace
