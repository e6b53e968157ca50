// Long texts: every control hands its widget (and so Qt's layout and
// paint) only the beginning of a long text, while the program reads the
// whole text back, and what the user edits keeps the rest.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>

#include "lib/gui/frame/showntext.h"
#include "tests/unit/gui_harness.h"

namespace {

// Each case pairs a text with the number of leading characters kept. ShownLength must return that
// number and ShownText exactly that prefix, so the two functions cannot drift apart.
TEST(ShownText, KeepsTheBeginningWithinTheBounds) {
  const QString chars(kMaxShownChars, QLatin1Char('x'));
  // U+1F600 is four bytes in UTF-8 but two UTF-16 code units in a QString, so it adds 2 to a size
  // and a cut can fall between its halves.
  const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
  const int lines = int(kMaxShownLines);
  // The line cases stop before the break that would end the last shown line. With a limit of 3
  // lines, "a\n" repeated gives "a\na\na", 2 * 3 - 1 = 5 characters; CR LF counts as one break of
  // two characters, 3 * 3 - 2 = 7; bare breaks leave 3 - 1 = 2. A surrogate pair that straddles
  // the character limit is dropped whole, which costs one character; a pair that ends exactly at
  // the limit stays.
  struct {
    const char* what;
    QString text;
    qsizetype shown;
  } cases[] = {
      {"short", QStringLiteral("abc"), 3},
      {"empty", QString(), 0},
      {"as many characters as shown", chars, kMaxShownChars},
      {"one character more", chars + QLatin1Char('y'), kMaxShownChars},
      {"as many lines as shown", QStringLiteral("a\n").repeated(lines - 1) + QLatin1Char('a'), 2 * lines - 1},
      {"LF", QStringLiteral("a\n").repeated(lines + 5), 2 * lines - 1},
      {"CR LF", QStringLiteral("a\r\n").repeated(lines + 5), 3 * lines - 2},
      {"CR", QStringLiteral("a\r").repeated(lines + 5), 2 * lines - 1},
      {"U+2028", QString(QStringLiteral("a") + QChar(0x2028)).repeated(lines + 5), 2 * lines - 1},
      {"empty lines", QStringLiteral("\n").repeated(lines + 5), lines - 1},
      {"a surrogate pair across the cut", chars.left(kMaxShownChars - 1) + smile, kMaxShownChars - 1},
      {"a surrogate pair before the cut", chars.left(kMaxShownChars - 2) + smile + QLatin1Char('z'),
       kMaxShownChars},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownLength(c.text), c.shown) << c.what;
    EXPECT_EQ(ShownText(c.text), c.text.left(c.shown)) << c.what;
  }
  // A text drawn whole is the text itself, not a copy.
  const QString text = QStringLiteral("entry").repeated(10);
  // Equal data pointers mean that the result shares the buffer of `text`, by QString's implicit
  // sharing. The 50 characters here stay within both limits.
  EXPECT_EQ(ShownText(text).constData(), text.constData());
}

// The tests build the same text twice, in BASIC with mulstring$ and in C++ with Whole(). The two
// must stay equal, 8 characters times 100,000, or the comparisons fail for the wrong reason.
class ShownTexts : public guitest::TGuiFixture {
protected:
  // The program's text `t$` (800,000 characters): a million lines of it
  // would only make the test slower.
  static QString Whole() { return QStringLiteral("abc def\n").repeated(100000); }
  // Taken from ShownText itself, so the widget tests check only that a control applies the
  // function; the limits themselves are checked by the table test above.
  static QString Shown() { return ShownText(Whole()); }
  // The in-place editors commit on the event loop.
  static void Key(QWidget* w, Qt::Key key) {
    QTest::keyClick(w, key);
    // Delivers the queued commit before the caller looks at the cell; without it the old content
    // would still be there.
    QCoreApplication::processEvents();
  }
};

