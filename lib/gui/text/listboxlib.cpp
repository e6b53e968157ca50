#include "lib/gui/text/listboxlib.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "lib/gui/frame/controlrows.h"
#include "lib/gui/frame/showntext.h"

const THandleKind kListBoxKind{"listbox", &kControlKind};
const THandleKind kListBoxItemKind{"listboxitem", &kListItemKind};

namespace {

TGuiFamily& ListBoxFamily() {
  static TGuiFamily f("listbox", kListBoxKind);
  static bool ready = [] {
    itemlist::SetFamilyRules(f, "Invalid listbox", "ListBox");
    f.Events = itemlist::Events("kC", "bxy", "xy");
    f.Events.insert(1, {"itemclick", TEventId::Other, "h"});
    return true;
  }();
  (void)ready;
  return f;
}

// The entries are objects of their own kind; they raise no events, and
// their failures are recorded in the list box unit's error state.
TGuiFamily& ItemFamily() {
  static TGuiFamily f("listboxitem", kListBoxItemKind);
  return f;
}

const int kChange = 0, kItemClick = 1;

// An entry's display role holds the part of its text the list draws; a
// longer text is kept whole in this role.
constexpr int kWholeTextRole = Qt::UserRole;

QString EntryText(const QListWidgetItem* entry) {
  const QVariant whole = entry->data(kWholeTextRole);
  return whole.isValid() ? whole.toString() : entry->text();
}

void SetEntryText(QListWidgetItem* entry, const QString& text) {
  const QString shown = ShownText(text);
  // Most entries are drawn whole and never get the role.
  if (shown.size() != text.size() || entry->data(kWholeTextRole).isValid())
    entry->setData(kWholeTextRole, shown.size() != text.size() ? QVariant(text) : QVariant());
  entry->setText(shown);
}

// Font sizes Qt draws: whole pixels, at least one, at most a thousand.
int PixelSizeOf(float size) {
  if (!std::isfinite(size) || size < 1) return 1;
  return int(std::lround(std::min(size, 1000.0f)));
}

}  // namespace

// ------------------------------------------------------------ TBasListBoxItem

TListEntryFont TListEntryFont::New() {
  TListEntryFont f;
  f.Family = QApplication::font().family();
  return f;
}

TBasListBoxItem::TBasListBoxItem(TBasListBox* owner, QListWidgetItem* item)
    : TGuiControl(ItemFamily()), FOwner(owner), FItem(item), FFont(TListEntryFont::New()) {}

TBasListBoxItem::~TBasListBoxItem() {
  // Freed by anything but its list box: the entry goes too.
  if (FOwner) FOwner->Detach(this);
}

// Objects put into an entry live inside its list box: moving the list box
// into one of them is a circle.
TGuiObject* TBasListBoxItem::Holder() const { return FOwner; }

QString TBasListBoxItem::Text() const { return FItem ? EntryText(FItem) : QString(); }

void TBasListBoxItem::SetText(const QString& text) {
  if (FItem) SetEntryText(FItem, text);
}

bool TBasListBoxItem::IsSelected() const { return FItem && FItem->isSelected(); }

void TBasListBoxItem::SetSelected(bool v) {
  if (FOwner) FOwner->SetSelected(Index(), v);
}

int TBasListBoxItem::Index() const { return FOwner ? FOwner->IndexOf(this) : -1; }

void TBasListBoxItem::SetFontFamily(const QString& family) {
  FFont.Family = family;
  FFont.OwnAspects |= TListEntryFont::FamilyAspect;
  ApplyFont();
}

void TBasListBoxItem::SetFontSize(float size) {
  FFont.Size = size;
  FFont.OwnAspects |= TListEntryFont::SizeAspect;
  ApplyFont();
}

void TBasListBoxItem::SetFontColor(TAlphaColor color) {
  FFont.Color = color;
  FFont.OwnAspects |= TListEntryFont::ColorAspect;
  ApplyFont();
}

void TBasListBoxItem::SetStyle(TStyle s, bool on) {
  FFont.Styles = on ? (FFont.Styles | s) : (FFont.Styles & ~s);
  FFont.OwnAspects |= TListEntryFont::StyleAspect;
  ApplyFont();
}

