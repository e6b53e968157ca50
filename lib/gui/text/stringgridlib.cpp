/*
 * Shows a grid of texts in a Qt table view and offers it to programs as built-in functions and
 * events. The texts live in a grid model; when a built-in or an edit changes it, the model
 * notifies the grid object, which passes the new row and column counts to a thin Qt item model and
 * repaints. While painting and editing, the delegate reads the cells straight from the grid model,
 * and a finished edit goes back through the grid object, which then fires the event. The view can
 * outlive the grid, so code on the view's side reaches the grid through a pointer that the grid's
 * destructor clears. The registration at the end ties each function signature to a lambda that
 * checks its arguments, calls the grid or its model and records an error code on failure.
 */
#include "lib/gui/text/stringgridlib.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimeEdit>
#include <cmath>

#include "core/errors.h"
#include "core/fileio.h"
#include "core/formatsettings.h"
#include "core/names.h"
#include "core/numtext.h"
#include "lib/gui/frame/controlrows.h"
#include "lib/gui/frame/family.h"
#include "lib/gui/frame/showntext.h"
#include "lib/gui/text/editlib.h"

const THandleKind kStringGridKind{"stringgrid", &kControlKind};
const THandleKind kGridColumnKind{"stringgridcolumn", &kUnlistedKind};

namespace {

using G = TBasStringGrid;

// The grid's events, in the order of its function names.
enum TGridEvent : int {
  // These values run in step with the entries of f.Events in GridFamily, so an event added here
  // needs its entry at the same place there. For example, kHeaderClick is 5 and "headerclick" is
  // the sixth entry of that list.
  kCellClick, kCellDblClick, kSelectCell, kSelChanged, kEditingDone, kHeaderClick, kClick, kDblClick,
  kEnter, kExit, kKeyDown, kKeyUp, kMouseDown, kMouseUp, kMouseMove, kMouseEnter, kMouseLeave, kResize,
};

// The eight events that built-ins set, in their key order.
const char* const kBuiltinEvents[] = {"cellclick",   "celldblclick", "selectcell", "selchanged",
                                      "editingdone", "headerclick",  "click",      "resize"};

// The family is a function-local static, filled in by a lambda on the first call, so it is
// complete before anyone can use it, whatever the order of static initialization. Later calls
// return the same object.
TGuiFamily& GridFamily() {
  static TGuiFamily f("stringgrid", kStringGridKind);
  static bool ready = [] {
    // The built-ins below record these codes: 5 for an index outside the grid, 7 for a wrong
    // column type, 8 for a file failure or a passed cap, 9 for the clipboard and 10 for a CSV text
    // that grows too long. The text recorded with a code is usually more exact than the one listed
    // here.
    f.SetErrorTexts({{0, "No error"}, {1, "Invalid grid"}, {2, "Invalid parent"}, {3, "Invalid value"},
                     {4, "Create failed"}, {5, "Index out of range"}, {6, "Invalid column"},
                     {7, "Invalid column type"}, {8, "File error"}, {9, "Clipboard error"}, {10, "CSV error"}});
    // Platform failures end the run, except where a built-in reports them.
    f.Fail = TFailRule::Raise;
    f.AlignMap = TAlignMap::Subset;
    // The letters after an event's id must agree with the values it is fired with: FireCell sends
    // a column and a row for "vv", and the header click sends one column for "v". Only
    // "selectcell" has its result used, by MaySelect. The entries ending in false are exactly the
    // ones that kBuiltinEvents leaves out.
    f.Events = {
        {"cellclick", TEventId::Other, "vv"},
        {"celldblclick", TEventId::Other, "vv"},
        {"selectcell", TEventId::Other, "vv", TEventResult::Value},
        {"selchanged", TEventId::Other},
        {"editingdone", TEventId::Other, "vv"},
        {"headerclick", TEventId::Other, "v"},
        {"click", TEventId::Click},
        {"dblclick", TEventId::DblClick, "", TEventResult::Ignored, false},
        {"enter", TEventId::Enter, "", TEventResult::Ignored, false},
        {"exit", TEventId::Exit, "", TEventResult::Ignored, false},
        {"keydown", TEventId::KeyDown, "kC", TEventResult::Ignored, false},
        {"keyup", TEventId::KeyUp, "kC", TEventResult::Ignored, false},
        {"mousedown", TEventId::MouseDown, "bxy", TEventResult::Ignored, false},
        {"mouseup", TEventId::MouseUp, "bxy", TEventResult::Ignored, false},
        {"mousemove", TEventId::MouseMove, "xy", TEventResult::Ignored, false},
        {"mouseenter", TEventId::MouseEnter, "", TEventResult::Ignored, false},
        {"mouseleave", TEventId::MouseLeave, "", TEventResult::Ignored, false},
        {"resize", TEventId::Resize},
    };
    f.Input.ShiftLetters = "";
    f.ReportWord = QStringLiteral("StringGrid");
    return true;
  }();
  (void)ready;
  return f;
}

// The type's value is the index, so the names must stand in the order of the enum. The array takes
// its length from kGridColumnTypeCount; a type added without a name here would leave a null
// pointer and so an empty class name.
QString ColumnClassName(TGridColumnType t) {
  static const char* const names[kGridColumnTypeCount] = {"TStringColumn", "TCheckColumn",  "TCurrencyColumn",
                                                          "TDateColumn",   "TGlyphColumn",  "TImageColumn",
                                                          "TPopupColumn",  "TProgressColumn", "TTimeColumn"};
  return QString::fromLatin1(names[int(t)]);
}

// Read on every paint of a check cell: a longer text is none of the three,
// and is not copied to find that out.
bool CheckText(const QString& text) {
  // Four is the length of "true", the longest text accepted, so "false" already leaves here.
  if (text.size() > 4) return false;
  const QString t = LowerName(text);
  return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes");
}

// A cell's number in the regional format; 0 when it is not one.
double CellNumber(const QString& text) {
  // The 0 for an unreadable cell cannot be told from a real 0. That is enough for a progress bar,
  // but initStyleOption has to know the difference for currency cells and therefore parses the
  // text itself.
  bool ok = false;
  const double v = TUtils::StrToFloat2(text, ok);
  return ok ? v : 0;
}

// Writes the separator of the current format settings, so that CellNumber, which reads the
// regional format, gets the number back.
QString NumberCellText(double v) { return FormatGeneral(v, 15, FormatSettings().DecimalSeparator); }

// The clipboard exists only under a QGuiApplication. With a console application object, or none at
// all, the cast gives null, and the callers turn that into a plain failure.
QClipboard* Clipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

}  // namespace

// The value is limited before the cast, as converting a double outside the range of int is
// undefined. So 2.5 gives 3, -4 gives 0, 5000000 gives 1000000, and NaN or an infinity gives 0.
int GridPixels(float v) { return std::isfinite(v) ? int(std::clamp(std::round(double(v)), 0.0, 1e6)) : 0; }

// Returns the rectangle for the background and the one for the label. A section from x -300 with
// width 1000 in a viewport 400 wide shows from 0 to 399, which becomes the label; it goes on at
// both sides, so the body runs from -8 to 407. A section no wider than the viewport comes back
// unchanged, which paintSection takes as the sign to let Qt paint it.
THeaderSectionPaint HeaderSectionPaint(const QRect& section, const QRect& viewport) {
  if (section.width() <= viewport.width()) return {section, section};
  // Past a cut the body reaches this far out of sight: the borders a style
  // draws at a section's ends do not show where the section goes on.
  constexpr int kPastCut = 8;
  const int left = std::max(section.left(), viewport.left()), right = std::min(section.right(), viewport.right());
  // A wide section scrolled wholly out of view yields two empty rectangles, and paintSection then
  // draws nothing.
  if (left > right) return {};
  const QRect label(QPoint(left, section.top()), QPoint(right, section.bottom()));
  QRect body = label;
  if (left > section.left()) body.setLeft(left - kPastCut);
  if (right < section.right()) body.setRight(right + kPastCut);
  return {body, label};
}

// ------------------------------------------------------------ column handles

