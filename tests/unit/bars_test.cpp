// Progress bars and track bars: the range model on its own, then real
// QSliders and QProgressBars offscreen: dragging the thumb, keys and the
// wheel, the mouse and key cells, drag over under the lowered key, a
// failed event function's report, and what the widgets show.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <limits>

#include "core/eventbridge.h"
#include "lib/gui/buttons/valuerange.h"
#include "lib/gui/frame/drag.h"
#include "tests/unit/gui_harness.h"

namespace {

// ------------------------------------------------------------ the range

TEST(ValueRange, KeepsMinBelowMaxAndTheValueBetween) {
  // A new range runs from 0 to 100, and the setters meet it in the order of the fields. A min of
  // 200 therefore stops at the initial max of 100, and a max of -10 stops at the initial min of 0.
  struct Case {
    const char* what;
    double min, max, freq, value;  // set in this order on a new range
    double wantMin, wantMax, wantValue;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Snapping is relative to the size of the bounds: 1e-7 short of 1e6 snaps, while 1e-9 short of
  // 100 does not. Frequency multiples count from 0 and not from min, and the result is then held
  // in range: in 3..97 with frequency 10, 4 rounds to 0 and is held at 3, and 96 rounds to 100 and
  // is held at 97. In the last row 5e299 / 1e-300 is beyond a double, yet the value must come
  // through unchanged.
  const Case cases[] = {
      {"inside", 0, 100, 0, 37.25, 0, 100, 37.25},
      {"above", 0, 100, 0, 150, 0, 100, 100},
      {"below", 0, 100, 0, -5, 0, 100, 0},
      {"min past max stops at max", 200, 100, 0, 50, 100, 100, 100},
      {"max past min stops at min", 0, -10, 0, 50, 0, 0, 0},
      {"near the max snaps", 0, 100, 0, 100 - 1e-13, 0, 100, 100},
      {"near the min snaps", 0, 100, 0, 1e-13, 0, 100, 0},
      {"relative snap of large bounds", 0, 1e6, 0, 1e6 - 1e-7, 0, 1e6, 1e6},
      {"no snap beyond", 0, 100, 0, 100 - 1e-9, 0, 100, 100 - 1e-9},
      {"frequency rounds", 0, 100, 10, 23, 0, 100, 20},
      {"frequency rounds up", 0, 100, 10, 27, 0, 100, 30},
      {"half goes up", 0, 100, 10, 25, 0, 100, 30},
      {"multiples from 0", 3, 97, 10, 4, 3, 97, 3},
      {"end stays", 3, 97, 10, 97, 3, 97, 97},
      {"rounded past the end is held", 3, 97, 10, 96, 3, 97, 97},
      {"negative frequency is 0", 0, 100, -3, 42.5, 0, 100, 42.5},
      {"NaN value changes nothing", 0, 100, 0, nan, 0, 100, 0},
      {"NaN bounds change nothing", nan, nan, 0, 5, 0, 100, 5},
      {"infinite bounds", -inf, inf, 0, 1e308, -inf, inf, 1e308},
      {"infinite value is held", 0, 100, 0, inf, 0, 100, 100},
      {"tiny frequency", 0, 1e300, 1e-300, 5e299, 0, 1e300, 5e299},
  };
  for (const Case& c : cases) {
    // A new range for each row, so no bound or value carries over from the row before.
    TValueRange r;
    r.SetMin(c.min);
    r.SetMax(c.max);
    r.SetFrequency(c.freq);
    r.SetValue(c.value);
    EXPECT_EQ(r.Min, c.wantMin) << c.what;
    EXPECT_EQ(r.Max, c.wantMax) << c.what;
    EXPECT_EQ(r.Value, c.wantValue) << c.what;
    EXPECT_GE(r.Frequency, 0) << c.what;
  }
}

TEST(ValueRange, ClampsStickAndFractionsMapBothWays) {
  TValueRange r;
  r.SetValue(80);
  // Lowering max to 50 pulls the value down from 80. Raising max again does not bring the 80 back,
  // as the range keeps no memory of it.
  r.SetMax(50);
  r.SetMax(100);
  EXPECT_EQ(r.Value, 50);
  EXPECT_DOUBLE_EQ(r.Fraction(), 0.5);
  // Steps of a scale land on the decimal grid of the step's size.
  EXPECT_EQ(r.At(2500, 10000), 25);
  EXPECT_EQ(r.At(5100, 10000), 51);
  // A step past the scale's end would give 200 and is held at the maximum.
  EXPECT_EQ(r.At(20000, 10000), 100);
  r.SetMin(-1);
  r.SetMax(0);
  // Step 49 of 100 over -1..0 is -1 + 0.49 = -0.51, compared exactly.
  EXPECT_EQ(r.At(49, 100), -0.51);
  EXPECT_EQ(r.At(0, 100), -1);
  r.SetMin(0.3);
  r.SetMax(1e17);
  EXPECT_EQ(r.At(1, 10000), 1e13);
  // An empty or unbounded range sits at its start.
  r.SetMin(100);
  // With min equal to max there is no width to divide by, so the fraction is 0 and a step,
  // whatever its number, gives the start.
  r.SetMax(100);
  EXPECT_EQ(r.Fraction(), 0);
  EXPECT_EQ(r.At(5, 10), 100);
  // With an infinite width the plain quotient would be infinity over infinity, which is NaN; the
  // fraction must be 0 instead.
  r.SetMin(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(r.Fraction(), 0);
}

// ------------------------------------------------------------- the widgets

class Bars : public guitest::TGuiFixture {
protected:
  // Null when the widget behind that program variable is not a QSlider.
  QSlider* Slider(const char* name) { return qobject_cast<QSlider*>(WidgetOf(name)); }
  // The centre of the slider's thumb.
  static QPoint Thumb(QSlider* s) {
    // QSlider's own initStyleOption is protected, so the option is filled by hand. The style
    // places the handle from these fields, and one left out would give a position where no thumb
    // is drawn.
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    // A vertical slider has its minimum at the bottom, which the style calls upside down, unless
    // its appearance is inverted.
    opt.upsideDown = s->orientation() == Qt::Vertical ? !s->invertedAppearance() : s->invertedAppearance();
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center();
  }
};

// Handlers put in front of a test's own program. They print what they receive, so the order and
// the arguments of events can be checked as lines of text. Key prints the key code, the length and
// code of the character, then the shift letters.
const char* const kLog =
    "FUNCTION Change(t#)\n  PRINTLN \"change \"; trackbar_value(t#)\nENDFUNCTION\n"
    "FUNCTION Tracking(t#)\n  PRINTLN \"tracking \"; trackbar_value(t#)\nENDFUNCTION\n"
    "FUNCTION Down(t#, b, s$, x, y)\n  PRINTLN \"down \"; b; \" \"; s$; \" \"; x; \" \"; y\nENDFUNCTION\n"
    "FUNCTION Up(t#, b, s$, x, y)\n  PRINTLN \"up \"; b; \" \"; s$\nENDFUNCTION\n"
    "FUNCTION Key(t#, k, c$, s$)\n  PRINTLN \"key \"; k; \" \"; len(c$); \" \"; asc(c$); \" \"; s$\nENDFUNCTION\n"
    "FUNCTION Click(t#)\n  PRINTLN \"click\"\nENDFUNCTION\n";

TEST_F(Bars, DraggingTheThumbSetsTheValueWithItsEvents) {
  // Change is bound as "CHANGE" and must still be found, whatever the case of its letters. SetStep
  // lets the test alter the frequency later, while the same slider is on screen.
  Run(QString::fromLatin1(kLog) +
      QStringLiteral("w# = form#(\"bars\", 300, 200)\nt# = trackbar#(w#, 10, 10, 200, 24)\n"
                     "x# = trackbar_onchange#(t#, \"CHANGE\")\nx# = trackbar_ontracking#(t#, \"Tracking\")\n"
                     "FUNCTION SetStep(f)\n  x# = trackbar_frequency#(t#, f)\nENDFUNCTION\n"));
  ShowWindows();
  QSlider* s = Slider("t");
  ASSERT_TRUE(s);
  MarkSeen();
  // From the start to the far end: the value follows the thumb, each move
  // raising tracking and change, and ends at the maximum.
  const QPoint from = Thumb(s);
  QTest::mousePress(s, Qt::LeftButton, {}, from);
  QTest::mouseMove(s, QPoint(100, from.y()));
  // Beyond the right edge of the slider, which is 200 wide, so the value has to stop at the
  // maximum.
  QTest::mouseMove(s, QPoint(250, from.y()));
  QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(250, from.y()));
  const QStringList lines = Printed();
  // Two moves with two events each. The press and the release add no line.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].startsWith(QLatin1String("tracking "))) << lines[0].toStdString();
  // Skips "tracking " and "change ", 9 and 7 characters. Both handlers must read the same value
  // for one move, so it is already stored when tracking is raised.
  EXPECT_EQ(lines[0].mid(9), lines[1].mid(7));
  const double middle = lines[1].mid(7).toDouble();
  // Where exactly the middle falls depends on the style's thumb size, so only a band around 50 is
  // required.
  EXPECT_GT(middle, 35);
  EXPECT_LT(middle, 65);
  EXPECT_EQ(lines.mid(2), QStringList({"tracking 100", "change 100"}));
  EXPECT_EQ(s->value(), s->maximum());
  // With a frequency the value lands on a multiple and the thumb with it.
  CallUser(QStringLiteral("setstep@n"), {TAsmData::Number(25)});
  MarkSeen();
  // The thumb is located afresh, because the first drag left it at the far end.
  QTest::mousePress(s, Qt::LeftButton, {}, Thumb(s));
  QTest::mouseMove(s, QPoint(90, from.y()));
  QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(90, from.y()));
  EXPECT_EQ(Printed(), QStringList({"tracking 50", "change 50"}));
  // The pointer stops a little left of the middle and the value rounds to 50 of 100. The thumb
  // must sit at that rounded value and not under the pointer.
  EXPECT_EQ(s->value(), s->maximum() / 2);
}

TEST_F(Bars, KeysWheelAndTheCellsOfTrackBarInput) {
  Run(QString::fromLatin1(kLog) +
      QStringLiteral("w# = form#(\"bars\", 300, 200)\nt# = trackbar#(w#, 10, 10, 200, 24)\n"
                     "x# = trackbar_onchange#(t#, \"Change\")\nx# = trackbar_onkeydown#(t#, \"Key\")\n"
                     "x# = trackbar_onmousedown#(t#, \"Down\")\nx# = trackbar_onmouseup#(t#, \"Up\")\n"
                     "x# = trackbar_onclick#(t#, \"Click\")\nx# = trackbar_value#(t#, 50)\n"
                     "x# = trackbar_frequency#(t#, 10)\n"));
  ShowWindows();
  QSlider* s = Slider("t");
  s->window()->activateWindow();
  s->setFocus();
  MarkSeen();
  // An arrow key steps by the frequency and has no character.
  QTest::keyClick(s, Qt::Key_Right);
  QTest::keyClick(s, Qt::Key_Left, Qt::ShiftModifier);
  // The key handler runs before the slider moves, so its line comes before the change. Right takes
  // 50 to 60 and Shift+Left takes it back. Shift arrives as a key press of its own, code 16, with
  // S already set. "1 0" is a string of one character whose code is 0, and without shift letters
  // the line ends in a space.
  EXPECT_EQ(Printed(), QStringList({"key 39 1 0 ", "change 60", "key 16 1 0 S", "key 37 1 0 S", "change 50"}));
  // A notch of the wheel is a step as well.
  QWheelEvent wheel(QPointF(50, 10), s->mapToGlobal(QPointF(50, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // An angle of 120 is one notch in Qt's eighths of a degree. The event is sent and not posted, so
  // it has been handled when the output is read.
  QApplication::sendEvent(s, &wheel);
  EXPECT_EQ(Printed(), QStringList({"change 60"}));
  // Middle button with Ctrl: button 3, shift letters "C"; no click. The
  // slider puts its thumb where the middle button presses.
  QTest::mouseClick(s, Qt::MiddleButton, Qt::ControlModifier, QPoint(3, 4));
  // The down handler runs before the slider reacts, then pressing at x = 3 takes the value from 60
  // to 0.
  EXPECT_EQ(Printed(), QStringList({"down 3 C 3 4", "change 0", "up 3 C"}));
}

TEST_F(Bars, DragOverCallsTheLoweredKeyAndFailuresAreReported) {
  // The program variable answer is what CheckDrop returns, and the test changes it through Answer
  // between drags. The same handler is bound under two spellings, to a track bar and to a progress
  // bar.
  Run(QStringLiteral("FUNCTION CheckDrop(o#, x, y)\n  PRINTLN \"over \"; x; \" \"; y\n  RETURN answer\nENDFUNCTION\n"
                     "FUNCTION Answer(v)\n  answer = v\nENDFUNCTION\n"
                     "w# = form#(\"bars\", 300, 200)\na# = trackbar#(w#)\nt# = trackbar#(w#, 0, 50, 100, 20)\n"
                     "p# = progressbar#(w#, 0, 100, 100, 20)\n"
                     "x# = trackbar_dragmode#(a#, 1)\nx# = trackbar_ondragover#(t#, \"CheckDrop\")\n"
                     "x# = progressbar_ondragover#(p#, \"CHECKDROP\")\nanswer = 1\n"));
  ShowWindows();
  MarkSeen();
  // Runs one drag from the track bar a# over the target and returns the drop operation offered.
  // The operation has to be read before Cancel ends the drag, and Cancel leaves nothing pending
  // for the next call.
  auto over = [&](const char* target, double answer) {
    CallUser(QStringLiteral("answer@n"), {TAsmData::Number(answer)});
    guidrag::Press(Object("a"), QPointF(5, 5));
    guidrag::MoveOver(Object(target), QPointF(3, 4));
    const TDragOperation op = guidrag::Accepted();
    guidrag::Cancel();
    return op;
  };
  EXPECT_EQ(over("t", 1), TDragOperation::Move);
  EXPECT_EQ(over("t", 0), TDragOperation::None);
  EXPECT_EQ(over("p", 1), TDragOperation::Move);
  EXPECT_EQ(Printed(), QStringList({"over 3 4", "over 3 4", "over 3 4"}));
  // One report word for both invokers.
  Console.Clear();
  MarkSeen();
  guitest::TStubEngine stub;
  stub.Functions = {QStringLiteral("checkdrop@#nn")};
  // Its one function throws when called, so the two drags below must be refused even though the
  // answer is 1.
  stub.Throwing = stub.Functions;
  SetEventEngine(&stub);
  EXPECT_EQ(over("t", 1), TDragOperation::None);
  EXPECT_EQ(over("p", 1), TDragOperation::None);
  // The stub is a local of this test, so it is detached while it still exists.
  SetEventEngine(nullptr);
  EXPECT_EQ(Printed(), QStringList({"*** TrackBar Callback Error: broken", "*** ProgressBar Callback Error: broken"}));
  // Both flags must be down again although the handlers were left by an exception.
  EXPECT_FALSE(CallbackRunning || InEventCallback);
}

TEST_F(Bars, ProgressBarsShowTheRangeAndKeepTheirMouseInput) {
  // The panel fills the form behind the bar, so a press that the bar lets through has somewhere to
  // land. Note that the two mouse handlers take the shift letters in different places.
  Run(QStringLiteral("FUNCTION Down(p#, b, s$, x, y)\n  PRINTLN \"bar \"; b; \" \"; x; \" \"; y\nENDFUNCTION\n"
                     "FUNCTION PDown(f#, b, x, y, s$)\n  PRINTLN \"panel\"\nENDFUNCTION\n"
                     "FUNCTION Twice(p#)\n  PRINTLN \"double\"\nENDFUNCTION\n"
                     "w# = form#(\"bars\", 300, 200)\nu# = panel#(w#, 0, 0, 300, 200)\n"
                     "p# = progressbar#(u#, 10, 10, 100, 20)\n"
                     "x# = progressbar_min#(p#, -50)\nx# = progressbar_max#(p#, 50)\n"
                     "x# = progressbar_value#(p#, 25)\nx# = progressbar_onmousedown#(p#, \"Down\")\n"
                     "x# = progressbar_ondblclick#(p#, \"Twice\")\nx# = panel_onmousedown#(u#, \"PDown\")\n"
                     "FUNCTION Upright()\n  x# = progressbar_orientation#(p#, 1)\nENDFUNCTION\n"
                     "FUNCTION Through()\n  x# = progressbar_hittest#(p#, 0)\nENDFUNCTION\n"));
  auto* bar = qobject_cast<QProgressBar*>(WidgetOf("p"));
  ASSERT_TRUE(bar);
  // 25 in -50..50 is 75 / 100 of the way. Comparing shares keeps the test free of the integer
  // scale that the widget uses.
  EXPECT_EQ(bar->value() - bar->minimum(), (bar->maximum() - bar->minimum()) * 3 / 4);
  EXPECT_FALSE(bar->isTextVisible());
  CallUser(QStringLiteral("upright@"));
  EXPECT_EQ(bar->orientation(), Qt::Vertical);
  // Turning the bar upright swaps its width and height: 100 by 20 becomes 20 by 100.
  EXPECT_EQ(bar->size(), QSize(20, 100));
  ShowWindows();
  MarkSeen();
  // A press on the bar is the bar's, not its panel's as well; the press of
  // a double click is a mouse down too.
  QTest::mousePress(bar, Qt::RightButton, {}, QPoint(5, 6));
  QTest::mouseRelease(bar, Qt::RightButton, {}, QPoint(5, 6));
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(5, 6));
  // The releases print nothing. The double click reports its mouse down first and then the double
  // click itself.
  EXPECT_EQ(Printed(), QStringList({"bar 2 5 6", "bar 1 5 6", "double"}));
  // Without hit test it passes the input on.
  CallUser(QStringLiteral("through@"));
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 6));
  EXPECT_EQ(Printed(), QStringList({"panel"}));
}

}  // namespace
