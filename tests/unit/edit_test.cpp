// Edit boxes with real input, offscreen: typing and the change events, key
// codes and shift letters, the character filter, mouse, focus and the
// clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "core/eventbridge.h"
#include "core/registry.h"
#include "lib/gui/frame/drag.h"
#include "lib/gui/frame/properties.h"
#include "lib/gui/text/editlib.h"
#include "tests/unit/gui_harness.h"

namespace {

// Drives edit boxes with simulated keys, mouse, focus changes and drags, and checks what their
// event functions do. A test usually runs a small BASIC program that builds a form and attaches
// functions by name, shows the windows, then sends input; the functions print, and the printed
// lines are compared in order. Printed() gives only the lines since the last Printed() or
// MarkSeen(), so each comparison covers just the steps before it. Functions such as SetFilter run
// only when a test calls them through CallUser, under the lowered name with an @ at the end.
class EditInput : public guitest::TGuiFixture {
protected:
  // Every event of the box `e#` printed with its arguments.
  void RunWithLoggedEvents(const QString& more = {}) {
    // Ev prints the event with the text the box holds at that moment, as in "typing [a]", so the
    // lines show order and state together. Only e# gets handlers here, and KeyDown and KeyUp are
    // defined but not attached. The text in `more` runs last, so it can use e# and f# and replace
    // or remove handlers.
    Run(QStringLiteral(
            "FUNCTION Ev(o#, what$)\n  PRINTLN what$; \" [\"; edit_text$(o#); \"]\"\nENDFUNCTION\n"
            "FUNCTION Change(o#)\n  Ev(o#, \"change\")\nENDFUNCTION\n"
            "FUNCTION Tracking(o#)\n  Ev(o#, \"tracking\")\nENDFUNCTION\n"
            "FUNCTION Typing(o#)\n  Ev(o#, \"typing\")\nENDFUNCTION\n"
            "FUNCTION Enter(o#)\n  Ev(o#, \"enter\")\nENDFUNCTION\n"
            "FUNCTION Leave(o#)\n  Ev(o#, \"exit\")\nENDFUNCTION\n"
            "FUNCTION KeyDown(o#, k, c$, s$)\n  PRINTLN \"down \"; k; \" \"; asc(c$); \" \"; s$\nENDFUNCTION\n"
            "FUNCTION KeyUp(o#, k, c$, s$)\n  PRINTLN \"up \"; k; \" \"; len(c$); \" \"; s$\nENDFUNCTION\n"
            "w# = form#(\"Edit\", 300, 200)\ne# = edit#(w#, 10, 10, 150, 24)\nf# = edit#(w#, 10, 50, 150, 24)\n"
            "x# = edit_onchange#(e#, \"Change\")\nx# = edit_onchangetracking#(e#, \"Tracking\")\n"
            "x# = edit_ontyping#(e#, \"Typing\")\nx# = edit_onenter#(e#, \"Enter\")\n"
            "x# = edit_onexit#(e#, \"Leave\")\n"
            "FUNCTION SetFilter()\n  x# = edit_filterchar#(e#, \"0123456789\")\nENDFUNCTION\n"
            "FUNCTION SetText()\n  x# = edit_text#(e#, \"x9\")\nENDFUNCTION\n") +
        more);
    ShowWindows();
  }
  // The cast is unchecked: the name must be that of a program variable, without its #, that holds
  // an edit box.
  QLineEdit* Box(const char* name) { return static_cast<QLineEdit*>(WidgetOf(name)); }
  // The window is made active first, since Qt gives keyboard focus only to a widget in the active
  // window.
  void Focus(const char* name) {
    QWidget* w = WidgetOf(name);
    QApplication::setActiveWindow(w->window());
    w->setFocus(Qt::OtherFocusReason);  // Tab would select the whole text
  }
};

TEST_F(EditInput, TypingTracksAndChangeComesOnReturnOrLeaving) {
  RunWithLoggedEvents();
  Focus("e");
  EXPECT_EQ(Printed(), QStringList({"enter []"}));
  QTest::keyClicks(Box("e"), QStringLiteral("ab"));
  // Qt reports the user's edit before the change itself.
  EXPECT_EQ(Printed(), QStringList({"typing [a]", "tracking [a]", "typing [ab]", "tracking [ab]"}));
  QTest::keyClick(Box("e"), Qt::Key_Return);
  EXPECT_EQ(Printed(), QStringList({"change [ab]"}));
  // Return again with nothing edited, and leaving unedited: no change.
  QTest::keyClick(Box("e"), Qt::Key_Return);
  Focus("f");
  // Only "exit" is printed: the first Return already reported [ab], and nothing was edited since.
  EXPECT_EQ(Printed(), QStringList({"exit [ab]"}));
  Focus("e");
  // With nothing selected, Backspace takes just the "b". That makes a new edit, so leaving the box
  // reports "change" before "exit".
  QTest::keyClick(Box("e"), Qt::Key_Backspace);
  Focus("f");
  EXPECT_EQ(Printed(), QStringList({"enter [ab]", "typing [a]", "tracking [a]", "change [a]", "exit [a]"}));
}

TEST_F(EditInput, KeyCodesShiftLettersAndTheFilter) {
  // An empty name detaches a handler. Tracking and enter are silenced so that only key and typing
  // lines remain to compare.
  RunWithLoggedEvents(QStringLiteral("x# = edit_onkeydown#(e#, \"KEYDOWN\")\nx# = edit_onkeyup#(e#, \"KeyUp\")\n"
                                     "x# = edit_onchangetracking#(e#, \"\")\nx# = edit_onenter#(e#, \"\")\n"));
  Focus("e");
  MarkSeen();
  // The name was given in capitals and is called under the lowered key.
  QTest::keyPress(Box("e"), Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
  // Only presses are sent here, so no "up" line follows. The shift letters build up as the
  // modifiers go down: S, then SA, then the arrow key with SA.
  QTest::keyPress(Box("e"), Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier);
  QTest::keyPress(Box("e"), Qt::Key_F2);
  // KeyUp prints the length of the character, not its code: it is 1 even for F2, whose code
  // KeyDown prints as 0.
  QTest::keyRelease(Box("e"), Qt::Key_F2);
  // Modifier keys go down as keys of their own.
  EXPECT_EQ(Printed(), QStringList({"down 16 0 S", "down 17 0 SC", "down 65 97 SC", "down 16 0 S", "down 18 0 SA",
                                    "down 37 0 SA", "down 113 0 ", "up 113 1 "}));
  // Typing enters only the filter's characters; the keys still go down,
  // editing keys pass.
  CallUser(QStringLiteral("setfilter@"));
  // "a" and "b" give a down and an up line but no typing line. The box therefore goes from [1] to
  // [12], and Backspace brings it back to [1].
  QTest::keyClicks(Box("e"), QStringLiteral("a1b2"));
  QTest::keyClick(Box("e"), Qt::Key_Backspace);
  EXPECT_EQ(Printed(), QStringList({"down 65 97 ", "up 65 1 ", "down 49 49 ", "typing [1]", "up 49 1 ", "down 66 98 ",
                                    "up 66 1 ", "down 50 50 ", "typing [12]", "up 50 1 ", "down 8 8 ", "typing [1]",
                                    "up 8 1 "}));
  // The program's own text is not filtered.
  CallUser(QStringLiteral("settext@"));
  EXPECT_EQ(Box("e")->text(), QStringLiteral("x9"));
}

TEST_F(EditInput, MouseButtonsCoordinatesAndShift) {
  Run(QStringLiteral(
      "FUNCTION Down(o#, b, x, y, s$)\n  PRINTLN \"down \"; b; \" \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n"
      "FUNCTION Up(o#, b, x, y, s$)\n  PRINTLN \"up \"; b; \" \"; s$\nENDFUNCTION\n"
      "FUNCTION Click(o#)\n  PRINTLN \"click\"\nENDFUNCTION\n"
      "FUNCTION Dbl(o#)\n  PRINTLN \"double\"\nENDFUNCTION\n"
      "FUNCTION Move(o#, x, y, s$)\n  PRINTLN \"move \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n"
      "w# = form#(\"Edit\", 300, 200)\ne# = edit#(w#, 10, 10, 150, 24, \"text\")\n"
      "x# = edit_onmousedown#(e#, \"Down\")\nx# = edit_onmouseup#(e#, \"Up\")\nx# = edit_onclick#(e#, \"Click\")\n"
      "x# = edit_ondblclick#(e#, \"Dbl\")\nx# = edit_onmousemove#(e#, \"Move\")\n"));
  ShowWindows();
  QLineEdit* e = Box("e");
  MarkSeen();
  QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(4, 5));
  QTest::mouseMove(e, QPoint(9, 3));
  QTest::mousePress(e, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(7, 8));
  QTest::mouseRelease(e, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(7, 8));
  // The left button is 0 and the right is 1, and only the left one raises a click, after its "up".
  // Positions count from the box's own corner: the box stands at 10, 10 in the form, yet the press
  // reads 4 5.
  EXPECT_EQ(Printed(), QStringList({"down 0 4 5 ", "up 0 ", "click", "move 9 3 ", "down 1 7 8 SA", "up 1 SA"}));
  QTest::mouseDClick(e, Qt::LeftButton, {}, QPoint(4, 5));
  // A double click also raises press and release lines, so the test looks only for the one that
  // matters.
  EXPECT_TRUE(Printed().contains(QStringLiteral("double")));
}

TEST_F(EditInput, FocusSettersRaiseEnterAndExitAndTabFollowsTabOrder) {
  RunWithLoggedEvents(QStringLiteral(
      "g# = edit#(w#, 10, 90, 150, 24)\n"
      "FUNCTION Take()\n  x# = edit_setfocus#(e#)\n  PRINTLN \"focused \"; edit_isfocused(e#); edit_isfocused(f#)\n"
      "ENDFUNCTION\n"
      "FUNCTION Drop()\n  x# = edit_resetfocus#(e#)\n  PRINTLN \"focused \"; edit_isfocused(e#)\nENDFUNCTION\n"
      "FUNCTION Order()\n  x# = edit_taborder#(g#, 0)\n  x# = edit_taborder#(f#, 1)\n  x# = edit_taborder#(e#, 2)\n"
      "ENDFUNCTION\n"));
  // Focus starts on the other box, so that edit_setfocus# has a real change to report.
  Focus("f");
  MarkSeen();
  CallUser(QStringLiteral("take@"));
  // "enter" comes first because the handler runs inside edit_setfocus#, before the next statement.
  // The two flags print without a gap: 1 for e#, 0 for f#.
  EXPECT_EQ(Printed(), QStringList({"enter []", "focused 10"}));
  QTest::keyClicks(Box("e"), QStringLiteral("z"));
  CallUser(QStringLiteral("drop@"));
  // Giving up the focus completes the pending edit as leaving does, so "change" and "exit" both
  // come before the function prints its own line.
  EXPECT_EQ(Printed(), QStringList({"typing [z]", "tracking [z]", "change [z]", "exit [z]", "focused 0"}));
  // Tab goes e, f, g in creation order; after the renumbering g, f, e.
  Focus("e");
  QTest::keyClick(Box("e"), Qt::Key_Tab);
  EXPECT_TRUE(Box("f")->hasFocus());
  CallUser(QStringLiteral("order@"));
  Focus("g");
  QTest::keyClick(Box("g"), Qt::Key_Tab);
  EXPECT_TRUE(Box("f")->hasFocus());
  QTest::keyClick(Box("f"), Qt::Key_Tab);
  EXPECT_TRUE(Box("e")->hasFocus());
}

TEST_F(EditInput, ClipboardRoundTripAndPasswords) {
  RunWithLoggedEvents(QStringLiteral(
      "x# = edit_text#(e#, \"hello world\")\nx# = edit_onchangetracking#(f#, \"Tracking\")\n"
      "x# = edit_onchange#(f#, \"Change\")\n"
      "FUNCTION CopyPaste()\n  x# = edit_selstart#(e#, 0)\n  x# = edit_sellength#(e#, 5)\n  x# = edit_copy#(e#)\n"
      "  x# = edit_paste#(f#)\n  x# = edit_paste#(f#)\nENDFUNCTION\n"
      "FUNCTION Cut()\n  x# = edit_selectall#(f#)\n  x# = edit_cut#(f#)\nENDFUNCTION\n"
      "FUNCTION Secret()\n  x# = edit_text#(f#, \"pw\")\n  x# = edit_password#(f#, 1)\n"
      "  x# = edit_selectall#(f#)\n  x# = edit_copy#(f#)\n  x# = edit_cut#(f#)\nENDFUNCTION\n"));
  QClipboard* clip = QGuiApplication::clipboard();
  // A known text goes in first, so that "hello" can only have come from the copy.
  clip->setText(QStringLiteral("before"));
  MarkSeen();
  CallUser(QStringLiteral("copypaste@"));
  EXPECT_EQ(clip->text(), QStringLiteral("hello"));
  // The second paste lands after the first. Each paste reports "change" at once, without waiting
  // for Return or for the focus to leave.
  EXPECT_EQ(Printed(), QStringList({"tracking [hello]", "change [hello]", "tracking [hellohello]",
                                    "change [hellohello]"}));
  CallUser(QStringLiteral("cut@"));
  EXPECT_EQ(clip->text(), QStringLiteral("hellohello"));
  EXPECT_EQ(Printed(), QStringList({"tracking []", "change []"}));
  // A masked password never goes to the clipboard, and cutting it keeps it.
  CallUser(QStringLiteral("secret@"));
  // The clipboard still holds what the earlier cut put there, so neither the copy nor the cut of
  // "pw" reached it.
  EXPECT_EQ(clip->text(), QStringLiteral("hellohello"));
  EXPECT_EQ(Box("f")->text(), QStringLiteral("pw"));
}

TEST_F(EditInput, DragOverDecidesTheDrop) {
  // Over returns the program's variable `accept`, which lets Refuse turn the same handler from
  // taking the drag to declining it.
  Run(QStringLiteral(
      "FUNCTION Over(o#, x, y)\n  PRINTLN \"over \"; x; \" \"; y\n  RETURN accept\nENDFUNCTION\n"
      "FUNCTION Drop(o#, x, y)\n  PRINTLN \"drop \"; x; \" \"; y\nENDFUNCTION\n"
      "FUNCTION Leave(o#)\n  PRINTLN \"leave\"\nENDFUNCTION\n"
      "w# = form#(\"Edit\", 300, 200)\nsrc# = tst#(w#, 0, 100, 50, 50)\nx# = tst_dragmode#(src#, 1)\n"
      "e# = edit#(w#, 10, 10, 150, 24)\nx# = edit_ondragover#(e#, \"Over\")\n"
      "x# = edit_ondragdrop#(e#, \"Drop\")\nx# = edit_ondragleave#(e#, \"Leave\")\naccept = 1\n"
      "FUNCTION Refuse()\n  accept = 0\nENDFUNCTION\n"));
  ShowWindows();
  MarkSeen();
  // The press point is in the form's coordinates, inside src#, which covers 0, 100 to 50, 150. The
  // move points are in the box's own, as the printed "over 3 4" shows.
  guidrag::Press(Object("src"), QPointF(5, 105));
  guidrag::MoveOver(Object("e"), QPointF(3, 4));
  EXPECT_EQ(guidrag::Accepted(), TDragOperation::Move);
  guidrag::Release();
  CallUser(QStringLiteral("refuse@"));
  guidrag::Press(Object("src"), QPointF(5, 105));
  guidrag::MoveOver(Object("e"), QPointF(6, 7));
  EXPECT_EQ(guidrag::Accepted(), TDragOperation::None);
  // Releasing after a refusal raises "leave" where the accepted drag raised "drop".
  guidrag::Release();
  EXPECT_EQ(Printed(), QStringList({"over 3 4", "drop 3 4", "over 6 7", "leave"}));
}

TEST_F(EditInput, FreedByItsOwnTypingEvent) {
  Run(QStringLiteral("FUNCTION Gone(o#)\n  PRINTLN \"free \"; edit_free(o#)\nENDFUNCTION\n"
                     "FUNCTION Track(o#)\n  PRINTLN \"never\"\nENDFUNCTION\n"
                     "w# = form#(\"Edit\", 300, 200)\ne# = edit#(w#, 10, 10, 150, 24)\n"
                     "x# = edit_ontyping#(e#, \"Gone\")\nx# = edit_onchangetracking#(e#, \"Track\")\n"));
  ShowWindows();
  // A QPointer turns null when its widget is deleted, which the last check relies on. It and the
  // handle are fetched before the key press, while the box still exists.
  QPointer<QWidget> box = WidgetOf("e");
  const THandle e = Global("e");
  QApplication::setActiveWindow(box->window());
  box->setFocus();
  MarkSeen();
  QTest::keyClick(box, Qt::Key_Q);
  // Track must not run: the typing handler has freed the box before the tracking event would come.
  EXPECT_EQ(Printed(), QStringList({"free 0"}));
  EXPECT_FALSE(THandleTable::IsLive(e));
  // No event loop runs here to deliver deferred deletes, so they are sent by hand before checking
  // that the widget is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(box.isNull());
}

// Stands in for the engine: every function exists and raises.
class TThrowingEngine : public IEventEngine {
public:
  // The program never defines "F", so the answer has to be true for the call to reach
  // ExecuteUserFunction and its exception.
  bool UserFunctionExists(TBasicEngine&, const QString&) override { return true; }
  void ExecuteUserFunction(TBasicEngine&, TLineList*, const QString&, std::span<const TAsmData>, TExprKind&,
                           TAsmData&) override {
    throw EBasicError(QStringLiteral("broken"));
  }
};

TEST_F(EditInput, FailedEventFunctionsWriteOneLine) {
  Run(QStringLiteral("w# = form#(\"Edit\", 300, 200)\ne# = edit#(w#, 10, 10, 150, 24)\n"
                     "m# = memo#(w#, 10, 50, 150, 60)\nx# = edit_onchangetracking#(e#, \"F\")\nx# = edit_ondragover#(e#, \"F\")\n"
                     "x# = memo_onchangetracking#(m#, \"F\")\nx# = memo_ondragover#(m#, \"F\")\n"
                     "x# = tst_dragmode#(tst#(w#, 0, 100, 20, 20), 1)\n"));
  TThrowingEngine engine;
  // The engine is a local object, so it must be taken out again before the test returns.
  SetEventEngine(&engine);
  MarkSeen();
  static_cast<TTextControl*>(Object("e"))->SetText(QStringLiteral("x"));
  static_cast<TTextControl*>(Object("m"))->SetText(QStringLiteral("x"));
  // The drag source was created inside another call and has no variable, so it is found as the
  // form's last child.
  guidrag::Press(Object("w")->Children().last(), QPointF(5, 105));
  guidrag::MoveOver(Object("e"), QPointF(1, 1));
  EXPECT_EQ(guidrag::Accepted(), TDragOperation::None);
  guidrag::MoveOver(Object("m"), QPointF(1, 1));
  guidrag::Cancel();
  SetEventEngine(nullptr);
  // Each failure gives one line, named after the control's class. Text changes say "Callback
  // Error" and drag events "Event Callback Error".
  EXPECT_EQ(Printed(), QStringList({"*** Edit Callback Error: broken", "*** Memo Callback Error: broken",
                                    "*** Edit Event Callback Error: broken", "*** Memo Event Callback Error: broken"}));
  // The running flags must be cleared even when the function throws.
  EXPECT_FALSE(CallbackRunning || InEventCallback);
}

TEST_F(EditInput, AnimationsFindTheLookByName) {
  Run(QStringLiteral("w# = form#(\"Edit\", 300, 200)\ne# = edit#(w#)\nm# = memo#(w#)\n"));
  for (const char* name : {"e", "m"}) {
    TGuiObject& o = *Object(name);
    // The two names are written in different case on purpose: both must be found.
    const TPropertyDef* color = FindProperty(o, u"textsettings.fontcolor");
    const TPropertyDef* size = FindProperty(o, u"TextSettings.Font.Size");
    ASSERT_TRUE(color && color->As<TAlphaColor>() && size && size->As<float>()) << name;
    color->As<TAlphaColor>()->Set(o, 0xFF00FF00);
    // 20.5 is exact in single precision, so plain equality holds, and its fraction would show any
    // rounding to whole sizes.
    size->As<float>()->Set(o, 20.5f);
    const auto& look = static_cast<TTextControl&>(o).Look();
    EXPECT_EQ(look.Color, 0xFF00FF00u);
    EXPECT_EQ(size->As<float>()->Get(o), 20.5f);
    EXPECT_EQ(look.Size, 20.5f);
    // The colour must reach the Qt widget's palette too, not only the stored look.
    EXPECT_EQ(o.Widget()->palette().color(QPalette::Text), QColor(0, 255, 0));
  }
}

}  // namespace
