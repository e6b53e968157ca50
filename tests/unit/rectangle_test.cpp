// Rectangles and the shape frame: pixels of small offscreen renders checked
// against values worked out by hand, hit testing on the drawn figure, and
// mouse input (QTest, offscreen) into BASIC programs.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <memory>

#include "core/eventbridge.h"
#include "core/errors.h"
#include "core/registry.h"
#include "lib/gui/shapes/rectanglelib.h"
#include "tests/unit/gui_harness.h"
#include "tests/unit/shape_testing.h"

namespace {

using namespace shapetest;

std::unique_ptr<TBasRectangle> Rect(float w, float h, TAlphaColor fill, bool fillOn, TAlphaColor stroke,
                                    bool strokeOn, float thickness) {
  auto r = std::make_unique<TBasRectangle>();
  Look(*r, w, h, fill, fillOn, stroke, strokeOn, thickness);
  return r;
}

TEST(ShapePixels, FillStrokeCornersAndSides) {
  // A filled 10 x 10 rectangle drawn at 5, 5: exactly its own pixels.
  auto r = Rect(10, 10, kRed, true, kBlack, false, 1);
  ExpectPixels(Render(*r, 20, 20, {5, 5}),
               {{5, 5, kRed}, {14, 14, kRed}, {9, 12, kRed}, {4, 5, kNone}, {5, 4, kNone}, {15, 14, kNone},
                {14, 15, kNone}},
               "filled");

  // The stroke lies inside the bounds: thickness 4 covers pixels 0 to 3 of
  // each side, the fill starts at the half of it.
  r = Rect(20, 20, kWhite, true, kBlue, true, 4);
  ExpectPixels(Render(*r, 20, 20),
               {{0, 10, kBlue}, {3, 10, kBlue}, {4, 10, kWhite}, {15, 10, kWhite}, {16, 10, kBlue},
                {19, 10, kBlue}, {10, 0, kBlue}, {10, 3, kBlue}, {10, 4, kWhite}, {0, 0, kBlue}, {19, 19, kBlue}},
               "thickness 4");
  r->SetFillOn(false);
  ExpectPixels(Render(*r, 20, 20), {{10, 10, kNone}, {2, 10, kBlue}}, "no fill");

  // Rounded corners of radius 8: the corner pixels stay empty, the middles
  // of the sides are filled; only the chosen corners are rounded.
  r = Rect(20, 20, kRed, true, kBlack, false, 1);
  r->SetXRadius(8);
  r->SetYRadius(8);
  ExpectPixels(Render(*r, 20, 20),
               {{0, 0, kNone}, {1, 1, kNone}, {19, 0, kNone}, {0, 19, kNone}, {19, 19, kNone}, {10, 0, kRed},
                {0, 10, kRed}, {10, 10, kRed}, {3, 3, kRed}},
               "rounded");
  r->SetCorners(rcTopLeft);
  ExpectPixels(Render(*r, 20, 20), {{0, 0, kNone}, {19, 0, kRed}, {0, 19, kRed}, {19, 19, kRed}}, "top left only");
  // Radii beyond half the side are limited to it: a circle.
  r->SetCorners(0xF);
  r->SetXRadius(100);
  r->SetYRadius(100);
  ExpectPixels(Render(*r, 20, 20), {{10, 1, kRed}, {10, 10, kRed}, {1, 1, kNone}, {18, 18, kNone}},
               "limited radii");

  // The top side left out: its row stays empty, the others are drawn.
  r = Rect(20, 20, kRed, false, kBlack, true, 2);
  r->SetSides(rsLeft | rsBottom | rsRight);
  ExpectPixels(Render(*r, 20, 20),
               {{10, 0, kNone}, {10, 1, kNone}, {0, 0, kNone}, {0, 1, kBlack}, {0, 10, kBlack}, {1, 10, kBlack},
                {2, 10, kNone}, {19, 10, kBlack}, {10, 19, kBlack}, {10, 18, kBlack}, {10, 10, kNone}},
               "no top side");
  r->SetSides(0);
  ExpectPixels(Render(*r, 20, 20), {{0, 10, kNone}, {10, 19, kNone}}, "no side");
}

TEST(ShapePixels, RotatedByNinetyDegrees) {
  // 20 x 10 at 0, 0 with only its top side drawn (thickness 2), turned a
  // quarter clockwise about its centre (10, 5): the widget covers 5..15 x
  // -5..15 and the top side becomes the two rightmost columns.
  auto r = Rect(20, 10, kRed, false, kBlack, true, 2);
  r->SetSides(rsTop);
  r->SetRotationAngle(90);
  QWidget* w = r->Widget();
  ASSERT_EQ(w->geometry(), QRect(5, -5, 10, 20));
  QImage img(10, 20, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  ExpectPixels(img,
               {{9, 10, kBlack}, {8, 10, kBlack}, {8, 1, kBlack}, {9, 18, kBlack}, {7, 10, kNone}, {0, 10, kNone},
                {9, 0, kNone}, {9, 19, kNone}},
               "rotated");
}

TEST(ShapeFigure, HitTestFollowsTheFigure) {
  auto r = Rect(40, 40, kRed, false, kBlack, false, 1);
  r->SetXRadius(20);
  r->SetYRadius(20);
  // A disc: its corners are not the shape, whatever is drawn.
  EXPECT_TRUE(r->HitsAt({20, 20}));
  EXPECT_TRUE(r->HitsAt({20, 1}));
  EXPECT_FALSE(r->HitsAt({2, 2}));
  EXPECT_FALSE(r->HitsAt({38, 38}));
  EXPECT_FALSE(r->HitsAt({41, 20}));
  // A thick stroke is part of it: half of it lies inside the bounds.
  r->SetStroke({kBlack, true, 10});
  EXPECT_TRUE(r->HitsAt({6, 6}));
  // Dotted or not, the outline is hit all along (dots of 4 with gaps of 8
  // on the top side: 8 lies in a gap). So a dotted outline round a huge
  // figure is never cut into its millions of dots to test a point.
  auto dotted = Rect(100, 20, kRed, false, kBlack, true, 4);
  dotted->SetStrokePart(&TShapeStroke::Dash, TStrokeDash::Dot);
  EXPECT_TRUE(dotted->HitsAt({8, 1}));
  dotted->SetBounds(-1e7, -1e7, 3e7, 3e7);
  EXPECT_TRUE(dotted->HitsAt({1e7 + 8, 1}));
  EXPECT_FALSE(dotted->HitsAt({-1e7 - 50, 0}));
  // Stroke numbers without a row give row 0.
  EXPECT_EQ(NumToStrokeDash(5), TStrokeDash::Solid);
  EXPECT_EQ(NumToStrokeDash(-1), TStrokeDash::Solid);
  EXPECT_EQ(NumToStrokeCap(2), TStrokeCap::Flat);
  EXPECT_EQ(NumToStrokeJoin(2), TStrokeJoin::Bevel);
  EXPECT_EQ(NumToStrokeJoin(3), TStrokeJoin::Miter);
}

// ---- input through real widgets -------------------------------------------

// Throws from the functions in Throwing; runs nothing else.
class TThrowingEngine : public IEventEngine {
public:
  QStringList Throwing;
  bool UserFunctionExists(TBasicEngine&, const QString& key) override { return Throwing.contains(key); }
  void ExecuteUserFunction(TBasicEngine&, TLineList*, const QString& key, std::span<const TAsmData>, TExprKind&,
                           TAsmData&) override {
    if (Throwing.contains(key)) throw EBasicError(QStringLiteral("broken"));
  }
};

using RectangleInput = guitest::TGuiFixture;

TEST_F(RectangleInput, MouseEventsAndTheirArguments) {
  Run(QStringLiteral(
      "FUNCTION OnBoxClick(o#)\n  PRINTLN \"click \"; rectangle_width(o#)\nENDFUNCTION\n"
      "FUNCTION Down(o#, b, x, y, s$)\n  PRINTLN \"down \"; b; \" \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n"
      "FUNCTION Up(o#, b, x, y, s$)\n  PRINTLN \"up \"; b; \" \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n"
      "FUNCTION Dbl(o#)\n  PRINTLN \"double\"\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\nr# = rectangle#(w#, 10, 10, 50, 40)\n"
      "x# = rectangle_onclick#(r#, \"OnBoxClick\")\nx# = rectangle_onmousedown#(r#, \"Down\")\n"
      "x# = rectangle_onmouseup#(r#, \"Up\")\nx# = rectangle_ondblclick#(r#, \"Dbl\")\n"));
  ShowWindows();
  MarkSeen();
  QWidget* r = WidgetOf("r");
  QTest::mousePress(r, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(3, 4));
  QTest::mouseRelease(r, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(3, 4));
  QTest::mousePress(r, Qt::RightButton, Qt::AltModifier, QPoint(7, 8));
  QTest::mouseRelease(r, Qt::RightButton, Qt::AltModifier, QPoint(7, 8));
  QTest::mouseDClick(r, Qt::LeftButton, {}, QPoint(9, 9));
  const QStringList lines = Printed();
  ASSERT_GE(lines.size(), 6);
  EXPECT_EQ(lines.mid(0, 5), QStringList({"down 0 3 4 SCL", "up 0 3 4 SC", "click 50", "down 1 7 8 AR", "up 1 7 8 A"}));
  EXPECT_TRUE(lines.contains(QStringLiteral("double")));
}

TEST_F(RectangleInput, InputOutsideTheFigureGoesToTheParent) {
  // A rectangle turned 45 degrees inside a control: the corners of its
  // widget are not the rectangle, and a disc has no corners at all.
  Run(QStringLiteral(
      "FUNCTION Hit(o#)\n  PRINTLN \"rect\"\nENDFUNCTION\n"
      "FUNCTION Parent(o#)\n  PRINTLN \"parent\"\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\np# = tst#(w#, 0, 0, 200, 200)\nx# = tst_onclick#(p#, \"Parent\")\n"
      "r# = rectangle#(p#, 50, 50, 40, 40)\nx# = rectangle_rotation#(r#, 45)\n"
      "x# = rectangle_onclick#(r#, \"Hit\")\n"
      "d# = rectangle#(p#, 120, 10, 40, 40)\nx# = rectangle_corners#(d#, 20, 20)\n"
      "x# = rectangle_onclick#(d#, \"Hit\")\n"
      "FUNCTION NoHits()\n  x# = rectangle_hittest#(d#, 0)\nENDFUNCTION\n"));
  ShowWindows();
  MarkSeen();
  QWidget* r = WidgetOf("r");
  ASSERT_GT(r->width(), 50);  // the bounding box of the turned square
  const QPoint centre(r->width() / 2, r->height() / 2);
  QTest::mouseClick(r, Qt::LeftButton, {}, centre);
  QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseClick(WidgetOf("d"), Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseClick(WidgetOf("d"), Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_EQ(Printed(), QStringList({"rect", "parent", "rect", "parent"}));
  // With hit testing off the whole rectangle lets input through.
  CallUser(QStringLiteral("nohits@"));
  QTest::mouseClick(WidgetOf("d"), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(Printed(), QStringList({"parent"}));
}

TEST_F(RectangleInput, EnterAndLeaveFollowTheFigure) {
  Run(QStringLiteral(
      "FUNCTION Enter(o#)\n  PRINTLN \"enter\"\nENDFUNCTION\n"
      "FUNCTION Leave(o#)\n  PRINTLN \"leave\"\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\nd# = rectangle#(w#, 10, 10, 40, 40)\nx# = rectangle_corners#(d#, 20, 20)\n"
      "x# = rectangle_onmouseenter#(d#, \"Enter\")\nx# = rectangle_onmouseleave#(d#, \"Leave\")\n"));
  ShowWindows();
  QWidget* d = WidgetOf("d");
  auto enter = [&](QPoint at) {
    const QPointF local(at);
    QEnterEvent e{local, local, QPointF(d->mapToGlobal(at))};
    QApplication::sendEvent(d, &e);
  };
  auto leave = [&] {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(d, &e);
  };
  // The window may have opened under the mouse where an earlier test left
  // it, over the disc: start with the mouse away.
  leave();
  MarkSeen();
  enter(QPoint(1, 1));  // the widget's corner: not yet on the disc
  EXPECT_TRUE(Printed().isEmpty());
  QTest::mouseMove(d, QPoint(20, 20));
  QTest::mouseMove(d, QPoint(22, 22));
  QTest::mouseMove(d, QPoint(2, 38));
  EXPECT_EQ(Printed(), QStringList({"enter", "leave"}));
  enter(QPoint(20, 20));
  leave();
  leave();
  EXPECT_EQ(Printed(), QStringList({"enter", "leave"}));
}

TEST_F(RectangleInput, WheelHandledByTheResult) {
  // A wheel function that returns 0, or none at all, leaves the wheel to
  // the parent; one that returns 1 keeps it.
  Run(QStringLiteral(
      "FUNCTION Wheel(o#, d, s$)\n  PRINTLN \"rect \"; d\n  RETURN keep\nENDFUNCTION\n"
      "FUNCTION Outer(o#, d, s$)\n  PRINTLN \"parent \"; d\n  RETURN 1\nENDFUNCTION\n"
      "FUNCTION Keep()\n  keep = 1\nENDFUNCTION\n"
      "FUNCTION Missing()\n  x# = rectangle_onmousewheel#(r#, \"NoSuchFunction\")\nENDFUNCTION\n"
      "keep = 0\nw# = tstwin#(300, 200)\np# = tst#(w#, 0, 0, 200, 200)\n"
      "x# = tst_onmousewheel#(p#, \"Outer\")\nr# = rectangle#(p#, 10, 10, 50, 50)\n"
      "x# = rectangle_onmousewheel#(r#, \"Wheel\")\n"));
  ShowWindows();
  MarkSeen();
  QWidget* r = WidgetOf("r");
  Wheel(r, QPoint(5, 5), 120);
  EXPECT_EQ(Printed(), QStringList({"rect 120", "parent 120"}));
  CallUser(QStringLiteral("keep@"));
  Wheel(r, QPoint(5, 5), -240);
  EXPECT_EQ(Printed(), QStringList({"rect -240"}));
  CallUser(QStringLiteral("missing@"));
  Wheel(r, QPoint(5, 5), 120);
  EXPECT_EQ(Printed(), QStringList({"parent 120"}));
  {
    // Dropped while another event function runs: not handled either.
    TCallbackGuard guard;
    Wheel(r, QPoint(5, 5), 120);
  }
  EXPECT_TRUE(Printed().isEmpty());
}

TEST_F(RectangleInput, FailedEventFunctionWritesThreeLines) {
  TThrowingEngine stub;
  SetEventEngine(&stub);
  Run(QStringLiteral("w# = tstwin#(300, 200)\nr# = rectangle#(w#, 0, 0, 50, 50)\n"
                     "x# = rectangle_onclick#(r#, \"OnBoxClick\")\n"));
  stub.Throwing = {QStringLiteral("onboxclick@#")};
  ShowWindows();
  MarkSeen();
  QTest::mouseClick(WidgetOf("r"), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(WidgetOf("r"), Qt::RightButton, {}, QPoint(5, 5));  // no click
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(WidgetOf("r"), Qt::LeftButton, {}, QPoint(5, 5));
  const QStringList once = {"*** Rectangle Event Callback Error ***", "Function: onboxclick@#", "Error: broken"};
  EXPECT_EQ(Printed(), once + once);
  EXPECT_FALSE(CallbackRunning || InEventCallback);
  SetEventEngine(nullptr);
}

}  // namespace
