// Windows of BASIC programs through real widgets offscreen: key events
// before the focused control, activation, resizing by the window system,
// the close box (also while modal, also freeing), a modal window shown from
// an event function, and the report of a failing close query.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include "core/eventbridge.h"
#include "core/interrupt.h"
#include "lib/gui/windows/formlib.h"
#include "tests/unit/gui_harness.h"

namespace {

class FormInput : public guitest::TGuiFixture {
protected:
  // The user clicks the close box.
  void CloseBox(QWidget* w) {
    // The window's own handler decides whether to accept the event. The widget is hidden here on
    // acceptance, as Qt does for a real close, and the pointer is still valid even if the close
    // function freed the window, because the widget is deleted later.
    QCloseEvent e;
    QSpontaneKeyEvent::setSpontaneous(&e);  // as from the window system
    // Calls notify directly because sendEvent would clear the spontaneous mark that was just set.
    qApp->notify(w, &e);
    if (e.isAccepted()) w->hide();
  }
};

// The key function belongs to the window, yet it must see each key once, whether the window or a
// control inside it has the focus.
TEST_F(FormInput, KeysReachTheWindowBeforeTheFocusedControl) {
  Run(QStringLiteral(
      "FUNCTION Down(f#, k, c$, s$)\n  PRINTLN \"down \"; k; \" \"; asc(c$); \" \"; s$\nENDFUNCTION\n"
      "FUNCTION Up(f#, k, c$, s$)\n  PRINTLN \"up \"; k; \" \"; s$\nENDFUNCTION\n"
      "f# = form#(\"Keys\", 300, 200)\nx# = form_onkeydown#(f#, \"Down\")\nx# = form_onkeyup#(f#, \"Up\")\n"
      "x = form_show(f#)\n"));
  QWidget* w = WidgetOf("f");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  MarkSeen();
  // Nothing focused inside: the window itself gets the key.
  QTest::keyClick(w, 'A', Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // The state text lists the modifiers held after the event: it grows from S to SCAM on the way
  // down, and on release the key's own letter is already gone. Modifier keys carry no character,
  // so they print 0 for it.
  EXPECT_EQ(Printed(), QStringList({"down 16 0 S", "down 17 0 SC", "down 18 0 SCA", "down 91 0 SCAM",
                                    "down 65 65 SCAM", "up 65 SCAM", "up 91 SCA", "up 18 SC", "up 17 S",
                                    "up 16 "}));
  // A control inside with the focus: the window sees the key first, once,
  // and the control still gets it.
  auto* edit = new QLineEdit(w);
  // A child added to a window that is already visible stays hidden until it is shown, and a hidden
  // control cannot take the focus.
  edit->show();
  w->activateWindow();
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QTest::keyClick(edit, 'x');
  // A line edit leaves Return unhandled, so Qt passes it on to the window afterwards. The window
  // must not report it a second time.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(Printed(), QStringList({"down 88 120 ", "up 88 ", "down 13 13 ", "up 13 "}));
  EXPECT_EQ(edit->text(), QStringLiteral("x"));
}

// The activate and focus functions are set on different windows, so the printed order shows which
// window hears of a change first.
TEST_F(FormInput, ActivationFocusAndResizeByTheWindowSystem) {
  Run(QStringLiteral(
      "FUNCTION Act(f#)\n  PRINTLN \"activate \"; form_caption$(f#); \" \"; form_active(f#)\nENDFUNCTION\n"
      "FUNCTION Deact(f#)\n  PRINTLN \"deactivate \"; form_caption$(f#)\nENDFUNCTION\n"
      "FUNCTION Focus(f#)\n  PRINTLN \"focus \"; form_caption$(f#)\nENDFUNCTION\n"
      "FUNCTION Sized(f#, w, h)\n  PRINTLN \"resize \"; w; \" \"; h; \" \"; form_width(f#)\nENDFUNCTION\n"
      "FUNCTION Painted(f#, l, t, r, b)\n  PRINTLN \"paint \"; l; \" \"; t; \" \"; r; \" \"; b\nENDFUNCTION\n"
      "a# = form#(\"A\", 300, 200)\nb# = form#(\"B\", 300, 200)\n"
      "x# = form_onactivate#(a#, \"Act\")\nx# = form_ondeactivate#(a#, \"Deact\")\n"
      "x# = form_onactivate#(b#, \"Act\")\nx# = form_onresize#(a#, \"Sized\")\n"
      "x# = form_onfocuschanged#(a#, \"Focus\")\n"
      "x = form_show(a#)\nx = form_show(b#)\n"
      "FUNCTION FocusA()\n  x# = form_setfocus#(a#)\nENDFUNCTION\n"
      "FUNCTION PaintSet()\n  x# = form_onpaint#(a#, \"Painted\")\nENDFUNCTION\n"));
  QWidget* a = WidgetOf("a");
  QWidget* b = WidgetOf("b");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(a));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(b));
  b->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(b));
  MarkSeen();
  CallUser(QStringLiteral("focusa@"));
  ASSERT_TRUE(QTest::qWaitForWindowActive(a));
  EXPECT_EQ(Printed(), QStringList({"activate A 1"}));
  auto* edit = new QLineEdit(a);
  edit->show();
  edit->setFocus();
  EXPECT_EQ(Printed(), QStringList({"focus A"}));
  b->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(b));
  // The window that gains activation reports first, then the one that loses it, and the loss of
  // focus inside A comes last.
  EXPECT_EQ(Printed(), QStringList({"activate B 1", "deactivate A", "focus A"}));
  // The user drags the frame: the model follows, the resize function runs.
  auto* form = static_cast<TBasForm*>(Object("a"));
  // The model's size includes the frame while the widget's size does not. The difference is
  // measured here and added to the expected numbers, so the test holds for a frame of any size.
  const QSize deco = QSize(form->Width(), form->Height()) - a->size();
  a->resize(350, 260);
  QTest::qWait(20);
  // The third number is form_width read inside the function; it equals the first, so the model is
  // updated before the function runs.
  EXPECT_EQ(Printed(), QStringList({QStringLiteral("resize %1 %2 %1").arg(350 + deco.width()).arg(260 + deco.height())}));
  EXPECT_EQ(form->ClientSize(), QSizeF(350, 260));
  // The paint function is set only now, so that the paints from showing and resizing leave no
  // lines. The repaint that follows is immediate and needs no wait.
  CallUser(QStringLiteral("paintset@"));
  a->repaint();
  EXPECT_EQ(Printed(), QStringList({"paint 0 0 350 260"}));
}

