// Memos with real input, offscreen: typing lines and the change events,
// mouse input that arrives at the viewport, and the clipboard; the line
// splitting as a pure function.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

#include "lib/gui/text/memolib.h"
#include "tests/unit/gui_harness.h"

namespace {

// Each row gives the text and the lines joined by "\n". A break ends a line, so a final one adds
// no line: "\n\n" is two empty lines, joined as "\n". A carriage return followed by a line feed is
// one break, but the reverse order is two. No lines and one empty line both join to "", so only
// OneEmptyLine tells "" from "\n".
TEST(MemoLines, SplitAtEveryKindOfBreak) {
  struct TCase {
    const char* text;
    const char* joined;
    bool oneEmptyLine;
  };
  const TCase cases[] = {
      {"", "", false},
      {"a", "a", false},
      {"a\n", "a", false},
      {"\n", "", true},
      {"\r\n", "", true},
      {"\n\n", "\n", false},
      {"a\r\nb\rc\nd", "a\nb\nc\nd", false},
      {"a\r\r\nb", "a\n\nb", false},
      {"a\n\r", "a\n", false},
  };
  for (const TCase& c : cases) {
    const TMemoLines lines = MemoLines(QString::fromLatin1(c.text));
    EXPECT_EQ(lines.Joined, QString::fromLatin1(c.joined)) << c.text;
    EXPECT_EQ(lines.OneEmptyLine, c.oneEmptyLine) << c.text;
  }
}

// Start() has to come first in each test, since Box() and Focus() look up widgets that its script
// creates.
class MemoInput : public guitest::TGuiFixture {
protected:
  // A memo m# with its change, tracking and exit events logged, an edit
  // box e# to take the focus, and `more`.
  void Start(const QString& more = {}) {
    // Down, Move, Click and Key are only defined here; a test that wants them attaches them
    // through `more`, so the other tests' output stays free of mouse and key lines.
    Run(QStringLiteral(
        "FUNCTION Change(o#)\n  PRINTLN \"change \"; memo_linecount(o#)\nENDFUNCTION\n"
        "FUNCTION Tracking(o#)\n  PRINTLN \"tracking \"; memo_linecount(o#)\nENDFUNCTION\n"
        "FUNCTION Leave(o#)\n  PRINTLN \"exit\"\nENDFUNCTION\n"
        "FUNCTION Down(o#, b, x, y, s$)\n  PRINTLN \"down \"; b; \" \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n"
        "FUNCTION Move(o#, x, y, s$)\n  PRINTLN \"move \"; x; \" \"; y\nENDFUNCTION\n"
        "FUNCTION Click(o#)\n  PRINTLN \"click\"\nENDFUNCTION\n"
        "FUNCTION Key(o#, k, c$, s$)\n  PRINTLN \"key \"; k\nENDFUNCTION\n"
        "FUNCTION Caret()\n  PRINTLN \"caret \"; memo_caretpositionline(m#); \" \"; memo_caretpositionpos(m#)\n"
        "ENDFUNCTION\n"
        "w# = form#(\"Memo\", 300, 250)\nm# = memo#(w#, 10, 10, 200, 120)\ne# = edit#(w#, 10, 150, 100, 24)\n"
        "x# = memo_onchange#(m#, \"Change\")\nx# = memo_onchangetracking#(m#, \"Tracking\")\n"
        "x# = memo_onexit#(m#, \"Leave\")\n") +
        more);
    ShowWindows();
  }
  QPlainTextEdit* Box() { return static_cast<QPlainTextEdit*>(WidgetOf("m")); }
  void Focus(const char* name) {
    QWidget* w = WidgetOf(name);
    // Qt gives keyboard focus only within the active window, so without this the exit and change
    // events might not come.
    QApplication::setActiveWindow(w->window());
    w->setFocus(Qt::OtherFocusReason);
  }
};

TEST_F(MemoInput, TypedLinesTrackEachChangeAndChangeOnLeaving) {
  Start();
  Focus("m");
  MarkSeen();
  QTest::keyClicks(Box(), QStringLiteral("ab"));
  QTest::keyClick(Box(), Qt::Key_Return);
  QTest::keyClicks(Box(), QStringLiteral("c"));
  // One event per key: the Return already counts a second line while that line is still empty.
  EXPECT_EQ(Printed(), QStringList({"tracking 1", "tracking 1", "tracking 2", "tracking 2"}));
  CallUser(QStringLiteral("caret@"));
  // Line and position both count from 0, so this is just after the "c".
  EXPECT_EQ(Printed(), QStringList({"caret 1 1"}));
  Focus("e");
  EXPECT_EQ(Printed(), QStringList({"change 2", "exit"}));
  EXPECT_EQ(Box()->toPlainText(), QStringLiteral("ab\nc"));
  // The user empties it: no lines left.
  Focus("m");
  Box()->selectAll();
  QTest::keyClick(Box(), Qt::Key_Delete);
  Focus("e");
  // An emptied memo counts 0 lines, although a Qt text document always keeps one block.
  EXPECT_EQ(Printed(), QStringList({"tracking 0", "change 0", "exit"}));
}

TEST_F(MemoInput, MouseAtTheViewportReportsMemoCoordinatesOnce) {
  Start(QStringLiteral("x# = memo_onmousedown#(m#, \"Down\")\nx# = memo_onclick#(m#, \"Click\")\n"
                     "x# = memo_onmousemove#(m#, \"Move\")\nx# = memo_onkeydown#(m#, \"Key\")\n"
                     "x# = memo_onchangetracking#(m#, \"\")\n"));
  QWidget* viewport = Box()->viewport();
  // Mouse positions are sent relative to the viewport but expected relative to the memo, so the
  // viewport's offset within it is added below.
  const QPoint origin = viewport->mapTo(Box(), QPoint(0, 0));
  MarkSeen();
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 6));
  QTest::mouseMove(viewport, QPoint(8, 9));
  const QString down = QStringLiteral("down 0 %1 %2 C").arg(5 + origin.x()).arg(6 + origin.y());
  const QString move = QStringLiteral("move %1 %2").arg(8 + origin.x()).arg(9 + origin.y());
  // The exact list also catches an event reported twice, once for the viewport and once for the
  // memo.
  EXPECT_EQ(Printed(), QStringList({down, "click", move}));
  Focus("m");
  MarkSeen();
  QTest::keyClick(Box(), Qt::Key_X);
  QTest::keyClick(Box(), Qt::Key_Return);
  // The empty handler name given in Start() silences tracking, so typing prints only key codes.
  // Return arrives as 13, not as Qt's own much larger key value.
  EXPECT_EQ(Printed(), QStringList({"key 88", "key 13"}));
}