class TGridColumnObject : public THandleObject {
public:
  // Stands for one column toward the program. It holds only the type the column was created with,
  // for the class name; header, width and the rest stay in the grid model. The grid owns these
  // objects in FColumnObjects and deletes them with the column or with itself.
  explicit TGridColumnObject(TGridColumnType type) : FType(type) {}
  QString ClassName() const override { return ColumnClassName(FType); }

private:
  TGridColumnType FType;
};

// --------------------------------------------------------------- the widget

// What a cell shows and how it is edited, by the class of its column.
class TGridDelegate : public QStyledItemDelegate {
public:
  explicit TGridDelegate(TGridView* view);

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  bool editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
  TBasStringGrid* Grid() const;
  const TGridColumn* ColumnOf(const QModelIndex& index) const;
  bool Editable(const QModelIndex& index) const;

  TGridView* FView;
};

// Every change of the current cell is first asked of the grid; a refused
// cell is neither made current nor selected.
class TGridSelection : public QItemSelectionModel {
public:
  TGridSelection(QAbstractItemModel* model, TGridView* view) : QItemSelectionModel(model), FView(view) {}
  void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
  // The view sends the highlight in a separate call after setCurrentIndex, so refusing the current
  // cell alone would still leave the refused cell highlighted. Both overloads must check, as the
  // view may use either.
  void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
    if (!FRefused) QItemSelectionModel::select(index, command);
  }
  void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
    if (!FRefused) QItemSelectionModel::select(selection, command);
  }

private:
  TGridView* FView;
  // Stays set after a refusal until a later setCurrentIndex is let through, so that the select
  // calls which follow the refused one are dropped too.
  bool FRefused = false;
};

// What the view asks of the grid: row and column counts that follow the
// grid's notifications, the headers and the cell texts read from the grid
// model. Nothing is stored per row or per cell, so a grid of millions of
// empty rows costs the view no more than its header's sections.
class TGridItemModel : public QAbstractTableModel {
public:
  TGridItemModel(QObject* view, const TGridModel& grid) : QAbstractTableModel(view), FGrid(&grid) {}
  // The grid is gone; the view may outlive it while an event unwinds.
  void Forget() { FGrid = nullptr; }

  // A table has no children below its cells, so a valid parent has to answer 0; Qt would otherwise
  // take every cell for the root of another table.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FRows; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FCols; }
  // What the view draws is each text's shown part; editing takes it whole.
  QVariant data(const QModelIndex& index, int role) const override {
    // Only the text is served here. Alignment, check boxes and bars come from the delegate, and
    // after Forget every cell reads as empty.
    if (!FGrid || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const QString& text = FGrid->Cell(index.column(), index.row());
    return role == Qt::DisplayRole ? ShownText(text) : text;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
      return FGrid && FGrid->ValidCol(section) ? ShownText(FGrid->Column(section).Header) : QString();
    return QAbstractTableModel::headerData(section, o, role);
  }
  // Every valid cell claims to be editable. Whether an editor really opens is settled in
  // TGridDelegate::Editable, which knows the column's read-only flag, the grid's editing option
  // and its enabled state.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
  }
  // The view's own writes go through the delegate to the grid.
  bool setData(const QModelIndex&, const QVariant&, int) override { return false; }

  // Qt takes the first and the last row, both inclusive: inserting 3 rows at 5 announces 5 to 7.
  // The count must be at least 1, or the last row would lie before the first. The number changes
  // between the begin and end calls, as Qt requires; RemoveRows follows the same rules.
  void InsertRows(int at, int count) {
    beginInsertRows({}, at, at + count - 1);
    FRows += count;
    endInsertRows();
  }
  void RemoveRows(int at, int count) {
    beginRemoveRows({}, at, at + count - 1);
    FRows -= count;
    endRemoveRows();
  }
  void InsertColumn(int at) {
    beginInsertColumns({}, at, at);
    ++FCols;
    endInsertColumns();
  }
  void RemoveColumn(int at) {
    beginRemoveColumns({}, at, at);
    --FCols;
    endRemoveColumns();
  }
  void HeaderChanged(int col) { Q_EMIT headerDataChanged(Qt::Horizontal, col, col); }

private:
  const TGridModel* FGrid;
  // The view's own counts, apart from the grid model's. Qt expects the old count until the begin
  // call has run, but the grid model already holds a new column when it notifies. Both start at 0
  // and move only with the notifications.
  int FRows = 0, FCols = 0;
};

// The grid's column header. Qt paints a section whole, and the styles draw
// its background into a picture of the section's size (Fusion makes one
// each paint for a section too large to cache): a column a million pixels
// wide under a header of a few lines held a paint for seconds. A section
// wider than the header's viewport is painted over the part that shows,
// with its label placed in that part; a narrower one paints as Qt paints it.
class TGridHeader : public QHeaderView {
public:
  // A header created by hand starts with sections that do not react to clicks, and sectionClicked,
  // which drives the grid's header click event, would then not be emitted.
  explicit TGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // As the header QTableView makes for itself.
    setSectionsClickable(true);
  }

protected:
  void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override;
};

void TGridHeader::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const {
  const THeaderSectionPaint part = HeaderSectionPaint(rect, viewport()->rect());
  // An unchanged body means the section is no wider than the viewport, so Qt's own painting is
  // cheap enough and stays in charge.
  if (part.Body == rect) {
    QHeaderView::paintSection(p, rect, logicalIndex);
    return;
  }
  if (part.Body.isEmpty()) return;
  // What QHeaderView::paintSection and the common style's CE_Header do, with
  // the background over the body and the label (and a sort arrow) in the
  // part that shows. The model gives no brushes of its own, so the brush
  // origin stays.
  QStyleOptionHeaderV2 opt;
  // The general call fills in what holds for the whole header; the second adds the text, position
  // and sort arrow of this one section, so it has to come after.
  initStyleOption(&opt);
  initStyleOptionForIndex(&opt, logicalIndex);
  QStyle* s = style();
  p->save();
  // Intersecting keeps any clip the painter already has. The clip also stops a style from drawing
  // beyond the shortened body, over neighbouring sections.
  p->setClipRect(part.Body, Qt::IntersectClip);
  opt.rect = part.Body;
  s->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
  opt.rect = part.Label;
  // The places of label and arrow are both worked out from opt, whose rectangle is the visible
  // part, and stored in this copy. Writing them into opt itself would place the arrow relative to
  // the label.
  QStyleOptionHeaderV2 sub = opt;
  sub.rect = s->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
  if (sub.rect.isValid()) s->drawControl(QStyle::CE_HeaderLabel, &sub, p, this);
  if (opt.sortIndicator != QStyleOptionHeader::None) {
    sub.rect = s->subElementRect(QStyle::SE_HeaderArrow, &opt, this);
    s->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &sub, p, this);
  }
  p->restore();
}

// The table view of the grid: the delegate draws the grid model's texts.
class TGridView : public QTableView {
public:
  // Called from the body of the grid's constructor, when the grid's model member already exists
  // and can be referred to. The item model is a child of the view and goes with it.
  explicit TGridView(TBasStringGrid* owner) : FOwner(owner), FItems(new TGridItemModel(this, owner->Model())) {
    setHorizontalHeader(new TGridHeader(this));
    setModel(FItems);
  }
  TBasStringGrid* Owner() const { return FOwner; }
  TGridItemModel* Items() const { return FItems; }
  // Called by the grid's destructor. It cuts both ways back to the grid: the owner pointer used by
  // delegate, selection and signal handlers, and the item model's pointer to the grid model, which
  // is destroyed along with the grid.
  void Forget() {
    FOwner = nullptr;
    FItems->Forget();
  }

protected:
  // Qt commits an editor before closing it when the user accepts the input, but closes it without
  // a commit on Escape. The flag carries that difference to closeEditor.
  void commitData(QWidget* editor) override {
    QTableView::commitData(editor);
    FCommitted = true;
  }
  // Focus alone makes no cell current: the grid shows no selection until
  // the user or the program picks a cell.
  void focusInEvent(QFocusEvent* e) override {
    // When no cell is current, Qt's focus handling asks moveCursor for a first cell and makes it
    // current. While this flag is set, moveCursor answers with an invalid index, and Qt leaves the
    // grid without a current cell.
    FFocusing = true;
    QTableView::focusInEvent(e);
    FFocusing = false;
  }
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    return FFocusing ? QModelIndex() : QTableView::moveCursor(action, modifiers);
  }
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
    // The flag is taken and cleared before the base call, because closing with a "next cell" hint
    // can move on and open another editor at once. That move can also run the select-cell
    // function, which may free the grid, so the owner is tested only afterwards.
    const bool committed = std::exchange(FCommitted, false);
    QTableView::closeEditor(editor, hint);
    if (committed && FOwner) FOwner->EditingDone();
  }

