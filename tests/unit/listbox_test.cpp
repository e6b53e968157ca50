// List boxes: clicks and keys on real QListWidgets offscreen, into BASIC
// programs: the events' arguments and order, the item click with the
// entry's handle, the current entry under focus and keys, multiple
// selection, entries and list boxes freed by their own events, and a list
// box outside its window.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include "lib/gui/text/listboxlib.h"
#include "tests/unit/gui_harness.h"

namespace {

class ListBoxInput : public guitest::TGuiFixture {
protected:
  // Widgets are found by the name of the BASIC variable that holds them. The cast gives null for a
  // widget of another type, so the two helpers below need a live list box and an existing row.
  QListWidget* List(const char* name) { return qobject_cast<QListWidget*>(WidgetOf(name)); }
  // The centre of an entry, in the viewport where clicks arrive.
  QPoint EntryAt(const char* name, int row) { return List(name)->visualItemRect(List(name)->item(row)).center(); }
  void Click(const char* name, int row, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(List(name)->viewport(), Qt::LeftButton, mods, EntryAt(name, row));
  }
};

// Each event function prints one line, so the printed order is the order of the events. State
// takes no argument and reads the global l#, so a program that calls it must name its list box l#.
const char* const kEvents =
    "FUNCTION Down(o#, b, x, y)\n  PRINTLN \"down \"; b; \" \"; x; \" \"; y\nENDFUNCTION\n"
    "FUNCTION Up(o#, b, x, y)\n  PRINTLN \"up \"; b\nENDFUNCTION\n"
    "FUNCTION Click(o#)\n  PRINTLN \"click\"\nENDFUNCTION\n"
    "FUNCTION Item(o#, i#)\n  PRINTLN \"item \"; listboxitem_text$(i#); \" \"; listboxitem_index(i#)\nENDFUNCTION\n"
    "FUNCTION Change(o#)\n  PRINTLN \"change \"; listbox_itemindex(o#)\nENDFUNCTION\n"
    "FUNCTION Key(o#, k, c)\n  PRINTLN \"key \"; k; \" \"; c\nENDFUNCTION\n"
    "FUNCTION State()\n"
    "  PRINTLN listbox_itemindex(l#); \" \"; listbox_visible(l#); \" \"; listbox_count(l#)\nENDFUNCTION\n";

TEST_F(ListBoxInput, ClickOnAnEntryPassesItsHandle) {
  Run(QString::fromLatin1(kEvents) +
      "f# = form#()\nl# = listbox#(f#, 10, 10, 150, 120)\n"
      "a = listbox_add(l#, \"one\")\na = listbox_add(l#, \"two\")\na = listbox_add(l#, \"three\")\n"
      "x# = listbox_onmousedown#(l#, \"Down\")\nx# = listbox_onmouseup#(l#, \"Up\")\n"
      "x# = listbox_onclick#(l#, \"Click\")\nx# = listbox_onitemclick#(l#, \"Item\")\n"
      "x# = listbox_onchange#(l#, \"Change\")\n");
  ShowWindows();
  // Leaves out what was printed so far. Printed() moves this mark on as well, so the second check
  // below does not see the first click's lines.
  MarkSeen();
  // The coordinates are the list box's own: the viewport sits inside its frame.
  const QPoint at = List("l")->viewport()->mapTo(List("l"), EntryAt("l", 1));
  Click("l", 1);
  // The press itself makes the entry current, so the change comes between down and up. The two
  // click events follow the release, the list box's before the entry's.
  EXPECT_EQ(Printed(), QStringList({QStringLiteral("down 0 %1 %2").arg(at.x()).arg(at.y()), "change 1", "up 0",
                                    "click", "item two 1"}));
  // The same entry again: no change.
  Click("l", 1);
  EXPECT_EQ(Printed(), QStringList({QStringLiteral("down 0 %1 %2").arg(at.x()).arg(at.y()), "up 0", "click",
                                    "item two 1"}));
  // A right click: button 1, no click events.
  QTest::mouseClick(List("l")->viewport(), Qt::RightButton, Qt::ShiftModifier, EntryAt("l", 2));
  const QStringList right = Printed();
  ASSERT_GE(right.size(), 2);
  EXPECT_TRUE(right.first().startsWith(QLatin1String("down 1 ")));
  EXPECT_FALSE(right.contains(QStringLiteral("click")));
}

TEST_F(ListBoxInput, InputBelowTheEntriesArrivesOnce) {
  Run(QString::fromLatin1(kEvents) +
      "FUNCTION Move(o#, x, y)\n  PRINTLN \"move \"; x; \" \"; y\nENDFUNCTION\n"
      "f# = form#()\nl# = listbox#(f#, 10, 10, 150, 120)\na = listbox_add(l#, \"one\")\n"
      "x# = listbox_onmousedown#(l#, \"Down\")\nx# = listbox_onmouseup#(l#, \"Up\")\n"
      "x# = listbox_onmousemove#(l#, \"Move\")\nx# = listbox_onitemclick#(l#, \"Item\")\n");
  ShowWindows();
  MarkSeen();
  QWidget* viewport = List("l")->viewport();
  const QPoint empty(20, 100);
  const QPoint at = viewport->mapTo(List("l"), empty);
  QTest::mouseMove(viewport, empty);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, empty);
  const QString down = QStringLiteral("down 0 %1 %2").arg(at.x()).arg(at.y());
  // The viewport and the list box are two widgets; an event handled by both would show here as a
  // second line. No item line appears although that event is bound, as no entry was hit.
  EXPECT_EQ(Printed(), QStringList({QStringLiteral("move %1 %2").arg(at.x()).arg(at.y()), down, "up 0"}));
}

