// Buttons through real QPushButtons offscreen: clicks, double clicks, keys,
// focus, the mouse cells, the default and cancel keys of a window, a modal
// result handed to the window, a button freed by its own click, and the
// styled settings that each font setter leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/eventbridge.h"
#include "lib/gui/buttons/controlcommon.h"
#include "lib/gui/frame/drag.h"
#include "tests/unit/gui_harness.h"

namespace {

// Runs small programs that build a form with buttons, then drives the resulting QPushButtons with
// QTest events and compares the console lines that their event functions print. The test finds a
// widget by the name of the program's variable, and Printed() returns the lines that came since
// the previous look, so an expectation covers just the input before it. MarkSeen() sets aside what
// was printed while the window came up. The later tests also look past the console, at handles,
// styled settings, drag operations and the callback flags.
class Buttons : public guitest::TGuiFixture {
protected:
  // Takes the name of the program's variable without its #; the cast gives null when the widget is
  // no QPushButton.
  QPushButton* Push(const char* name) { return qobject_cast<QPushButton*>(WidgetOf(name)); }
};

// The functions print their arguments in the order they arrive, so a swapped cell changes the
// line. Key prints the length and the code of c$ apart, which tells an empty text from one that
// holds character 0.
const char* const kLog =
    "FUNCTION Log(o#)\n  PRINTLN \"click \"; button_text$(o#)\nENDFUNCTION\n"
    "FUNCTION Down(o#, b, x, y, s$)\n  PRINTLN \"down \"; b; \" \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n"
    "FUNCTION Up(o#, b, x, y, s$)\n  PRINTLN \"up \"; b; \" \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n"
    "FUNCTION Key(o#, k, c$, s$)\n  PRINTLN \"key \"; k; \" \"; len(c$); \" \"; asc(c$); \" \"; s$\nENDFUNCTION\n"
    "FUNCTION KeyUp(o#, k, c$, s$)\n  PRINTLN \"keyup \"; k\nENDFUNCTION\n"
    "FUNCTION Enter(o#)\n  PRINTLN \"enter \"; button_text$(o#)\nENDFUNCTION\n"
    "FUNCTION Leave(o#)\n  PRINTLN \"exit \"; button_text$(o#)\nENDFUNCTION\n";

TEST_F(Buttons, ClicksDoubleClicksAndMouseCells) {
  Run(QString::fromLatin1(kLog) +
      QStringLiteral("w# = form#(\"buttons\", 300, 200)\nb# = button#(w#, \"One\", 10, 10, 80, 22)\n"
                     "x# = button_onclick#(b#, \"Log\")\nx# = button_onmousedown#(b#, \"Down\")\n"
                     "x# = button_onmouseup#(b#, \"Up\")\n"
                     "FUNCTION Unhook()\n  x# = button_onclick#(b#, \"\")\n  x# = button_onmouseup#(b#, \"\")\n"
                     "  PRINTLN \"[\"; button_onclick$(b#); \"]\"\nENDFUNCTION\n"));
  ShowWindows();
  MarkSeen();
  const Qt::KeyboardModifiers sc = Qt::ShiftModifier | Qt::ControlModifier;
  QTest::mouseClick(Push("b"), Qt::LeftButton, sc, QPoint(3, 4));
  // Shift and Ctrl come as SC without a separator, and the click follows the mouse-up. The
  // coordinates are those of the button, not of the window: (3, 4) although the button sits at
  // (10, 10).
  EXPECT_EQ(Printed(), QStringList({"down 0 3 4 SC", "up 0 3 4 SC", "click One"}));
  // The middle button gives 2 and no click; a double click is two presses
  // and two clicks.
  QTest::mouseClick(Push("b"), Qt::MiddleButton, Qt::AltModifier, QPoint(5, 6));
  EXPECT_EQ(Printed(), QStringList({"down 2 5 6 A", "up 2 5 6 A"}));
  // A pause longer than the double click interval keeps the next press from pairing with an
  // earlier one; the two clicks after it come without a pause.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(Push("b"), Qt::LeftButton, {}, QPoint(7, 8));
  QTest::mouseClick(Push("b"), Qt::LeftButton, {}, QPoint(7, 8));
  EXPECT_EQ(Printed(),
            QStringList({"down 0 7 8 ", "up 0 7 8 ", "click One", "down 0 7 8 ", "up 0 7 8 ", "click One"}));
  // A press that ends outside the button is no click.
  QTest::mousePress(Push("b"), Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(Push("b"), Qt::LeftButton, {}, QPoint(150, 150));
  EXPECT_EQ(Printed(), QStringList({"down 0 3 3 ", "up 0 150 150 "}));
  // An emptied name unhooks the event.
  CallUser(QStringLiteral("unhook@"));
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(Push("b"), Qt::LeftButton, {}, QPoint(3, 4));
  // Unhook emptied the click and mouse-up names and left the mouse-down one, so one event line
  // remains. The brackets show that the name reads back empty, and the line ends in a blank
  // because no shift letter follows.
  EXPECT_EQ(Printed(), QStringList({"[]", "down 0 3 4 "}));
}

TEST_F(Buttons, KeysFocusAndTabOrder) {
  Run(QString::fromLatin1(kLog) +
      QStringLiteral("w# = form#(\"buttons\", 300, 200)\na# = button#(w#, \"A\", 10, 10, 80, 22)\n"
                     "b# = button#(w#, \"B\", 10, 40, 80, 22)\nc# = button#(w#, \"C\", 10, 70, 80, 22)\n"
                     "x# = button_onkeydown#(a#, \"Key\")\nx# = button_onkeyup#(a#, \"KeyUp\")\n"
                     "x# = button_onclick#(a#, \"Log\")\n"
                     "x# = button_onenter#(a#, \"Enter\")\nx# = button_onexit#(a#, \"Leave\")\n"
                     "x# = button_onenter#(b#, \"Enter\")\nx# = button_onenter#(c#, \"Enter\")\n"
                     "FUNCTION Focus()\n  x# = button_setfocus#(a#)\n"
                     "  PRINTLN \"focused \"; button_isfocused(a#); button_isfocused(b#)\nENDFUNCTION\n"
                     "FUNCTION Unfocus()\n  x# = button_resetfocus#(c#)\n"
                     "  PRINTLN \"focused \"; button_isfocused(c#)\nENDFUNCTION\n"
                     "FUNCTION Order()\n  x# = button_taborder#(c#, -1)\n  x# = button_onexit#(c#, \"Leave\")\nENDFUNCTION\n"));
  ShowWindows();
  QWidget* window = WindowList().first()->Widget();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  Push("b")->setFocus();  // the window gave its first button the focus
  MarkSeen();
  CallUser(QStringLiteral("focus@"));
  EXPECT_EQ(Printed(), QStringList({"enter A", "focused 10"}));
  // The q arrives as key 81, the code of the capital letter, with character 113, the small q as
  // sent; the Shift state shows in the last cell.
  QTest::keyClick(Push("a"), 'q', Qt::ShiftModifier);
  QTest::keyClick(Push("a"), Qt::Key_F5, Qt::ControlModifier);
  // Shift goes down as a key of its own first; F5 has no character.
  EXPECT_EQ(Printed(), QStringList({"key 16 1 0 S", "key 81 1 113 S", "keyup 81", "keyup 16", "key 17 1 0 C",
                                    "key 116 1 0 C", "keyup 116", "keyup 17"}));
  // Space clicks the focused button.
  QTest::keyClick(Push("a"), Qt::Key_Space);
  // The click comes after the key-up because a push button acts when Space is released.
  EXPECT_EQ(Printed(), QStringList({"key 32 1 32 ", "keyup 32", "click A"}));
  // Tab follows the tab order: A, B, C by creation; C first once its
  // order is below theirs.
  QTest::keyClick(Push("a"), Qt::Key_Tab);
  // A alone has key functions, so keyup 9 shows that the release still went to A after the focus
  // had moved to B.
  EXPECT_EQ(Printed(), QStringList({"key 9 1 9 ", "exit A", "enter B", "keyup 9"}));
  CallUser(QStringLiteral("order@"));
  QTest::keyClick(Push("b"), Qt::Key_Tab);
  EXPECT_EQ(Printed(), QStringList({"enter C"}));
  CallUser(QStringLiteral("unfocus@"));
  EXPECT_EQ(Printed(), QStringList({"exit C", "focused 0"}));
}

TEST_F(Buttons, DefaultAndCancelKeysOfTheWindow) {
  Run(QString::fromLatin1(kLog) +
      QStringLiteral("w# = form#(\"buttons\", 300, 200)\nok# = button#(w#, \"OK\", 10, 10, 80, 22)\n"
                     "no# = button#(w#, \"Cancel\", 10, 40, 80, 22)\nother# = button#(w#, \"Other\", 10, 70, 80, 22)\n"
                     "x# = button_onclick#(ok#, \"Log\")\nx# = button_onclick#(no#, \"Log\")\n"
                     "x# = button_onclick#(other#, \"Log\")\n"
                     "x# = button_default#(ok#, 1)\nx# = button_cancel#(no#, 1)\n"
                     "FUNCTION Off()\n  x# = button_enabled#(ok#, 0)\nENDFUNCTION\n"));
  ShowWindows();
  QWidget* window = WindowList().first()->Widget();
  window->activateWindow();
  Push("other")->setFocus();
  MarkSeen();
  QTest::keyClick(Push("other"), Qt::Key_Return);
  QTest::keyClick(Push("other"), Qt::Key_Escape);
  QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(Printed(), QStringList({"click OK", "click Cancel", "click OK"}));
  // A disabled default button answers nothing; a modifier is no Enter.
  CallUser(QStringLiteral("off@"));
  QTest::keyClick(Push("other"), Qt::Key_Return);
  QTest::keyClick(Push("other"), Qt::Key_Escape, Qt::ControlModifier);
  EXPECT_TRUE(Printed().isEmpty());
}

TEST_F(Buttons, ModalResultClosesTheModalWindowAfterTheClickFunction) {
  Run(QStringLiteral("FUNCTION Log(o#)\n  PRINTLN \"click \"; button_text$(o#); \" \"; form_visible(w#)\nENDFUNCTION\n"
                     "w# = form#(\"Dialog\", 300, 200)\nok# = button#(w#, \"OK\")\n"
                     "no# = button#(w#, \"Cancel\", 0, 30, 80, 22)\nplain# = button#(w#, \"Plain\", 0, 60, 80, 22)\n"
                     "x# = button_modalresult#(ok#, 1)\nx# = button_modalresult#(no#, 2)\n"
                     "x# = button_onclick#(no#, \"Log\")\nx# = button_onclick#(plain#, \"Log\")\n"
                     "FUNCTION Modal()\n  PRINTLN \"result \"; form_showmodal(w#); \" \"; form_visible(w#)\nENDFUNCTION\n"));
  // form_showmodal returns once the window closes, so the clicks have to be queued before the call
  // and run from the event loop inside it. The names are copied into the timer's function because
  // clickLater has returned by then.
  auto clickLater = [&](std::vector<const char*> names) {
    QTimer::singleShot(50, WidgetOf("w"), [this, names] {
      for (const char* name : names) QTest::mouseClick(Push(name), Qt::LeftButton, {}, QPoint(5, 5));
    });
  };
  MarkSeen();
  // A button without a modal result leaves the window open; one with a
  // modal result ends the modal show with it, after its click function.
  clickLater({"plain", "no"});
  CallUser(QStringLiteral("modal@"));
  // Both click functions still see the window visible (1); after the call it is hidden (0), and
  // the result is Cancel's 2.
  EXPECT_EQ(Printed(), QStringList({"click Plain 1", "click Cancel 1", "result 2 0"}));
  clickLater({"ok"});
  CallUser(QStringLiteral("modal@"));
  // The same window goes through a second modal show, and its result is OK's 1, not the 2 of the
  // first. OK has no click function, so nothing prints before it.
  EXPECT_EQ(Printed(), QStringList({"result 1 0"}));
}

TEST_F(Buttons, FreedByItsOwnClickFunction) {
  Run(QStringLiteral("FUNCTION Gone(o#)\n  PRINTLN \"free \"; button_free(o#); \" \"; button_error()\n"
                     "  PRINTLN button_x(o#); \" \"; button_errormsg$()\nENDFUNCTION\n"
                     "w# = form#(\"buttons\", 300, 200)\nb# = button#(w#)\nx# = button_onclick#(b#, \"Gone\")\n"
                     "x# = button_modalresult#(b#, 1)\n"));
  ShowWindows();
  QPointer<QWidget> widget = WidgetOf("b");
  const THandle b = Global("b");
  MarkSeen();
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
  // Freeing works and leaves no error (0 0). The next call with the same handle is refused: it
  // returns 0 and sets the message, and the function goes on.
  EXPECT_EQ(Printed(), QStringList({"free 0 0", "0 button_x: Invalid pointer"}));
  EXPECT_FALSE(THandleTable::IsLive(b));
  // The freed button's modal result no longer reaches the window.
  EXPECT_EQ(WindowList().first()->ModalResult(), 0);
  // The widget is deleted by a deferred event, so that its own mouse event can finish first;
  // sending the posted events of that kind carries the deletion out now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(widget.isNull());
}

TEST_F(Buttons, EachFontSetterLeavesOnlyItsOwnStyledMember) {
  Run(QStringLiteral("w# = form#(\"buttons\", 300, 200)\nb# = button#(w#)\nc# = button#(w#)\n"
                     "x# = button_fontsize#(b#, 24)\n"
                     "x# = button_fontcolor#(c#, \"#FF0000FF\")\nx# = button_bold#(c#, 1)\n"));
  auto* b = dynamic_cast<TCaptionControl*>(Object("b"));
  auto* c = dynamic_cast<TCaptionControl*>(Object("c"));
  ASSERT_TRUE(b && c);
  // The size setter clears the size bit and leaves the others; for c the colour and bold setters
  // together clear two.
  EXPECT_EQ(b->Settings().Styled, kStyledFamily | kStyledStyle | kStyledFontColor | kStyledOther);
  EXPECT_EQ(c->Settings().Styled, kStyledFamily | kStyledSize | kStyledOther);
  // The widget shows the settings the style no longer supplies.
  EXPECT_DOUBLE_EQ(WidgetOf("b")->font().pointSizeF(), 18.0);
  EXPECT_FALSE(WidgetOf("b")->font().bold());
  EXPECT_TRUE(WidgetOf("c")->font().bold());
  EXPECT_EQ(WidgetOf("c")->palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 0, 255));
  EXPECT_NE(WidgetOf("b")->palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 0, 255));
}

