#include "lib/gui/text/comboboxlib.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <algorithm>

#include "lib/gui/frame/bridge.h"
#include "lib/gui/frame/controlrows.h"
#include "lib/gui/frame/showntext.h"

const THandleKind kComboBoxKind{"combobox", &kControlKind};

// A press on the box opens its list, which then takes the mouse: the
// release reaches the list, not the box. This watch on the list hands it
// back, so the box raises its mouse-up and click events as other controls do.
class TComboPopupWatch : public QObject {
public:
  explicit TComboPopupWatch(QComboBox* box) : QObject(box), FBox(box) {}

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonRelease) return false;
    try {
      if (auto* self = dynamic_cast<TBasComboBox*>(TGuiObject::OfWidget(FBox)))
        self->ReleasedInList(static_cast<QMouseEvent*>(e));
    } catch (...) {
    }
    return false;
  }

private:
  QComboBox* FBox;
};

namespace {

TGuiFamily& ComboBoxFamily() {
  static TGuiFamily f("combobox", kComboBoxKind);
  static bool ready = [] {
    itemlist::SetFamilyRules(f, "Invalid combobox", "ComboBox");
    f.Events = itemlist::Events("kcs", "bxys", "xys");
    return true;
  }();
  (void)ready;
  return f;
}

// Styles that open the list over the box as a menu (Fusion does) show as
// many entries as the screen holds; the list style keeps to the count.
class TListPopupStyle : public QProxyStyle {
public:
  TListPopupStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

// Shared by every box and never freed: widgets may outlive a static.
QStyle* ListPopupStyle() {
  static QStyle* style = new TListPopupStyle;
  return style;
}

const TGuiProp<TBasComboBox, int> DropDownCountProp{[](TBasComboBox& b) { return b.DropDownCount(); },
                                                    [](TBasComboBox& b, int n) { b.SetDropDownCount(n); }};

}  // namespace

TBasComboBox::TBasComboBox() : TItemListControl(ComboBoxFamily()) {
  auto* box = new QComboBox;
  box->setEditable(false);
  box->setStyle(ListPopupStyle());
  // Entries are texts only: a list of strings costs a fraction of Qt's
  // default model, which makes an item object per entry. The box and its
  // list draw each entry's shown part.
  box->setModel(new TShownTextListModel(box));
  SetWidget(box, false);
  SetDropDownCount(FDropDownCount);
  // Only the user's choices come through here: `activated` is not raised
  // for the program's changes. The widget is the signal's context, and the
  // owner is looked up through it, so nothing reaches an object being freed.
  QObject::connect(box, &QComboBox::activated, box, [box](int index) {
    try {
      if (auto* self = dynamic_cast<TBasComboBox*>(TGuiObject::OfWidget(box))) self->UserChose(index);
    } catch (...) {
    }
  });
  SetBounds(0, 0, 150, 22);
}

bool TBasComboBox::FilterEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      FPressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
      if (FPressed && !FWatching) {
        // Qt makes the list when it is first wanted; watched from the first
        // press, before the press opens it.
        FWatching = true;
        auto* watch = new TComboPopupWatch(Box());
        QAbstractItemView* list = Box()->view();
        list->window()->installEventFilter(watch);
        list->viewport()->installEventFilter(watch);
      }
      return false;
    case QEvent::MouseButtonRelease:
      FPressed = false;  // the box has it: the bridge raises the events
      return false;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      // Opening and closing its own list neither leaves nor enters the box.
      return static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason;
    default:
      return false;
  }
}

void TBasComboBox::ReleasedInList(QMouseEvent* e) {
  if (!FPressed || e->button() != Qt::LeftButton) return;
  FPressed = false;
  QComboBox* box = Box();
  const QPointF p = box->mapFromGlobal(e->globalPosition());
  TInputInfo in;
  in.X = p.x();
  in.Y = p.y();
  in.Button = TGuiBridge::ButtonIndex(e->button());
  in.Shift = TGuiBridge::ShiftFlags(e->modifiers(), e->buttons());
  if (!TakesMouse() || !Fire(TEventId::MouseUp, in).Alive) return;
  if (QRectF(box->rect()).contains(p)) Fire(TEventId::Click);
}

