// String grids: the model as a pure core (CSV and clipboard text as tables
// of cases, row operations, the sorts against a plain selection sort, the
// caps), then the grid's widget offscreen: the user's editing, the
// select-cell veto, check columns, CSV files and the caps through BASIC.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTemporaryDir>
#include <random>

#include "lib/gui/text/gridmodel.h"
#include "lib/gui/text/stringgridlib.h"
#include "tests/unit/gui_harness.h"

namespace {

// A model from rows of cells (the first row gives the headers).
TGridModel Grid(const QList<QStringList>& table) {
  TGridModel m;
  for (const QString& h : table.value(0)) m.AddColumn(h, TGridColumnType::String, 64);
  m.SetRowCount(int(table.size()) - 1);
  for (int r = 1; r < table.size(); ++r)
    for (int c = 0; c < table[r].size(); ++c) m.SetCell(c, r - 1, table[r][c]);
  return m;
}

QStringList Column(const TGridModel& m, int c) {
  QStringList out;
  for (int r = 0; r < m.RowCount(); ++r) out << m.Cell(c, r);
  return out;
}

QList<QStringList> Rows(const TGridModel& m) {
  QList<QStringList> out;
  for (int r = 0; r < m.RowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < m.ColCount(); ++c) row << m.Cell(c, r);
    out << row;
  }
  return out;
}

