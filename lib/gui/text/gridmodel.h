#pragma once
// The content of a string grid as plain data: columns with their type and
// settings, a row count and one text per cell, with the whole-row
// operations, the two sorts, the clipboard text and CSV. Nothing here knows
// a widget: the grid's table widget shows this model and hears of every
// change through IGridObserver.
//
// Cells are kept sparsely: a row holds only its filled (non-empty) cells,
// and a row without any is a null pointer, so a grid of millions of empty
// rows costs a pointer per row. Outside text (CSV, the clipboard) is parsed
// in bounded passes; texts built here stop at a text cap, and a grid never
// grows past its row cap or its cap of filled cells, so a huge or hostile
// input fails before anything is changed.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>
#include <cstdint>
#include <vector>

#include "core/utils.h"

// BASIC's numbers of the column classes.
enum class TGridColumnType : std::uint8_t { String, Check, Currency, Date, Glyph, Image, Popup, Progress, Time };
constexpr int kGridColumnTypeCount = 9;

// BASIC's numbers of a column's horizontal alignment.
enum class TCellAlign : std::uint8_t { Center = 0, Leading = 1, Trailing = 2 };

struct TGridColumn {
  QString Header;
  TGridColumnType Type = TGridColumnType::String;
  float Width = 0;
  bool Visible = true;
  bool ReadOnly = false;
  TCellAlign Align = TCellAlign::Leading;
  QStringList Items;  // the choices of a popup column
};

class IGridObserver {
public:
  virtual ~IGridObserver() = default;
  virtual void ColumnInserted(int col) = 0;
  virtual void ColumnRemoved(int col) = 0;
  virtual void ColumnChanged(int col) = 0;  // header, width, visibility, alignment, items
  virtual void RowsInserted(int at, int count) = 0;
  virtual void RowsRemoved(int at, int count) = 0;
  virtual void CellsChanged() = 0;
};

// The most filled cells a grid holds (each costs some 100 bytes beside its
// text), and the most rows (each costs a pointer here and a section in the
// view's header, filled or not).
constexpr qint64 kMaxGridCells = qint64(1) << 22;
constexpr qint64 kMaxGridRows = qint64(1) << 24;

// One filled cell of a row.
struct TGridCell {
  int Col;
  QString Text;
};
// A row's filled cells, in column order.
using TGridRow = std::vector<TGridCell>;

class TGridModel {
public:
  TGridModel() = default;
  TGridModel(TGridModel&& other) noexcept;
  TGridModel& operator=(TGridModel&& other) noexcept;
  ~TGridModel();

  IGridObserver* Observer = nullptr;
  qint64 TextCap = TUtils::MaxTextLength;  // longest text built here
  qint64 CellCap = kMaxGridCells;          // most filled cells
  qint64 RowCap = kMaxGridRows;

  int ColCount() const { return int(FColumns.size()); }
  int RowCount() const { return int(FRows.size()); }
  qint64 FilledCount() const { return FFilled; }
  bool ValidCol(int c) const { return c >= 0 && c < ColCount(); }
  bool ValidRow(int r) const { return r >= 0 && r < RowCount(); }
  bool ValidCell(int c, int r) const { return ValidCol(c) && ValidRow(r); }

  // ---- columns (indices must be valid) ----
  const TGridColumn& Column(int c) const { return FColumns[c]; }
  // Appends a column of empty cells.
  void AddColumn(const QString& header, TGridColumnType type, float width);
  void DeleteColumn(int c);
  void ClearColumns();
  void SetHeader(int c, const QString& header);
  void SetWidth(int c, float width);
  void SetVisible(int c, bool visible);
  void SetReadOnly(int c, bool readOnly);
  void SetAlign(int c, TCellAlign align);
  int AddItem(int c, const QString& item);  // the new item's index
  void ClearItems(int c);

  // ---- cells ----
  // The cell's text; empty outside the grid.
  const QString& Cell(int c, int r) const;
  // Ignored outside the grid; throws when a newly filled cell would pass
  // the cap of filled cells.
  void SetCell(int c, int r, const QString& text);
  // A negative count is ignored; throws past the row cap.
  void SetRowCount(int rows);

