// Combo boxes: the user's choices on a real QComboBox offscreen (keys and
// the open list), the events' arguments, and that nothing chooses an entry
// behind the program's back.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include "lib/gui/text/comboboxlib.h"
#include "tests/unit/gui_harness.h"

namespace {

class ComboBoxInput : public guitest::TGuiFixture {
protected:
  QComboBox* Box(const char* name) { return qobject_cast<QComboBox*>(WidgetOf(name)); }
};

const char* const kProgram =
    "FUNCTION Change(o#)\n  PRINTLN \"change \"; combobox_itemindex(o#); \" \"; combobox_selected$(o#)\nENDFUNCTION\n"
    "FUNCTION Key(o#, k, c$, s$)\n  PRINTLN \"key \"; k; \" \"; len(c$); asc(c$); \" \"; s$\nENDFUNCTION\n"
    "FUNCTION Down(o#, b, x, y, s$)\n  PRINTLN \"down \"; b; \" \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n"
    "FUNCTION Up(o#, b, x, y, s$)\n  PRINTLN \"up \"; b; \" \"; x; \" \"; y\nENDFUNCTION\n"
    "FUNCTION Click(o#)\n  PRINTLN \"click\"\nENDFUNCTION\n"
    "FUNCTION State()\n  PRINTLN combobox_itemindex(c#); \" \"; combobox_count(c#)\nENDFUNCTION\n"
    "f# = form#()\nc# = combobox#(f#, 10, 10, 150, 22)\n"
    "a = combobox_add(c#, \"one\")\na = combobox_add(c#, \"two\")\na = combobox_add(c#, \"three\")\n"
    "x# = combobox_onchange#(c#, \"Change\")\nx# = combobox_onkeydown#(c#, \"Key\")\n"
    "x# = combobox_onmousedown#(c#, \"Down\")\nx# = combobox_onmouseup#(c#, \"Up\")\n"
    "x# = combobox_onclick#(c#, \"Click\")\n";

TEST_F(ComboBoxInput, KeysChooseEntriesAndPassTheirArguments) {
  Run(QString::fromLatin1(kProgram));
  ShowWindows();
  QComboBox* box = Box("c");
  ASSERT_NE(box, nullptr);
  // Qt would have chosen the first entry when it was added; the widget
  // shows none chosen, as the model says.
  EXPECT_EQ(box->currentIndex(), -1);
  box->setFocus();
  MarkSeen();
  QTest::keyClick(box, Qt::Key_Down);
  QTest::keyClick(box, Qt::Key_Down, Qt::ShiftModifier);  // Shift comes as a key of its own
  QTest::keyClick(box, Qt::Key_Up);
  QTest::keyClick(box, 'x');
  QTest::keyClick(box, Qt::Key_Up);  // already the first: no change
  EXPECT_EQ(Printed(), QStringList({"key 40 10 ", "change 0 one", "key 16 10 S", "key 40 10 S", "change 1 two",
                                    "key 38 10 ", "change 0 one", "key 88 1120 ", "key 38 10 "}));
}

TEST_F(ComboBoxInput, ChoosingInTheOpenList) {
  Run(QString::fromLatin1(kProgram));
  ShowWindows();
  QComboBox* box = Box("c");
  MarkSeen();
  // The press opens the list, which takes the mouse: the release arrives
  // there, and the box still raises its mouse-up and click.
  QTest::mousePress(box, Qt::LeftButton, Qt::AltModifier, QPoint(5, 6));
  QAbstractItemView* view = box->view();
  ASSERT_TRUE(view->isVisible());
  const QPoint global = box->mapToGlobal(QPoint(5, 6));
  QMouseEvent release(QEvent::MouseButtonRelease, view->viewport()->mapFromGlobal(global), global, Qt::LeftButton,
                      Qt::NoButton, Qt::AltModifier);
  QApplication::sendEvent(view->viewport(), &release);
  EXPECT_EQ(Printed(), QStringList({"down 0 5 6 A", "up 0 5 6", "click"}));
  view->setCurrentIndex(view->model()->index(2, 0));
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_FALSE(view->isVisible());
  EXPECT_EQ(Printed(), QStringList({"change 2 three"}));
  CallUser(QStringLiteral("state@"));
  EXPECT_EQ(Printed(), QStringList({"2 3"}));
}

}  // namespace

