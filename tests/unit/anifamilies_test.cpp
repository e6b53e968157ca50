// The colour, integer, bitmap-list, path and rectangle animations: their
// values as pure functions (colour channels, rounded steps, the frame of a
// sprite sheet, the spline along a path), and BASIC programs whose
// animations run on the manual clock, so the value written at each step is
// known.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/eventbridge.h"
#include "lib/gui/effects/animations/animation.h"
#include "lib/gui/effects/animations/anivalues.h"
#include "lib/gui/effects/animations/spline.h"
#include "lib/gui/frame/bitmap.h"
#include "lib/gui/shapes/shapecommon.h"
#include "tests/unit/gui_harness.h"

namespace {

// The table pins one rule: cut the fraction toward zero, take the 64-bit integer, keep its low
// half. So -7.9 becomes -7, which is 0xFFFFFFF9, and -2^63 + 4096 leaves 0x1000. Values with no
// 64-bit integer, infinities and NaN among them, give 0.
TEST(AnimationValues, NumbersReducedToTheirLow32Bits) {
  struct TCase {
    double v;
    std::uint32_t bits;
  };
  const TCase cases[] = {
      {-1, 0xFFFFFFFF},
      {4294967296.0 + 5, 5},
      {7.9, 7},
      {-7.9, 0xFFFFFFF9},
      {2147483648.0, 0x80000000},
      {-9223372036854775808.0, 0},  // the smallest 64-bit integer: low bits 0
      {-9223372036854771712.0, 0x1000},
      {9223372036854775808.0, 0},  // 2^63 is outside the 64-bit range
      {1E20, 0},
      {-1E20, 0},
      {std::numeric_limits<double>::infinity(), 0},
      {std::nan(""), 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(ani::Low32Bits(c.v), c.bits) << c.v;
  // The smallest int is spelled as a subtraction because the literal 2147483648 does not fit an
  // int, so its negation would have a wider type.
  EXPECT_EQ(ani::LowInt32(2147483648.0), -2147483647 - 1);
  EXPECT_EQ(ani::LowInt32(4294967295.0), -1);
  // Each channel keeps its own low 8 bits and cannot carry into a neighbour: 256 becomes 00, -1
  // becomes FF, 1.9 becomes 01. Alpha is the last argument but lands in the top byte.
  EXPECT_EQ(ani::Rgba(256, -1, 1.9, 255), 0xFF00FF01u);
  EXPECT_EQ(ani::Rgba(255, 0, 0, 128), 0x80FF0000u);
}

TEST(AnimationValues, ColourChannelsAndWholeSteps) {
  EXPECT_EQ(ani::InterpolateColor(0xFF000000, 0xFFFFFFFF, 0.5f), 4286545791u) << "127.5 truncates to 127";
  // A quarter of the way, alpha and green reach 63.75 and are cut to 3F, while red falls to 191.25
  // and is cut to BF. Some channels rise as others fall, so mixing the packed number as a whole
  // would fail here.
  EXPECT_EQ(ani::InterpolateColor(0x00FF0000, 0xFF00FF00, 0.25f), 0x3FBF3F00u) << "each channel on its own";
  EXPECT_EQ(ani::InterpolateColor(0x11223344, 0x55667788, 0), 0x11223344u);
  EXPECT_EQ(ani::InterpolateColor(0x11223344, 0x55667788, 1), 0x55667788u);
  // An overshooting curve wraps a channel into its low 8 bits.
  EXPECT_EQ(ani::InterpolateColor(0x000000FF, 0x000000FF, 2), 0x000000FFu);
  // 200 * 1.5 is 300, and 300 - 256 is 44, or 2C. The next line goes below zero: 100 - 150 is -50,
  // and 256 - 50 is 206, or CE. Wrapping, not clamping, is the expected result.
  EXPECT_EQ(ani::InterpolateColor(0, 0x000000C8, 1.5f), 0x0000002Cu) << "300 wraps to 44";
  EXPECT_EQ(ani::InterpolateColor(0x00000064, 0, 1.5f), 0x000000CEu) << "-50 wraps to 206";

  // The wanted value is a double because the last row expects 2147483648, one more than an int32
  // can hold.
  struct TCase {
    std::int32_t from, to;
    float t;
    double want;
  };
  // Halves go to the even neighbour, unlike the colour channels, which are cut. The pairs 2.5 to 2
  // and 3.5 to 4 tell this apart from rounding halves up, and -1.5 to -2 does so below zero.
  const TCase cases[] = {
      {0, 5, 0.5f, 2},   // 2.5: the even neighbour
      {0, 3, 0.5f, 2},   // 1.5
      {0, 5, 0.25f, 1},  // 1.25
      {0, 7, 0.5f, 4},   // 3.5
      {-3, 0, 0.5f, -2},
      {10, 0, 0.3f, 7},
      {0, 2147483647, 1, 2147483648.0},  // single precision: the stop value rounds up
  };
  for (const TCase& c : cases) EXPECT_EQ(ani::InterpolateWhole(c.from, c.to, c.t), c.want) << c.from << " " << c.to;
}

TEST(AnimationValues, SpriteFramesInTheirGrid) {
  struct TCase {
    QSize sheet;
    int count, rows;
    double progress;
    QRect frame;
  };
  // The columns are the count divided by the rows, rounded up, and the frame is progress times
  // count, cut and held within 0 to count - 1. For 10 frames in 3 rows that is 4 columns; progress
  // 0.95 gives frame 9, which is row 2, column 1, at (100, 200).
  const TCase cases[] = {
      // 5 columns of 96 x 64
      {{480, 128}, 10, 2, 0, {0, 0, 96, 64}},
      {{480, 128}, 10, 2, 0.05, {0, 0, 96, 64}},
      {{480, 128}, 10, 2, 0.1, {96, 0, 96, 64}},
      {{480, 128}, 10, 2, 0.55, {0, 64, 96, 64}},
      {{480, 128}, 10, 2, 0.9, {384, 64, 96, 64}},
      {{480, 128}, 10, 2, 1, {384, 64, 96, 64}},
      {{480, 128}, 10, 2, 1.4, {384, 64, 96, 64}},  // held at the last frame
      {{480, 128}, 10, 2, -0.2, {0, 0, 96, 64}},    // and at the first
      {{480, 128}, 10, 2, std::nan(""), {0, 0, 96, 64}},
      // 4 columns of 100 x 100; frames 8 and 9 in the third row, two cells unused
      {{400, 300}, 10, 3, 0.75, {300, 100, 100, 100}},
      {{400, 300}, 10, 3, 0.8, {0, 200, 100, 100}},
      {{400, 300}, 10, 3, 0.95, {100, 200, 100, 100}},
      // pixels left over at the right and bottom are never shown
      {{10, 7}, 3, 2, 0.99, {0, 3, 5, 3}},
      // rows below 1 count as 1; more rows than frames leave rows empty
      {{50, 10}, 5, 0, 0.5, {20, 0, 10, 10}},
      {{10, 40}, 2, 4, 0.5, {0, 10, 10, 10}},
      {{480, 128}, 1, 1, 0.7, {0, 0, 480, 128}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ani::SpriteFrame(c.sheet, c.count, c.rows, c.progress), c.frame)
        << c.sheet.width() << "x" << c.sheet.height() << " " << c.count << "/" << c.rows << " at " << c.progress;
  // Nothing to show: no frame, an empty sheet, frames under a pixel.
  EXPECT_TRUE(ani::SpriteFrame({480, 128}, 0, 1, 0.5).isEmpty());
  EXPECT_TRUE(ani::SpriteFrame({480, 128}, -4, 1, 0.5).isEmpty());
  EXPECT_TRUE(ani::SpriteFrame({}, 10, 2, 0.5).isEmpty());
  // Ten columns on a sheet 4 pixels wide leave a cell width of 0 after whole division, so the
  // rectangle is empty.
  EXPECT_TRUE(ani::SpriteFrame({4, 4}, 10, 1, 0.5).isEmpty());
  // Rounding up by first adding rows - 1 to the count would pass the int limit for this count.
  // Done without overflow, there are 1073741824 columns, far more than 480 pixels, so the cell has
  // no width.
  EXPECT_TRUE(ani::SpriteFrame({480, 128}, 2147483647, 2, 1).isEmpty()) << "the column count does not overflow";
}

// The argument of At is a position counted in points, not a fraction of the path: 0 is the first
// point, 1 the second, and 1.5 lies halfway between the second and third. No points give the
// origin, and a single point is returned for 0.7 as well.
TEST(AnimationValues, SplineThroughThePointsByIndex) {
  EXPECT_EQ(TIndexSpline().At(0.5), QPointF(0, 0));
  EXPECT_EQ(TIndexSpline({{3, 4}}).At(0.7), QPointF(3, 4));
  const TIndexSpline line({{0, 0}, {100, 50}});
  EXPECT_EQ(line.At(0.25), QPointF(25, 12.5)) << "two points: a straight line";
  EXPECT_EQ(line.At(1.5), QPointF(150, 75)) << "past the end it goes on";
  // A closed square: the natural spline's bends at the inner points are
  // (-120, 240) and (-120, -360), so halfway along the second side it bulges
  // out by (15, 7.5).
  const TIndexSpline square({{0, 0}, {100, 0}, {100, 100}, {0, 0}});
  // The curve must pass through its points exactly at whole indices, so this compares without a
  // tolerance. The closing point is listed again as a fourth entry, which makes the last index 3.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(square.At(i), (std::vector<QPointF>{{0, 0}, {100, 0}, {100, 100}, {0, 0}})[i]);
  // Halfway along a cubic piece the curve is the middle of the chord less a sixteenth of the sum
  // of the two bends. Here that is (100, 50) - (-240, -120) / 16 = (115, 57.5).
  const QPointF mid = square.At(1.5);
  EXPECT_DOUBLE_EQ(mid.x(), 115);
  EXPECT_DOUBLE_EQ(mid.y(), 57.5);
  EXPECT_EQ(square.At(std::nan("")), QPointF(0, 0));
}

// BASIC programs with the animation clock advanced by hand.
class AnimationFamilies : public guitest::TGuiFixture {
protected:
  // Manual mode belongs to the clock, not to this object, so it is set before a test body starts
  // any animation and undone in the destructor. Left on, it would carry over into tests that run
  // later in the same process.
  AnimationFamilies() { aniclock::SetManual(true); }
  ~AnimationFamilies() override { aniclock::SetManual(false); }
  // One tick is a quarter of a second, which binary floating point holds exactly. Four ticks
  // therefore add up to exactly 1, and a one-second run ends on the fourth tick with no rounding
  // left over.
  void Advance(int ticks, double seconds = 0.25) {
    for (int i = 0; i < ticks; ++i) aniclock::Advance(seconds);
  }
};

TEST_F(AnimationFamilies, ColourAndIntegerStepsOnTheClock) {
  // 4278190080 is 0xFF000000, opaque black. The colour's stop value and the integers' start values
  // are not set, so the expected lines also fix their defaults: white, and 0.
  Run(QStringLiteral(R"(
FUNCTION Faded(a#)
  PRINTLN "colour "; rectangle_fill$(r#); " "; rectangle_x(r#); " "; rectangle_y(r#)
ENDFUNCTION
w# = form#("steps", 300, 200)
r# = rectangle#(w#, 0, 0, 50, 50)
c# = colorani#(r#)
x# = colorani_propertyname#(c#, "Fill.Color")
x# = colorani_startvalue#(c#, 4278190080)
x# = colorani_duration#(c#, 1)
x# = colorani_onprocess#(c#, "Faded")
i# = intani#(r#)
x# = intani_propertyname#(i#, "Position.X")
x# = intani_stopvalue#(i#, 5)
x# = intani_duration#(i#, 1)
j# = intani#(r#)
x# = intani_propertyname#(j#, "Position.Y")
x# = intani_stopvalue#(j#, 3)
x# = intani_duration#(j#, 1)
x# = rectangle_fillnone#(r#)
x = intani_start(i#)
x = intani_start(j#)
x = colorani_start(c#)
)"));
  // The colour animation went on the clock last: it sees the others' step.
  EXPECT_EQ(Printed(), QStringList({"colour #FF000000 0 0"}));
  // Printed() gives only the lines added since it was last called, so each expectation below
  // covers just the ticks right before it.
  Advance(1);
  EXPECT_EQ(Printed(), QStringList({"colour #FF3F3F3F 1 1"})) << "1.25 and 0.75 round to 1";
  Advance(1);
  EXPECT_EQ(Printed(), QStringList({"colour #FF7F7F7F 2 2"})) << "2.5 and 1.5 round to the even 2";
  // Two ticks give two lines. At 0.75 the values are 191.25 cut to BF, 3.75 rounded to 4 and 2.25
  // rounded to 2; at 1 all three stand at their stop values.
  Advance(2);
  EXPECT_EQ(Printed(), QStringList({"colour #FFBFBFBF 4 2", "colour #FFFFFFFF 5 3"}));
  EXPECT_FALSE(static_cast<TGuiShape*>(Object("r"))->Fill().On) << "the colour changed, the fill stays off";
}

// A finish handler that throws must be reported under the name of the animation kind that called
// it, for all four kinds, and must leave the event state as it was before.
TEST_F(AnimationFamilies, AFailedEventFunctionNamesTheUnit) {
  guitest::TStubEngine stub;
  SetEventEngine(&stub);
  // The stub both knows this function and throws from it. The program's "Broken" is looked up in
  // lower case, followed by @ and the kind of its one argument.
  stub.Functions = stub.Throwing = {QStringLiteral("broken@#")};
  // A duration of 0 lets each animation finish while it is being started, so the errors appear
  // during Run without a tick. The bitmap list is started through its enabled property instead of
  // a start call, which covers that way in too. The errors come in the order of the starts.
  Run(QStringLiteral(R"(
w# = form#("broken", 300, 200)
r# = rectangle#(w#, 0, 0, 50, 50)
i# = image#(w#)
a# = colorani#(r#)
b# = intani#(r#)
c# = bmplistani#(i#)
d# = rectani#(r#)
x# = colorani_propertyname#(a#, "Fill.Color")
x# = intani_propertyname#(b#, "Position.X")
x# = colorani_onfinish#(a#, "Broken")
x# = intani_onfinish#(b#, "Broken")
x# = bmplistani_onfinish#(c#, "Broken")
x# = rectani_onfinish#(d#, "Broken")
x# = colorani_duration#(a#, 0)
x# = intani_duration#(b#, 0)
x# = bmplistani_duration#(c#, 0)
x# = rectani_duration#(d#, 0)
x = colorani_start(a#)
x = intani_start(b#)
x# = bmplistani_enabled#(c#, 1)
x = rectani_start(d#)
)"));
  EXPECT_EQ(Console.Lines().filter(QStringLiteral("***")),
            QStringList({"*** ColorAnimation Callback Error: broken", "*** IntAnimation Callback Error: broken",
                         "*** BitmapListAnimation Callback Error: broken",
                         "*** RectAnimation Callback Error: broken"}));
  // Both flags must be down again after the throws; one left up would make it look as if a handler
  // were still running.
  EXPECT_FALSE(CallbackRunning || InEventCallback);
  // The stub is a local, so the pointer to it has to be withdrawn before the test returns. The
  // checks above are EXPECT, not ASSERT, so a failed one still reaches this line.
  SetEventEngine(nullptr);
}

// The order of registration is itself under test: these five keys must directly follow the error
// builtin, with nothing in between.
TEST_F(AnimationFamilies, ColourBuiltinsComeRightAfterTheErrorBuiltins) {
  const QStringList& keys = Engine.Functions().KeysInOrder();
  const qsizetype at = keys.indexOf(QStringLiteral("colorani_clearerror@"));
  // indexOf gives -1 for a missing key, and mid would then start at 0 and compare unrelated keys,
  // so the test stops here instead.
  ASSERT_GE(at, 0);
  EXPECT_EQ(keys.mid(at + 1, 5), QStringList({"colortoalphacolor@$", "alphacolortostring$@n", "rgb@nnn",
                                               "rgba@nnnn", "colorani#@#"}));
}

// A sheet of ten 10 x 10 frames in two rows; frame i is the colour
// (25 i, 255 - 25 i, 100).
QImage Sheet() {
  QImage sheet(50, 20, QImage::Format_ARGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 50; ++x) {
      // Whole division finds the cell: pixel (23, 14) is in row 1, column 2, so i is 5 + 2 = 7 and
      // its colour is (175, 80, 100). The largest i is 9, which keeps 25 * i at 225, within a
      // channel.
      const int i = y / 10 * 5 + x / 10;
      sheet.setPixel(x, y, qRgb(25 * i, 255 - 25 * i, 100));
    }
  return sheet;
}

// Tells which frame of Sheet() a picture holds by its colour. It gives -1 for a size other than 10
// x 10, and -2 when the colour belongs to no frame or the picture is not one frame throughout.
int FrameShown(const QImage& picture) {
  if (picture.size() != QSize(10, 10)) return -1;
  const QRgb c = picture.pixel(5, 5);
  // The centre and two opposite corners must agree, so a cut that is off by a pixel and takes in
  // part of a neighbouring frame is not accepted.
  for (int i = 0; i < 10; ++i)
    if (c == qRgb(25 * i, 255 - 25 * i, 100) && picture.pixel(0, 0) == c && picture.pixel(9, 9) == c) return i;
  return -2;
}

TEST_F(AnimationFamilies, SpriteFramesAtEachStep) {
  // The program sets everything up but does not start the run, because the sheet gets its picture
  // from C++ afterwards. Begin and Fewer are called from the test once that is done.
  Run(QStringLiteral(R"(
FUNCTION Shown(a#)
  PRINTLN "t "; bmplistani_normalizedtime(a#)
ENDFUNCTION
w# = form#("sprites", 300, 200)
i# = image#(w#, 0, 0, 40, 40)
a# = bmplistani#(i#)
s# = bmplistani_animationbitmap#(a#)
x# = bmplistani_animationcount#(a#, 10)
x# = bmplistani_animationrowcount#(a#, 2)
x# = bmplistani_duration#(a#, 1)
x# = bmplistani_onprocess#(a#, "Shown")
FUNCTION Begin()
  PRINTLN "start "; bmplistani_start(a#); " "; bmplistani_error()
ENDFUNCTION
FUNCTION Fewer()
  x# = bmplistani_animationcount#(a#, 5)
  x# = bmplistani_animationrowcount#(a#, 1)
ENDFUNCTION
)"));
  // The sheet bitmap is the animation's own; a picture put into it is the sheet.
  auto* sheet = ResolveHandle<TGuiBitmap>(Global("s"), kBitmapKind);
  ASSERT_TRUE(sheet);
  sheet->SetPicture(Sheet());
  auto* image = dynamic_cast<IImageControl*>(Object("i"));
  ASSERT_TRUE(image);
  CallUser(QStringLiteral("begin@"));
  // The first step runs inside bmplistani_start, while the arguments of PRINTLN are still being
  // worked out, so the handler's line comes before the "start" line.
  EXPECT_EQ(Printed(), QStringList({"t 0", "start 1 0"}));
  EXPECT_EQ(FrameShown(image->Bitmap().Picture()), 0);
  QList<int> frames;
  // With ten frames the steps reach 2.5, 5, 7.5 and 10, which show frames 2, 5, 7 and 9; the last
  // is held because there is no frame 10.
  for (int k = 0; k < 4; ++k) {
    Advance(1);
    frames << FrameShown(image->Bitmap().Picture());
  }
  EXPECT_EQ(frames, QList<int>({2, 5, 7, 9}));
  EXPECT_EQ(Printed(), QStringList({"t 0.25", "t 0.5", "t 0.75", "t 1"}));

  // Counts changed while running take effect at the next step.
  CallUser(QStringLiteral("begin@"));
  Advance(1);
  EXPECT_EQ(FrameShown(image->Bitmap().Picture()), 2);
  // The run is at 0.25 here. On the next tick 0.5 * 5 is 2.5, so frame 2 is cut from x = 20 at the
  // full sheet height of 20, and its pixel (5, 5) is the sheet's (25, 5).
  CallUser(QStringLiteral("fewer@"));
  Advance(1);
  EXPECT_EQ(image->Bitmap().Picture().size(), QSize(10, 20)) << "five frames in one row: 10 x 20 each";
  EXPECT_EQ(image->Bitmap().Picture().pixel(5, 5), qRgb(50, 205, 100)) << "frame 2 of five";

  // The sheet goes with the animation, its handle with it.
  const THandle s = Global("s");
  // The run is only halfway when the animation is freed, so the idle clock checked below shows
  // that freeing takes it off the clock. The sheet's handle was read beforehand, so that it can
  // still be tested.
  FreeGuiObject(Object("a"));
  EXPECT_FALSE(THandleTable::IsLive(s));
  EXPECT_FALSE(aniclock::Busy());
}

// Common start of the rectangle tests. It does not start the animation; each test appends its own
// lines for that. The rectangle begins at 5,5 with size 20 x 20, which differs from the start
// bounds, so the first step visibly writes all four values.
const char* const kRectRun = R"(
FUNCTION Moved(a#)
  PRINTLN "process "; rectangle_x(r#); ","; rectangle_y(r#); " "; rectangle_width(r#); "x"; rectangle_height(r#); " t "; rectani_normalizedtime(a#); " "; rectani_running(a#)
ENDFUNCTION
FUNCTION Done(a#)
  PRINTLN "finish "; rectangle_x(r#); ","; rectangle_y(r#); " "; rectangle_width(r#); "x"; rectangle_height(r#); " "; rectani_running(a#)
ENDFUNCTION
FUNCTION Longer()
  x# = rectani_duration#(a#, 10)
  x# = rectani_stopbounds#(a#, 0, 0, 0, 0)
ENDFUNCTION
w# = form#("boxes", 400, 300)
r# = rectangle#(w#, 5, 5, 20, 20)
a# = rectani#(r#)
x# = rectani_startbounds#(a#, 0, 0, 100, 100)
x# = rectani_stopbounds#(a#, 200, 50, 300, 20)
x# = rectani_duration#(a#, 1)
x# = rectani_onprocess#(a#, "Moved")
x# = rectani_onfinish#(a#, "Done")
)";

TEST_F(AnimationFamilies, RectangleRunsItsFourAnimationsTogether) {
  Run(QString::fromLatin1(kRectRun) + QStringLiteral("x = rectani_start(a#)\n"));
  EXPECT_EQ(Printed(), QStringList({"process 0,0 100x100 t 0 1"})) << "one first step, all four written";
  EXPECT_EQ(Object("r")->Children().size(), 5) << "the four animations and the rectangle animation";
  // Each of the four values runs on its own line: at 0.25 the width is 100 + 200 / 4 = 150 and the
  // height 100 - 80 / 4 = 80.
  Advance(2);
  EXPECT_EQ(Printed(), QStringList({"process 50,12.5 150x80 t 0.25 1", "process 100,25 200x60 t 0.5 1"}));
  // Called at the halfway point. If the new duration or bounds took effect at once, the next two
  // ticks would neither end the run nor arrive at 200,50.
  CallUser(QStringLiteral("longer@"));
  Advance(2);
  // In the last process event the running flag is already 0, so a handler can recognise the final
  // step before the finish event arrives.
  EXPECT_EQ(Printed(), QStringList({"process 150,37.5 250x40 t 0.75 1", "process 200,50 300x20 t 1 0",
                                    "finish 200,50 300x20 0"}))
      << "settings changed during a run wait for the next start";
  EXPECT_FALSE(aniclock::Busy());
}

TEST_F(AnimationFamilies, RectangleFreedMidRunLeavesItsAnimationsRunningSilently) {
  Run(QString::fromLatin1(kRectRun) + QStringLiteral(R"(
x = rectani_start(a#)
FUNCTION Gone()
  PRINTLN rectani_free(a#)
ENDFUNCTION
)"));
  // Drops the line printed by the first step, so that the next check begins with the tick.
  Printed();
  Advance(1);
  CallUser(QStringLiteral("gone@"));
  EXPECT_EQ(Printed(), QStringList({"process 50,12.5 150x80 t 0.25 1", "1"}));
  Advance(3);
  EXPECT_EQ(Printed(), QStringList()) << "no event from a freed rectangle animation";
  auto* r = static_cast<TGuiControl*>(Object("r"));
  EXPECT_EQ(QRectF(r->X(), r->Y(), r->Width(), r->Height()), QRectF(200, 50, 300, 20)) << "the run went on to its end";
  // One fewer than the five present during a normal run: only the rectangle animation itself has
  // gone.
  EXPECT_EQ(r->Children().size(), 4) << "the four stay with the target";
  EXPECT_FALSE(aniclock::Busy());
}

TEST_F(AnimationFamilies, RectangleGoesWithItsTargetAndMovesNoWindow) {
  Run(QString::fromLatin1(kRectRun) + QStringLiteral(R"(
b# = rectani#(w#)
FUNCTION Orphan()
  PRINT rectangle_free(r#); " "
  PRINTLN rectani_start(a#); " "; rectani_running(a#); " "; rectani_error(); " "; rectani_start(b#); " "; rectani_running(b#)
ENDFUNCTION
)"));
  // A rectangle animation whose parent is freed goes with it; one on the
  // window outlives the rectangle and finds nothing to move.
  Printed();
  const THandle a = Global("a");
  // The arguments are worked out from left to right. Starting the freed a# gives 0, it is not
  // running, and the error reads 1; then b# starts with 1 but is not running afterwards, since its
  // parent is the window.
  CallUser(QStringLiteral("orphan@"));
  EXPECT_FALSE(THandleTable::IsLive(a));
  EXPECT_EQ(Printed(), QStringList({"0 0 0 1 1 0"})) << "rectangle_free gives 0";
  EXPECT_FALSE(aniclock::Busy());
}

// Common start of the path tests. The control stands at 40,40 and path points are added to that
// position, so a path beginning at 0 0 leaves it in place on the first step. Begin and Halt let a
// test start and stop the run between ticks.
const char* const kPathRun = R"(
FUNCTION Moved(a#)
  PRINTLN "process "; rectangle_x(r#); ","; rectangle_y(r#); " angle "; rectangle_rotation(r#); " t "; pathani_normalizedtime(a#)
ENDFUNCTION
FUNCTION Done(a#)
  PRINTLN "finish "; rectangle_x(r#); ","; rectangle_y(r#)
ENDFUNCTION
FUNCTION Begin()
  PRINTLN "start "; pathani_start(a#)
ENDFUNCTION
FUNCTION Halt()
  PRINTLN "stop "; pathani_stop(a#)
ENDFUNCTION
w# = form#("paths", 400, 300)
r# = rectangle#(w#, 40, 40, 20, 20)
a# = pathani#(r#)
x# = pathani_duration#(a#, 1)
x# = pathani_onprocess#(a#, "Moved")
x# = pathani_onfinish#(a#, "Done")
)";

TEST_F(AnimationFamilies, PathMovesItsControlAlongTheSpline) {
  Run(QString::fromLatin1(kPathRun) + QStringLiteral(R"(
x# = pathani_path#(a#, "M 0 0 L 100 0 L 100 100 Z")
x = pathani_start(a#)
)"));
  // Z adds the first point again, so there are four points and t runs over indices 0 to 3. At t =
  // 0.75 the index is 2.25 and the curve is at (81.5625, 94.6875), which from 40,40 gives
  // 121.5625,134.6875.
  Advance(4);
  // Along the four points by index: t = 0.25 is 0.75 along, (81.5625,
  // -13.125) from where the control stood; t = 0.5 is 1.5 along, (115, 57.5).
  EXPECT_EQ(Printed(), QStringList({"process 40,40 angle 0 t 0", "process 121.5625,26.875 angle 0 t 0.25",
                                    "process 155,97.5 angle 0 t 0.5", "process 121.5625,134.6875 angle 0 t 0.75",
                                    "process 40,40 angle 0 t 1", "finish 40,40"}));
}

TEST_F(AnimationFamilies, PathTurnsTheControlAlongTheWay) {
  // The rotation of 10 set beforehand shows two things: the first step leaves it alone, and the
  // turn then replaces it instead of adding to it. The last step keeps the -45 of the step before.
  Run(QString::fromLatin1(kPathRun) + QStringLiteral(R"(
x# = pathani_path#(a#, "M 0 0 L 100 100")
x# = pathani_rotate#(a#, 1)
x# = rectangle_rotation#(r#, 10)
x = pathani_start(a#)
)"));
  Advance(4);
  EXPECT_EQ(Printed(), QStringList({"process 40,40 angle 10 t 0", "process 65,65 angle -45 t 0.25",
                                    "process 90,90 angle -45 t 0.5", "process 115,115 angle -45 t 0.75",
                                    "process 140,140 angle -45 t 1", "finish 140,140"}))
      << "not turned at t = 0 and t = 1";
}

TEST_F(AnimationFamilies, PathTurnedBackwardAddsHalfATurn) {
  // An inverse run starts at t = 1, the far end of the path, and counts down. The first tick moves
  // the control by (25, -25), and -135 + 180 gives the 45 expected. The first step is not turned,
  // so it still shows 0.
  Run(QString::fromLatin1(kPathRun) + QStringLiteral(R"(
x# = pathani_path#(a#, "M 0 0 L -100 100")
x# = pathani_rotate#(a#, 1)
x# = pathani_inverse#(a#, 1)
x = pathani_start(a#)
)"));
  Advance(1);
  EXPECT_EQ(Printed(), QStringList({"process -60,140 angle 0 t 1", "process -35,115 angle 45 t 0.75"}))
      << "right and up is -135; backward, 180 more";
}

TEST_F(AnimationFamilies, PathAlongOneAxisKeepsTheAngle) {
  // The path has no vertical movement at all. Although turning is switched on, the 7 set
  // beforehand must survive the steps in the middle too, not just the first one.
  Run(QString::fromLatin1(kPathRun) + QStringLiteral(R"(
x# = pathani_path#(a#, "M 0 0 L 100 0")
x# = pathani_rotate#(a#, 1)
x# = rectangle_rotation#(r#, 7)
x = pathani_start(a#)
)"));
  Advance(2);
  EXPECT_EQ(Printed(), QStringList({"process 40,40 angle 7 t 0", "process 65,40 angle 7 t 0.25",
                                    "process 90,40 angle 7 t 0.5"}));
}

TEST_F(AnimationFamilies, PathStopAndAChangedPathWaitForTheirTurn) {
  Run(QString::fromLatin1(kPathRun) + QStringLiteral(R"(
x# = pathani_path#(a#, "M 0 0 L 100 0")
x = pathani_start(a#)
FUNCTION Change()
  x# = pathani_path#(a#, "M 0 0 L 0 100")
ENDFUNCTION
)"));
  Advance(1);
  // The change comes between two ticks of a run. The next step still goes to 90,40 on the old
  // path, where the new one would have moved the control down.
  CallUser(QStringLiteral("change@"));
  Advance(1);
  EXPECT_EQ(Printed(), QStringList({"process 40,40 angle 0 t 0", "process 65,40 angle 0 t 0.25",
                                    "process 90,40 angle 0 t 0.5"}))
      << "a new path waits for the next start";
  // Stopping jumps to the end of the path and fires both the process and the finish event before
  // pathani_stop returns, which is why "stop 1" is printed last.
  CallUser(QStringLiteral("halt@"));
  EXPECT_EQ(Printed(), QStringList({"process 140,40 angle 0 t 1", "finish 140,40", "stop 1"}));
  // The control now stands at 140,40, and that becomes the origin of the new run. A quarter of the
  // new path is 25 down, giving 140,65; the original 40,40 plays no further part.
  CallUser(QStringLiteral("begin@"));
  Advance(2);
  EXPECT_EQ(Printed(), QStringList({"process 140,40 angle 0 t 0", "start 1", "process 140,65 angle 0 t 0.25",
                                    "process 140,90 angle 0 t 0.5"}))
      << "the next start follows the new path from where the control stands";
}

}  // namespace