// One program puts the text into eleven properties. The built-ins must report the whole length for
// each of them, while the Qt widgets are asked directly for what they hold.
TEST_F(ShownTexts, WidgetsGetTheShownPartAndTheProgramTheWhole) {
  const QStringList out = Run(QStringLiteral(
      "t$ = mulstring$(\"abc def\" + chr$(10), 100000)\n"
      "w# = form#(t$, 640, 480)\n"
      "b# = button#(w#, 0, 0, 90, 30)\nx# = button_text#(b#, t$)\n"
      "s# = speedbutton#(w#, 100, 0, 90, 30)\nx# = speedbutton_text#(s#, t$)\n"
      "c# = checkbox#(w#, 200, 0, 90, 30)\nx# = checkbox_text#(c#, t$)\n"
      "r# = radiobutton#(w#, 300, 0, 90, 30)\nx# = radiobutton_text#(r#, t$)\n"
      "l# = listbox#(w#, 0, 40, 200, 100)\nx = listbox_add(l#, t$)\n"
      "o# = combobox#(w#, 210, 40, 200, 30)\nx = combobox_add(o#, t$)\nx# = combobox_itemindex#(o#, 0)\n"
      "g# = stringgrid#(w#, 0, 150, 400, 100)\nx# = stringgrid_addcolumn#(g#, t$, 0, 100)\n"
      "x# = stringgrid_rowcount#(g#, 1)\nx# = stringgrid_cell#(g#, 0, 0, t$)\n"
      "e# = edit#(w#, 0, 260, 200, 24)\nx# = edit_text#(e#, t$)\nf# = edit#(w#, 0, 290, 200, 24)\n"
      "x# = edit_prompt#(f#, t$)\n"
      "PRINTLN len(form_caption$(w#)); len(button_text$(b#)); len(speedbutton_text$(s#)); "
      "len(checkbox_text$(c#)); len(radiobutton_text$(r#)); len(listbox_item$(l#, 0)); "
      "len(combobox_selected$(o#)); len(stringgrid_columnheader$(g#, 0)); len(stringgrid_cell$(g#, 0, 0)); "
      "len(edit_text$(e#)); len(edit_prompt$(f#))\n"));
  // PRINTLN joins the items without a space, so eleven lengths of 800000 come out as one run of
  // digits on the first line.
  EXPECT_EQ(out.value(0), QStringLiteral("800000").repeated(11));
  // The four kinds of button share the base class QAbstractButton, so one cast reads the text of
  // each.
  auto text = [this](const char* name) { return qobject_cast<QAbstractButton*>(WidgetOf(name))->text(); };
  auto* combo = qobject_cast<QComboBox*>(WidgetOf("o"));
  auto* grid = qobject_cast<QTableView*>(WidgetOf("g"));
  ASSERT_TRUE(combo && grid);
  // Twelve entries for eleven properties: the combo box is read both in its closed field and in
  // the model of its drop-down list, which could hold different texts.
  const struct {
    const char* what;
    QString shown;
  } widgets[] = {
      {"window", WidgetOf("w")->windowTitle()},
      {"button", text("b")},
      {"speed button", text("s")},
      {"check box", text("c")},
      {"radio button", text("r")},
      {"list box", qobject_cast<QListWidget*>(WidgetOf("l"))->item(0)->text()},
      {"combo box", combo->currentText()},
      {"combo box's list", combo->view()->model()->index(0, 0).data().toString()},
      {"grid header", grid->model()->headerData(0, Qt::Horizontal).toString()},
      {"grid cell", grid->model()->index(0, 0).data().toString()},
      {"edit box", qobject_cast<QLineEdit*>(WidgetOf("e"))->text()},
      {"edit box's prompt", qobject_cast<QLineEdit*>(WidgetOf("f"))->placeholderText()},
  };
  // The loop below compares with Shown(), so it would also pass if ShownText returned the text
  // uncut. This bound rules that out.
  ASSERT_LT(Shown().size(), 1100);
  for (const auto& w : widgets) EXPECT_EQ(w.shown, Shown()) << w.what;
}