void TBasListBoxItem::ApplyFont() {
  using F = TListEntryFont;
  if (!FItem || !FOwner) return;
  const std::uint8_t own = FFont.OwnAspects;
  if (own & (F::FamilyAspect | F::SizeAspect | F::StyleAspect)) {
    QFont f = FOwner->List()->font();
    if (own & F::FamilyAspect) f.setFamily(FFont.Family);
    if (own & F::SizeAspect) f.setPixelSize(PixelSizeOf(FFont.Size));
    if (own & F::StyleAspect) {
      f.setBold(FFont.HasStyle(F::Bold));
      f.setItalic(FFont.HasStyle(F::Italic));
      f.setUnderline(FFont.HasStyle(F::Underline));
      f.setStrikeOut(FFont.HasStyle(F::StrikeOut));
    }
    FItem->setFont(f);
  }
  // A disabled list shows the style's faded text, whatever the entry's colour.
  if (own & F::ColorAspect) {
    if (FOwner->List()->isEnabled())
      FItem->setForeground(QColor::fromRgba(FFont.Color));
    else
      FItem->setData(Qt::ForegroundRole, QVariant());
  }
}

// ------------------------------------------------------------------ the widget

namespace {

// Qt fills a viewport's auto-filled background black under a graphics
// effect (the list box's opacity), so the list fills it while it paints.
class TListWidget : public QListWidget {
public:
  TListWidget() { viewport()->setAutoFillBackground(false); }

protected:
  // Enabled or disabled, by itself or with a container: the entries' own
  // colours come or go.
  void changeEvent(QEvent* e) override {
    QListWidget::changeEvent(e);
    if (e->type() != QEvent::EnabledChange) return;
    if (auto* self = dynamic_cast<TBasListBox*>(TGuiObject::OfWidget(this))) self->ApplyItemFonts();
  }
  void paintEvent(QPaintEvent* e) override {
    {
      QPainter p(viewport());
      p.fillRect(e->rect(), palette().brush(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base));
    }
    QListWidget::paintEvent(e);
  }
};

}  // namespace

// ---------------------------------------------------------------- TBasListBox

template <class F>
void TBasListBox::Quietly(F op) {
  struct TQuiet {
    int& depth;
    explicit TQuiet(int& d) : depth(d) { ++depth; }
    ~TQuiet() { --depth; }
  } quiet(FQuiet);
  op();
}

TBasListBox::TBasListBox() : TItemListControl(ListBoxFamily()) {
  auto* list = new TListWidget;
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  SetWidget(list, false);
  AddInputWidget(list->viewport());  // a scroll area's mouse input arrives there
  KeepNoneCurrent();
  // The widget is the signals' context and the owner is looked up through
  // it, so nothing reaches a list box being freed.
  QObject::connect(list, &QListWidget::currentRowChanged, list, [list](int) {
    try {
      if (auto* self = dynamic_cast<TBasListBox*>(TGuiObject::OfWidget(list))) self->CurrentRowChanged();
    } catch (...) {
    }
  });
  QObject::connect(list, &QListWidget::itemClicked, list, [list](QListWidgetItem* item) {
    try {
      if (auto* self = dynamic_cast<TBasListBox*>(TGuiObject::OfWidget(list))) self->ItemClicked(item);
    } catch (...) {
    }
  });
  SetBounds(0, 0, 150, 200);
}

TBasListBox::~TBasListBox() {
  Silence();
  RemoveAll();
}

QListWidget* TBasListBox::List() const { return static_cast<QListWidget*>(Widget()); }

void TBasListBox::ApplyItemFonts() {
  for (TBasListBoxItem* item : FItems)
    if (item) item->ApplyFont();
}

void TBasListBox::KeepNoneCurrent() {
  if (QListWidget* list = List()) list->setCurrentIndex(QModelIndex());
}

QListWidgetItem* TBasListBox::Row(int index) const { return List()->item(index); }

QString TBasListBox::ItemText(int index) const { return EntryText(Row(index)); }

void TBasListBox::SetItemText(int index, const QString& text) { SetEntryText(Row(index), text); }

void TBasListBox::InsertItem(int index, const QString& text) {
  Quietly([&] {
    auto* entry = new QListWidgetItem;
    SetEntryText(entry, text);
    List()->insertItem(index, entry);
    FItems.insert(index, nullptr);
  });
}

TBasListBoxItem* TBasListBox::ItemAt(int index) {
  TBasListBoxItem*& item = FItems[index];
  if (!item) item = RegisterHandle(new TBasListBoxItem(this, Row(index)), kListBoxItemKind);
  return item;
}

