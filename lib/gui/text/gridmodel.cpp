/*
 * Holds the texts of a grid sparsely and moves them to and from delimited text. A row is a null
 * pointer until it has a filled cell; its cells are then kept sorted by column, and an empty text
 * is stored as no cell at all. FFilled counts the cells over all rows and has to follow every
 * change of them. Operations that may grow the grid check the row or cell cap before they change
 * anything, and the observer is told after the change. Imports read their text twice, first to
 * count and then to store, and sorting swaps row pointers only.
 */
#include "lib/gui/text/gridmodel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/errors.h"

namespace {

// Cell returns a reference, and sorting keeps its address, so the empty text must be an object
// that lasts.
const QString kEmpty;
const QLatin1String kCrLf("\r\n");

// These are the characters that would otherwise end a field or a line, or open a quoted part.
bool NeedsQuotes(QStringView v, QChar delimiter) {
  for (QChar ch : v)
    if (ch == delimiter || ch == QLatin1Char('"') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
      return true;
  return false;
}

}  // namespace

// ------------------------------------------------------------------ fields

QString CsvQuoteField(const QString& value, QChar delimiter) {
  if (!NeedsQuotes(value, delimiter)) return value;
  QString out;
  // The exact final size: one more for each quote that is doubled, and two for the outer pair.
  out.reserve(value.size() + value.count(QLatin1Char('"')) + 2);
  out += QLatin1Char('"');
  for (QChar ch : value) {
    if (ch == QLatin1Char('"')) out += QLatin1Char('"');
    out += ch;
  }
  out += QLatin1Char('"');
  return out;
}

QString CsvUnquoteField(const QString& value) {
  // The length test keeps a lone quote, which both starts and ends with one, from being taken for
  // a pair.
  if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"'))) return value;
  QString inner = value.mid(1, value.size() - 2);
  inner.replace(QLatin1String("\"\""), QLatin1String("\""));
  return inner;
}

// A quote switches quoting wherever it stands, not just at the start of a field: a"b,c"d with a
// comma delimiter is the one field ab,cd. An empty line gives no fields, while a line of one
// delimiter gives two empty ones. A quote left open runs to the end of the line.
void CsvSplitLine(QStringView line, QChar delimiter, QStringList& fields) {
  fields.clear();
  if (line.isEmpty()) return;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar ch = line[i];
    if (ch == QLatin1Char('"')) {
      // Inside quotes a doubled quote stands for one; the second is skipped so that it does not
      // end the quoting.
      if (quoted && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
        field += ch;
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (ch == delimiter && !quoted) {
      fields.append(field);
      field.clear();
    } else {
      field += ch;
    }
  }
  // The last field has no delimiter after it, so it is added here, even when empty.
  fields.append(field);
}

// Counts with the same line walk the imports use, so the number of rows checked is the number of
// lines they store.
qint64 CountGridLines(QStringView text) {
  qint64 n = 0;
  ForEachGridLine(text, [&n](QStringView) { ++n; });
  return n;
}

// Folds a to z to capitals and compares the rest by UTF-16 code unit, without regard to locale.
// "a" equals "A", and "_" (95) comes after "z", which counts as 90. When one text begins the
// other, the shorter comes first.
int CompareFoldedAscii(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x >= u'a' && x <= u'z') x -= 32;
    if (y >= u'a' && y <= u'z') y -= 32;
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// ------------------------------------------------------------------ columns

namespace {

// The place of column `c` in a row: its cell or where it would go.
TGridRow::iterator CellAt(TGridRow& row, int c) {
  // The binary search relies on the cells being sorted by column.
  return std::lower_bound(row.begin(), row.end(), c, [](const TGridCell& cell, int col) { return cell.Col < col; });
}

const QString* FindCell(const TGridRow* row, int c) {
  if (!row) return nullptr;
  // CellAt takes a mutable row because Put and DeleteColumn edit at the place it returns; here the
  // row is only read.
  auto it = CellAt(const_cast<TGridRow&>(*row), c);
  return it != row->end() && it->Col == c ? &it->Text : nullptr;
}

}  // namespace

TGridModel::TGridModel(TGridModel&& other) noexcept { *this = std::move(other); }

TGridModel& TGridModel::operator=(TGridModel&& other) noexcept {
  if (this == &other) return *this;
  // The rows are owned through plain pointers, so the old ones are freed before FRows is replaced.
  // The exchanges below leave the other model without rows, and its destructor then frees nothing
  // of ours.
  DropRows(0, RowCount());
  Observer = std::exchange(other.Observer, nullptr);
  TextCap = other.TextCap;
  CellCap = other.CellCap;
  RowCap = other.RowCap;
  FColumns = std::move(other.FColumns);
  FRows = std::exchange(other.FRows, {});
  FFilled = std::exchange(other.FFilled, 0);
  return *this;
}

TGridModel::~TGridModel() { DropRows(0, RowCount()); }

// Frees the contents of the rows from `from` up to but not including `to`, leaving null places
// behind; callers that want the places gone remove them afterwards.
void TGridModel::DropRows(int from, int to) {
  for (int r = from; r < to; ++r) {
    // Counted while the row still exists.
    FFilled -= FilledIn(r);
    delete std::exchange(FRows[r], nullptr);
  }
}

void TGridModel::Changed() const {
  if (Observer) Observer->CellsChanged();
}

void TGridModel::CheckRows(qint64 rows) const {
  // Callers add in 64 bits, so a sum beyond the range of int is still compared correctly.
  if (rows > RowCap)
    throw EBasicError(QStringLiteral("Grid too large: %1 rows (at most %2 rows)").arg(rows).arg(RowCap));
}

void TGridModel::CheckFilled(qint64 filled) const {
  // A grid already over the cap may shrink or stay as it is: with a cap of 100 and 120 cells
  // filled, a change to 119 passes and one to 121 throws.
  if (filled > CellCap && filled > FFilled)
    throw EBasicError(
        QStringLiteral("Grid too large: %1 filled cells (at most %2 filled cells)").arg(filled).arg(CellCap));
}

void TGridModel::AddColumn(const QString& header, TGridColumnType type, float width) {
  TGridColumn col;
  col.Header = header;
  col.Type = type;
  col.Width = width;
  // The new column is the last, so no stored cell needs a new column number.
  FColumns.append(col);
  if (Observer) Observer->ColumnInserted(ColCount() - 1);
}

void TGridModel::DeleteColumn(int c) {
  if (!ValidCol(c)) return;
  FColumns.removeAt(c);
  for (TGridRow*& row : FRows) {
    if (!row) continue;
    // This is the deleted column's cell or the first one after it. Deleting column 3 from cells at
    // 1, 3 and 4 leaves cells at 1 and 3, the last being the old 4.
    auto it = CellAt(*row, c);
    if (it != row->end() && it->Col == c) {
      it = row->erase(it);
      --FFilled;
    }
    for (; it != row->end(); ++it) --it->Col;
    // A row left without cells goes back to null, the form the other methods expect for an empty
    // row.
    if (row->empty()) delete std::exchange(row, nullptr);
  }
  if (Observer) Observer->ColumnRemoved(c);
}

void TGridModel::ClearColumns() {
  // With the cells gone first, each DeleteColumn below has no row to search. The rows themselves
  // stay, all empty.
  DropRows(0, RowCount());
  while (ColCount() > 0) DeleteColumn(ColCount() - 1);
}

// The column must be valid, here and in the setters below: the index is used unchecked.
void TGridModel::SetHeader(int c, const QString& header) {
  FColumns[c].Header = header;
  if (Observer) Observer->ColumnChanged(c);
}

void TGridModel::SetWidth(int c, float width) {
  FColumns[c].Width = width;
  if (Observer) Observer->ColumnChanged(c);
}

void TGridModel::SetVisible(int c, bool visible) {
  FColumns[c].Visible = visible;
  if (Observer) Observer->ColumnChanged(c);
}

void TGridModel::SetReadOnly(int c, bool readOnly) {
  FColumns[c].ReadOnly = readOnly;
  if (Observer) Observer->ColumnChanged(c);
}

void TGridModel::SetAlign(int c, TCellAlign align) {
  FColumns[c].Align = align;
  if (Observer) Observer->ColumnChanged(c);
}

int TGridModel::AddItem(int c, const QString& item) {
  FColumns[c].Items.append(item);
  if (Observer) Observer->ColumnChanged(c);
  // The index of the new item, so the third item added gives 2.
  return int(FColumns[c].Items.size()) - 1;
}

void TGridModel::ClearItems(int c) {
  FColumns[c].Items.clear();
  if (Observer) Observer->ColumnChanged(c);
}

// -------------------------------------------------------------------- cells

const QString& TGridModel::Cell(int c, int r) const {
  // A place outside the grid reads as empty. Otherwise the reference is to the stored text and
  // holds only until that row's cells change.
  if (!ValidCell(c, r)) return kEmpty;
  const QString* text = FindCell(FRows[r], c);
  return text ? *text : kEmpty;
}

// Stores one text and keeps FFilled right, but neither checks the cap nor tells the observer:
// callers do both, so an import can check once and report once.
void TGridModel::Put(int c, int r, const QString& text) {
  TGridRow*& row = FRows[r];
  // An empty text removes the cell, and the row with it when that was its last.
  if (text.isEmpty()) {
    if (!row) return;
    auto it = CellAt(*row, c);
    if (it == row->end() || it->Col != c) return;
    row->erase(it);
    --FFilled;
    if (row->empty()) delete std::exchange(row, nullptr);
    return;
  }
  if (!row) row = new TGridRow;
  auto it = CellAt(*row, c);
  if (it != row->end() && it->Col == c) {
    // Replacing a text leaves the number of filled cells as it was.
    it->Text = text;
    return;
  }
  // Inserted at the place the search gave, which keeps the row sorted.
  row->insert(it, TGridCell{c, text});
  ++FFilled;
}

void TGridModel::SetCell(int c, int r, const QString& text) {
  if (!ValidCell(c, r)) return;
  // Only a text put into an empty cell adds to the count; replacing or clearing needs no check.
  if (!text.isEmpty() && !FindCell(FRows[r], c)) CheckFilled(FFilled + 1);
  Put(c, r, text);
  Changed();
}

void TGridModel::SetRowCount(int rows) {
  const int old = RowCount();
  if (rows < 0 || rows == old) return;
  CheckRows(rows);
  // Rows cut off are freed before resize forgets their pointers; when the grid grows, this range
  // is empty. Going from 5 rows to 3 frees rows 3 and 4 and reports two rows removed at 3.
  DropRows(rows, old);
  FRows.resize(rows);
  if (!Observer) return;
  if (rows > old) Observer->RowsInserted(old, rows - old);
  else Observer->RowsRemoved(rows, old - rows);
}

// --------------------------------------------------------------------- rows

void TGridModel::InsertRow(int at) {
  // A place past the end appends, and a negative one inserts at the top.
  at = std::clamp(at, 0, RowCount());
  CheckRows(qint64(RowCount()) + 1);
  FRows.insert(at, nullptr);
  if (Observer) Observer->RowsInserted(at, 1);
}

void TGridModel::DeleteRow(int at) {
  if (!ValidRow(at)) return;
  // The row is freed first, since removing its place drops only the pointer.
  DropRows(at, at + 1);
  FRows.remove(at);
  if (Observer) Observer->RowsRemoved(at, 1);
}

void TGridModel::MoveRow(int from, int to) {
  if (!ValidRow(from) || !ValidRow(to) || from == to) return;
  // Only the pointer moves; the rows between shift by one place, and FFilled is unaffected.
  FRows.move(from, to);
  Changed();
}

void TGridModel::SwapRows(int a, int b) {
  if (!ValidRow(a) || !ValidRow(b) || a == b) return;
  FRows.swapItemsAt(a, b);
  Changed();
}

void TGridModel::ClearRow(int r) {
  if (!ValidRow(r)) return;
  DropRows(r, r + 1);
  Changed();
}

void TGridModel::CopyRow(int from, int to) {
  if (!ValidRow(from) || !ValidRow(to) || from == to) return;
  // Checks the count after the copy: with 10 cells filled, 2 in the target and 4 in the source,
  // that is 12. Below, dropping the target takes FFilled to 8 and the copy brings it to 12.
  CheckFilled(FFilled - FilledIn(to) + FilledIn(from));
  DropRows(to, to + 1);
  // A deep copy, since each row is owned by one place only. An empty source leaves the target
  // null.
  if (const TGridRow* source = FRows[from]) FRows[to] = new TGridRow(*source);
  FFilled += FilledIn(to);
  Changed();
}

// ------------------------------------------------------------------ sorting

// The selection sort's outcome without its quadratic scan: a tournament tree
// over the places holds, for each range, the first place with the best key;
// a place already filled leaves the tournament. Each step reads the winner
// at the root and swaps it into place, so the rows end exactly where the
// plain selection sort puts them, equal keys included. `keys` travel with
// their rows.
template <class K, class Less>
void TGridModel::SelectionSort(std::vector<K>& keys, bool ascending, Less less) {
  const int n = RowCount();
  int size = 1;
  while (size < n) size *= 2;
  // Leaves start at index `size`, the root is 1, and the children of a node are at twice its index
  // and the one after. Five rows give size 8 and 16 entries; leaves without a row stay -1 and lose
  // to any live place.
  std::vector<int> tree(std::size_t(2 * size), -1);
  std::vector<char> filled(std::size_t(n), 0);
  auto live = [&](int i) { return i >= 0 && !filled[std::size_t(i)]; };
  // Whether place i beats place j: a strictly better key, or the same key
  // at an earlier place.
  auto beats = [&](int i, int j) {
    if (!live(i)) return false;
    if (!live(j)) return true;
    const K& a = keys[std::size_t(i)];
    const K& b = keys[std::size_t(j)];
    // Descending order swaps the arguments instead of negating the result, so equal keys still
    // fall through to the earlier place.
    if (ascending ? less(a, b) : less(b, a)) return true;
    if (ascending ? less(b, a) : less(a, b)) return false;
    return i < j;
  };
  auto pick = [&](std::size_t node) {
    const int a = tree[2 * node], b = tree[2 * node + 1];
    tree[node] = beats(b, a) ? b : a;
  };
  auto update = [&](int place) {
    // Replays the matches from the parent of the place's leaf up to the root, so a step costs the
    // height of the tree and not a scan of all rows.
    for (std::size_t node = (std::size_t(size) + std::size_t(place)) / 2; node >= 1; node /= 2) pick(node);
  };
  for (int i = 0; i < n; ++i) tree[std::size_t(size + i)] = i;
  // From the bottom up, because each node reads the winners of its children.
  for (std::size_t node = std::size_t(size) - 1; node >= 1; --node) pick(node);
  // The last place needs no step: only one row is left for it.
  for (int p = 0; p < n - 1; ++p) {
    const int best = tree[1];
    // Marked before the updates, so the row now settled at p can win no further match.
    filled[std::size_t(p)] = 1;
    if (best != p) {
      // Equal keys may change their order: with 2, 2, 1 ascending, the 1 changes places with the
      // first 2, which ends up behind the second.
      FRows.swapItemsAt(p, best);
      std::swap(keys[std::size_t(p)], keys[std::size_t(best)]);
      // Place `best` now holds the row that was at p, so its matches are replayed with the new
      // key.
      update(best);
    }
    update(p);
  }
  Changed();
}

void TGridModel::SortByColumn(int col, bool ascending) {
  if (!ValidCol(col) || RowCount() < 2) return;
  // A row's cells stay where they are when rows are swapped: the keys can
  // point at them.
  std::vector<const QString*> keys(static_cast<std::size_t>(RowCount()));
  // Rows without a cell here all point at the one empty text, which sorts before any other when
  // ascending.
  for (int r = 0; r < RowCount(); ++r) keys[std::size_t(r)] = &Cell(col, r);
  SelectionSort(keys, ascending,
                [](const QString* a, const QString* b) { return CompareFoldedAscii(*a, *b) < 0; });
}

void TGridModel::SortByColumnNumeric(int col, bool ascending) {
  if (!ValidCol(col) || RowCount() < 2) return;
  std::vector<double> keys(static_cast<std::size_t>(RowCount()));
  for (int r = 0; r < RowCount(); ++r) {
    bool ok = false;
    const QString& text = Cell(col, r);
    const double v = text.isEmpty() ? 0 : TUtils::StrToFloat2(text, ok);
    // Empty cells, texts that are no number and NaN all count as 0, so an empty cell sorts between
    // -1 and 1. NaN must not become a key: it is neither less nor greater than any number, which
    // would leave the order inconsistent.
    keys[std::size_t(r)] = ok && !std::isnan(v) ? v : 0;
  }
  SelectionSort(keys, ascending, [](double a, double b) { return a < b; });
}

// -------------------------------------------------------------- text export

void TGridModel::AppendJoined(QString& out, const QStringList& fields, QChar sep, bool quote, QChar delimiter,
                              const char* who) const {
  for (qsizetype i = 0; i < fields.size(); ++i) {
    const QString& f = fields[i];
    const bool quoted = quote && NeedsQuotes(f, delimiter);
    // The length as CsvQuoteField will make it: a"b takes 3 + 1 + 2 = 6. It is checked before the
    // text is appended, so the output is not first grown past the cap.
    const qint64 len = quoted ? f.size() + f.count(QLatin1Char('"')) + 2 : f.size();
    TUtils::CheckTextLength(out.size() + (i > 0 ? 1 : 0) + len, who, TextCap);
    if (i > 0) out += sep;
    if (quoted) out += CsvQuoteField(f, delimiter);
    else out += f;
  }
}

QString TGridModel::ClipboardText() const {
  QString out;
  const QChar tab(u'\t');
  QStringList fields;
  for (const TGridColumn& c : FColumns) fields.append(c.Header);
  // Fields are joined as they are, without quotes; the line of headers always comes first.
  AppendJoined(out, fields, tab, false, tab, "stringgrid_copy");
  TUtils::CheckTextLength(out.size() + 2, "stringgrid_copy", TextCap);
  out += kCrLf;
  for (int r = 0; r < RowCount(); ++r) {
    RowTexts(r, fields);
    AppendJoined(out, fields, tab, false, tab, "stringgrid_copy");
    TUtils::CheckTextLength(out.size() + 2, "stringgrid_copy", TextCap);
    // Each line ends with a break, the last one too, unlike in ToCsv.
    out += kCrLf;
  }
  return out;
}

QString TGridModel::ToCsv(QChar delimiter, bool headers) const {
  QString out;
  QStringList fields;
  if (headers) {
    for (const TGridColumn& c : FColumns) fields.append(c.Header);
    AppendJoined(out, fields, delimiter, true, delimiter, "stringgrid_tocsv$");
    TUtils::CheckTextLength(out.size() + 2, "stringgrid_tocsv$", TextCap);
    // The header line gets its break even when no rows follow.
    out += kCrLf;
  }
  for (int r = 0; r < RowCount(); ++r) {
    // Breaks go between rows, so the text does not end with one after the last row.
    if (r > 0) {
      TUtils::CheckTextLength(out.size() + 2, "stringgrid_tocsv$", TextCap);
      out += kCrLf;
    }
    RowTexts(r, fields);
    // Each row is joined on its own, where only its own length is checked; the sum with the text
    // so far is checked below.
    QString line;
    AppendJoined(line, fields, delimiter, true, delimiter, "stringgrid_tocsv$");
    TUtils::CheckTextLength(out.size() + line.size(), "stringgrid_tocsv$", TextCap);
    out += line;
  }
  return out;
}

// -------------------------------------------------------------- text import

void TGridModel::RowTexts(int r, QStringList& fields) const {
  fields.clear();
  const int n = ColCount();
  fields.reserve(n);
  const TGridRow* row = FRows[r];
  // Walks the sorted cells alongside the columns, so no column needs a search. Cells at 1 and 3 of
  // four columns give an empty text, the first cell, an empty text and the second cell.
  auto cell = row ? row->cbegin() : TGridRow::const_iterator();
  for (int c = 0; c < n; ++c) {
    if (row && cell != row->cend() && cell->Col == c) fields.append((cell++)->Text);
    else fields.append(QString());
  }
}

// The change in filled cells that SetRowFields would cause, so both must cover the same columns. A
// row filled in columns 0 and 1 that is given an empty text, "x" and "y" yields -1 + 0 + 1 = 0. A
// row past the end counts as empty.
qint64 TGridModel::FillDelta(int r, const QStringList& fields) const {
  const int n = std::min(int(fields.size()), ColCount());
  const TGridRow* row = r < RowCount() ? FRows[r] : nullptr;
  qint64 delta = 0;
  for (int i = 0; i < n; ++i) delta += int(!fields[i].isEmpty()) - int(FindCell(row, i) != nullptr);
  return delta;
}

void TGridModel::SetRowFields(int r, const QStringList& fields) {
  // Fields beyond the last column are ignored, and columns beyond the last field keep their cells;
  // an empty field clears its cell.
  const int n = std::min(int(fields.size()), ColCount());
  for (int i = 0; i < n; ++i) Put(i, r, fields[i]);
}

void TGridModel::Paste(QStringView text, int startRow) {
  startRow = std::max(startRow, 0);
  const qint64 lines = CountGridLines(text);
  if (lines == 0) return;
  // Four lines pasted at row 3 need 7 rows; the sum is made in 64 bits so it cannot overflow
  // before the check.
  const qint64 needed = qint64(startRow) + lines;
  if (needed > RowCount()) CheckRows(needed);
  // A first pass counts the cells the text fills, so nothing changes when
  // it would pass the cap.
  QStringList fields;
  qint64 filled = FFilled;
  int r = startRow;
  ForEachGridLine(text, [&](QStringView line) {
    CsvSplitLine(line, QChar(u'\t'), fields);
    // Each line goes to a row of its own, so the changes can be counted against the unchanged grid
    // and added up.
    filled += FillDelta(r++, fields);
  });
  CheckFilled(filled);
  // Rows are added only after both caps have passed, and before the second pass, because Put needs
  // the row to exist.
  if (needed > RowCount()) SetRowCount(int(needed));
  r = startRow;
  ForEachGridLine(text, [&](QStringView line) {
    CsvSplitLine(line, QChar(u'\t'), fields);
    SetRowFields(r++, fields);
  });
  Changed();
}

void TGridModel::FromCsv(QStringView data, QChar delimiter, bool headers) {
  const qint64 lines = CountGridLines(data);
  // Four lines with headers make 3 rows; no lines at all make 0, not -1.
  const qint64 rows = std::max<qint64>(lines - (headers ? 1 : 0), 0);
  CheckRows(rows);
  QStringList fields;
  qint64 line = 0;
  // The cells left once the rows beyond the data go, and those the data
  // fills: counted before anything changes.
  qint64 filled = FFilled;
  // Rows past the new end will be cut off, so their cells leave the count.
  for (int r = int(std::min<qint64>(rows, RowCount())); r < RowCount(); ++r) filled -= FilledIn(r);
  ForEachGridLine(data, [&](QStringView text) {
    if (!headers || line > 0) {
      CsvSplitLine(text, delimiter, fields);
      filled += FillDelta(int(line - (headers ? 1 : 0)), fields);
    }
    ++line;
  });
  CheckFilled(filled);
  line = 0;
  // With headers, the row count is set when the header line is reached, so data without any line
  // leaves this false and the grid is emptied at the end.
  bool sized = !headers;
  if (sized) SetRowCount(int(rows));
  ForEachGridLine(data, [&](QStringView text) {
    CsvSplitLine(text, delimiter, fields);
    if (headers && line == 0) {
      // The split has taken the quotes off already: a header (and a cell)
      // keeps quotes that were escaped in the file.
      const int n = std::min(int(fields.size()), ColCount());
      for (int i = 0; i < n; ++i) SetHeader(i, fields[i]);
      SetRowCount(int(rows));
      sized = true;
    } else {
      SetRowFields(int(line - (headers ? 1 : 0)), fields);
    }
    ++line;
  });
  if (!sized) SetRowCount(0);
  Changed();
}
