// Switches offscreen: a click or Space toggles the painted switch and raises
// the switch event among the mouse and key events with this family's cells
// (button 1, 2, 3; shift letters SACM); a disabled switch ignores input; a
// checked and an unchecked switch look different; failed functions report
// with one prefix.
#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QTest>

#include "core/eventbridge.h"
#include "lib/gui/frame/drag.h"
#include "tests/unit/gui_harness.h"

namespace {

// Each test runs a small script that builds a form with switches, shows it, then sends Qt mouse,
// key or drag events to the painted widgets and compares the lines the script's handlers printed.
// MarkSeen comes after setup, so Printed returns only what later input caused, and each Printed
// call starts from where the last one stopped. The order of the printed lines is part of what is
// checked. Click waits longer than the double-click interval, so successive clicks stay separate.
class Switches : public guitest::TGuiFixture {
protected:
  void Click(const char* name, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(WidgetOf(name), b, mods, QPoint(3, 4), QApplication::doubleClickInterval() + 50);
  }
};

// Handlers read the switch state while they run, so the log also shows whether the state had
// changed by then. A key without a character prints as 0 through asc.
const char* const kLog =
    "FUNCTION Flip(o#)\n  PRINTLN \"switch \"; switch_ischecked(o#)\nENDFUNCTION\n"
    "FUNCTION Click(o#)\n  PRINTLN \"click \"; switch_ischecked(o#)\nENDFUNCTION\n"
    "FUNCTION Dbl(o#)\n  PRINTLN \"dblclick\"\nENDFUNCTION\n"
    "FUNCTION Down(o#, b, s$, x, y)\n  PRINTLN \"down \"; b; \" \"; s$; \" \"; x; \" \"; y\nENDFUNCTION\n"
    "FUNCTION Up(o#, b, s$, x, y)\n  PRINTLN \"up \"; b; \" \"; s$; \" \"; x; \" \"; y\nENDFUNCTION\n"
    "FUNCTION Key(o#, k, c$, s$)\n  PRINTLN \"key \"; k; \" \"; asc(c$); \" \"; s$\nENDFUNCTION\n"
    "FUNCTION KeyUp(o#, k, c$, s$)\n  PRINTLN \"keyup \"; k\nENDFUNCTION\n"
    "w# = form#(\"switches\", 300, 200)\ns# = switch#(w#, 10, 10, 50, 22)\n"
    "x# = switch_onswitch#(s#, \"Flip\")\nx# = switch_onclick#(s#, \"Click\")\nx# = switch_ondblclick#(s#, \"Dbl\")\n"
    "x# = switch_onmousedown#(s#, \"Down\")\nx# = switch_onmouseup#(s#, \"Up\")\n"
    "x# = switch_onkeydown#(s#, \"Key\")\nx# = switch_onkeyup#(s#, \"KeyUp\")\n"
    "FUNCTION Off()\n  x# = switch_enabled#(s#, 0)\nENDFUNCTION\n";

TEST_F(Switches, ClicksToggleWithTheSwitchEvent) {
  Run(QString::fromLatin1(kLog));
  ShowWindows();
  MarkSeen();
  // The toggle belongs to the release: the switch line falls between down and up, and click comes
  // last with the new state.
  Click("s", Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(Printed(), QStringList({"down 1 SC 3 4", "switch 1", "up 1 SC 3 4", "click 1"}));
  // Letters come in the fixed order SACM for Shift, Alt, Control and Meta, whatever the order of
  // the flags here.
  Click("s", Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  EXPECT_EQ(Printed(), QStringList({"down 1 SACM 3 4", "switch 0", "up 1 SACM 3 4", "click 0"}));
  // Other buttons, and a press released outside, toggle nothing.
  Click("s", Qt::RightButton);
  Click("s", Qt::MiddleButton);
  QTest::mousePress(WidgetOf("s"), Qt::LeftButton, {}, QPoint(3, 4), QApplication::doubleClickInterval() + 50);
  // x = 80 is beyond the 50-wide switch, yet the up event still reaches it, with no switch or
  // click line.
  QTest::mouseRelease(WidgetOf("s"), Qt::LeftButton, {}, QPoint(80, 4));
  EXPECT_EQ(Printed(), QStringList({"down 2  3 4", "up 2  3 4", "down 3  3 4", "up 3  3 4", "down 1  3 4",
                                    "up 1  80 4"}));
  // A double click is two clicks: the switch goes on and off again.
  // (Qt turns the second press into a double-click event.)
  Click("s");
  QTest::mouseDClick(WidgetOf("s"), Qt::LeftButton, {}, QPoint(3, 4));
  // The double-click call stands for a press only, so the release is sent by hand. The second
  // round prints dblclick and no second click line.
  QTest::mouseRelease(WidgetOf("s"), Qt::LeftButton, {}, QPoint(3, 4));
  EXPECT_EQ(Printed(), QStringList({"down 1  3 4", "switch 1", "up 1  3 4", "click 1", "down 1  3 4", "dblclick",
                                    "switch 0", "up 1  3 4"}));
  // A disabled switch takes no input.
  CallUser(QStringLiteral("off@"));
  Click("s");
  EXPECT_TRUE(Printed().isEmpty());
}

TEST_F(Switches, SpaceTogglesTheFocusedSwitch) {
  Run(QString::fromLatin1(kLog));
  ShowWindows();
  QWidget* window = WindowList().first()->Widget();
  window->activateWindow();
  // A widget gets the keyboard focus only in an active window, so wait for that before setFocus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  WidgetOf("s")->setFocus();
  MarkSeen();
  QTest::keyClick(WidgetOf("s"), Qt::Key_Space);
  QTest::keyClick(WidgetOf("s"), Qt::Key_A);
  QTest::keyClick(WidgetOf("s"), Qt::Key_Space, Qt::ShiftModifier);
  // QTest sends Shift as a key of its own around the Space, hence key 16 first and keyup 16 last.
  // A prints key code 65 but character 97, and toggles nothing.
  EXPECT_EQ(Printed(), QStringList({"key 32 32 ", "switch 1", "keyup 32", "key 65 97 ", "keyup 65", "key 16 0 S",
                                    "key 32 32 S", "switch 0", "keyup 32", "keyup 16"}));
}

TEST_F(Switches, CheckedAndUncheckedLookDifferent) {
  Run(QStringLiteral("w# = form#(\"switches\", 300, 200)\noff# = switch#(w#)\n"
                     "on# = switch#(w#, 0, 30, 50, 22)\nx# = switch_ischecked#(on#, 1)\n"));
  ShowWindows();
  const QImage off = WidgetOf("off")->grab().toImage();
  const QImage on = WidgetOf("on")->grab().toImage();
  // This also proves the default size, as this switch was made without one, and that the sample
  // points below lie inside both images.
  ASSERT_EQ(off.size(), QSize(50, 22));
  ASSERT_EQ(on.size(), QSize(50, 22));
  // Off: the thumb on the left, grey track on the right; on: the reverse,
  // with a blue track.
  const QColor offLeft = off.pixelColor(11, 11), offRight = off.pixelColor(38, 11);
  const QColor onLeft = on.pixelColor(11, 11), onRight = on.pixelColor(38, 11);
  EXPECT_EQ(offLeft, QColor(Qt::white));
  EXPECT_EQ(onRight, QColor(Qt::white));
  EXPECT_EQ(offRight.red(), offRight.blue());  // grey
  EXPECT_GT(onLeft.blue(), onLeft.red() + 100);
  EXPECT_NE(off, on);
}

TEST_F(Switches, FailedFunctionsReportWithOnePrefix) {
  Run(QStringLiteral("w# = form#(\"switches\", 300, 200)\na# = switch#(w#)\nb# = switch#(w#, 100, 0, 50, 22)\n"
                     "x# = switch_dragmode#(a#, 1)\nx# = switch_ondragover#(b#, \"Over\")\n"
                     "x# = switch_onswitch#(b#, \"Flip\")\n"));
  ShowWindows();
  Console.Clear();
  MarkSeen();
  guitest::TStubEngine stub;
  stub.Functions = {QStringLiteral("flip@#"), QStringLiteral("over@#nn")};
  // Both handlers exist for the engine and both throw when called.
  stub.Throwing = stub.Functions;
  SetEventEngine(&stub);
  Click("b");
  guidrag::Press(Object("a"), QPointF(5, 5));
  guidrag::MoveOver(Object("b"), QPointF(3, 4));
  // A drag-over handler that fails leaves the drop refused.
  EXPECT_EQ(guidrag::Accepted(), TDragOperation::None);
  guidrag::Cancel();
  // The stub is local to this test, so the engine must not keep pointing at it.
  SetEventEngine(nullptr);
  EXPECT_EQ(Printed(), QStringList({"*** Switch Callback Error: broken", "*** Switch Callback Error: broken"}));
  // The running flags must be cleared even when a handler throws.
  EXPECT_FALSE(CallbackRunning || InEventCallback);
}

TEST_F(Switches, FreedByItsOwnSwitchFunction) {
  Run(QStringLiteral("FUNCTION Gone(o#)\n  PRINTLN \"free \"; switch_free(o#)\nENDFUNCTION\n"
                     "FUNCTION Up(o#, b, s$, x, y)\n  PRINTLN \"up\"\nENDFUNCTION\n"
                     "w# = form#(\"switches\", 300, 200)\ns# = switch#(w#)\nx# = switch_onswitch#(s#, \"Gone\")\n"
                     "x# = switch_onmouseup#(s#, \"Up\")\nx# = switch_onclick#(s#, \"Up\")\n"));
  ShowWindows();
  QPointer<QWidget> widget = WidgetOf("s");
  // Taken before the click, because the script frees the object during it.
  const THandle s = Global("s");
  MarkSeen();
  Click("s");
  // Nothing after the switch event reaches the freed switch.
  EXPECT_EQ(Printed(), QStringList({"free 0"}));
  EXPECT_FALSE(THandleTable::IsLive(s));
  // No event loop runs here, so pending deferred deletes are carried out by hand. The QPointer
  // then turns null by itself.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(widget.isNull());
}

}  // namespace