void TBasListBox::Detach(TBasListBoxItem* item) {
  const int index = IndexOf(item);
  item->FItem = nullptr;
  item->FOwner = nullptr;
  if (index < 0) return;
  FItems.removeAt(index);
  // A list widget that Qt deleted first took its entries with it.
  if (List()) Quietly([&] { delete List()->takeItem(index); });
}

void TBasListBox::Remove(int index) {
  TBasListBoxItem* item = FItems.takeAt(index);
  // Taken by its row, the entry is not searched for.
  delete List()->takeItem(index);
  if (!item) return;
  item->FItem = nullptr;
  item->FOwner = nullptr;
  FreeGuiObject(item);
}

void TBasListBox::RemoveAll() {
  const QList<TBasListBoxItem*> items = std::exchange(FItems, {});
  for (TBasListBoxItem* item : items)
    if (item) {
      item->FItem = nullptr;
      item->FOwner = nullptr;
    }
  // A list widget that Qt deleted first took its entries with it.
  if (QListWidget* list = List()) Quietly([list] { list->clear(); });
  // The last made first: the object list is searched from its end.
  for (auto it = items.crbegin(); it != items.crend(); ++it)
    if (*it) FreeGuiObject(*it);
}

void TBasListBox::FreeDeferred() {
  // Qt may still be inside one of the list widget's signals: its rows are
  // left alone (the list box clears them when it goes).
  try {
    const QList<TBasListBoxItem*> items = FItems;
    FItems.fill(nullptr);
    for (TBasListBoxItem* item : items)
      if (item) {
        item->FItem = nullptr;
        item->FOwner = nullptr;
      }
    for (auto it = items.crbegin(); it != items.crend(); ++it)
      if (*it) FreeWithThis(*it);
  } catch (...) {
  }
  TItemListControl::FreeDeferred();
}

void TBasListBox::DeleteItem(int index) {
  Quietly([&] {
    const bool current = ItemIndex() == index;
    Remove(index);
    // Qt makes a neighbour current (and selects it when one entry at most
    // is selected); here, when the current entry goes, none is current.
    if (!current) return;
    if (!MultiSelect()) List()->clearSelection();
    List()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  });
}

void TBasListBox::ClearItems() {
  Quietly([this] {
    RemoveAll();
    List()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  });
}

int TBasListBox::ItemIndex() const { return List() ? List()->currentRow() : -1; }

void TBasListBox::SetItemIndex(int index) {
  // Qt raises its current-row signal, and with it the change event, only
  // when the current entry changes; an index it does not hold makes none
  // current.
  List()->setCurrentRow(index);
}

void TBasListBox::CurrentRowChanged() {
  if (FQuiet > 0 || Silenced()) return;
  Fire(kChange);
}

void TBasListBox::ItemClicked(QListWidgetItem* entry) {
  if (FQuiet > 0 || Silenced()) return;
  const int row = List()->row(entry);
  if (row < 0 || row >= FItems.size()) return;
  TInputInfo in;
  in.Values = {TAsmData::Handle(ItemAt(row)->Handle())};
  Fire(kItemClick, in);
}

bool TBasListBox::MultiSelect() const { return List()->selectionMode() != QAbstractItemView::SingleSelection; }

void TBasListBox::SetMultiSelect(bool on) {
  if (on == MultiSelect()) return;
  List()->setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  if (on) return;
  // One selected entry at most: the current one keeps its selection.
  const int current = ItemIndex();
  for (int i = 0; i < ItemCount(); ++i)
    if (i != current && IsSelected(i)) Row(i)->setSelected(false);
}

bool TBasListBox::IsSelected(int index) const { return Row(index)->isSelected(); }

void TBasListBox::SetSelected(int index, bool on) {
  if (index < 0 || index >= ItemCount()) return;
  if (on && !MultiSelect()) {
    List()->selectionModel()->select(List()->model()->index(index, 0), QItemSelectionModel::ClearAndSelect);
    return;
  }
  Row(index)->setSelected(on);
}

int TBasListBox::SelectedCount() const { return int(List()->selectionModel()->selectedRows().size()); }

void TBasListBox::SelectAll() { List()->selectAll(); }

void TBasListBox::ClearSelection() { List()->clearSelection(); }

void TBasListBox::EventHooked(int index, bool hooked) {
  TItemListControl::EventHooked(index, hooked);
  const TEventId id = Family().Events[index].Id;
  if (hooked && (id == TEventId::MouseMove || id == TEventId::MouseEnter)) List()->viewport()->setMouseTracking(true);
}