QComboBox* TBasComboBox::Box() const { return static_cast<QComboBox*>(Widget()); }

int TBasComboBox::ItemCount() const { return Box() ? Box()->count() : 0; }

QString TBasComboBox::ItemText(int index) const { return Box()->itemData(index, Qt::EditRole).toString(); }

void TBasComboBox::SetItemText(int index, const QString& text) { Box()->setItemText(index, text); }

void TBasComboBox::InsertItem(int index, const QString& text) {
  {
    QSignalBlocker quiet(Box());
    Box()->insertItem(index, text);
  }
  if (FItemIndex >= index) ++FItemIndex;
  ShowChosen();
}

void TBasComboBox::DeleteItem(int index) {
  {
    QSignalBlocker quiet(Box());
    Box()->removeItem(index);
  }
  // The chosen entry stays chosen; when it goes, none is.
  if (FItemIndex == index) FItemIndex = -1;
  else if (FItemIndex > index) --FItemIndex;
  ShowChosen();
}

void TBasComboBox::ClearItems() {
  {
    QSignalBlocker quiet(Box());
    Box()->model()->removeRows(0, ItemCount());
  }
  FItemIndex = -1;
  ShowChosen();
}

void TBasComboBox::SetItemIndex(int index) {
  // The list reports an index it does not hold as none chosen.
  const int chosen = index >= 0 && index < ItemCount() ? index : -1;
  if (chosen == FItemIndex) return;
  FItemIndex = chosen;
  ShowChosen();
  Fire(ComboBoxFamily().EventIndex("change"));
}

void TBasComboBox::ShowChosen() {
  QComboBox* box = Box();
  if (!box || box->currentIndex() == FItemIndex) return;
  // Qt's combo box chooses its first entry as soon as one is added; here a
  // new list has none chosen until the user or the program chooses one.
  QSignalBlocker quiet(box);
  box->setCurrentIndex(FItemIndex);
}

void TBasComboBox::UserChose(int index) {
  if (Silenced() || index == FItemIndex) return;
  FItemIndex = index >= 0 && index < ItemCount() ? index : -1;
  Fire(ComboBoxFamily().EventIndex("change"));
}

void TBasComboBox::SetDropDownCount(int n) {
  FDropDownCount = n;
  // Qt refuses a negative count and shows at least one entry.
  if (QComboBox* box = Box()) box->setMaxVisibleItems(std::max(1, n));
}

void RegisterComboBoxLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  using B = TBasComboBox;
  TGuiRegistrar r(table, ComboBoxFamily(), {engine, console});
  r.ErrorBuiltins();
  itemlist::Creators<B>(r, 150, 22);
  r.Free();
  itemlist::Add(r);
  itemlist::EditRows(r);
  itemlist::ChoiceRows(r, true);
  gui::PositionProps(r);
  gui::Bounds(r, QStringLiteral("_bounds#@#nnnn"), true);
  gui::Move(r, QStringLiteral("_move#@#nn"));
  gui::Size(r, QStringLiteral("_size#@#nn"));
  gui::AlignProp(r, QStringLiteral("_align"));
  gui::MarginProps(r);
  r.Prop(QStringLiteral("_visible"), gui::Visible);
  r.Prop(QStringLiteral("_enabled"), gui::Enabled);
  r.Prop(QStringLiteral("_opacity"), gui::Opacity);
  gui::IsFocused(r);
  gui::SetFocus(r);
  gui::ResetFocus(r);
  r.Prop(QStringLiteral("_taborder"), gui::TabOrder);
  r.Prop(QStringLiteral("_canfocus"), itemlist::CanFocus);
  r.Prop(QStringLiteral("_tag"), gui::Tag);
  r.Prop(QStringLiteral("_hittest"), gui::HitTest);
  gui::DragModeProp(r, QStringLiteral("_dragmode"), false);
  gui::ParentAndZOrder(r);
  r.Prop<B>(QStringLiteral("_dropdowncount"), DropDownCountProp);
  r.Events();
  r.ClearCallbacks();
}