private:
  TBasStringGrid* FOwner;
  TGridItemModel* FItems;
  bool FCommitted = false;
  bool FFocusing = false;
};

void TGridSelection::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) {
  // An invalid index, which clears the current cell, and the cell that is already current pass
  // without asking. The program's function therefore runs for a real move only, not for repeated
  // clicks on one cell.
  if (index.isValid() && index != currentIndex()) {
    TBasStringGrid* grid = FView->Owner();
    // The select-cell function may free the grid: its view then forgets it.
    if (!grid || !grid->MaySelect(index.column(), index.row()) || !FView->Owner()) {
      // The base class is not called, so currentChanged is not emitted and the grid fires no
      // selection-changed event for a refused cell.
      FRefused = true;
      return;
    }
  }
  FRefused = false;
  QItemSelectionModel::setCurrentIndex(index, command);
}

TGridDelegate::TGridDelegate(TGridView* view) : QStyledItemDelegate(view), FView(view) {}

TBasStringGrid* TGridDelegate::Grid() const { return FView->Owner(); }

// Null when the grid is gone or the index lies outside its model, so callers need this one test
// for both. The pointer leads into the grid model and must not be kept across anything that can
// change the columns.
const TGridColumn* TGridDelegate::ColumnOf(const QModelIndex& index) const {
  TBasStringGrid* g = Grid();
  if (!g || !g->Model().ValidCell(index.column(), index.row())) return nullptr;
  return &g->Model().Column(index.column());
}

bool TGridDelegate::Editable(const QModelIndex& index) const {
  const TGridColumn* col = ColumnOf(index);
  // The order matters: a non-null column proves that the grid exists, which the two calls through
  // Grid() rely on.
  return col && !col->ReadOnly && Grid()->Option(TBasStringGrid::Editing) && Grid()->Enabled();
}

// Replaces the text and alignment that the base class has set, and does so in the option only; the
// stored cell is never altered by how it is shown.
void TGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const TGridColumn* col = ColumnOf(index);
  if (!col) return;
  const QString& text = Grid()->Model().Cell(index.column(), index.row());
  // The column's Align value is the index, so the three entries must keep the order of that enum.
  static constexpr Qt::Alignment kAlign[] = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignRight};
  option->displayAlignment = kAlign[int(col->Align)] | Qt::AlignVCenter;
  switch (col->Type) {
    case TGridColumnType::Check:
    case TGridColumnType::Progress:
      option->text.clear();  // drawn by paint
      break;
    // With two decimals and a comma as separator, a cell holding the number 1234.5 shows as
    // "1234,50". QString::number always writes a point, hence the replacement. A text that is no
    // finite number is shown as it stands, so the user can see and correct it.
    case TGridColumnType::Currency: {
      bool ok = false;
      const double v = TUtils::StrToFloat2(text, ok);
      option->text = ok && std::isfinite(v)
                         ? QString::number(v, 'f', std::clamp(FormatSettings().CurrencyDecimals, 0, 18))
                               .replace(QLatin1Char('.'), FormatSettings().DecimalSeparator)
                         : ShownText(text);
      break;
    }
    default:
      option->text = ShownText(text);
      break;
  }
  if (!option->text.isEmpty()) option->features |= QStyleOptionViewItem::HasDisplay;
}

void TGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The base class calls initStyleOption, which has emptied the text of check and progress cells;
  // what it leaves is a bare background on which the box or bar is drawn next.
  QStyledItemDelegate::paint(p, option, index);  // background, selection, text
  const TGridColumn* col = ColumnOf(index);
  if (!col || (col->Type != TGridColumnType::Check && col->Type != TGridColumnType::Progress)) return;
  const QString& text = Grid()->Model().Cell(index.column(), index.row());
  QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  if (col->Type == TGridColumnType::Check) {
    QStyleOptionButton box;
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, option.widget);
    // Centres the box by its top left corner: in a cell 100 by 20 at the origin the centre is (49,
    // 9), so a 16 by 16 indicator starts at (41, 1).
    box.rect = QRect(option.rect.center() - QPoint(w / 2, h / 2), QSize(w, h));
    box.state = QStyle::State_Enabled | (CheckText(text) ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, option.widget);
    return;
  }
  QStyleOptionProgressBar bar;
  bar.rect = option.rect.adjusted(2, 2, -2, -2);
  bar.minimum = 0;
  bar.maximum = 100;
  // Limited before rounding, so 37.6 fills the bar to 38, 250 fills it completely, and a text that
  // is no number leaves it empty. The cell keeps its own text in each case.
  bar.progress = int(std::lround(std::clamp(CellNumber(text), 0.0, 100.0)));
  bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
  bar.textVisible = false;
  style->drawControl(QStyle::CE_ProgressBar, &bar, p, option.widget);
}

// Returning null tells the view to open no editor, which is how read-only columns, a disabled grid
// and the types without an editor are kept from editing. Past the first check ColumnOf cannot be
// null.
QWidget* TGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  if (!Editable(index)) return nullptr;
  switch (ColumnOf(index)->Type) {
    case TGridColumnType::String:
    case TGridColumnType::Currency: {
      auto* edit = new TPartLineEdit(parent);
      edit->setFrame(false);
      return edit;
    }
    case TGridColumnType::Date: {
      auto* edit = new QDateEdit(parent);
      edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
      edit->setCalendarPopup(true);
      return edit;
    }
    case TGridColumnType::Time: {
      auto* edit = new QTimeEdit(parent);
      edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
      return edit;
    }
    case TGridColumnType::Popup: {
      auto* box = new QComboBox(parent);
      // The items are shown through a list model of their own; setEditorData and setModelData
      // address them by the edit role instead of by what the list displays.
      box->setModel(new TShownTextListModel(ColumnOf(index)->Items, box));
      return box;
    }
    default:
      return nullptr;  // check boxes toggle on a click; the others show only
  }
}

void TGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  TBasStringGrid* g = Grid();
  if (!g) return;
  const QString& text = g->Model().Cell(index.column(), index.row());
  if (auto* edit = dynamic_cast<TPartLineEdit*>(editor)) {
    edit->SetWholeText(text);
  } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
    // Spaces around the text are ignored. A cell that holds no ISO date opens the editor at today,
    // and a time cell without a readable time opens at midnight, as these editors cannot be empty.
    const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
    date->setDate(d.isValid() ? d : QDate::currentDate());
  } else if (auto* time = qobject_cast<QTimeEdit*>(editor)) {
    const QTime t = QTime::fromString(text.trimmed(), Qt::ISODate);
    time->setTime(t.isValid() ? t : QTime(0, 0));
  } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
    box->setCurrentIndex(box->findData(text, Qt::EditRole));  // -1 when the text is no item
  }
}

// Skips the item model, whose setData refuses everything, and hands the text to the grid. Dates
// and times are written in the ISO form that setEditorData parses, so they open again with the
// same value. A combo box with nothing chosen gives the empty text.
void TGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
  TBasStringGrid* g = Grid();
  if (!g) return;
  QString text;
  if (auto* edit = dynamic_cast<TPartLineEdit*>(editor)) text = edit->WholeText();
  else if (auto* date = qobject_cast<QDateEdit*>(editor)) text = date->date().toString(Qt::ISODate);
  else if (auto* time = qobject_cast<QTimeEdit*>(editor)) text = time->time().toString(QStringLiteral("HH:mm:ss"));
  else if (auto* box = qobject_cast<QComboBox*>(editor)) text = box->currentData(Qt::EditRole).toString();
  else return;
  g->UserEdited(index.column(), index.row(), text);
}