  // ---- whole rows: invalid indices change nothing ----
  void InsertRow(int at);  // clamped into 0..RowCount; throws past the row cap
  void DeleteRow(int at);
  void MoveRow(int from, int to);
  void SwapRows(int a, int b);
  void ClearRow(int r);
  void CopyRow(int from, int to);  // throws past the cap of filled cells

  // Selection sorts by one column (nothing for an invalid column or fewer
  // than two rows): each place takes the first row holding the smallest
  // (largest) key of the rows from there on, by one swap, so the order of
  // equal keys is not kept. Text keys compare with a-z folded to A-Z,
  // number keys in the regional format with non-numbers as 0.
  void SortByColumn(int col, bool ascending);
  void SortByColumnNumeric(int col, bool ascending);

  // ---- text exchange ----
  // Headers, then every row: fields joined by TAB, CR LF after each line.
  QString ClipboardText() const;
  // Lines from `startRow` on, from column 0, TAB fields grouped and escaped
  // by double quotes; rows are added as needed. Throws past a cap.
  void Paste(QStringView text, int startRow);
  // CSV: the header line (with its CR LF) when asked, then the rows with
  // CR LF between them.
  QString ToCsv(QChar delimiter, bool headers) const;
  // One line per row (a quoted line break is not recognised); the row count
  // becomes the number of data lines; fields beyond the columns are dropped,
  // cells beyond a line's fields keep their text. Throws past a cap.
  void FromCsv(QStringView data, QChar delimiter, bool headers);

private:
  void Changed() const;
  void CheckRows(qint64 rows) const;
  // Throws when `filled` passes the cap and is more than the grid holds.
  void CheckFilled(qint64 filled) const;
  template <class K, class Less>
  void SelectionSort(std::vector<K>& keys, bool ascending, Less less);
  // Writes a cell without the cap check (`text` empty: the cell is emptied).
  void Put(int c, int r, const QString& text);
  qint64 FilledIn(int r) const { return FRows[r] ? qint64(FRows[r]->size()) : 0; }
  void DropRows(int from, int to);  // frees the cells of rows from..to-1
  // How many more cells are filled once `fields` are written into row `r`
  // (a row past the end is empty).
  qint64 FillDelta(int r, const QStringList& fields) const;
  void SetRowFields(int r, const QStringList& fields);
  // Every column's text of row `r`.
  void RowTexts(int r, QStringList& fields) const;
  void AppendJoined(QString& out, const QStringList& fields, QChar sep, bool quote, QChar delimiter,
                    const char* who) const;

  QVector<TGridColumn> FColumns;
  // Owned, one per row; nullptr for a row with no filled cell. A QList
  // inserts and removes at either end without moving the rest.
  QList<TGridRow*> FRows;
  qint64 FFilled = 0;
};

// ---- CSV fields ----
// The field as written: in double quotes, its quotes doubled, when it holds
// the delimiter, a double quote, CR or LF; otherwise unchanged.
QString CsvQuoteField(const QString& value, QChar delimiter);
// One layer of surrounding double quotes removed (pairs inside become one).
QString CsvUnquoteField(const QString& value);
// The fields of one line: a double quote inside quotes followed by another
// gives one quote; any other double quote toggles quoting and is dropped;
// the delimiter outside quotes ends a field. An empty line has no fields.
void CsvSplitLine(QStringView line, QChar delimiter, QStringList& fields);

// Lines as every text exchange of the grid splits them: at CR LF, CR or
// LF; a final line break adds no empty line. `fn` gets each line in turn.
template <class F>
void ForEachGridLine(QStringView text, F fn) {
  const qsizetype n = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t ch = text[i].unicode();
    if (ch != u'\r' && ch != u'\n') continue;
    fn(text.mid(start, i - start));
    if (ch == u'\r' && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < n) fn(text.mid(start));
}
qint64 CountGridLines(QStringView text);

// Text keys: code units in order with a-z folded to A-Z; a prefix sorts first.
int CompareFoldedAscii(QStringView a, QStringView b);
