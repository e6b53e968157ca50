// Callout rectangles: the pointer on each side and along it, checked pixel
// by pixel, and hit tests on the balloon's outline.
#include <gtest/gtest.h>

#include "lib/gui/shapes/calloutlib.h"
#include "tests/unit/shape_testing.h"

namespace {

using namespace shapetest;

// A 40 x 40 callout with a pointer 10 wide and 10 long.
std::unique_ptr<TBasCalloutRectangle> Balloon(TCalloutPosition pos, float offset = 0) {
  auto c = std::make_unique<TBasCalloutRectangle>();
  Look(*c, 40, 40, kRed, true, kBlack, false, 1);
  TCalloutGeometry g;
  g.Width = 10;
  g.Length = 10;
  g.Position = pos;
  g.Offset = offset;
  c->SetGeometry(g);
  return c;
}

TEST(CalloutPixels, PointerOnEachSide) {
  // The rectangle gives up the pointer's length on its side; the pointer's
  // tip is at the middle of the shape's edge.
  auto c = Balloon(TCalloutPosition::Top);
  ExpectPixels(Render(*c, 40, 40),
               {{20, 2, kRed}, {19, 4, kRed}, {5, 5, kNone}, {12, 8, kNone}, {27, 8, kNone}, {5, 12, kRed},
                {20, 39, kRed}, {39, 39, kRed}},
               "top");
  c = Balloon(TCalloutPosition::Bottom);
  ExpectPixels(Render(*c, 40, 40),
               {{20, 37, kRed}, {5, 34, kNone}, {12, 31, kNone}, {5, 28, kRed}, {20, 0, kRed}}, "bottom");
  c = Balloon(TCalloutPosition::Left);
  ExpectPixels(Render(*c, 40, 40), {{2, 20, kRed}, {5, 5, kNone}, {8, 12, kNone}, {12, 5, kRed}}, "left");
  c = Balloon(TCalloutPosition::Right);
  ExpectPixels(Render(*c, 40, 40), {{37, 20, kRed}, {34, 5, kNone}, {31, 12, kNone}, {28, 5, kRed}}, "right");
  EXPECT_TRUE(c->HitsAt({38, 20}));
  EXPECT_FALSE(c->HitsAt({38, 5}));
}

TEST(CalloutPixels, OffsetRadiiAndLimits) {
  // A positive offset puts the pointer that far from the left end, a
  // negative one that far from the right end.
  auto c = Balloon(TCalloutPosition::Top, 2);
  ExpectPixels(Render(*c, 40, 40), {{6, 4, kRed}, {7, 4, kRed}, {20, 2, kNone}, {32, 4, kNone}}, "offset 2");
  c = Balloon(TCalloutPosition::Top, -2);
  ExpectPixels(Render(*c, 40, 40), {{32, 4, kRed}, {33, 4, kRed}, {20, 2, kNone}, {7, 4, kNone}}, "offset -2");
  // An offset beyond the side keeps the pointer on the straight part
  // between the rounded corners.
  TCalloutGeometry g = c->Geometry();
  g.Offset = 1000;
  g.XRadius = g.YRadius = 8;
  c->SetGeometry(g);
  ExpectPixels(Render(*c, 40, 40), {{26, 4, kRed}, {27, 4, kRed}, {33, 4, kNone}, {39, 10, kNone}, {35, 20, kRed}}, "far offset");
  // A pointer longer than the shape leaves no rectangle; one without
  // width is left out.
  g.Offset = 0;
  g.Length = 100;
  c->SetGeometry(g);
  ExpectPixels(Render(*c, 40, 40), {{20, 20, kRed}, {5, 35, kNone}}, "long");
  g.Length = 10;
  g.Width = -5;
  c->SetGeometry(g);
  ExpectPixels(Render(*c, 40, 40), {{20, 2, kNone}, {20, 12, kRed}}, "no width");
}

TEST(CalloutPixels, StrokeFollowsTheBalloon) {
  // The outline runs round the pointer with no line across its base.
  auto c = Balloon(TCalloutPosition::Bottom);
  Look(*c, 40, 40, kRed, false, kBlack, true, 2);
  const QImage img = Render(*c, 40, 40);
  ExpectPixels(img, {{20, 29, kNone}, {20, 30, kNone}, {5, 29, kBlack}, {5, 30, kNone}, {1, 20, kBlack}}, "stroke");
  // At the tip, the two sides of the pointer meet.
  EXPECT_NE(img.pixel(20, 38), kNone);
}

}  // namespace
