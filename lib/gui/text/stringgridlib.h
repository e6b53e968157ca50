#pragma once
// String grids of BASIC programs: a table view showing a grid model
// (gridmodel.h) of typed columns and text cells, with whole-row operations,
// sorts, clipboard and CSV exchange, and cell events. Each column class has
// its look and its in-place editor (check boxes, progress bars, date, time
// and choice editors); the program's writes raise no edit event, only the
// user's editing does.

#include <QRect>
#include <QString>
#include <QVector>

#include "lib/gui/frame/guiobject.h"
#include "lib/gui/text/gridmodel.h"

class TBasicEngine;
class TLineList;
class TFunctionTable;
class TGridView;
class TGridColumnObject;

extern const THandleKind kStringGridKind;
// The handle a column has for BASIC; it names the column and nothing else.
extern const THandleKind kGridColumnKind;

class TBasStringGrid : public TGuiControl, private IGridObserver {
public:
  // 300 by 200, no columns, no rows; header shown, editing, alternating row
  // colours and column resizing on, whole-row selection off.
  TBasStringGrid();
  ~TBasStringGrid() override;
  QString ClassName() const override { return QStringLiteral("TBasStringGrid"); }

  TGridModel& Model() { return FModel; }
  THandle ColumnHandle(int col) const;

  enum TOption : std::uint8_t { ShowHeader = 1, Editing = 2, AltColors = 4, ColumnResize = 8, RowSelect = 16 };
  bool Option(TOption o) const { return FOptions & o; }
  void SetOption(TOption o, bool on);
  float RowHeight() const { return FRowHeight; }
  void SetRowHeight(float h);

  // The selected cell; -1 when none.
  int Col() const;
  int Row() const;
  // Selection requests, each asked of the select-cell function; a cell
  // outside the grid changes nothing.
  void SelectCell(int col, int row);
  void SetCol(int col);
  void SetRow(int row);
  // Selects a valid row (when it is not the selected one) and scrolls it
  // into view; false for an invalid row.
  bool ScrollToRow(int row);

  // The clipboard: false when there is no clipboard, no text on it, no
  // valid cell or the text would pass the cap.
  bool CopyToClipboard();
  bool CopySelectionToClipboard();
  bool CopyCellToClipboard(int col, int row);
  bool PasteFromClipboard();
  bool PasteToCellFromClipboard(int col, int row);

  // CSV files in UTF-8 with a byte-order mark and CR LF after every line,
  // written through a temporary file. A failure is the message for the
  // family's file error; empty on success.
  QString ExportToCsv(const QString& fileName, QChar delimiter, bool headers);
  QString ImportFromCsv(const QString& fileName, QChar delimiter, bool headers);

  // ---- for the widget ----
  // Whether the select-cell function lets the cell be selected.
  bool MaySelect(int col, int row);
  // The user's editor wrote a cell; EditingDone follows when it closes.
  void UserEdited(int col, int row, const QString& text);
  void EditingDone();
  void FireCell(int eventIndex, int col, int row);
  void UserResizedColumn(int col, int width);

protected:
  // Freed inside its own event: the columns' handles die now.
  void FreeDeferred() override;

private:
  TGridView* View() const;
  void ScrollTo(int row);
  void ApplyColumn(int col);
  // The row height shown: as set, but low enough for every row to fit
  // the view's pixel range.
  void ApplyRowHeight();
  void ApplyOptions();
  // IGridObserver
  void ColumnInserted(int col) override;
  void ColumnRemoved(int col) override;
  void ColumnChanged(int col) override;
  void RowsInserted(int at, int count) override;
  void RowsRemoved(int at, int count) override;
  void CellsChanged() override;

  TGridModel FModel;
  QVector<TGridColumnObject*> FColumnObjects;
  std::uint8_t FOptions = ShowHeader | Editing | AltColors | ColumnResize;
  float FRowHeight = 21;
  bool FApplying = false;  // the widget follows the model: its signals are ours
  int FDoneCol = -1, FDoneRow = -1;  // the cell the open editor committed
};

// The pixel size a model length is shown with (NaN and negatives as 0).
int GridPixels(float v);

// Where the grid's header paints a column's section (`section`, in the
// coordinates of the header's viewport `viewport`): its background over
// Body and its label placed in Label. A section no wider than the viewport
// is both; a wider one is cut to the part that shows (Label), and the body
// reaches a little past each cut; nothing (empty rectangles) when no part
// shows.
struct THeaderSectionPaint {
  QRect Body, Label;
};
THeaderSectionPaint HeaderSectionPaint(const QRect& section, const QRect& viewport);

void RegisterStringGridLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