TEST(GridCsv, Fields) {
  struct TQuote {
    QString value;
    QChar delimiter;
    QString written;
  };
  const TQuote quotes[] = {
      {"plain", ',', "plain"},
      {"", ',', ""},
      {"a,b", ',', "\"a,b\""},
      {"a,b", ';', "a,b"},
      {"a;b", ';', "\"a;b\""},
      {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
      {"two\r\nlines", ',', "\"two\r\nlines\""},
      {"lf\nonly", ',', "\"lf\nonly\""},
      {" blank ", ',', " blank "},
  };
  for (const TQuote& q : quotes) EXPECT_EQ(CsvQuoteField(q.value, q.delimiter), q.written) << q.value.toStdString();

  const std::pair<QString, QString> unquotes[] = {
      {"\"a\"", "a"}, {"\"a\"\"b\"", "a\"b"}, {"\"", "\""}, {"\"\"", ""}, {"a\"", "a\""}, {"plain", "plain"}};
  for (const auto& [in, out] : unquotes) EXPECT_EQ(CsvUnquoteField(in), out) << in.toStdString();

  struct TSplit {
    QString line;
    QChar delimiter;
    QStringList fields;
  };
  const TSplit splits[] = {
      {"", ',', {}},
      {"a,,b,", ',', {"a", "", "b", ""}},
      {",", ',', {"", ""}},
      {"\"a,b\",c", ',', {"a,b", "c"}},
      {"\"a\"\"b\"", ',', {"a\"b"}},
      {"x\"y\"z", ',', {"xyz"}},             // a quote anywhere toggles and is dropped
      {"\"open,to the end", ',', {"open,to the end"}},
      {"a\tb\t\"c\td\"", '\t', {"a", "b", "c\td"}},
      {"a;b,c", ';', {"a", "b,c"}},
      {"\"\"\"q\"\"\"", ',', {"\"q\""}},
  };
  QStringList fields{"stale"};
  for (const TSplit& s : splits) {
    CsvSplitLine(s.line, s.delimiter, fields);
    EXPECT_EQ(fields, s.fields) << s.line.toStdString();
  }
}

TEST(GridCsv, TextOfCells) {
  struct TCase {
    QList<QStringList> table;
    QChar delimiter;
    bool headers;
    QString csv;
  };
  const TCase cases[] = {
      {{{"Name", "Age"}, {"Smith, J", "42"}}, ',', true, "Name,Age\r\n\"Smith, J\",42"},
      {{{"Name", "Age"}, {"Smith, J", "42"}}, ';', true, "Name;Age\r\nSmith, J;42"},
      {{{"A", "B"}, {"1", ""}, {"", "say \"x\""}}, ',', false, "1,\r\n,\"say \"\"x\"\"\""},
      {{{"A", "B"}}, ',', true, "A,B\r\n"},
      {{{"A", "B"}}, ',', false, ""},
      {{{"A,1"}, {"x"}}, ',', true, "\"A,1\"\r\nx"},
  };
  for (const TCase& c : cases) {
    const TGridModel m = Grid(c.table);
    EXPECT_EQ(m.ToCsv(c.delimiter, c.headers), c.csv) << c.csv.toStdString();
    // and back into a grid of the same columns
    TGridModel back = Grid({QStringList(c.table[0].size(), QString())});
    back.FromCsv(c.csv, c.delimiter, c.headers);
    if (c.headers) {
      for (int i = 0; i < back.ColCount(); ++i) EXPECT_EQ(back.Column(i).Header, c.table[0][i]);
    }
    EXPECT_EQ(Rows(back), c.table.mid(1)) << c.csv.toStdString();
  }
}

TEST(GridCsv, ReadingKeepsWhatTheLinesDoNotWrite) {
  TGridModel m = Grid({{"A", "B", "C", "D"}, {"a0", "b0", "c0", "d0"}, {"a1", "b1", "c1", "d1"}});
  // Three fields into four columns: the fourth keeps its text; an empty
  // line writes nothing; a fifth field would be dropped.
  m.FromCsv(QStringLiteral("x,y,z\r\n\r\n1,2,3,4,5\r\n"), ',', false);
  EXPECT_EQ(Rows(m), (QList<QStringList>{{"x", "y", "z", "d0"}, {"a1", "b1", "c1", "d1"}, {"1", "2", "3", "4"}}));
  // A quoted line break is not recognised: the field is cut in two lines,
  // and the second line's quote opens a field that runs to its end.
  m.FromCsv(QStringLiteral("\"one\ntwo\",b"), ',', false);
  EXPECT_EQ(m.RowCount(), 2);
  EXPECT_EQ(m.Cell(0, 0), "one");
  EXPECT_EQ(m.Cell(0, 1), "two,b");
  EXPECT_EQ(m.Cell(1, 1), "b1");
  // Headers only from the fields there are; no lines at all empties the grid.
  m.FromCsv(QStringLiteral("H1\rv"), ',', true);
  EXPECT_EQ(m.Column(0).Header, "H1");
  EXPECT_EQ(m.Column(1).Header, "B");
  EXPECT_EQ(m.RowCount(), 1);
  m.FromCsv(QString(), ',', true);
  EXPECT_EQ(m.RowCount(), 0);
  // A header or cell that itself begins and ends with a quote comes back whole.
  TGridModel q = Grid({{"\"H\""}, {"\"quoted\""}});
  TGridModel back = Grid({{""}});
  back.FromCsv(q.ToCsv(',', true), ',', true);
  EXPECT_EQ(back.Column(0).Header, "\"H\"");
  EXPECT_EQ(back.Cell(0, 0), "\"quoted\"");
}

TEST(GridClipboard, TextAndPaste) {
  EXPECT_EQ(Grid({{"A", "B"}}).ClipboardText(), "A\tB\r\n");
  EXPECT_EQ(Grid({{"A", "B"}, {"1", "x,\"y\""}, {"", ""}}).ClipboardText(), "A\tB\r\n1\tx,\"y\"\r\n\t\r\n");

  TGridModel m = Grid({{"A", "B"}, {"a0", "b0"}, {"a1", "b1"}});
  // From the last row two lines add one row; extra fields are dropped.
  m.Paste(QStringLiteral("p\tq\tr\r\n\"t\tu\"\n"), 1);
  EXPECT_EQ(Rows(m), (QList<QStringList>{{"a0", "b0"}, {"p", "q"}, {"t\tu", ""}}));
  // An empty line advances without writing; CR alone breaks lines too.
  m.Paste(QStringLiteral("\rz"), 0);
  EXPECT_EQ(Rows(m), (QList<QStringList>{{"a0", "b0"}, {"z", "q"}, {"t\tu", ""}}));
  m.Paste(QStringLiteral("w"), -1);  // no selected row: row 0
  EXPECT_EQ(m.Cell(0, 0), "w");
}

TEST(GridRows, Operations) {
  auto abc = [] { return Grid({{"K", "V"}, {"A", "1"}, {"B", "2"}, {"C", "3"}}); };
  TGridModel m = abc();
  m.MoveRow(0, 2);
  EXPECT_EQ(Column(m, 0), (QStringList{"B", "C", "A"}));
  EXPECT_EQ(Column(m, 1), (QStringList{"2", "3", "1"}));
  m = abc();
  m.MoveRow(2, 0);
  EXPECT_EQ(Column(m, 0), (QStringList{"C", "A", "B"}));
  m = abc();
  m.InsertRow(-5);
  m.InsertRow(99);
  EXPECT_EQ(Column(m, 0), (QStringList{"", "A", "B", "C", ""}));
  m.DeleteRow(0);
  m.SwapRows(0, 3);
  EXPECT_EQ(Column(m, 0), (QStringList{"", "B", "C", "A"}));
  m.CopyRow(3, 0);
  m.ClearRow(1);
  EXPECT_EQ(Rows(m), (QList<QStringList>{{"A", "1"}, {"", ""}, {"C", "3"}, {"A", "1"}}));
  // Invalid indices change nothing.
  const QList<QStringList> before = Rows(m);
  m.DeleteRow(4);
  m.MoveRow(-1, 0);
  m.MoveRow(1, 1);
  m.SwapRows(0, 9);
  m.ClearRow(-1);
  m.CopyRow(0, 4);
  m.SetRowCount(-3);
  EXPECT_EQ(Rows(m), before);
  // Rows shrink and grow empty.
  m.SetRowCount(1);
  m.SetRowCount(2);
  EXPECT_EQ(Rows(m), (QList<QStringList>{{"A", "1"}, {"", ""}}));
}

TEST(GridRows, SortsAreSelectionSorts) {
  TGridModel m = Grid({{"K", "Row"}, {"b", "0"}, {"B", "1"}, {"a", "2"}});
  m.SortByColumn(0, true);
  EXPECT_EQ(Column(m, 0), (QStringList{"a", "B", "b"}));  // the equal keys changed places
  EXPECT_EQ(Column(m, 1), (QStringList{"2", "1", "0"}));
  m.SortByColumn(0, false);
  EXPECT_EQ(Column(m, 0), (QStringList{"B", "b", "a"}));
  m = Grid({{"N"}, {"10"}, {"9"}, {"x"}, {"-1.5"}, {"1e999"}});
  m.SortByColumnNumeric(0, true);
  EXPECT_EQ(Column(m, 0), (QStringList{"-1.5", "x", "9", "10", "1e999"}));
  // "_" lies between "Z" and "a": it sorts after the folded letters.
  m = Grid({{"T"}, {"_"}, {"abc"}, {"ab"}, {"Z"}});
  m.SortByColumn(0, true);
  EXPECT_EQ(Column(m, 0), (QStringList{"ab", "abc", "Z", "_"}));
  m.SortByColumn(5, true);  // an invalid column changes nothing
  EXPECT_EQ(Column(m, 0), (QStringList{"ab", "abc", "Z", "_"}));
}

// The plain selection sort the tournament must match, swap for swap: the
// rows' numbers come out in the order it leaves them.
QStringList NaiveSortOrder(const QStringList& keys, bool asc, bool numeric) {
  auto number = [](const QString& t) {
    bool ok = false;
    const double v = TUtils::StrToFloat2(t, ok);
    return ok ? v : 0;
  };
  auto less = [&](const QString& a, const QString& b) {
    return numeric ? number(a) < number(b) : CompareFoldedAscii(a, b) < 0;
  };
  QStringList k = keys, order;
  for (int i = 0; i < keys.size(); ++i) order << QString::number(i);
  for (int p = 0; p + 1 < k.size(); ++p) {
    int best = p;
    for (int r = p + 1; r < k.size(); ++r)
      if (asc ? less(k[r], k[best]) : less(k[best], k[r])) best = r;
    if (best != p) {
      k.swapItemsAt(p, best);
      order.swapItemsAt(p, best);
    }
  }
  return order;
}

TEST(GridRows, SortMatchesThePlainSelectionSort) {
  std::mt19937 rng(7);
  const QStringList pool{"a", "A", "b", "B", "1", "01", "2", "x", "", "1.0", "-3", "aa", "_"};
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + int(rng() % 40);
    QList<QStringList> table{{"K", "Row"}};
    QStringList keys;
    for (int i = 0; i < n; ++i) {
      keys << pool[int(rng() % pool.size())];
      table << QStringList{keys.last(), QString::number(i)};
    }
    const bool asc = rng() % 2, numeric = rng() % 2;
    TGridModel m = Grid(table);
    if (numeric) m.SortByColumnNumeric(0, asc);
    else m.SortByColumn(0, asc);
    ASSERT_EQ(Column(m, 1), NaiveSortOrder(keys, asc, numeric)) << "round " << round;
  }
}