// ------------------------------------------------------------------ the rows

namespace {

using B = TBasListBox;
using I = TBasListBoxItem;

// A row on an entry given by its item handle: every failure, a bad handle
// included, records code 3 in the list box unit's state.
template <class F>
void ItemRow(TGuiRegistrar& r, const QString& suffix, bool setter, TAsmData failed, F body) {
  static const TCheckTexts texts{QStringLiteral(": Nil pointer"), QStringLiteral(": Invalid object"),
                                 QStringLiteral(": Invalid pointer"), 3, 3, 3};
  r.Raw(suffix, [setter, failed, body](TGuiCall& c) -> TAsmData {
    const TAsmData result = setter ? TAsmData::Handle(c.Handle(0)) : failed;
    auto* item = static_cast<I*>(c.Fam.CheckHandle(c.Handle(0), c.Name, &kListBoxItemKind, &texts));
    if (!item) return result;
    TEventScope keep(item);
    TAsmData value;
    if (!RunRecorded(c, 3, [&] { value = body(*item, c); }) || c.Failed) return result;
    return setter ? result : value;
  });
}

// The first entry's font for the getters (the empty text or 0 without
// entries), every entry's for the setters.
template <class V, class Get>
void FontGetter(TGuiRegistrar& r, const QString& suffix, Get get) {
  r.Act<B>(suffix, [get](B& b, TGuiCall&) {
    if (b.ItemCount() == 0) return GuiResult(V());
    // An entry without its object yet has a new entry's font.
    const I* first = b.ItemIfMade(0);
    return GuiResult(get(first ? first->Font() : TListEntryFont::New()));
  });
}

template <class Set>
void FontSetter(TGuiRegistrar& r, const QString& suffix, Set set) {
  r.Set<B>(suffix, [set](B& b, TGuiCall& c) {
    RunRecorded(c, 3, [&] {
      for (int i = 0; i < b.ItemCount(); ++i) set(*b.ItemAt(i), c);
    });
  });
}

using TFont = TListEntryFont;

template <TFont::TStyle S>
void StyleRows(TGuiRegistrar& r, const QString& name) {
  FontGetter<bool>(r, name + QStringLiteral("@#"), [](const TFont& f) { return f.HasStyle(S); });
  FontSetter(r, name + QStringLiteral("#@#n"), [](I& i, TGuiCall& c) { i.SetStyle(S, c.Flag(1)); });
}

void ItemRows(TGuiRegistrar& r) {
  ItemRow(r, QStringLiteral("item_text$@#"), false, TAsmData(),
          [](I& i, TGuiCall&) { return TAsmData::Text(i.Text()); });
  ItemRow(r, QStringLiteral("item_text#@#$"), true, TAsmData(), [](I& i, TGuiCall& c) {
    i.SetText(c.Text(1));
    return TAsmData();
  });
  ItemRow(r, QStringLiteral("item_index@#"), false, TAsmData::Number(-1),
          [](I& i, TGuiCall&) { return TAsmData::Number(i.Index()); });
  ItemRow(r, QStringLiteral("item_isselected@#"), false, TAsmData(),
          [](I& i, TGuiCall&) { return GuiResult(i.IsSelected()); });
  ItemRow(r, QStringLiteral("item_isselected#@#n"), true, TAsmData(), [](I& i, TGuiCall& c) {
    i.SetSelected(c.Flag(1));
    return TAsmData();
  });
}

void FontRows(TGuiRegistrar& r) {
  FontGetter<QString>(r, QStringLiteral("_fontcolor$@#"),
                      [](const TFont& f) { return TUtils::AlphaColorToStr(f.Color); });
  FontSetter(r, QStringLiteral("_fontcolor#@#$"),
             [](I& i, TGuiCall& c) { i.SetFontColor(TUtils::ColorToAlphaColor(c.Text(1))); });
  FontGetter<float>(r, QStringLiteral("_fontsize@#"), [](const TFont& f) { return f.Size; });
  FontSetter(r, QStringLiteral("_fontsize#@#n"), [](I& i, TGuiCall& c) { i.SetFontSize(c.Single(1)); });
  FontGetter<QString>(r, QStringLiteral("_fontfamily$@#"), [](const TFont& f) { return f.Family; });
  FontSetter(r, QStringLiteral("_fontfamily#@#$"), [](I& i, TGuiCall& c) { i.SetFontFamily(c.Text(1)); });
  StyleRows<TFont::Bold>(r, QStringLiteral("_bold"));
  StyleRows<TFont::Italic>(r, QStringLiteral("_italic"));
  StyleRows<TFont::Underline>(r, QStringLiteral("_underline"));
  StyleRows<TFont::StrikeOut>(r, QStringLiteral("_strikeout"));
}

void SelectionRows(TGuiRegistrar& r) {
  r.Get<B>(QStringLiteral("_multiselect@#"), [](B& b) { return b.MultiSelect(); });
  r.Set<B>(QStringLiteral("_multiselect#@#n"), [](B& b, TGuiCall& c) { b.SetMultiSelect(c.Flag(1)); });
  r.Act<B>(QStringLiteral("_isselected@#n"), [](B& b, TGuiCall& c) {
    const int i = c.Int(1);
    return GuiResult(i >= 0 && i < b.ItemCount() && b.IsSelected(i));
  });
  r.Set<B>(QStringLiteral("_selectitem#@#nn"), [](B& b, TGuiCall& c) { b.SetSelected(c.Int(1), c.Flag(2)); });
  r.Act<B>(QStringLiteral("_selectall@#"), [](B& b, TGuiCall&) {
    b.SelectAll();
    return TAsmData::Number(0);
  });
  r.Act<B>(QStringLiteral("_clearselection@#"), [](B& b, TGuiCall&) {
    b.ClearSelection();
    return TAsmData::Number(0);
  });
  r.Get<B>(QStringLiteral("_selcount@#"), [](B& b) { return b.SelectedCount(); });
}

}  // namespace

void RegisterListBoxLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, ListBoxFamily(), {engine, console});
  r.ErrorBuiltins();
  itemlist::Creators<B>(r, 150, 200);
  r.Free();
  itemlist::Add(r);
  r.Act<B>(QStringLiteral("_additem#@#$"), [](B& b, TGuiCall& c) {
    TAsmData result;
    RunRecorded(c, 3, [&] {
      b.InsertItem(b.ItemCount(), c.Text(1));
      result = TAsmData::Handle(b.ItemAt(b.ItemCount() - 1)->Handle());
    });
    return result;
  });
  itemlist::EditRows(r);
  r.Act<B>(QStringLiteral("_itemat#@#n"), [](B& b, TGuiCall& c) {
    const int i = c.Int(1);
    if (!itemlist::InRange(c, i, b.ItemCount())) return TAsmData();
    return TAsmData::Handle(b.ItemAt(i)->Handle());
  });
  itemlist::ChoiceRows(r, false);
  SelectionRows(r);
  gui::PositionProps(r);
  gui::Bounds(r, QStringLiteral("_bounds#@#nnnn"), true);
  gui::Move(r, QStringLiteral("_move#@#nn"));
  gui::Size(r, QStringLiteral("_size#@#nn"));
  gui::MarginProps(r);
  gui::AlignProp(r, QStringLiteral("_align"));
  r.Prop(QStringLiteral("_visible"), gui::Visible);
  r.Prop(QStringLiteral("_enabled"), gui::Enabled);
  r.Prop(QStringLiteral("_opacity"), gui::Opacity);
  r.Act<B>(QStringLiteral("_focus@#"), [](B& b, TGuiCall&) {
    b.TakeFocus();
    return TAsmData::Number(0);
  });
  gui::IsFocused(r);
  r.Prop(QStringLiteral("_taborder"), gui::TabOrder);
  r.Prop(QStringLiteral("_canfocus"), itemlist::CanFocus);
  r.Prop(QStringLiteral("_tag"), gui::Tag);
  r.Prop(QStringLiteral("_hittest"), gui::HitTest);
  gui::DragModeProp(r, QStringLiteral("_dragmode"), true);
  gui::ParentGet(r);
  // A nil parent takes the list box out of its window: it lives on, shown
  // nowhere, until it is freed or the windows are.
  r.Set<B>(QStringLiteral("_parent#@##"), [](B& b, TGuiCall& c) {
    if (!c.Handle(1)) b.SetParent(nullptr);
    else if (TGuiObject* p = c.Parent(1)) gui::MoveInto(b, p, c);
  });
  for (const TEventDef& e : r.Fam.Events) r.EventGetter(e.Name);
  for (const TEventDef& e : r.Fam.Events) r.EventSetter(e.Name);
  r.ClearCallbacks();
  ItemRows(r);
  FontRows(r);
}
