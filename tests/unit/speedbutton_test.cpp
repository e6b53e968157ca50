// Speed buttons through real tool buttons offscreen: the mouse cells and
// the click, the pressed state that follows a press or, while the button
// stays pressed, toggles with each click (group indices group nothing), no
// focus and no keys, and the reports of failed event functions.
#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/eventbridge.h"
#include "lib/gui/frame/drag.h"
#include "tests/unit/gui_harness.h"

namespace {

// Click presses at the fixed point 3, 4, which is why the expected lines of the mouse functions
// repeat these two numbers.
class SpeedButtons : public guitest::TGuiFixture {
protected:
  // The casts give null for a widget of another class, so Tool fits speed buttons only and Push
  // the ordinary button used as a holder of the focus.
  QToolButton* Tool(const char* name) { return qobject_cast<QToolButton*>(WidgetOf(name)); }
  QPushButton* Push(const char* name) { return qobject_cast<QPushButton*>(WidgetOf(name)); }
  void Click(const char* name, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = {}) {
    // Spaced out so that two clicks never make a double click.
    QTest::mouseClick(Tool(name), b, mods, QPoint(3, 4), QApplication::doubleClickInterval() + 50);
  }
};

// Put in front of a test's program. Log reads the down state while the click function runs, so its
// line shows whether the state changed before or after the call. Down and Up print the button
// number, the position and the modifier letters.
const char* const kLog =
    "FUNCTION Log(o#)\n  PRINTLN \"click \"; speedbutton_text$(o#); \" down \"; speedbutton_down(o#)\nENDFUNCTION\n"
    "FUNCTION Down(o#, b, x, y, s$)\n  PRINTLN \"down \"; b; \" \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n"
    "FUNCTION Up(o#, b, x, y, s$)\n  PRINTLN \"up \"; b; \" \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n";

// Follows one button through its modes: plain, staying pressed, then plain again but set down by
// the program. Button b shares the group index of a, to show that neither releases the other.
TEST_F(SpeedButtons, PressingClickingAndStayingPressed) {
  Run(QString::fromLatin1(kLog) +
      QStringLiteral("w# = form#(\"speed\", 300, 200)\na# = speedbutton#(w#, \"A\", 10, 10, 80, 22)\n"
                     "b# = speedbutton#(w#, \"B\", 10, 40, 80, 22)\n"
                     "x# = speedbutton_onclick#(a#, \"Log\")\nx# = speedbutton_onmousedown#(a#, \"Down\")\n"
                     "x# = speedbutton_onmouseup#(a#, \"Up\")\nx# = speedbutton_onclick#(b#, \"Log\")\n"
                     "FUNCTION State()\n  PRINTLN \"down \"; speedbutton_down(a#); speedbutton_down(b#)\nENDFUNCTION\n"
                     "FUNCTION Stay()\n  x# = speedbutton_stayspressed#(a#, 1)\n  x# = speedbutton_stayspressed#(b#, 1)\n"
                     "  x# = speedbutton_groupindex#(a#, 1)\n  x# = speedbutton_groupindex#(b#, 1)\nENDFUNCTION\n"
                     "FUNCTION Loose()\n  x# = speedbutton_stayspressed#(a#, 0)\n  x# = speedbutton_down#(a#, 1)\nENDFUNCTION\n"));
  ShowWindows();
  MarkSeen();
  // A plain button is down only while it is pressed.
  Click("a", Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
  // The order is fixed: mouse down, mouse up, click. By the time the click function runs a plain
  // button is up again, so Log prints 0.
  EXPECT_EQ(Printed(), QStringList({"down 0 3 4 SC", "up 0 3 4 SC", "click A down 0"}));
  QTest::mousePress(Tool("a"), Qt::LeftButton, {}, QPoint(3, 4));
  // Called between press and release, the only time a plain button counts as down: "down 10" is 1
  // for a and 0 for b.
  CallUser(QStringLiteral("state@"));
  QTest::mouseRelease(Tool("a"), Qt::LeftButton, {}, QPoint(3, 4));
  CallUser(QStringLiteral("state@"));
  EXPECT_EQ(Printed(), QStringList({"down 0 3 4 ", "down 10", "up 0 3 4 ", "click A down 0", "down 00"}));
  Click("a", Qt::RightButton, Qt::AltModifier);
  // The right button reaches the mouse functions as number 1 but makes no click, so there is no
  // line from Log.
  EXPECT_EQ(Printed(), QStringList({"down 1 3 4 A", "up 1 3 4 A"}));
  // Staying pressed, each click toggles the state before the click
  // function runs; one group index groups nothing: both stay down.
  CallUser(QStringLiteral("stay@"));
  Click("a");
  Click("b");
  CallUser(QStringLiteral("state@"));
  Click("a");
  // The first click takes a from 0 to 1, the click on b takes b to 1 and leaves a alone ("down
  // 11"), and the second click on a takes it back to 0. Button b has no mouse functions and prints
  // only its click.
  EXPECT_EQ(Printed(), QStringList({"down 0 3 4 ", "up 0 3 4 ", "click A down 1", "click B down 1", "down 11",
                                    "down 0 3 4 ", "up 0 3 4 ", "click A down 0"}));
  // The kept state lives in the tool button's checked flag, so Qt must agree with what
  // speedbutton_down printed.
  EXPECT_FALSE(Tool("a")->isChecked());
  EXPECT_TRUE(Tool("b")->isChecked());
  // Set down by the program, a plain button shows it until a click.
  CallUser(QStringLiteral("loose@"));
  EXPECT_TRUE(Tool("a")->isDown());
  // The release ends the down state set by the program before Log runs, hence "down 0" below.
  Click("a");
  EXPECT_FALSE(Tool("a")->isDown());
  EXPECT_EQ(Printed(), QStringList({"down 0 3 4 ", "up 0 3 4 ", "click A down 0"}));
}

TEST_F(SpeedButtons, HaveNoFocusOrKeyBuiltinsAndLeaveTheFocusAlone) {
  Run(QString::fromLatin1(kLog) +
      QStringLiteral("w# = form#(\"speed\", 300, 200)\na# = speedbutton#(w#, \"A\", 10, 10, 80, 22)\n"
                     "b# = button#(w#, \"B\", 10, 40, 80, 22)\nx# = speedbutton_onclick#(a#, \"Log\")\n"));
  // The keys spell out name, result type and parameter types, so a built-in registered with
  // another signature would not be noticed here.
  for (const char* key : {"speedbutton_onkeydown#@#$", "speedbutton_onenter#@#$", "speedbutton_setfocus#@#",
                          "speedbutton_canfocus@#", "speedbutton_taborder#@#n"})
    EXPECT_FALSE(Engine.Functions().Contains(QString::fromLatin1(key))) << key;
  ShowWindows();
  MarkSeen();
  EXPECT_EQ(Tool("a")->focusPolicy(), Qt::NoFocus);
  // A click leaves the focus where it was.
  QWidget* window = WindowList().first()->Widget();
  // A widget has the keyboard focus only in the active window, so without this wait hasFocus()
  // below could fail for reasons that have nothing to do with the click.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  Push("b")->setFocus();
  Click("a");
  EXPECT_TRUE(Push("b")->hasFocus());
  EXPECT_EQ(Printed(), QStringList({"click A down 0"}));
}

TEST_F(SpeedButtons, DragOverAndReportsOfFailedFunctions) {
  Run(QStringLiteral("FUNCTION Over(o#, x, y)\n  RETURN answer\nENDFUNCTION\n"
                     "w# = form#(\"speed\", 300, 200)\na# = speedbutton#(w#)\nb# = speedbutton#(w#, 100, 0, 80, 22)\n"
                     "x# = speedbutton_dragmode#(a#, 1)\nx# = speedbutton_ondragover#(b#, \"Over\")\n"
                     "x# = speedbutton_onclick#(b#, \"Click\")\nanswer = 0.5\n"));
  ShowWindows();
  // Plays a drag from a to b without real mouse events. The accepted operation is read before
  // Cancel, which ends the drag so that the next call starts afresh.
  auto over = [&] {
    guidrag::Press(Object("a"), QPointF(5, 5));
    guidrag::MoveOver(Object("b"), QPointF(3, 4));
    const TDragOperation op = guidrag::Accepted();
    guidrag::Cancel();
    return op;
  };
  // Any result but 0 accepts: the drag-over result is no flag.
  EXPECT_EQ(over(), TDragOperation::Move);
  Console.Clear();
  MarkSeen();
  // The stub knows both functions and throws from each, so the two failures reach the callback
  // code and not the BASIC program.
  guitest::TStubEngine stub;
  stub.Functions = {QStringLiteral("click@#"), QStringLiteral("over@#nn")};
  stub.Throwing = stub.Functions;
  SetEventEngine(&stub);
  Click("b");
  // A drag-over function that fails counts as a refusal, though the same drag was accepted above.
  EXPECT_EQ(over(), TDragOperation::None);
  // The stub is a local object, so it must be taken out again before the test ends.
  SetEventEngine(nullptr);
  EXPECT_EQ(Printed(), QStringList({"*** SpeedButton Callback Error: broken",
                                    "*** SpeedButton Event Callback Error: broken"}));
  // Both flags must be down again although the calls ended by an exception.
  EXPECT_FALSE(CallbackRunning || InEventCallback);
}

// The click function frees the button whose click is still being handled, once for a plain button
// and once for one that stays pressed, which toggles first.
TEST_F(SpeedButtons, FreedByItsOwnClickFunction) {
  Run(QStringLiteral("FUNCTION Gone(o#)\n  PRINTLN \"free \"; speedbutton_free(o#); \" \"; speedbutton_error()\nENDFUNCTION\n"
                     "w# = form#(\"speed\", 300, 200)\na# = speedbutton#(w#)\nb# = speedbutton#(w#, 0, 30, 80, 22)\n"
                     "x# = speedbutton_stayspressed#(b#, 1)\n"
                     "x# = speedbutton_onclick#(a#, \"Gone\")\nx# = speedbutton_onclick#(b#, \"Gone\")\n"));
  ShowWindows();
  // A QPointer turns null when its widget is destroyed, so it can be asked after the deletion.
  QPointer<QWidget> a = WidgetOf("a"), b = WidgetOf("b");
  MarkSeen();
  Click("a");
  Click("b");
  EXPECT_EQ(Printed(), QStringList({"free 0 0", "free 0 0"}));
  // The handles are dead at once, while the widgets wait for their deferred deletion, as Qt is
  // still using them when the click function runs.
  EXPECT_FALSE(THandleTable::IsLive(Global("a")) || THandleTable::IsLive(Global("b")));
  // Deferred deletions are sent by hand, since no event loop is running here to do it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(a.isNull() && b.isNull());
}

}  // namespace
