// Check boxes and radio buttons through real QCheckBoxes and QRadioButtons
// offscreen: clicks and keys change the state as the program's setter does
// (change before click), a click anywhere on the control counts, a checked
// radio button stays checked when clicked, the mouse cells and shift
// letters of these units, the report line of a failed function, a button
// freed by its own change function, and the text settings the style no
// longer supplies.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include "core/eventbridge.h"
#include "lib/gui/buttons/checkable.h"
#include "lib/gui/frame/drag.h"
#include "lib/gui/frame/properties.h"
#include "tests/unit/gui_harness.h"

namespace {

class CheckRadio : public guitest::TGuiFixture {
protected:
  QAbstractButton* Button(const char* name) { return qobject_cast<QAbstractButton*>(WidgetOf(name)); }
  void Click(const char* name, QPoint at = QPoint(5, 5), Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers mods = {}) {
    // Far enough apart that no two clicks make a double click.
    QTest::mouseClick(Button(name), button, mods, at, QApplication::doubleClickInterval() + 50);
  }
};

const char* const kLog =
    "FUNCTION BoxChange(o#)\n  PRINTLN \"change \"; checkbox_text$(o#); \" \"; checkbox_ischecked(o#)\nENDFUNCTION\n"
    "FUNCTION BoxClick(o#)\n  PRINTLN \"click \"; checkbox_text$(o#)\nENDFUNCTION\n"
    "FUNCTION RadioChange(o#)\n  PRINTLN \"change \"; radiobutton_text$(o#); \" \"; radiobutton_ischecked(o#)\nENDFUNCTION\n"
    "FUNCTION RadioClick(o#)\n  PRINTLN \"click \"; radiobutton_text$(o#)\nENDFUNCTION\n"
    "FUNCTION Down(o#, b, s$, x, y)\n  PRINTLN \"down \"; b; \" \"; s$; \" \"; x; \" \"; y\nENDFUNCTION\n"
    "FUNCTION Up(o#, b, s$, x, y)\n  PRINTLN \"up \"; b; \" \"; s$; \" \"; x; \" \"; y\nENDFUNCTION\n"
    "FUNCTION Move(o#, s$, x, y)\n  PRINTLN \"move \"; s$; \" \"; x; \" \"; y\nENDFUNCTION\n"
    "FUNCTION Twice(o#)\n  PRINTLN \"dblclick\"\nENDFUNCTION\n"
    "FUNCTION Key(o#, k, c$, s$)\n  PRINTLN \"key \"; k; \" \"; asc(c$); \" \"; s$\nENDFUNCTION\n";

TEST_F(CheckRadio, CheckBoxClicksKeysAndMouseCells) {
  Run(QString::fromLatin1(kLog) +
      QStringLiteral("w# = form#(\"boxes\", 300, 200)\nb# = checkbox#(w#, \"One\", 10, 10, 200, 22)\n"
                     "x# = checkbox_onchange#(b#, \"BoxChange\")\nx# = checkbox_onclick#(b#, \"BoxClick\")\n"
                     "x# = checkbox_onmousedown#(b#, \"Down\")\nx# = checkbox_onmouseup#(b#, \"Up\")\n"
                     "x# = checkbox_onmousemove#(b#, \"Move\")\n"
                     "k# = checkbox#(w#, \"Two\", 10, 40, 200, 22)\n"
                     "x# = checkbox_onchange#(k#, \"BoxChange\")\nx# = checkbox_onkeydown#(k#, \"Key\")\n"
                     "x# = checkbox_ondblclick#(k#, \"Twice\")\n"));
  ShowWindows();
  QWidget* window = WindowList().first()->Widget();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  MarkSeen();
  QTest::mouseMove(Button("b"), QPoint(8, 9));
  EXPECT_EQ(Printed(), QStringList({"move  8 9"}));
  Click("b", QPoint(3, 4));
  EXPECT_EQ(Printed(), QStringList({"down 1  3 4", "up 1  3 4", "change One 1", "click One"}));
  EXPECT_TRUE(Button("b")->isChecked());
  // Far right of the caption is still the control; the right button with
  // Alt and Ctrl gives 2 and "AC", the middle one 3; neither clicks.
  Click("b", QPoint(190, 12));
  Click("b", QPoint(6, 7), Qt::RightButton, Qt::AltModifier | Qt::ControlModifier);
  Click("b", QPoint(6, 7), Qt::MiddleButton, Qt::ShiftModifier | Qt::MetaModifier);
  EXPECT_EQ(Printed(), QStringList({"down 1  190 12", "up 1  190 12", "change One 0", "click One", "down 2 AC 6 7",
                                    "up 2 AC 6 7", "down 3 SM 6 7", "up 3 SM 6 7"}));
  EXPECT_FALSE(Button("b")->isChecked());
  // Space toggles the focused box like a click; the shift letters come in
  // the order S, A, C.
  Button("k")->setFocus();
  QTest::keyClick(Button("k"), Qt::Key_Space, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
  EXPECT_EQ(Printed(), QStringList({"key 16 0 S", "key 17 0 SC", "key 18 0 SAC", "key 32 32 SAC", "change Two 1"}));
  // A double click: its second press raises the double-click event with
  // the box as its only argument; each release toggles.
  QTest::mouseClick(Button("k"), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseDClick(Button("k"), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(Button("k"), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(Printed(), QStringList({"change Two 0", "dblclick", "change Two 1"}));
}

TEST_F(CheckRadio, RadioClickChecksAndAGroupLosesItsCheckFirst) {
  Run(QString::fromLatin1(kLog) +
      QStringLiteral("w# = form#(\"radios\", 300, 200)\na# = radiobutton#(w#, \"A\", 10, 10, 200, 22)\n"
                     "b# = radiobutton#(w#, \"B\", 10, 40, 200, 22)\nc# = radiobutton#(w#, \"C\", 10, 70, 200, 22)\n"
                     "x# = radiobutton_groupname#(c#, \"other\")\n"
                     "FOR i = 1 TO 3\n  r# = a#\n  IF i = 2 THEN\n    r# = b#\n  ENDIF\n  IF i = 3 THEN\n    r# = c#\n"
                     "  ENDIF\n  x# = radiobutton_onchange#(r#, \"RadioChange\")\n"
                     "  x# = radiobutton_onclick#(r#, \"RadioClick\")\nNEXT\n"
                     "x# = radiobutton_onmousedown#(b#, \"Down\")\n"));
  ShowWindows();
  MarkSeen();
  Click("a");
  Click("b", QPoint(150, 10), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(Printed(), QStringList({"change A 1", "click A", "down 1 S 150 10", "change A 0", "change B 1", "click B"}));
  // A checked radio button stays checked; another group is left alone.
  Click("b", QPoint(150, 10));
  Click("c");
  EXPECT_EQ(Printed(), QStringList({"down 1  150 10", "click B", "change C 1", "click C"}));
  EXPECT_TRUE(Button("b")->isChecked());
  EXPECT_FALSE(Button("a")->isChecked());
  EXPECT_TRUE(Button("c")->isChecked());
  // Qt's own exclusivity is off: only our groups decide.
  EXPECT_FALSE(Button("a")->autoExclusive());
}

TEST_F(CheckRadio, FreedByItsOwnChangeFunctionDuringAClick) {
  Run(QStringLiteral("FUNCTION Gone(o#)\n  PRINTLN \"free \"; radiobutton_free(o#); \" \"; radiobutton_free(a#)\nENDFUNCTION\n"
                     "FUNCTION Loser(o#)\n  PRINTLN \"loser \"; radiobutton_ischecked(o#)\nENDFUNCTION\n"
                     "w# = form#(\"radios\", 300, 200)\na# = radiobutton#(w#, \"A\", 10, 10, 200, 22)\n"
                     "b# = radiobutton#(w#, \"B\", 10, 40, 200, 22)\nx# = radiobutton_ischecked#(a#, 1)\n"
                     "x# = radiobutton_onchange#(a#, \"Loser\")\nx# = radiobutton_onchange#(b#, \"Gone\")\n"
                     "x# = radiobutton_onclick#(b#, \"Gone\")\n"));
  ShowWindows();
  QPointer<QWidget> a = WidgetOf("a"), b = WidgetOf("b");
  const THandle hb = Global("b");
  MarkSeen();
  Click("b");
  EXPECT_EQ(Printed(), QStringList({"loser 0", "free 0 0"}));
  EXPECT_FALSE(THandleTable::IsLive(hb));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(a.isNull() && b.isNull());
}

TEST_F(CheckRadio, FailedFunctionsReportWithOneWord) {
  Run(QStringLiteral("w# = form#(\"both\", 300, 200)\nbox# = checkbox#(w#, \"Box\", 10, 10, 120, 22)\n"
                     "r# = radiobutton#(w#, \"Radio\", 10, 40, 120, 22)\nsrc# = checkbox#(w#, \"src\", 150, 10, 80, 22)\n"
                     "x# = checkbox_dragmode#(src#, 1)\n"
                     "x# = checkbox_onchange#(box#, \"Change\")\nx# = checkbox_ondragover#(box#, \"Over\")\n"
                     "x# = radiobutton_onchange#(r#, \"Change\")\nx# = radiobutton_ondragover#(r#, \"Over\")\n"));
  ShowWindows();
  Console.Clear();
  MarkSeen();
  guitest::TStubEngine stub;
  stub.Functions = {QStringLiteral("change@#"), QStringLiteral("over@#nn")};
  stub.Throwing = stub.Functions;
  SetEventEngine(&stub);
  Click("box");
  Click("r");
  for (const char* target : {"box", "r"}) {
    guidrag::Press(Object("src"), QPointF(5, 5));
    guidrag::MoveOver(Object(target), QPointF(3, 4));
    EXPECT_EQ(guidrag::Accepted(), TDragOperation::None);
    guidrag::Cancel();
  }
  SetEventEngine(nullptr);
  EXPECT_EQ(Printed(), QStringList({"*** CheckBox Callback Error: broken", "*** RadioButton Callback Error: broken",
                                    "*** CheckBox Callback Error: broken", "*** RadioButton Callback Error: broken"}));
  EXPECT_FALSE(CallbackRunning || InEventCallback);
  // The state changed all the same.
  EXPECT_TRUE(Button("box")->isChecked() && Button("r")->isChecked());
}

TEST_F(CheckRadio, OwnTextSettingsFromTheStartAndTheCheckedTrigger) {
  Run(QStringLiteral("w# = form#(\"both\", 300, 200)\nbox# = checkbox#(w#, \"Bold\")\nr# = radiobutton#(w#, \"Red\")\n"
                     "x# = checkbox_bold#(box#, 1)\nx# = radiobutton_fontcolor#(r#, \"#FF0000\")\n"
                     "x# = radiobutton_fontsize#(r#, 24)\nx# = radiobutton_ischecked#(r#, 1)\n"));
  auto* box = dynamic_cast<TCheckableControl*>(Object("box"));
  auto* radio = dynamic_cast<TCheckableControl*>(Object("r"));
  ASSERT_TRUE(box && radio);
  EXPECT_EQ(box->Settings().Styled, 0);
  EXPECT_TRUE(Button("box")->font().bold());
  EXPECT_DOUBLE_EQ(Button("r")->font().pointSizeF(), 18.0);
  EXPECT_EQ(Button("r")->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));
  // Triggers of animations and effects read the state by name.
  EXPECT_TRUE(TriggerHolds(u"IsChecked=True", *radio));
  EXPECT_TRUE(TriggerHolds(u"IsChecked=False", *box));
}

}  // namespace