TEST_F(Buttons, DragOverResultsAndReportsOfFailedFunctions) {
  Run(QStringLiteral("FUNCTION Over(o#, x, y)\n  PRINTLN \"over \"; x; \" \"; y\n  RETURN answer\nENDFUNCTION\n"
                     "FUNCTION Answer(v)\n  answer = v\nENDFUNCTION\n"
                     "w# = form#(\"buttons\", 300, 200)\na# = button#(w#)\nb# = button#(w#, 100, 0, 80, 22)\n"
                     "x# = button_dragmode#(a#, 1)\nx# = button_ondragover#(b#, \"Over\")\n"
                     "x# = button_onclick#(b#, \"Click\")\nanswer = 5\n"));
  ShowWindows();
  MarkSeen();
  // One whole drag: the answer is stored for Over to return, a is pressed and the pointer moved
  // over b, and the operation is read before Cancel ends the drag, so that the next call starts
  // afresh.
  auto over = [&](double answer) {
    CallUser(QStringLiteral("answer@n"), {TAsmData::Number(answer)});
    guidrag::Press(Object("a"), QPointF(5, 5));
    guidrag::MoveOver(Object("b"), QPointF(3, 4));
    const TDragOperation op = guidrag::Accepted();
    guidrag::Cancel();
    return op;
  };
  EXPECT_EQ(over(5), TDragOperation::Move);
  EXPECT_EQ(over(0), TDragOperation::None);
  // NaN accepts the drop because it does not equal zero, and zero is the answer that refuses.
  EXPECT_EQ(over(std::nan("")), TDragOperation::Move);
  EXPECT_EQ(Printed(), QStringList({"over 3 4", "over 3 4", "over 3 4"}));
  // Failed functions: one console line each, the drag over one with the
  // word of the invoker with a result; the operation is then None.
  Console.Clear();  // report lines are added, not continued
  MarkSeen();
  guitest::TStubEngine stub;
  // The stub knows both functions by name and argument kinds and throws from each, so the failure
  // is tried on both paths: without a result (click) and with one (over).
  stub.Functions = {QStringLiteral("click@#"), QStringLiteral("over@#nn")};
  stub.Throwing = stub.Functions;
  SetEventEngine(&stub);
  QTest::mouseClick(Push("b"), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(over(5), TDragOperation::None);
  // The stub lives on this test's stack, so the engine pointer is taken back before it goes.
  SetEventEngine(nullptr);
  EXPECT_EQ(Printed(),
            QStringList({"*** Button Callback Error: broken", "*** Button Event Callback Error: broken"}));
  EXPECT_FALSE(CallbackRunning || InEventCallback);
}

}  // namespace