TEST(GridCaps, EmptyCellsCostNothing) {
  // Millions of rows of one column are allowed while their cells are empty;
  // the rows keep their cells through row operations.
  TGridModel m = Grid({{"A"}});
  m.SetRowCount(5'000'000);
  m.SetCell(0, 4'999'999, QStringLiteral("last"));
  m.InsertRow(0);
  m.MoveRow(5'000'000, 1);
  EXPECT_EQ(m.RowCount(), 5'000'001);
  EXPECT_EQ(m.Cell(0, 1), "last");
  EXPECT_EQ(m.Cell(0, 5'000'000), "");
  EXPECT_EQ(m.FilledCount(), 1);
  m.DeleteRow(1);
  EXPECT_EQ(m.FilledCount(), 0);
}

TEST(GridCaps, LargeInputFailsBeforeAnyChange) {
  TGridModel m = Grid({{"A", "B"}, {"x", "y"}, {"", ""}, {"", "z"}});
  m.RowCap = 3;
  m.CellCap = 3;  // 3 rows, 3 cells filled: at both caps
  const QList<QStringList> before = Rows(m);
  EXPECT_THROW(m.SetRowCount(4), EBasicError);
  EXPECT_THROW(m.InsertRow(0), EBasicError);
  EXPECT_THROW(m.SetCell(0, 1, QStringLiteral("new")), EBasicError);
  EXPECT_THROW(m.CopyRow(0, 1), EBasicError);
  EXPECT_THROW(m.Paste(QStringLiteral("1\n2\n3\n"), 1), EBasicError);  // a fourth row
  EXPECT_THROW(m.Paste(QStringLiteral("\t1"), 1), EBasicError);          // a fourth cell
  EXPECT_THROW(m.FromCsv(QStringLiteral("1\n2\n3\n4\n"), ',', false), EBasicError);
  EXPECT_THROW(m.FromCsv(QStringLiteral("1,1\n1,1\n"), ',', false), EBasicError);
  EXPECT_EQ(Rows(m), before);
  // What fills no more cells passes: new texts for filled cells, emptied
  // cells, columns (they add empty cells only), data that drops rows.
  m.SetCell(0, 0, QStringLiteral("X"));
  m.SetCell(1, 2, QString());
  m.SetCell(0, 1, QStringLiteral("w"));
  m.AddColumn(QStringLiteral("C"), TGridColumnType::String, 10);
  EXPECT_EQ(Rows(m), (QList<QStringList>{{"X", "y", ""}, {"w", "", ""}, {"", "", ""}}));
  m.FromCsv(QStringLiteral("p,q\n,r\n"), ',', false);
  EXPECT_EQ(Rows(m), (QList<QStringList>{{"p", "q", ""}, {"", "r", ""}}));
  EXPECT_EQ(m.FilledCount(), 3);
  m.DeleteColumn(0);
  EXPECT_EQ(Rows(m), (QList<QStringList>{{"q", ""}, {"r", ""}}));
  EXPECT_EQ(m.FilledCount(), 2);

  TGridModel t = Grid({{"Head"}, {"12345"}, {"a,b"}});
  EXPECT_EQ(t.ToCsv(',', true).size(), 18);
  t.TextCap = 17;
  EXPECT_THROW(t.ToCsv(',', true), EBasicError);
  EXPECT_THROW(t.ClipboardText(), EBasicError);
  t.TextCap = 18;
  EXPECT_EQ(t.ToCsv(',', true), "Head\r\n12345\r\n\"a,b\"");
}