TEST_F(MemoInput, ClipboardRoundTripKeepsTheLines) {
  // The second memo has no handlers, so every tracking or change line comes from m#.
  Start(QStringLiteral(
      "n# = memo#(w#, 10, 180, 200, 60)\n"
      "FUNCTION CopyPaste()\n  x# = memo_lines#(m#, \"one\" + chr$(13) + chr$(10) + \"two\")\n"
      "  x# = memo_selectall#(m#)\n  x# = memo_copy#(m#)\n  x# = memo_paste#(n#)\n"
      "  PRINTLN memo_linecount(n#); \" \"; memo_line$(n#, 1)\nENDFUNCTION\n"
      "FUNCTION Cut()\n  x# = memo_selstart#(n#, 1)\n  x# = memo_sellength#(n#, 4)\n  x# = memo_cut#(n#)\n"
      "  PRINTLN memo_linecount(n#); \" \"; memo_text$(n#)\nENDFUNCTION\n"
      "FUNCTION Paste()\n  x# = memo_clear#(m#)\n  x# = memo_paste#(m#)\n"
      "  PRINTLN memo_linecount(m#); \" \"; memo_line$(m#, 1)\nENDFUNCTION\n"));
  MarkSeen();
  CallUser(QStringLiteral("copypaste@"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
  // Lines set by the program report tracking and change at once, without waiting for the focus to
  // leave.
  EXPECT_EQ(Printed(), QStringList({"tracking 2", "change 2", "2 two"}));
  CallUser(QStringLiteral("cut@"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ne\nt"));
  // The line break counts as one character: from position 1, four characters of "one\ntwo" are
  // "ne\nt", leaving "o" and "wo" on one line.
  EXPECT_EQ(Printed(), QStringList({"1 owo"}));
  // Text pasted with Windows line breaks splits into lines.
  QGuiApplication::clipboard()->setText(QStringLiteral("x\r\ny"));
  CallUser(QStringLiteral("paste@"));
  // Clearing and pasting each report their own pair of events, first with 0 lines, then with 2.
  EXPECT_EQ(Printed(), QStringList({"tracking 0", "change 0", "tracking 2", "change 2", "2 y"}));
}

}  // namespace