// The close query returns the variable allow. While it is 0 the close function is not even called;
// once it is 1, the close function is offered action 1 and answers 2, which frees the window.
TEST_F(FormInput, CloseBoxRunsTheClosePathAndCanFreeTheWindow) {
  Run(QStringLiteral(
      "FUNCTION Query(f#)\n  PRINTLN \"query\"\n  RETURN allow\nENDFUNCTION\n"
      "FUNCTION Closing(f#, a)\n  PRINTLN \"close \"; a\n  RETURN 2\nENDFUNCTION\n"
      "allow = 0\nf# = form#(\"Box\", 300, 200)\nx# = form_onclosequery#(f#, \"Query\")\n"
      "x# = form_onclose#(f#, \"Closing\")\nx = form_show(f#)\n"
      "FUNCTION Allow()\n  allow = 1\nENDFUNCTION\n"));
  QPointer<QWidget> w = WidgetOf("f");
  const THandle f = Global("f");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  MarkSeen();
  CloseBox(w);
  EXPECT_EQ(Printed(), QStringList({"query"}));
  EXPECT_TRUE(w->isVisible());
  CallUser(QStringLiteral("allow@"));
  CloseBox(w);
  EXPECT_EQ(Printed(), QStringList({"query", "close 1"}));
  // Freed: off the list at once, the widget goes with the event loop.
  EXPECT_FALSE(THandleTable::IsLive(f));
  EXPECT_TRUE(WindowList().isEmpty());
  // No event loop is running here, so the deferred deletion has to be delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
}

// Action 1 is returned unchanged, so the window is only hidden and form_visible can still be asked
// afterwards. The modal result after the close box is 2.
TEST_F(FormInput, ModalWindowClosedByTheUserBlocksTheOtherWindows) {
  Run(QStringLiteral(
      "FUNCTION Closing(f#, a)\n  PRINTLN \"close \"; a\n  RETURN a\nENDFUNCTION\n"
      "FUNCTION Key(f#, k, c$, s$)\n  PRINTLN \"key \"; c$\nENDFUNCTION\n"
      "f# = form#(\"Modal\", 300, 200)\nx# = form_onclose#(f#, \"Closing\")\n"
      "o# = form#(\"Other\", 300, 200)\nx# = form_onkeydown#(o#, \"Key\")\nx = form_show(o#)\n"
      "FUNCTION Modal()\n  PRINTLN \"result \"; form_showmodal(f#); \" \"; form_visible(f#)\nENDFUNCTION\n"));
  QWidget* w = WidgetOf("f");
  QWidget* o = WidgetOf("o");
  // form_showmodal does not return until the window closes, so the user's actions are queued
  // beforehand and run inside its wait. The captured locals outlive the timer because the modal
  // call ends within this test.
  QTimer::singleShot(50, w, [&] {
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(o, 'a');  // the user's input to another window is dropped
    QTest::keyClick(w, 'b');
    CloseBox(o);
    EXPECT_TRUE(o->isVisible());
    CloseBox(w);
  });
  MarkSeen();
  CallUser(QStringLiteral("modal@"));
  // Once the modal window is gone, the other window receives keys again: only "key c" appears, not
  // "key a".
  QTest::keyClick(o, 'c');
  EXPECT_EQ(Printed(), QStringList({"close 1", "result 2 0", "key c"}));
}