TEST_F(ListBoxInput, KeysPassCodesAndFocusMakesNothingCurrent) {
  Run(QString::fromLatin1(kEvents) +
      "f# = form#()\nb# = combobox#(f#)\nl# = listbox#(f#, 10, 40, 150, 120)\n"
      "a = listbox_add(l#, \"one\")\na = listbox_add(l#, \"two\")\n"
      "x# = listbox_onkeydown#(l#, \"Key\")\nx# = listbox_onchange#(l#, \"Change\")\n");
  ShowWindows();
  QWidget* list = List("l");
  // Tab hands the focus on from the combo box to the list box, which the program made right after
  // it.
  QTest::keyClick(WidgetOf("b"), Qt::Key_Tab);
  ASSERT_TRUE(list->hasFocus());
  MarkSeen();
  // Taking the focus chose nothing; Down makes the first entry current.
  CallUser(QStringLiteral("state@"));
  EXPECT_EQ(Printed(), QStringList({"-1 1 2"}));
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, 'a');
  QTest::keyClick(list, Qt::Key_F2);
  // A key is reported before the change it causes. The second number is the typed character, 0 for
  // keys that type none: a gives 65 and 97.
  EXPECT_EQ(Printed(), QStringList({"key 40 0", "change 0", "key 65 97", "key 113 0"}));
}

TEST_F(ListBoxInput, MultipleSelectionTogglesWithClicks) {
  Run(QStringLiteral("f# = form#()\nl# = listbox#(f#, 0, 0, 150, 120)\nx# = listbox_multiselect#(l#, 1)\n"
                     "a = listbox_add(l#, \"one\")\na = listbox_add(l#, \"two\")\na = listbox_add(l#, \"three\")\n"
                     "FUNCTION Count()\n  PRINTLN listbox_selcount(l#); \" \"; listbox_isselected(l#, 0); "
                     "listbox_isselected(l#, 1); listbox_isselected(l#, 2)\nENDFUNCTION\n"));
  ShowWindows();
  // No modifier is held: in this mode a plain click adds or removes its entry and leaves the
  // others as they are.
  Click("l", 0);
  Click("l", 2);
  MarkSeen();
  CallUser(QStringLiteral("count@"));
  Click("l", 0);
  CallUser(QStringLiteral("count@"));
  // The count of selected entries, then a flag for each row: 101 means the first and third, and
  // the second click on the first leaves 001.
  EXPECT_EQ(Printed(), QStringList({"2 101", "1 001"}));
}

TEST_F(ListBoxInput, EntriesAndListBoxesFreedByTheirOwnClick) {
  // Gone passes the index while the entry still exists; after the deletion the same handle answers
  // -1. Free goes further and frees the list box whose click is being handled.
  Run(QStringLiteral("FUNCTION Gone(o#, i#)\n  a = listbox_delete(o#, listboxitem_index(i#))\n"
                     "  PRINTLN \"deleted \"; listboxitem_index(i#); \" left \"; listbox_count(o#)\nENDFUNCTION\n"
                     "FUNCTION Free(o#, i#)\n"
                     "  PRINTLN \"free \"; listbox_free(o#); \" \"; listbox_count(o#)\nENDFUNCTION\n"
                     "f# = form#()\nl# = listbox#(f#, 0, 0, 150, 120)\nm# = listbox#(f#, 200, 0, 150, 120)\n"
                     "a = listbox_add(l#, \"one\")\na = listbox_add(l#, \"two\")\na = listbox_add(m#, \"three\")\n"
                     "x# = listbox_onitemclick#(l#, \"Gone\")\nx# = listbox_onitemclick#(m#, \"Free\")\n"));
  ShowWindows();
  MarkSeen();
  Click("l", 1);
  Click("l", 0);
  // A QPointer turns null when its widget is destroyed, which a raw pointer could not show.
  QPointer<QWidget> other = WidgetOf("m");
  QTest::mouseClick(List("m")->viewport(), Qt::LeftButton, {}, EntryAt("m", 0));
  // Runs posted deletions without an event loop. A widget freed by its own click cannot be
  // destroyed on the spot, as Qt is still handling its event.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Printed(), QStringList({"deleted -1 left 1", "deleted -1 left 0", "free 0 0"}));
  EXPECT_TRUE(other.isNull());
  EXPECT_EQ(Object("m"), nullptr);
}