TEST_F(ShownTexts, TheUserEditsTheShownPartAndTheRestFollows) {
  Run(QStringLiteral("t$ = mulstring$(\"abc def\" + chr$(10), 100000)\n"
                     "w# = form#(\"edit\", 300, 100)\ne# = edit#(w#, 10, 10, 200, 24)\nx# = edit_text#(e#, t$)\n"
                     "FUNCTION text$()\n  RETURN edit_text$(e#)\nENDFUNCTION\n"));
  ShowWindows();
  auto* box = qobject_cast<QLineEdit*>(WidgetOf("e"));
  ASSERT_TRUE(box);
  box->setFocus();
  // Typed at the start and at the end of the part shown.
  QTest::keyClick(box, Qt::Key_Home);
  QTest::keyClicks(box, QStringLiteral("X"));
  QTest::keyClick(box, Qt::Key_End);
  QTest::keyClicks(box, QStringLiteral("Y"));
  const QString shown = Shown();
  // The rest starts at the old shown length, not at the length after typing. Y therefore lands
  // between the part shown and the rest, not at the end of the whole text.
  EXPECT_EQ(CallUser(QStringLiteral("text$@")).s,
            QLatin1Char('X') + shown + QLatin1Char('Y') + Whole().mid(shown.size()));
}

TEST_F(ShownTexts, GridEditorsTakeTheWholeText) {
  Run(QStringLiteral("t$ = mulstring$(\"abc def\" + chr$(10), 100000)\n"
                     "w# = form#(\"grid\", 400, 200)\ng# = stringgrid#(w#, 0, 0, 400, 200)\n"
                     "x# = stringgrid_addcolumn#(g#, \"Name\", 0, 150)\n"
                     "x# = stringgrid_addcolumn#(g#, \"Pick\", 6, 150)\n"
                     "n = stringgrid_popupadd(g#, 1, \"short\")\nn = stringgrid_popupadd(g#, 1, t$)\n"
                     "x# = stringgrid_rowcount#(g#, 1)\nx# = stringgrid_cell#(g#, 0, 0, t$)\n"
                     "FUNCTION cell$(c)\n  RETURN stringgrid_cell$(g#, c, 0)\nENDFUNCTION\n"));
  ShowWindows();
  auto* grid = qobject_cast<QTableView*>(WidgetOf("g"));
  ASSERT_TRUE(grid);
  // A text cell's editor holds the part shown; the rest stays after it.
  grid->edit(grid->model()->index(0, 0));
  // The grid creates the editor and gives it the focus, so it is found through the application.
  // The cast gives null if no line editor opened.
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->text(), Shown());
  QTest::keyClick(editor, Qt::Key_Home);
  QTest::keyClicks(editor, QStringLiteral("X"));
  Key(editor, Qt::Key_Return);
  // The edit was made at the start, so the result is X before the complete original text. The key
  // "cell$@n" names a function with a text result and one number parameter, here the column.
  EXPECT_EQ(CallUser(QStringLiteral("cell$@n"), {TAsmData::Number(0)}).s, QLatin1Char('X') + Whole());
  // A popup column lists its items' shown parts and writes the whole item.
  grid->edit(grid->model()->index(0, 1));
  auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
  ASSERT_TRUE(box);
  // Item 1 is the long text because "short" was added first as item 0.
  EXPECT_EQ(box->itemText(1), Shown());
  box->setCurrentIndex(1);
  Key(box, Qt::Key_Return);
  // The box lists only the beginning of the item, so a commit that wrote the box's own text would
  // lose the rest here.
  EXPECT_EQ(CallUser(QStringLiteral("cell$@n"), {TAsmData::Number(1)}).s, Whole());
}

}  // namespace