// A check cell has no editor: a left click released anywhere within the cell, or the space key,
// flips it directly. A cell reading "yes" becomes "False", and one with any unrecognized text
// becomes "True". As no editor closes, the editing-done event has to be started from here.
bool TGridDelegate::editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
  const TGridColumn* col = ColumnOf(index);
  if (col && col->Type == TGridColumnType::Check && Editable(index)) {
    const bool click = e->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
                       option.rect.contains(static_cast<QMouseEvent*>(e)->position().toPoint());
    const bool space = e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space;
    if (click || space) {
      TBasStringGrid* g = Grid();
      const bool on = CheckText(g->Model().Cell(index.column(), index.row()));
      g->UserEdited(index.column(), index.row(), on ? QStringLiteral("False") : QStringLiteral("True"));
      g->EditingDone();
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(e, model, option, index);
}

// ---------------------------------------------------------------- the grid

TBasStringGrid::TBasStringGrid() : TGuiControl(GridFamily()) {
  auto* view = new TGridView(this);
  view->setItemDelegate(new TGridDelegate(view));
  // Setting a new selection model does not delete the one the view made for itself. It is deleted
  // after the exchange, so the view never points to a freed object.
  QItemSelectionModel* old = view->selectionModel();
  view->setSelectionModel(new TGridSelection(view->model(), view));
  delete old;
  view->verticalHeader()->hide();
  // Without these limits the style's minimum sizes would apply, and small row heights or column
  // widths set by the program would not take effect.
  view->verticalHeader()->setMinimumSectionSize(1);
  view->horizontalHeader()->setMinimumSectionSize(0);
  view->horizontalHeader()->setSectionsMovable(false);
  view->horizontalHeader()->setHighlightSections(false);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setWordWrap(false);
  SetWidget(view, false);
  // In a Qt scroll area the mouse events arrive at the viewport and not at the view itself, so the
  // viewports of the table and of its header are added separately.
  AddInputWidget(view->viewport());
  AddInputWidget(view->horizontalHeader()->viewport());
  // Set once the widget is in place, so that the first notification of the model already finds a
  // view to update.
  FModel.Observer = this;

  // The view outlives the grid while an event that freed it unwinds: the
  // slots reach the grid only through the view, which forgets it.
  auto on = [view](auto body) {
    // View and body are captured by value because the handler lives on after the constructor has
    // returned. The view is also the context object of every connection below, which ends the
    // connections when the view is destroyed.
    return [view, body](auto... args) {
      try {
        if (TBasStringGrid* g = view->Owner()) body(*g, args...);
      } catch (...) {  // nothing escapes into the event loop
      }
    };
  };
  QObject::connect(view, &QTableView::clicked, view,
                   on([](G& g, const QModelIndex& i) { g.FireCell(kCellClick, i.column(), i.row()); }));
  QObject::connect(view, &QTableView::doubleClicked, view,
                   on([](G& g, const QModelIndex& i) { g.FireCell(kCellDblClick, i.column(), i.row()); }));
  QObject::connect(view->horizontalHeader(), &QHeaderView::sectionClicked, view, on([](G& g, int col) {
                     TInputInfo in;
                     in.Values = {TAsmData::Number(col)};
                     g.Fire(kHeaderClick, in);
                   }));
  // Has to come after the selection model was exchanged: a connection made to the former one would
  // have disappeared with it.
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                   on([](G& g, const QModelIndex&, const QModelIndex&) { g.Fire(kSelChanged); }));
  // This signal comes for the program's own resizing as well as for the user's dragging;
  // UserResizedColumn sorts the two apart.
  QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, view,
                   on([](G& g, int col, int, int size) { g.UserResizedColumn(col, size); }));

  // The initial options and row height are only member values so far; these calls carry them over
  // to the Qt widget, which would otherwise keep its own defaults.
  SetBounds(0, 0, 300, 200);
  ApplyOptions();
  SetRowHeight(FRowHeight);
}

TBasStringGrid::~TBasStringGrid() {
  // The view is told first, as it may still be handling the event that led here. Clearing the
  // observer keeps the model from notifying a grid that is being taken apart.
  if (TGridView* v = View()) v->Forget();
  FModel.Observer = nullptr;
  qDeleteAll(FColumnObjects);
}

void TBasStringGrid::FreeDeferred() {
  // Takes the column handles out of the handle table at once, while the objects themselves stay in
  // FColumnObjects until the destructor deletes them.
  for (TGridColumnObject* col : std::as_const(FColumnObjects)) THandleTable::Remove(col);
  TGuiControl::FreeDeferred();
}

// The cast holds because the constructor gives the control no widget but a TGridView. The result
// can be null, and the methods that follow the model test for that.
TGridView* TBasStringGrid::View() const { return static_cast<TGridView*>(Widget()); }

THandle TBasStringGrid::ColumnHandle(int col) const {
  return col >= 0 && col < FColumnObjects.size() ? FColumnObjects[col]->Handle() : 0;
}

void TBasStringGrid::SetOption(TOption o, bool on) {
  FOptions = on ? (FOptions | o) : (FOptions & ~o);
  ApplyOptions();
}