TEST(GridCaps, LinesOfAnyText) {
  EXPECT_EQ(CountGridLines(u""), 0);
  EXPECT_EQ(CountGridLines(u"\n"), 1);
  EXPECT_EQ(CountGridLines(u"a\r\n\r\nb"), 3);
  EXPECT_EQ(CountGridLines(u"a\r\r\n"), 2);
  // Lone surrogates and NULs are code units like any other.
  TGridModel m = Grid({{"A"}});
  const QString odd = QString(QChar(0xD800)) + QChar(0) + QStringLiteral("x");
  m.FromCsv(odd, ',', false);
  EXPECT_EQ(m.Cell(0, 0), odd);
}

// ------------------------------------------------------------- the widget

const char* const kGridProgram = R"(w# = form#("Grid", 400, 300)
g# = stringgrid#(w#, 0, 0, 400, 300)
c# = stringgrid_addcolumn#(g#, "Name", 0, 120)
c# = stringgrid_addcolumn#(g#, "Done", 1, 60)
c# = stringgrid_addcolumn#(g#, "Pick", 6, 80)
n = stringgrid_popupadd(g#, 2, "red")
n = stringgrid_popupadd(g#, 2, "blue")
x# = stringgrid_rowcount#(g#, 3)
x# = stringgrid_cell#(g#, 0, 0, "first")
x# = stringgrid_oneditingdone#(g#, "Done")
x# = stringgrid_onselectcell#(g#, "MaySelect")
x# = stringgrid_onselchanged#(g#, "Changed")
x# = stringgrid_oncellclick#(g#, "Clicked")
x# = stringgrid_cell#(g#, 0, 1, "by program")
FUNCTION Done(g#, c, r)
  PRINTLN "done "; c; " "; r; " ["; stringgrid_cell$(g#, c, r); "]"
ENDFUNCTION
FUNCTION MaySelect(g#, c, r)
  PRINTLN "may "; c; " "; r
  IF r = 2 THEN
    RETURN 0
  ENDIF
  RETURN 1
ENDFUNCTION
FUNCTION Changed(g#)
  PRINTLN "changed "; stringgrid_col(g#); " "; stringgrid_row(g#)
ENDFUNCTION
FUNCTION Clicked(g#, c, r)
  PRINTLN "click "; c; " "; r
ENDFUNCTION
FUNCTION Cell$(c, r)
  RETURN stringgrid_cell$(g#, c, r)
ENDFUNCTION
FUNCTION Unknown()
  x# = stringgrid_onselectcell#(g#, "NoSuchFunction")
  x# = stringgrid_row#(g#, 0)
  PRINTLN "row "; stringgrid_row(g#)
ENDFUNCTION
FUNCTION Quiet()
  x# = stringgrid_onselectcell#(g#, "")
  x# = stringgrid_oncellclick#(g#, "")
ENDFUNCTION
FUNCTION ReadOnly()
  x# = stringgrid_columnreadonly#(g#, 1, 1)
ENDFUNCTION
FUNCTION NoEditing()
  x# = stringgrid_editing#(g#, 0)
ENDFUNCTION
)";

class GridWidget : public guitest::TGuiFixture {
protected:
  void SetUp() override {
    Run(QString::fromUtf8(kGridProgram));
    EXPECT_EQ(Printed(), QStringList());  // the program's own writes raise nothing
    ShowWindows();
    T = qobject_cast<QTableView*>(WidgetOf("g"));
    ASSERT_TRUE(T);
  }
  QPoint At(int row, int col) { return T->visualRect(T->model()->index(row, col)).center(); }
  void Click(int row, int col) { QTest::mouseClick(T->viewport(), Qt::LeftButton, {}, At(row, col)); }
  // QTest sends a widget the double click alone; a real one follows a click.
  void DoubleClick(int row, int col) {
    Click(row, col);
    QTest::mouseDClick(T->viewport(), Qt::LeftButton, {}, At(row, col));
  }
  // The in-place editor commits on the event loop.
  void Key(QWidget* w, Qt::Key key) {
    QTest::keyClick(w, key);
    QCoreApplication::processEvents();
  }
  int CurrentRow() const { return T->currentIndex().row(); }
  QTableView* T = nullptr;
};

TEST_F(GridWidget, TheUsersEditRaisesEditingDoneAndTheProgramsDoesNot) {
  // Showing and focusing the grid selects nothing.
  EXPECT_EQ(CurrentRow(), -1);
  Click(1, 0);
  EXPECT_EQ(Printed(), (QStringList{"may 0 1", "changed 0 1", "click 0 1"}));
  // Typing starts the editor with that key; Enter commits it.
  QTest::keyClick(T, Qt::Key_T);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_TRUE(editor);
  QTest::keyClicks(editor, QStringLiteral("yped"));
  Key(editor, Qt::Key_Return);
  EXPECT_EQ(Printed(), QStringList{"done 0 1 [typed]"});
  // Escape drops the edit: no event, the text stays.
  QTest::keyClick(T, Qt::Key_X);
  Key(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(Printed(), QStringList());
  EXPECT_EQ(CallUser(QStringLiteral("cell$@nn"), {TAsmData::Number(0), TAsmData::Number(1)}).s, "typed");
}

TEST_F(GridWidget, TheSelectCellFunctionVetoes) {
  Click(0, 0);
  EXPECT_EQ(Printed(), (QStringList{"may 0 0", "changed 0 0", "click 0 0"}));
  // Row 2 is refused by mouse and by keyboard; the selection stays put.
  Click(2, 0);
  EXPECT_EQ(Printed(), (QStringList{"may 0 2", "click 0 2"}));
  EXPECT_EQ(CurrentRow(), 0);
  EXPECT_TRUE(T->selectionModel()->isSelected(T->model()->index(0, 0)));
  EXPECT_FALSE(T->selectionModel()->isSelected(T->model()->index(2, 0)));
  QTest::keyClick(T, Qt::Key_Down);
  QTest::keyClick(T, Qt::Key_Down);
  EXPECT_EQ(Printed(), (QStringList{"may 0 1", "changed 0 1", "may 0 2"}));
  EXPECT_EQ(CurrentRow(), 1);
  // A select-cell function that does not exist refuses every cell.
  CallUser(QStringLiteral("unknown@"));
  EXPECT_EQ(Printed(), QStringList{"row 1"});
  Click(0, 1);
  EXPECT_EQ(CurrentRow(), 1);
  EXPECT_EQ(T->currentIndex().column(), 0);
}

TEST_F(GridWidget, CheckAndPopupColumnsEditTheirWay) {
  CallUser(QStringLiteral("quiet@"));
  Click(0, 1);
  EXPECT_EQ(Printed(), (QStringList{"changed 1 0", "done 1 0 [True]"}));
  Click(0, 1);
  EXPECT_EQ(Printed(), QStringList{"done 1 0 [False]"});
  // A read-only column takes no edit.
  CallUser(QStringLiteral("readonly@"));
  Click(0, 1);
  EXPECT_EQ(Printed(), QStringList());
  // The popup column offers its items.
  DoubleClick(0, 2);
  auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->count(), 2);
  box->setCurrentIndex(1);
  Key(box, Qt::Key_Return);
  EXPECT_EQ(Printed(), (QStringList{"changed 2 0", "done 2 0 [blue]"}));
  // Without the editing option nothing opens an editor.
  CallUser(QStringLiteral("noediting@"));
  DoubleClick(1, 0);
  QTest::keyClick(T, Qt::Key_Z);
  EXPECT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
}

class GridFixture : public guitest::TGuiFixture {};

TEST_F(GridFixture, ColumnsFollowTheModel) {
  Run(QString::fromUtf8(kGridProgram) + QStringLiteral(
                                            "x# = stringgrid_columnwidth#(g#, 0, 50.4)\n"
                                            "x# = stringgrid_columnvisible#(g#, 1, 0)\n"
                                            "x# = stringgrid_columnheader#(g#, 2, \"Colour\")\n"
                                            "n = stringgrid_deletecolumn(g#, 0)\n"
                                            "FUNCTION Width(c)\n  RETURN stringgrid_columnwidth(g#, c)\nENDFUNCTION\n"));
  auto* t = qobject_cast<QTableView*>(WidgetOf("g"));
  ASSERT_EQ(t->model()->columnCount(), 2);
  EXPECT_TRUE(t->isColumnHidden(0));
  EXPECT_FALSE(t->isColumnHidden(1));
  EXPECT_EQ(t->model()->headerData(1, Qt::Horizontal).toString(), "Colour");
  EXPECT_EQ(t->horizontalHeader()->sectionSize(1), 80);
  EXPECT_EQ(t->model()->rowCount(), 3);
  EXPECT_TRUE(t->verticalHeader()->isHidden());
  // The user's resize is the column's new width.
  t->horizontalHeader()->resizeSection(1, 99);
  EXPECT_EQ(CallUser(QStringLiteral("width@n"), {TAsmData::Number(1)}).n, 99);
}

const char* const kCsvProgram = R"(w# = form#()
g# = stringgrid#(w#)
c# = stringgrid_addcolumn#(g#, "Name", 0, 50)
c# = stringgrid_addcolumn#(g#, "N", 0, 50)
x# = stringgrid_rowcount#(g#, 1)
x# = stringgrid_cell#(g#, 0, 0, "Smith, J")
x# = stringgrid_cellnum#(g#, 1, 0, 42)
FUNCTION Export(p$)
  PRINTLN stringgrid_exportcsv(g#, p$, "", 1); " "; stringgrid_error(); " "; left$(stringgrid_errormsg$(), 13)
ENDFUNCTION
FUNCTION Import(p$)
  PRINTLN stringgrid_importcsv(g#, p$, ";", 1); " "; stringgrid_columnheader$(g#, 0); " "; stringgrid_rowcount(g#); " "; stringgrid_cell$(g#, 0, 0); " "; len(stringgrid_cell$(g#, 1, 0))
ENDFUNCTION
FUNCTION Probe() LOCAL n, t$
  ' each error is read before another call of the grid clears it
  x# = stringgrid_rowcount#(g#, 4)
  PRINTLN stringgrid_error(); " "; stringgrid_errormsg$(); " "; stringgrid_rowcount(g#)
  n = stringgrid_insertrow(g#, 0)
  PRINTLN stringgrid_error(); " "; n; " "; stringgrid_rowcount(g#)
  n = stringgrid_insertrow(g#, 0)
  n = stringgrid_insertrow(g#, 0)
  PRINTLN stringgrid_error(); " "; stringgrid_errormsg$(); " "; n; " "; stringgrid_rowcount(g#)
  x# = stringgrid_cell#(g#, 1, 1, "x")
  PRINTLN stringgrid_error(); " "; stringgrid_errormsg$(); " ["; stringgrid_cell$(g#, 1, 1); "]"
  n = stringgrid_copyrow(g#, 2, 0)
  PRINTLN stringgrid_error(); " "; stringgrid_errormsg$(); " "; n
  x# = stringgrid_cell#(g#, 0, 2, "")
  x# = stringgrid_cell#(g#, 1, 1, "x")
  PRINTLN stringgrid_error(); " ["; stringgrid_cell$(g#, 1, 1); "]"
  c# = stringgrid_addcolumn#(g#, "C", 0, 50)
  PRINTLN stringgrid_error(); " "; stringgrid_errormsg$(); " "; stringgrid_colcount(g#)
  t$ = stringgrid_tocsv$(g#, ",", 1)
  PRINTLN stringgrid_error(); " "; stringgrid_errormsg$(); " ["; t$; "]"
  n = stringgrid_fromcsv(g#, "1" + chr$(10) + "2" + chr$(10) + "3" + chr$(10) + "4", ",", 0)
  PRINTLN stringgrid_error(); " "; stringgrid_errormsg$(); " "; n; " "; stringgrid_rowcount(g#)
  n = stringgrid_copy(g#)
  PRINTLN stringgrid_error(); " "; stringgrid_errormsg$(); " "; n
ENDFUNCTION
)";

const QByteArray kExported("\xEF\xBB\xBFName,N\r\n\"Smith, J\",42\r\n");

TEST_F(GridFixture, CsvFilesAreUtf8WithBomAndReplaceAtomically) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.csv"));
  Run(QString::fromUtf8(kCsvProgram));
  CallUser(QStringLiteral("export@$"), {TAsmData::Text(path)});
  EXPECT_EQ(Printed(), QStringList{"1 0 "});
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), kExported);
  f.close();
  // A failed export keeps the old file: here the text passes the cap.
  static_cast<TBasStringGrid*>(Object("g"))->Model().TextCap = 10;
  CallUser(QStringLiteral("export@$"), {TAsmData::Text(path)});
  EXPECT_EQ(Printed(), QStringList{"0 8 ExportToCSV: "});
  static_cast<TBasStringGrid*>(Object("g"))->Model().TextCap = TUtils::MaxTextLength;
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), kExported);
  // Reading: the BOM is skipped, CR alone ends lines, invalid UTF-8 reads
  // as replacement characters.
  QFile in(dir.filePath(QStringLiteral("in.csv")));
  ASSERT_TRUE(in.open(QIODevice::WriteOnly));
  in.write("\xEF\xBB\xBFH1;H2\r\xC3\xA9t\xC3\xA9;\xFF\r");
  in.close();
  Printed();
  CallUser(QStringLiteral("import@$"), {TAsmData::Text(in.fileName())});
  EXPECT_EQ(Printed(), QStringList{QStringLiteral("1 H1 1 \u00e9t\u00e9 1")});
}

TEST_F(GridFixture, CapsAreTheFamilysErrors) {
  Run(QString::fromUtf8(kCsvProgram));
  auto* grid = static_cast<TBasStringGrid*>(Object("g"));
  grid->Model().RowCap = 3;
  grid->Model().CellCap = 2;
  grid->Model().TextCap = 20;
  CallUser(QStringLiteral("probe@"));
  // Every refusal records its code and names the cap.
  EXPECT_EQ(Printed(),
            (QStringList{"8 stringgrid_rowcount#: Grid too large: 4 rows (at most 3 rows) 1",
                         "0 1 2",
                         "8 stringgrid_insertrow: Grid too large: 4 rows (at most 3 rows) 0 3",
                         "8 stringgrid_cell#: Grid too large: 3 filled cells (at most 2 filled cells) []",
                         "8 stringgrid_copyrow: Grid too large: 4 filled cells (at most 2 filled cells) 0",
                         "0 [x]",
                         "0  3",
                         "10 stringgrid_tocsv$: result too large (23 characters, at most 20) []",
                         "8 stringgrid_fromcsv: Grid too large: 4 rows (at most 3 rows) 0 3",
                         "9 Failed to copy to clipboard: stringgrid_copy: result too large (22 characters, at most 20) 0"}));
}

TEST_F(GridFixture, RowSelectHighlightsTheCurrentRowAtOnce) {
  Run(QStringLiteral("w# = form#()\ng# = stringgrid#(w#, 0, 0, 300, 200)\n"
                     "c# = stringgrid_addcolumn#(g#, \"A\", 0, 60)\nc# = stringgrid_addcolumn#(g#, \"B\", 0, 60)\n"
                     "x# = stringgrid_rowcount#(g#, 3)\nx# = stringgrid_selectcell#(g#, 1, 2)\n"
                     "FUNCTION Rows(n)\n  x# = stringgrid_rowselect#(g#, n)\nENDFUNCTION\n"));
  ShowWindows();
  auto* t = qobject_cast<QTableView*>(WidgetOf("g"));
  ASSERT_TRUE(t);
  QItemSelectionModel* sel = t->selectionModel();
  const QModelIndex cell = t->model()->index(2, 1), other = t->model()->index(2, 0);
  EXPECT_TRUE(sel->isSelected(cell));
  EXPECT_FALSE(sel->isSelected(other));
  CallUser(QStringLiteral("rows@n"), {TAsmData::Number(1)});
  EXPECT_TRUE(sel->isSelected(cell));
  EXPECT_TRUE(sel->isSelected(other));
  CallUser(QStringLiteral("rows@n"), {TAsmData::Number(0)});
  EXPECT_TRUE(sel->isSelected(cell));
  EXPECT_FALSE(sel->isSelected(other));
  EXPECT_EQ(t->currentIndex(), cell);
}

TEST_F(GridFixture, MillionsOfRowsShowAndScroll) {
  Run(QStringLiteral("w# = form#()\ng# = stringgrid#(w#, 0, 0, 300, 200)\n"
                     "c# = stringgrid_addcolumn#(g#, \"A\", 0, 60)\n"
                     "x# = stringgrid_rowcount#(g#, 5000000)\nx# = stringgrid_rowheight#(g#, 1000)\n"
                     "x# = stringgrid_cell#(g#, 0, 4999999, \"last\")\n"
                     "FUNCTION Go(r)\n  RETURN stringgrid_scrolltorow(g#, r)\nENDFUNCTION\n"
                     "FUNCTION Height()\n  RETURN stringgrid_rowheight(g#)\nENDFUNCTION\n"));
  ShowWindows();
  auto* t = qobject_cast<QTableView*>(WidgetOf("g"));
  ASSERT_TRUE(t);
  ASSERT_EQ(t->model()->rowCount(), 5000000);
  // The rows are drawn lower than set, so that all of them fit the view's
  // pixel range; the grid reads back what the program set.
  EXPECT_GT(t->verticalHeader()->length(), 0);
  EXPECT_LT(t->verticalHeader()->defaultSectionSize(), 1000);
  EXPECT_EQ(CallUser(QStringLiteral("height@")).n, 1000);
  EXPECT_EQ(CallUser(QStringLiteral("go@n"), {TAsmData::Number(4999999)}).n, 1);
  QCoreApplication::processEvents();
  const QModelIndex last = t->model()->index(4999999, 0);
  EXPECT_TRUE(t->viewport()->rect().intersects(t->visualRect(last)));
  EXPECT_EQ(last.data().toString(), "last");
}

// Where the header paints a section: the rectangles as tables of cases.
TEST(GridHeaderPaint, WideSectionsPaintThePartThatShows) {
  const QRect view(0, 0, 600, 40);
  struct TCase {
    QRect section, body, label;
  };
  const TCase cases[] = {
      // No wider than the view: whole, where it shows whole or in part.
      {{100, 0, 120, 40}, {100, 0, 120, 40}, {100, 0, 120, 40}},
      {{-50, 0, 120, 40}, {-50, 0, 120, 40}, {-50, 0, 120, 40}},
      {{550, 0, 600, 40}, {550, 0, 600, 40}, {550, 0, 600, 40}},
      {{-900, 0, 600, 40}, {-900, 0, 600, 40}, {-900, 0, 600, 40}},
      // Wider: the label in the part that shows, the body 8 pixels past a cut.
      {{100, 0, 1000000, 40}, {100, 0, 508, 40}, {100, 0, 500, 40}},
      {{-500000, 0, 1000000, 40}, {-8, 0, 616, 40}, {0, 0, 600, 40}},
      {{-999800, 0, 1000000, 40}, {-8, 0, 208, 40}, {0, 0, 200, 40}},
      {{0, 0, 601, 40}, {0, 0, 608, 40}, {0, 0, 600, 40}},
      // Out of sight: nothing.
      {{700, 0, 1000000, 40}, {}, {}},
      {{-1000000, 0, 1000000, 40}, {}, {}},
  };
  for (const TCase& c : cases) {
    const THeaderSectionPaint part = HeaderSectionPaint(c.section, view);
    EXPECT_EQ(part.Body, c.body) << c.section.x() << " " << c.section.width();
    EXPECT_EQ(part.Label, c.label) << c.section.x() << " " << c.section.width();
  }
}

// Records what a widget asks of its style to draw a header: the element,
// its rectangle and its text.
class THeaderRecorder : public QProxyStyle {
public:
  struct TDrawn {
    ControlElement element;
    QRect rect;
    QString text;
  };
  mutable QList<TDrawn> Drawn;

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                   const QWidget* widget) const override {
    if (const auto* h = qstyleoption_cast<const QStyleOptionHeader*>(option))
      Drawn.push_back({element, option->rect, h->text});
    QProxyStyle::drawControl(element, option, p, widget);
  }
  // The rectangles the section with `text` was drawn with, by element.
  QList<QRect> Rects(ControlElement element, const QString& text) const {
    QList<QRect> out;
    for (const TDrawn& d : Drawn)
      if (d.element == element && d.text == text) out << d.rect;
    return out;
  }
};

TEST_F(GridFixture, AColumnOfAnyWidthDrawsItsHeaderWithinTheView) {
  // A column as wide as a program can make it, under a header of 8 lines,
  // between two narrow ones.
  const QStringList out = Run(QStringLiteral(
      "w# = form#(\"wide\", 600, 300)\ng# = stringgrid#(w#, 0, 0, 600, 300)\n"
      "c# = stringgrid_addcolumn#(g#, \"Name\", 0, 100)\n"
      "c# = stringgrid_addcolumn#(g#, mulstring$(\"abc\" + chr$(10), 8), 0, 16777215)\n"
      "c# = stringgrid_addcolumn#(g#, \"End\", 0, 80)\nx# = stringgrid_rowcount#(g#, 3)\n"
      "PRINTLN len(stringgrid_columnheader$(g#, 1)); \" \"; stringgrid_columnwidth(g#, 1)\n"));
  EXPECT_EQ(out.value(0), QStringLiteral("32 16777215"));
  ShowWindows();
  auto* t = qobject_cast<QTableView*>(WidgetOf("g"));
  ASSERT_TRUE(t);
  QHeaderView* header = t->horizontalHeader();
  auto* style = new THeaderRecorder;
  style->setParent(header);
  header->setStyle(style);
  const QString wide = QStringLiteral("abc\n").repeated(8);
  const int viewWidth = header->viewport()->width();
  ASSERT_GT(viewWidth, 0);
  // Nothing the style draws of the header reaches more than a little
  // past the view (the section is a million pixels wide).
  auto withinView = [&] {
    for (const THeaderRecorder::TDrawn& d : style->Drawn)
      EXPECT_LE(d.rect.width(), viewWidth + 16) << d.element << " " << d.text.left(3).toStdString();
  };
  // At the start: the narrow column draws as Qt draws a section, whole
  // through CE_Header; the wide one's label is placed in the part of it
  // that shows.
  header->grab();
  withinView();
  EXPECT_EQ(style->Rects(QStyle::CE_Header, QStringLiteral("Name")),
            QList<QRect>{QRect(0, 0, 100, header->height())});
  const QList<QRect> labels = style->Rects(QStyle::CE_HeaderLabel, wide);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_GE(labels[0].left(), 100);
  EXPECT_LE(labels[0].right(), viewWidth);
  EXPECT_GE(labels[0].right(), viewWidth - 10);
  // Scrolled to it (the view scrolls by columns), its label is centred in
  // the view; the other columns are out of sight.
  style->Drawn.clear();
  t->horizontalScrollBar()->setValue(1);
  header->grab();
  withinView();
  EXPECT_TRUE(style->Rects(QStyle::CE_Header, QStringLiteral("Name")).isEmpty());
  const QList<QRect> shown = style->Rects(QStyle::CE_HeaderLabel, wide);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_LE(std::abs(shown[0].center().x() - header->viewport()->rect().center().x()), 1);
  // Scrolled by pixels to its middle, cut on both sides: the same.
  t->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  style->Drawn.clear();
  t->horizontalScrollBar()->setValue(500000);
  header->grab();
  withinView();
  const QList<QRect> middle = style->Rects(QStyle::CE_HeaderLabel, wide);
  ASSERT_EQ(middle.size(), 1);
  EXPECT_LE(std::abs(middle[0].center().x() - header->viewport()->rect().center().x()), 1);
  EXPECT_TRUE(style->Rects(QStyle::CE_Header, QStringLiteral("End")).isEmpty());
  // Scrolled to the end: the narrow column past it draws whole again.
  style->Drawn.clear();
  t->horizontalScrollBar()->setValue(t->horizontalScrollBar()->maximum());
  header->grab();
  withinView();
  const QList<QRect> end = style->Rects(QStyle::CE_Header, QStringLiteral("End"));
  ASSERT_EQ(end.size(), 1);
  EXPECT_EQ(end[0].width(), 80);
}

}  // namespace