TEST_F(ListBoxInput, DetachedListBoxTakesNoInputAndGoesWithTheWindows) {
  Run(QString::fromLatin1(kEvents) +
      "f# = form#()\nl# = listbox#(f#, 0, 0, 150, 120)\na = listbox_add(l#, \"one\")\n"
      "i# = listbox_itemat#(l#, 0)\nx# = listbox_onitemclick#(l#, \"Item\")\n"
      "x# = listbox_parent#(l#, pointer#(0))\n"
      "FUNCTION Show()\n  x# = listbox_visible#(l#, 1)\n  a = State()\nENDFUNCTION\n");
  ShowWindows();
  QListWidget* list = List("l");
  ASSERT_NE(list, nullptr);
  // A Qt widget without a parent becomes a window of its own once shown, so a detached list box
  // has to stay hidden.
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(list->parentWidget(), nullptr);
  MarkSeen();
  CallUser(QStringLiteral("show@"));
  // The middle 1 is the visible setting the program made; the widget itself stays hidden, as the
  // next check shows.
  EXPECT_EQ(Printed(), QStringList({"-1 1 1"}));
  EXPECT_FALSE(list->isVisible());
  // Both handles are read while their objects live. No parent window takes the detached list box
  // along, so FreeAllForms must reach it some other way; the list pointer must not be used after
  // that.
  const THandle box = Global("l"), item = Global("i");
  FreeAllForms();
  EXPECT_FALSE(THandleTable::IsLive(box));
  EXPECT_FALSE(THandleTable::IsLive(item));
}

TEST_F(ListBoxInput, ObjectsInsideEntriesLiveInsideTheListBox) {
  // A control put into an entry goes with it; the list box cannot move
  // into its own entry, nor a container that holds it into one.
  const QStringList lines = Run(QStringLiteral(
      "f# = form#()\np# = panel#(f#)\nl# = listbox#(p#)\ni# = listbox_additem#(l#, \"one\")\n"
      "a# = label#(i#, \"in the entry\")\nb# = label#(i#, \"again\")\n"
      "PRINTLN label_text$(a#)\nx = listbox_delete(l#, 0)\nPRINTLN \"[\"; label_text$(a#); \"] \"; label_error()\n"
      "i# = listbox_additem#(l#, \"two\")\nx# = panel_parent#(p#, i#)\n"
      "PRINTLN \"panel stays \"; number(panel_parent#(p#)) - number(f#)\nx# = listbox_parent#(l#, i#)\n"));
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines[0], QStringLiteral("in the entry"));
  // Deleting the entry took its labels with it: the old handle gives an empty text and error 1.
  EXPECT_EQ(lines[1], QStringLiteral("[] 1"));
  // A difference of 0 means the panel's parent is still the form: the move into the entry was
  // refused and the program went on.
  EXPECT_EQ(lines[2], QStringLiteral("panel stays 0"));
  EXPECT_TRUE(lines.join(u'\n').contains(
      QStringLiteral("Far call error (listbox_parent#@##): Cannot create a circular dependency between components")))
      << lines.join(u'\n').toStdString();
}

TEST_F(ListBoxInput, FailedEventFunctionsReportInOneLine) {
  guitest::TStubEngine stub;
  SetEventEngine(&stub);
  Run(QStringLiteral("f# = form#()\nl# = listbox#(f#, 0, 0, 150, 120)\nc# = combobox#(f#, 200, 0, 100, 22)\n"
                     "a = listbox_add(l#, \"one\")\na = combobox_add(c#, \"one\")\n"
                     "x# = listbox_onitemclick#(l#, \"Item\")\nx# = combobox_onchange#(c#, \"Change\")\n"
                     "FUNCTION Choose()\n  x# = combobox_itemindex#(c#, 0)\nENDFUNCTION\n"));
  // Events look functions up by the lower-case name, then @ and a sign for each argument, such as
  // # for a pointer. Item(o#, i#) is therefore item@##.
  stub.Functions = {QStringLiteral("item@##"), QStringLiteral("change@#")};
  stub.Throwing = stub.Functions;
  ShowWindows();
  MarkSeen();
  Click("l", 0);
  // Setting the index from BASIC raises the change event too, so the stub is asked here as well.
  CallUser(QStringLiteral("choose@"));
  EXPECT_EQ(Printed(), QStringList({"*** ListBox Callback Error: broken", "*** ComboBox Callback Error: broken"}));
  // A flag left set after a failure would make later events look nested.
  EXPECT_FALSE(CallbackRunning || InEventCallback);
  // The stub is a local object, so it must be taken out before the test returns.
  SetEventEngine(nullptr);
}

}  // namespace