void TBasStringGrid::ApplyOptions() {
  TGridView* v = View();
  if (!v) return;
  v->horizontalHeader()->setVisible(Option(ShowHeader));
  v->setEditTriggers(Option(Editing) ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                     : QAbstractItemView::NoEditTriggers);
  v->setAlternatingRowColors(Option(AltColors));
  // Fixed only stops the user from dragging; resizeSection in ApplyColumn works in either mode.
  v->horizontalHeader()->setSectionResizeMode(Option(ColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
  const auto behavior = Option(RowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems;
  // The rest rebuilds the highlight and is needed only when the selection behavior has really
  // changed; switching any other option leaves the highlight alone.
  if (v->selectionBehavior() == behavior) return;
  v->setSelectionBehavior(behavior);
  // The highlight follows at once: the current cell's whole row, or the cell alone.
  const QModelIndex current = v->currentIndex();
  if (current.isValid())
    v->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect |
                                             (Option(RowSelect) ? QItemSelectionModel::Rows
                                                                : QItemSelectionModel::NoUpdate));
}

void TBasStringGrid::SetRowHeight(float h) {
  // Written as a negated comparison so that NaN, for which every comparison is false, is turned
  // away together with zero and negative heights.
  if (!(h > 0) || !std::isfinite(h)) return;  // the platform keeps its height
  FRowHeight = h;
  ApplyRowHeight();
}

void TBasStringGrid::ApplyRowHeight() {
  TGridView* v = View();
  if (!v) return;
  // The view places rows in int pixels: all rows together stay well within
  // that range, however many rows and however high each was set.
  constexpr qint64 kMostPixels = qint64(1) << 30;
  // The limit is shared among all rows: at 10,000,000 rows each may take 1073741824 / 10000000 =
  // 107 pixels, so a height of 200 is shown as 107, while at 1,000 rows it stays 200. Counting at
  // least one row avoids a division by zero. FRowHeight keeps the height asked for, so it returns
  // when rows are removed.
  const qint64 rows = std::max(FModel.RowCount(), 1);
  const int shown = int(std::clamp<qint64>(GridPixels(FRowHeight), 1, std::max<qint64>(1, kMostPixels / rows)));
  // Qt resizes every section when the default size changes.
  if (shown != v->verticalHeader()->defaultSectionSize()) v->verticalHeader()->setDefaultSectionSize(shown);
}

// An invalid index has column and row -1, so both functions answer -1 when no cell is current.
int TBasStringGrid::Col() const { return View() ? View()->currentIndex().column() : -1; }
int TBasStringGrid::Row() const { return View() ? View()->currentIndex().row() : -1; }

void TBasStringGrid::SelectCell(int col, int row) {
  // A cell outside the grid is ignored. The call ends in TGridSelection::setCurrentIndex, so the
  // select-cell function can refuse a cell picked by the program just as one picked by the user.
  if (FModel.ValidCell(col, row)) View()->setCurrentIndex(View()->model()->index(row, col));
}

void TBasStringGrid::SetCol(int col) {
  if (col == Col() || !FModel.ValidCol(col)) return;
  // With no current cell the row is -1 and the first row is taken instead. In a grid without rows
  // SelectCell then finds no valid cell and does nothing.
  SelectCell(col, Row() >= 0 ? Row() : 0);
}

void TBasStringGrid::SetRow(int row) {
  if (row == Row() || !FModel.ValidRow(row)) return;
  SelectCell(Col() >= 0 ? Col() : 0, row);
  ScrollTo(row);
}

bool TBasStringGrid::ScrollToRow(int row) {
  // Unlike SetRow, this scrolls even when the row is already current, for instance after the user
  // has scrolled away from it. True means that the row exists; a selection refused by the
  // program's function does not stop the scrolling.
  if (!FModel.ValidRow(row)) return false;
  if (row != Row()) SelectCell(Col() >= 0 ? Col() : 0, row);
  ScrollTo(row);
  return true;
}

void TBasStringGrid::ScrollTo(int row) {
  TGridView* v = View();
  // Scrolls toward the current column, so that the view does not jump sideways to the first one. A
  // grid with rows but no columns has no cell to scroll to, which the check of column 0 catches.
  if (v && FModel.ValidCell(0, row)) v->scrollTo(v->model()->index(row, std::max(Col(), 0)));
}

// ---- clipboard ----

bool TBasStringGrid::CopyToClipboard() {
  QClipboard* cb = Clipboard();
  if (!cb) return false;
  cb->setText(FModel.ClipboardText());
  return true;
}

// With no current cell both indices are -1, which the cell check refuses, so the copy reports a
// failure and leaves the clipboard as it was.
bool TBasStringGrid::CopySelectionToClipboard() { return CopyCellToClipboard(Col(), Row()); }

bool TBasStringGrid::CopyCellToClipboard(int col, int row) {
  QClipboard* cb = Clipboard();
  if (!cb || !FModel.ValidCell(col, row)) return false;
  cb->setText(FModel.Cell(col, row));
  return true;
}

namespace {

// The clipboard's text, when it holds one within the cap.
bool ClipboardText(QString& text, qint64 cap) {
  QClipboard* cb = Clipboard();
  const QMimeData* data = cb ? cb->mimeData() : nullptr;
  if (!data || !data->hasText()) return false;
  text = data->text();
  // A text above the cap is refused whole, not cut. It has already been stored in the caller's
  // variable by then, so the variable may be used only after true.
  return text.size() <= cap;
}

}  // namespace

bool TBasStringGrid::PasteFromClipboard() {
  QString text;
  if (!ClipboardText(text, FModel.TextCap)) return false;
  FModel.Paste(text, Row());
  return true;
}

bool TBasStringGrid::PasteToCellFromClipboard(int col, int row) {
  QString text;
  if (!FModel.ValidCell(col, row) || !ClipboardText(text, FModel.TextCap)) return false;
  // A single cell takes the first line only. The two cuts together keep what stands before the
  // earliest break of either kind: "a\r\nb" gives "a", and "a\nb\rc" is cut first to "a\nb" and
  // then to "a".
  qsizetype cut = text.indexOf(QLatin1Char('\r'));
  if (cut >= 0) text.truncate(cut);
  cut = text.indexOf(QLatin1Char('\n'));
  if (cut >= 0) text.truncate(cut);
  FModel.SetCell(col, row, text);
  return true;
}

// ---- CSV files ----

QString TBasStringGrid::ExportToCsv(const QString& fileName, QChar delimiter, bool headers) {
  // The result is the error message, empty on success. The whole output is built in memory before
  // the file is touched, so a text that passes the cap leaves an existing file as it was.
  const QString prefix = QStringLiteral("ExportToCSV: ");
  if (PathHasNul(fileName)) return prefix + QStringLiteral("Invalid characters in path");
  const QString path = NativePath(fileName);
  QByteArray bytes("\xEF\xBB\xBF");
  try {
    const QString text = FModel.ToCsv(delimiter, headers);
    // Each line is converted by itself and ended with CR LF, so the line ends in the file do not
    // depend on the ones ToCsv uses.
    ForEachGridLine(text, [&bytes](QStringView line) {
      bytes += line.toUtf8();
      bytes += "\r\n";
    });
  } catch (const std::exception& e) {
    return prefix + ExceptionMessage(e);
  }
  if (const int err = SaveWholeFile(path, bytes)) return prefix + FileCreateErrorText(path, err);
  return {};
}

QString TBasStringGrid::ImportFromCsv(const QString& fileName, QChar delimiter, bool headers) {
  const QString prefix = QStringLiteral("ImportFromCSV: ");
  const QString path = NativePath(fileName);
  if (PathHasNul(fileName) || !IsRegularFile(path)) return prefix + QStringLiteral("File not found");
  QByteArray bytes;
  // A UTF-8 file holds at least one byte per UTF-16 code unit.
  if (const int err = ReadWholeFile(path, bytes, FModel.TextCap + 3)) return prefix + FileOpenErrorText(path, err);
  QByteArrayView data(bytes);
  // This mark is what ExportToCsv writes at the start of a file, and the three bytes allowed above
  // the text cap when reading make room for it.
  if (data.startsWith("\xEF\xBB\xBF")) data = data.sliced(3);
  try {
    FModel.FromCsv(QString::fromUtf8(data), delimiter, headers);
  } catch (const std::exception& e) {
    return prefix + ExceptionMessage(e);
  }
  return {};
}

// ---- events ----

bool TBasStringGrid::MaySelect(int col, int row) {
  // With no function set, every cell may be picked. This has to be decided before firing, because
  // an event that runs nothing counts as a refusal below.
  if (EventName(kSelectCell).isEmpty()) return true;
  TInputInfo in;
  in.Values = {TAsmData::Number(col), TAsmData::Number(row)};
  const TFireResult r = Fire(kSelectCell, in);
  // A call that did not happen (no function, no engine, another event
  // running) refuses; NaN is not 0.
  return r.Ran && r.Alive && r.Value.n != 0;
}

void TBasStringGrid::UserEdited(int col, int row, const QString& text) {
  // The row or column may have been removed while the editor was open, so the index is checked
  // again when the text arrives.
  if (!FModel.ValidCell(col, row)) return;
  try {
    FModel.SetCell(col, row, text);
  } catch (const EBasicError&) {
    return;  // a grid at its cap of filled cells keeps the cell as it was
  }
  // Remembered for EditingDone, which runs after the editor has closed, when the current cell may
  // already be another one. An edit that was refused does not get here, so no event follows it.
  FDoneCol = col;
  FDoneRow = row;
}

void TBasStringGrid::EditingDone() {
  // Both are reset before the event fires, so one edit gives one event: a further call without a
  // new edit finds -1 and does nothing, even if it comes from within the program's function.
  const int col = std::exchange(FDoneCol, -1), row = std::exchange(FDoneRow, -1);
  if (col >= 0) FireCell(kEditingDone, col, row);
}

void TBasStringGrid::FireCell(int eventIndex, int col, int row) {
  TInputInfo in;
  in.Values = {TAsmData::Number(col), TAsmData::Number(row)};
  Fire(eventIndex, in);
}

void TBasStringGrid::UserResizedColumn(int col, int width) {
  // Ignores the resizing done by ApplyColumn itself and sizes that match the model once rounded. A
  // width of 80.4 is shown as 80 pixels; without the comparison a report of 80 would overwrite it
  // and lose the fraction.
  if (FApplying || !FModel.ValidCol(col) || GridPixels(FModel.Column(col).Width) == width) return;
  FModel.SetWidth(col, float(width));
}

// ---- the widget follows the model ----

void TBasStringGrid::ApplyColumn(int col) {
  TGridView* v = View();
  if (!v || !FModel.ValidCol(col)) return;
  const TGridColumn& c = FModel.Column(col);
  // Resizing and hiding make the header report new sizes, and a hidden section reports 0. Without
  // the flag UserResizedColumn would write that 0 into the model, and the width would be lost when
  // the column is shown again. Restoring the former value keeps nested calls covered.
  const bool was = std::exchange(FApplying, true);
  v->Items()->HeaderChanged(col);
  v->horizontalHeader()->resizeSection(col, GridPixels(c.Width));
  v->setColumnHidden(col, !c.Visible);
  FApplying = was;
  v->viewport()->update();
}

void TBasStringGrid::ColumnInserted(int col) {
  // The model already holds the column at this point. The handle object goes in at the same index,
  // which keeps FColumnObjects parallel to the model's columns. The section must exist in the view
  // before ApplyColumn can size or hide it, so that call comes last.
  FColumnObjects.insert(col, RegisterHandle(new TGridColumnObject(FModel.Column(col).Type), kGridColumnKind));
  if (TGridView* v = View()) v->Items()->InsertColumn(col);
  ApplyColumn(col);
}

void TBasStringGrid::ColumnRemoved(int col) {
  // Taking the object out moves the later ones down by one, as the model's columns have moved;
  // each remaining column keeps its handle although its index changes.
  delete FColumnObjects.takeAt(col);
  if (TGridView* v = View()) v->Items()->RemoveColumn(col);
}

void TBasStringGrid::ColumnChanged(int col) { ApplyColumn(col); }

void TBasStringGrid::RowsInserted(int at, int count) {
  if (TGridView* v = View()) v->Items()->InsertRows(at, count);
  // The pixel limit for one row depends on the number of rows, so it is worked out again after
  // every insertion and removal.
  ApplyRowHeight();
}

void TBasStringGrid::RowsRemoved(int at, int count) {
  if (TGridView* v = View()) v->Items()->RemoveRows(at, count);
  ApplyRowHeight();
}

void TBasStringGrid::CellsChanged() {
  // One repaint is enough however many cells have changed, as the delegate reads the visible texts
  // anew each time. No data-changed signal is sent.
  if (TGridView* v = View()) v->viewport()->update();
}

// ------------------------------------------------------------ registration

namespace {

// The code of a grid that would grow past a cap: the code of the file
// error, which importing a file too large for the grid records too.
constexpr int kTooLarge = 8;

// A failure recorded without the built-in's name before its text.
void Refuse(TGuiCall& c, int code, const QString& text) {
  c.Failed = true;
  c.Fam.SetError(code, text);
}

const QString kIndexText = QStringLiteral("Index out of range");

// A model change that may pass a cap of the grid: the message names it.
template <class F>
bool WithinCap(TGuiCall& c, F change) {
  // Only the program's own error type counts as a passed cap; any other exception goes on to the
  // caller.
  try {
    change();
    return true;
  } catch (const EBasicError& e) {
    c.Fail(kTooLarge, e.Message());
    return false;
  }
}

bool ColArg(G& g, TGuiCall& c, std::size_t i, int& col) {
  // The index is stored even when it is refused, so callers may use it only after true. Arguments
  // are counted from 1 after the grid's own handle.
  col = c.Int(i);
  if (g.Model().ValidCol(col)) return true;
  Refuse(c, 5, kIndexText);
  return false;
}

bool RowArg(G& g, TGuiCall& c, std::size_t i, int& row) {
  row = c.Int(i);
  if (g.Model().ValidRow(row)) return true;
  Refuse(c, 5, kIndexText);
  return false;
}

bool CellArgs(G& g, TGuiCall& c, int& col, int& row) {
  col = c.Int(1);
  row = c.Int(2);
  if (g.Model().ValidCell(col, row)) return true;
  Refuse(c, 5, kIndexText);
  return false;
}

// The delimiter argument: its first character, a comma for the empty text.
QChar Delimiter(const QString& text) { return text.isEmpty() ? QLatin1Char(',') : text[0]; }

// A property of a column, by index: "<name>@#n" ("$@#n") and "<name>#@#n" + letter.
template <class V>
struct TColumnProp {
  // The pair of functions behind one property. Neither checks the index; the registered lambdas do
  // that before calling them.
  V (*Get)(const TGridColumn&);
  void (*Set)(TGridModel&, int, V);
};

template <class V>
void ColumnGetter(TGuiRegistrar& r, const QString& name, V (*get)(const TGridColumn&)) {
  // The type of the value picks the signature: the header, a text, is read by "_columnheader$@#n",
  // and the width, a number, by "_columnwidth@#n". An index outside the grid gives an empty result
  // with the error recorded.
  const bool text = std::is_same_v<V, QString>;
  r.Act<G>(name + (text ? QStringLiteral("$@#n") : QStringLiteral("@#n")), [get](G& g, TGuiCall& c) {
    int col = 0;
    return ColArg(g, c, 1, col) ? GuiResult(get(g.Model().Column(col))) : TAsmData();
  });
}

template <class V>
void ColumnProp(TGuiRegistrar& r, const QString& name, TColumnProp<V> p) {
  ColumnGetter(r, name, p.Get);
  r.Set<G>(name + QStringLiteral("#@#n") + QLatin1Char(SetterLetter<V>()), [set = p.Set](G& g, TGuiCall& c) {
    int col = 0;
    // The column index takes argument 1, so the new value is argument 2.
    if (ColArg(g, c, 1, col)) set(g.Model(), col, GuiArg<V>(c, 2));
  });
}

const TColumnProp<QString> kHeader{[](const TGridColumn& c) { return c.Header; },
                                   [](TGridModel& m, int i, QString v) { m.SetHeader(i, v); }};
const TColumnProp<float> kWidth{[](const TGridColumn& c) { return c.Width; },
                                [](TGridModel& m, int i, float v) { m.SetWidth(i, v); }};
const TColumnProp<bool> kVisible{[](const TGridColumn& c) { return c.Visible; },
                                 [](TGridModel& m, int i, bool v) { m.SetVisible(i, v); }};
const TColumnProp<bool> kReadOnly{[](const TGridColumn& c) { return c.ReadOnly; },
                                  [](TGridModel& m, int i, bool v) { m.SetReadOnly(i, v); }};

// A cell read and written through a conversion: "<name>@#nn" ("$@#nn") and
// "<name>#@#nn" + letter.
template <class V>
struct TCellProp {
  // Cells hold text only, so a typed cell property is a pair of conversions: Get reads the stored
  // text and Put makes the text to store.
  V (*Get)(const QString&);
  QString (*Put)(V);
};

template <class V>
void CellProp(TGuiRegistrar& r, const QString& name, TCellProp<V> p) {
  const bool text = std::is_same_v<V, QString>;
  r.Act<G>(name + (text ? QStringLiteral("$@#nn") : QStringLiteral("@#nn")), [get = p.Get](G& g, TGuiCall& c) {
    int col = 0, row = 0;
    return CellArgs(g, c, col, row) ? GuiResult(get(g.Model().Cell(col, row))) : TAsmData();
  });
  r.Set<G>(name + QStringLiteral("#@#nn") + QLatin1Char(SetterLetter<V>()), [put = p.Put](G& g, TGuiCall& c) {
    int col = 0, row = 0;
    // The value follows column and row as argument 3. Writing a cell can pass the grid's cap of
    // filled cells, which is why this setter is guarded while the column properties are not.
    if (CellArgs(g, c, col, row)) WithinCap(c, [&] { g.Model().SetCell(col, row, put(GuiArg<V>(c, 3))); });
  });
}

const TCellProp<QString> kCellText{[](const QString& t) { return t; }, [](QString v) { return v; }};
// Reading accepts the three forms of CheckText, but writing always stores "True" or "False", the
// same texts a click on a check cell leaves.
const TCellProp<bool> kCellCheck{[](const QString& t) { return CheckText(t); },
                                 [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }};
const TCellProp<double> kCellNum{[](const QString& t) { return CellNumber(t); },
                                 [](double v) { return NumberCellText(v); }};
// Only writing limits the value: setting 150 stores 100, while a cell given the text "150" in
// another way is read back as 150 and merely drawn as a full bar.
const TCellProp<double> kCellProgress{[](const QString& t) { return CellNumber(t); },
                                      [](double v) { return NumberCellText(gui::Clamp(v, 0, 100)); }};

// One property for each option, made at compile time, so that every option shares this code and
// takes effect through SetOption.
template <G::TOption O>
const TGuiProp<G, bool> kOptionProp{[](G& g) { return g.Option(O); }, [](G& g, bool v) { g.SetOption(O, v); }};

const TGuiProp<G, float> kRowHeight{[](G& g) { return g.RowHeight(); }, [](G& g, float v) { g.SetRowHeight(v); }};

// A row operation on valid indices: "<name>@#n" or "@#nn", 1 after it.
void RowAct(TGuiRegistrar& r, const QString& suffix, void (TGridModel::*op)(int)) {
  r.Act<G>(suffix, [op](G& g, TGuiCall& c) {
    int row = 0;
    if (!RowArg(g, c, 1, row)) return TAsmData();
    (g.Model().*op)(row);
    return TAsmData::Number(1);
  });
}

void RowPairAct(TGuiRegistrar& r, const QString& suffix, void (TGridModel::*op)(int, int)) {
  r.Act<G>(suffix, [op](G& g, TGuiCall& c) {
    int a = 0, b = 0;
    // Stops at the first bad index, so a single error is recorded, and the operation runs only
    // when both rows exist.
    if (!RowArg(g, c, 1, a) || !RowArg(g, c, 2, b)) return TAsmData();
    return WithinCap(c, [&] { (g.Model().*op)(a, b); }) ? TAsmData::Number(1) : TAsmData();
  });
}

void SortAct(TGuiRegistrar& r, const QString& suffix, void (TGridModel::*sort)(int, bool)) {
  r.Act<G>(suffix, [sort](G& g, TGuiCall& c) {
    // Checked here rather than through ColArg, to record a message that names the column; the code
    // is 5 in both cases.
    const int col = c.Int(1);
    if (!g.Model().ValidCol(col)) {
      Refuse(c, 5, QStringLiteral("Column index out of range"));
      return TAsmData();
    }
    (g.Model().*sort)(col, c.Num(2) == 0);  // exactly 0 sorts ascending
    return TAsmData::Number(1);
  });
}

// A clipboard operation: 1, or code 9 with its message, followed by the cap
// the grid or the text would pass.
template <class F>
void ClipboardAct(TGuiRegistrar& r, const QString& suffix, const char* failure, F op) {
  const QString text = QString::fromLatin1(failure);
  r.Act<G>(suffix, [op, text](G& g, TGuiCall& c) {
    // A false result covers no clipboard, no text on it and a cell outside the grid alike, so a
    // wrong index in the cell functions is reported as code 9 and not as 5.
    try {
      if (op(g, c)) return TAsmData::Number(1);
      Refuse(c, 9, text);
    } catch (const EBasicError& e) {
      Refuse(c, 9, text + QStringLiteral(": ") + e.Message());
    }
    return TAsmData();
  });
}

// A popup column named by argument 1, or nullptr with the error recorded.
bool PopupArg(G& g, TGuiCall& c, int& col) {
  // The index is checked before the type, since the type can be read only from an existing column:
  // a bad index records 5, and a column of another type 7.
  if (!ColArg(g, c, 1, col)) return false;
  if (g.Model().Column(col).Type == TGridColumnType::Popup) return true;
  Refuse(c, 7, QStringLiteral("Not a Popup column"));
  return false;
}

TGuiObject* MakeGrid(TGuiObject* parent, float x, float y, float w, float h) {
  auto* g = new TBasStringGrid;
  g->SetParent(parent);
  g->SetBounds(x, y, w, h);
  return g;
}

void RegisterEvents(TGuiRegistrar& r) {
  for (const char* e : kBuiltinEvents) r.EventGetter(e);
  for (const char* e : kBuiltinEvents) r.EventSetter(e);
  r.ClearCallbacks();
}

}  // namespace

void RegisterStringGridLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, GridFamily(), {engine, console});
  // Handed to the functions for which 0 is an ordinary answer, such as column 0, row 0 or type 0,
  // so that -1 cannot be mistaken for one of them.
  const TAsmData none = TAsmData::Number(-1);
  r.ErrorBuiltins();
  r.Creator(QStringLiteral("#@#"), [](TGuiCall&, TGuiObject* p) { return MakeGrid(p, 0, 0, 300, 200); });
  r.Creator(QStringLiteral("#@#nnnn"), [](TGuiCall& c, TGuiObject* p) {
    return MakeGrid(p, c.Single(1), c.Single(2), c.Single(3), c.Single(4));
  });
  r.Free();

  // rows, columns and cells
  r.Get<G>(QStringLiteral("_rowcount@#"), [](G& g) { return g.Model().RowCount(); });
  r.Set<G>(QStringLiteral("_rowcount#@#n"), [](G& g, TGuiCall& c) {
    WithinCap(c, [&] { g.Model().SetRowCount(c.Int(1)); });
  });
  r.Get<G>(QStringLiteral("_colcount@#"), [](G& g) { return g.Model().ColCount(); });
  r.Act<G>(QStringLiteral("_addcolumn#@#$nn"), [](G& g, TGuiCall& c) {
    const int type = c.Int(2);
    // Checked before the cast, as the type later serves as an index into the table of class names.
    if (type < 0 || type >= kGridColumnTypeCount) {
      Refuse(c, 7, QStringLiteral("Invalid column type"));
      return TAsmData();
    }
    if (!RunRecorded(c, 3, [&] { g.Model().AddColumn(c.Text(1), TGridColumnType(type), c.Single(3)); }))
      return TAsmData();
    // The new column is the last one, and its handle exists already: adding it has notified the
    // grid, and ColumnInserted made the handle object.
    return TAsmData::Handle(g.ColumnHandle(g.Model().ColCount() - 1));
  });
  r.Act<G>(QStringLiteral("_deletecolumn@#n"), [](G& g, TGuiCall& c) {
    int col = 0;
    if (!ColArg(g, c, 1, col)) return TAsmData();
    g.Model().DeleteColumn(col);
    return TAsmData::Number(1);
  });
  r.Act<G>(QStringLiteral("_clearcolumns@#"), [](G& g, TGuiCall&) {
    g.Model().ClearColumns();
    return TAsmData::Number(1);
  });
  r.Act<G>(QStringLiteral("_column#@#n"), [](G& g, TGuiCall& c) {
    int col = 0;
    return ColArg(g, c, 1, col) ? TAsmData::Handle(g.ColumnHandle(col)) : TAsmData();
  });
  ColumnProp(r, QStringLiteral("_columnheader"), kHeader);
  ColumnProp(r, QStringLiteral("_columnwidth"), kWidth);
  ColumnProp(r, QStringLiteral("_columnvisible"), kVisible);
  ColumnProp(r, QStringLiteral("_columnreadonly"), kReadOnly);
  r.ActOr<G>(QStringLiteral("_columntype@#n"), none, [](G& g, TGuiCall& c) {
    int col = 0;
    return ColArg(g, c, 1, col) ? TAsmData::Number(int(g.Model().Column(col).Type)) : TAsmData();
  });
  CellProp(r, QStringLiteral("_cell"), kCellText);
  CellProp(r, QStringLiteral("_cellcheck"), kCellCheck);
  CellProp(r, QStringLiteral("_cellnum"), kCellNum);
  CellProp(r, QStringLiteral("_cellprogress"), kCellProgress);
  r.Prop(QStringLiteral("_rowheight"), kRowHeight);

  // row operations and sorting
  r.Act<G>(QStringLiteral("_insertrow@#n"), [](G& g, TGuiCall& c) {
    // The position is not put through RowArg, which accepts existing rows only and so would refuse
    // every position in an empty grid.
    return WithinCap(c, [&] { g.Model().InsertRow(c.Int(1)); }) ? TAsmData::Number(1) : TAsmData();
  });
  RowAct(r, QStringLiteral("_deleterow@#n"), &TGridModel::DeleteRow);
  RowPairAct(r, QStringLiteral("_moverow@#nn"), &TGridModel::MoveRow);
  RowPairAct(r, QStringLiteral("_swaprows@#nn"), &TGridModel::SwapRows);
  RowAct(r, QStringLiteral("_clearrow@#n"), &TGridModel::ClearRow);
  RowPairAct(r, QStringLiteral("_copyrow@#nn"), &TGridModel::CopyRow);
  SortAct(r, QStringLiteral("_sort@#nn"), &TGridModel::SortByColumn);
  SortAct(r, QStringLiteral("_sortnum@#nn"), &TGridModel::SortByColumnNumeric);
  r.Act<G>(QStringLiteral("_columnalign@#n"), [](G& g, TGuiCall& c) {
    int col = 0;
    return ColArg(g, c, 1, col) ? TAsmData::Number(int(g.Model().Column(col).Align)) : TAsmData();
  });
  r.Set<G>(QStringLiteral("_columnalign#@#nn"), [](G& g, TGuiCall& c) {
    int col = 0;
    if (!ColArg(g, c, 1, col)) return;
    const int a = c.Int(2);
    // Any number other than 1 and 2 centres the column, so 0 and 7 have the same effect.
    g.Model().SetAlign(col, a == 1 ? TCellAlign::Leading : a == 2 ? TCellAlign::Trailing : TCellAlign::Center);
  });

  // clipboard
  ClipboardAct(r, QStringLiteral("_copy@#"), "Failed to copy to clipboard",
               [](G& g, TGuiCall&) { return g.CopyToClipboard(); });
  ClipboardAct(r, QStringLiteral("_copysel@#"), "Failed to copy selection",
               [](G& g, TGuiCall&) { return g.CopySelectionToClipboard(); });
  ClipboardAct(r, QStringLiteral("_paste@#"), "Failed to paste from clipboard",
               [](G& g, TGuiCall&) { return g.PasteFromClipboard(); });
  ClipboardAct(r, QStringLiteral("_copycell@#nn"), "Failed to copy cell",
               [](G& g, TGuiCall& c) { return g.CopyCellToClipboard(c.Int(1), c.Int(2)); });
  ClipboardAct(r, QStringLiteral("_pastecell@#nn"), "Failed to paste to cell",
               [](G& g, TGuiCall& c) { return g.PasteToCellFromClipboard(c.Int(1), c.Int(2)); });

  // CSV
  r.Act<G>(QStringLiteral("_exportcsv@#$$n"), [](G& g, TGuiCall& c) {
    const QString failure = g.ExportToCsv(c.Text(1), Delimiter(c.Text(2)), c.Flag(3));
    if (failure.isEmpty()) return TAsmData::Number(1);
    Refuse(c, 8, failure);
    return TAsmData();
  });
  r.Act<G>(QStringLiteral("_importcsv@#$$n"), [](G& g, TGuiCall& c) {
    // The file name is copied out of the call first, because the import changes the grid and may
    // run its events before the name is last used.
    const QString failure = g.ImportFromCsv(QString(c.Text(1)), Delimiter(c.Text(2)), c.Flag(3));
    if (failure.isEmpty()) return TAsmData::Number(1);
    Refuse(c, 8, failure);
    return TAsmData();
  });
  r.Act<G>(QStringLiteral("_tocsv$@#$n"), [](G& g, TGuiCall& c) {
    try {
      return TAsmData::Text(g.Model().ToCsv(Delimiter(c.Text(1)), c.Flag(2)));
    } catch (const EBasicError& e) {
      Refuse(c, 10, e.Message());  // past the text cap
      return TAsmData();
    }
  });
  r.Act<G>(QStringLiteral("_fromcsv@#$$n"), [](G& g, TGuiCall& c) {
    const QString data = c.Text(1);  // kept while events of the grid run
    // Past a cap nothing is changed.
    return WithinCap(c, [&] { g.Model().FromCsv(data, Delimiter(c.Text(2)), c.Flag(3)); }) ? TAsmData::Number(1)
                                                                                         : TAsmData();
  });

  // selection, scrolling and options
  r.ActOr<G>(QStringLiteral("_col@#"), none, [](G& g, TGuiCall&) { return TAsmData::Number(g.Col()); });
  // The setters for column, row and cell ignore an index outside the grid and record no error,
  // unlike the functions that go through ColArg, RowArg or CellArgs.
  r.Set<G>(QStringLiteral("_col#@#n"), [](G& g, TGuiCall& c) { g.SetCol(c.Int(1)); });
  r.ActOr<G>(QStringLiteral("_row@#"), none, [](G& g, TGuiCall&) { return TAsmData::Number(g.Row()); });
  r.Set<G>(QStringLiteral("_row#@#n"), [](G& g, TGuiCall& c) { g.SetRow(c.Int(1)); });
  r.Set<G>(QStringLiteral("_selectcell#@#nn"), [](G& g, TGuiCall& c) { g.SelectCell(c.Int(1), c.Int(2)); });
  r.Prop(QStringLiteral("_showhdr"), kOptionProp<G::ShowHeader>);
  r.Prop(QStringLiteral("_editing"), kOptionProp<G::Editing>);
  r.Prop(QStringLiteral("_altcolors"), kOptionProp<G::AltColors>);
  r.Prop(QStringLiteral("_colresize"), kOptionProp<G::ColumnResize>);
  r.Prop(QStringLiteral("_rowselect"), kOptionProp<G::RowSelect>);

  // popup columns
  r.ActOr<G>(QStringLiteral("_popupadd@#n$"), none, [](G& g, TGuiCall& c) {
    int col = 0;
    return PopupArg(g, c, col) ? TAsmData::Number(g.Model().AddItem(col, c.Text(2))) : TAsmData();
  });
  r.Act<G>(QStringLiteral("_popupclear@#n"), [](G& g, TGuiCall& c) {
    int col = 0;
    if (!PopupArg(g, c, col)) return TAsmData();
    g.Model().ClearItems(col);
    return TAsmData::Number(1);
  });
  r.Act<G>(QStringLiteral("_popupcount@#n"), [](G& g, TGuiCall& c) {
    int col = 0;
    return PopupArg(g, c, col) ? TAsmData::Number(g.Model().Column(col).Items.size()) : TAsmData();
  });

  // the control
  gui::PositionProps(r);
  gui::Bounds(r, QStringLiteral("_bounds#@#nnnn"), true);
  gui::AlignProp(r, QStringLiteral("_align"));
  r.Prop(QStringLiteral("_visible"), gui::Visible);
  r.Prop(QStringLiteral("_enabled"), gui::Enabled);
  r.Prop(QStringLiteral("_opacity"), gui::Opacity);
  r.Act<G>(QStringLiteral("_focus@#"), [](G& g, TGuiCall&) {
    // Answers 1 whether or not the widget could take the focus. Receiving it does not make a cell
    // current; the view holds that back in focusInEvent.
    if (QWidget* w = g.Widget()) w->setFocus(Qt::OtherFocusReason);
    return TAsmData::Number(1);
  });
  gui::IsFocused(r);
  r.Prop(QStringLiteral("_tag"), gui::Tag);
  gui::ParentGet(r);
  gui::ParentSet(r);
  r.Act<G>(QStringLiteral("_clearrows@#"), [](G& g, TGuiCall&) {
    // Removes the rows but keeps the columns with their settings. Shrinking cannot pass a cap, so
    // no guard is needed.
    g.Model().SetRowCount(0);
    return TAsmData::Number(1);
  });
  r.Act<G>(QStringLiteral("_scrolltorow@#n"), [](G& g, TGuiCall& c) {
    // A row that does not exist is answered with 0 alone, with no error recorded.
    return TAsmData::Number(g.ScrollToRow(c.Int(1)) ? 1 : 0);
  });
  RegisterEvents(r);
}