// The stop request must end both the wait and the program, so the line after the modal call is not
// printed. The request is used up on the way, which the last check confirms.
TEST_F(FormInput, StopRequestEndsTheModalWait) {
  Run(QStringLiteral("f# = form#(\"Modal\", 300, 200)\nr = 0\n"
                     "FUNCTION Modal()\n  r = form_showmodal(f#)\n  PRINTLN \"not reached\"\nENDFUNCTION\n"));
  QWidget* w = WidgetOf("f");
  QTimer::singleShot(50, w, [] { RequestStop(); });
  MarkSeen();
  CallUser(QStringLiteral("modal@"));
  EXPECT_TRUE(Printed().isEmpty());
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(StopRequested());
}

TEST_F(FormInput, ModalFromAnEventFunctionDropsTheWindowsOwnEvents) {
  Run(QStringLiteral(
      "FUNCTION Shown(f#)\n  PRINTLN \"shown\"\nENDFUNCTION\n"
      "FUNCTION Query(f#)\n  PRINTLN \"query\"\n  RETURN 1\nENDFUNCTION\n"
      "FUNCTION Key(f#, k, c$, s$)\n  PRINTLN \"key\"\nENDFUNCTION\n"
      "FUNCTION Open(o#, k, c$, s$)\n  PRINTLN \"open \"; form_showmodal(d#)\nENDFUNCTION\n"
      "o# = form#(\"Owner\", 300, 200)\nd# = form#(\"Dialog\", 200, 100)\n"
      "x# = form_onkeydown#(o#, \"Open\")\nx# = form_onshow#(d#, \"Shown\")\n"
      "x# = form_onclosequery#(d#, \"Query\")\nx# = form_onkeydown#(d#, \"Key\")\n"
      "x# = form_allowclose#(d#, 0)\nx = form_show(o#)\n"));
  QWidget* o = WidgetOf("o");
  QWidget* d = WidgetOf("d");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(o));
  // Counts the close attempts, so a timer function that did not run to its end cannot go
  // unnoticed.
  int attempts = 0;
  QTimer::singleShot(50, d, [&] {
    // Inside the key function the guard stays set: the dialog's key and
    // close query are dropped, so allowclose (0) refuses the first close.
    QTest::keyClick(d, 'K');
    ++attempts;
    CloseBox(d);
    EXPECT_TRUE(d->isVisible());
    static_cast<TBasForm*>(Object("d"))->AllowClose = true;
    ++attempts;
    CloseBox(d);
  });
  MarkSeen();
  // The key press returns only after the dialog has closed, because the modal wait runs inside the
  // owner's key function. The show function of the dialog is dropped as well, so "open 2" is the
  // only line.
  QTest::keyPress(o, 'O');
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(Printed(), QStringList({"open 2"}));
  EXPECT_FALSE(d->isVisible());
}

// When the close query fails, its answer is taken from AllowClose: the first close is refused with
// 0, the second goes ahead with true. That gives three reports, two from the query and one from
// the close function.
TEST_F(FormInput, FailingCloseQueryIsReportedAndReadsAllowClose) {
  class TThrowing : public IEventEngine {
  public:
    bool UserFunctionExists(TBasicEngine&, const QString&) override { return true; }
    void ExecuteUserFunction(TBasicEngine&, TLineList*, const QString&, std::span<const TAsmData>, TExprKind&,
                             TAsmData&) override {
      throw EBasicError(QStringLiteral("broken"));
    }
  } stub;
  Run(QStringLiteral("f# = form#()\nx# = form_onclosequery#(f#, \"Query\")\nx# = form_onclose#(f#, \"Close\")\n"
                     "x# = form_allowclose#(f#, 0)\nx = form_show(f#)\n"));
  QWidget* w = WidgetOf("f");
  MarkSeen();
  // Set after the program has run, so only the close events meet the throwing engine.
  SetEventEngine(&stub);
  CloseBox(w);
  EXPECT_TRUE(w->isVisible());
  static_cast<TBasForm*>(Object("f"))->AllowClose = true;
  CloseBox(w);  // the close function fails too: the close action (hide) applies
  SetEventEngine(nullptr);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(Printed(), QStringList({"*** Form Event Callback Error ***", "Function: query@#", "Error: broken",
                                    "*** Form Event Callback Error ***", "Function: query@#", "Error: broken",
                                    "*** Form Event Callback Error ***", "Function: close@#n", "Error: broken"}));
  EXPECT_FALSE(CallbackRunning || InEventCallback);
}

}  // namespace
