/*
 * Turns the item and selection built-ins of list-like controls into registrar rows, and holds the
 * focus helpers those controls share. A row's lambda takes its arguments from the call, tests a
 * position with InRange where it must be valid, and reaches the list through the virtual methods
 * of TItemListControl inside RunRecorded, whose number is the error code for a platform failure.
 * The rows keep no copy of the items or the choice, so the control stays the one source of both.
 */
#include "lib/gui/text/itemlist.h"

#include <QWidget>

#include "core/names.h"

bool TItemListControl::CanFocus() const {
  const QWidget* w = Widget();
  return w && w->focusPolicy() != Qt::NoFocus;
}

void TItemListControl::SetCanFocus(bool v) {
  QWidget* w = Widget();
  if (!w) return;
  w->setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus);
  // A new policy does not take away focus the widget already holds, so it is dropped here.
  if (!v && w->hasFocus()) w->clearFocus();
}

// QWidget::setFocus works whatever the focus policy is, so the policy is tested first to leave a
// control that refuses focus alone.
void TItemListControl::TakeFocus() {
  if (QWidget* w = Widget(); w && w->focusPolicy() != Qt::NoFocus) w->setFocus(Qt::OtherFocusReason);
}

namespace itemlist {

namespace {

using L = TItemListControl;

const TAsmData kNoIndex = TAsmData::Number(-1);

}  // namespace

// The rows below record codes 3 and 5 by number, so this table and those calls must be renumbered
// together.
void SetFamilyRules(TGuiFamily& f, const char* invalid, const char* word) {
  f.SetErrorTexts({{0, "No error"}, {1, invalid}, {2, "Invalid parent"}, {3, "Invalid value"},
                   {4, "Create failed"}, {5, "Index out of range"}});
  f.Fail = TFailRule::Raise;
  f.AlignMap = TAlignMap::Subset;
  f.ReportWord = QString::fromLatin1(word);
}

QVector<TEventDef> Events(const char* keys, const char* mouse, const char* move) {
  return InputEvents({"change", "click", "dblclick", "enter", "exit", "keydown", "keyup", "mousedown", "mouseup",
                      "mousemove", "mouseenter", "mouseleave", "resize", "dragenter", "dragover", "dragdrop",
                      "dragleave"},
                     {keys, mouse, move});
}

// With count 3, index 2 passes, index 3 passes only with `orEnd`, and -1 or 4 records the error.
// On false the caller must leave the list untouched.
bool InRange(TGuiCall& c, int index, int count, bool orEnd) {
  if (index >= 0 && (index < count || (orEnd && index == count))) return true;
  c.Fail(5, QStringLiteral("Index out of range"));
  return false;
}

void Add(TGuiRegistrar& r) {
  r.ActOr<L>(QStringLiteral("_add@#$"), kNoIndex, [](L& l, TGuiCall& c) {
    int index = -1;
    // The index stays -1 until the insertion has succeeded; it is then read back from the new
    // count, so adding to a list of 3 gives 3.
    RunRecorded(c, 3, [&] {
      l.InsertItem(l.ItemCount(), c.Text(1));
      index = l.ItemCount() - 1;
    });
    return TAsmData::Number(index);
  });
}

void Insert(TGuiRegistrar& r) {
  r.Act<L>(QStringLiteral("_insert@#n$"), [](L& l, TGuiCall& c) {
    const int index = c.Int(1);
    if (!InRange(c, index, l.ItemCount(), true)) return TAsmData();
    RunRecorded(c, 3, [&] { l.InsertItem(index, c.Text(2)); });
    return TAsmData::Number(1);
  });
}

void Delete(TGuiRegistrar& r) {
  r.Act<L>(QStringLiteral("_delete@#n"), [](L& l, TGuiCall& c) {
    const int index = c.Int(1);
    if (!InRange(c, index, l.ItemCount())) return TAsmData();
    RunRecorded(c, 3, [&] { l.DeleteItem(index); });
    return TAsmData::Number(1);
  });
}

void Clear(TGuiRegistrar& r) {
  r.Act<L>(QStringLiteral("_clear@#"), [](L& l, TGuiCall& c) {
    RunRecorded(c, 3, [&] { l.ClearItems(); });
    return TAsmData::Number(1);
  });
}

void Count(TGuiRegistrar& r) {
  r.Act<L>(QStringLiteral("_count@#"), [](L& l, TGuiCall& c) {
    int n = 0;
    RunRecorded(c, 1, [&] { n = l.ItemCount(); });
    return TAsmData::Number(n);
  });
}

// An index out of range leaves the text empty, so only the recorded code tells it from an empty
// entry.
void ItemGet(TGuiRegistrar& r) {
  r.Act<L>(QStringLiteral("_item$@#n"), [](L& l, TGuiCall& c) {
    QString text;
    const int index = c.Int(1);
    if (InRange(c, index, l.ItemCount())) RunRecorded(c, 3, [&] { text = l.ItemText(index); });
    return TAsmData::Text(text);
  });
}

void ItemSet(TGuiRegistrar& r) {
  r.Set<L>(QStringLiteral("_item#@#n$"), [](L& l, TGuiCall& c) {
    const int index = c.Int(1);
    if (InRange(c, index, l.ItemCount())) RunRecorded(c, 3, [&] { l.SetItemText(index, c.Text(2)); });
  });
}

void ItemIndexGet(TGuiRegistrar& r) {
  r.ActOr<L>(QStringLiteral("_itemindex@#"), kNoIndex, [](L& l, TGuiCall& c) {
    int index = -1;
    RunRecorded(c, 1, [&] { index = l.ItemIndex(); });
    return TAsmData::Number(index);
  });
}

// There is no range test here because SetItemIndex takes an index outside the list as "choose
// none"; -1 therefore clears the choice without an error.
void ItemIndexSet(TGuiRegistrar& r) {
  r.Set<L>(QStringLiteral("_itemindex#@#n"), [](L& l, TGuiCall& c) {
    RunRecorded(c, 3, [&] { l.SetItemIndex(c.Int(1)); });
  });
}

void Selected(TGuiRegistrar& r) {
  r.Act<L>(QStringLiteral("_selected$@#"), [](L& l, TGuiCall& c) {
    QString text;
    RunRecorded(c, 1, [&] {
      const int index = l.ItemIndex();
      // Having no choice is a normal state, so it gives an empty text and records nothing, unlike
      // InRange.
      if (index >= 0 && index < l.ItemCount()) text = l.ItemText(index);
    });
    return TAsmData::Text(text);
  });
}

// Searches from the front and stops at the first match: for "b" in "a", "B", "b" the answer is 1
// with `ignoreCase` and 2 without. The flag is captured by value because the lambda runs long
// after this call has returned.
void IndexOf(TGuiRegistrar& r, bool ignoreCase) {
  r.ActOr<L>(QStringLiteral("_indexof@#$"), kNoIndex, [ignoreCase](L& l, TGuiCall& c) {
    int found = -1;
    RunRecorded(c, 3, [&] {
      const QString& wanted = c.Text(1);
      const int n = l.ItemCount();
      for (int i = 0; i < n && found < 0; ++i) {
        const QString text = l.ItemText(i);
        if (ignoreCase ? SameNameIgnoringCase(text, wanted) : text == wanted) found = i;
      }
    });
    return TAsmData::Number(found);
  });
}

// Add is not among these rows; a unit that wants it registers it separately.
void EditRows(TGuiRegistrar& r) {
  Insert(r);
  Delete(r);
  Clear(r);
  Count(r);
  ItemGet(r);
  ItemSet(r);
}

void ChoiceRows(TGuiRegistrar& r, bool ignoreCase) {
  ItemIndexGet(r);
  ItemIndexSet(r);
  Selected(r);
  IndexOf(r, ignoreCase);
}

// The extern declaration in the header gives this constant external linkage; without it a const at
// namespace scope would be visible in this unit only.
const TGuiProp<TItemListControl, bool> CanFocus{[](L& l) { return l.CanFocus(); },
                                                [](L& l, bool v) { l.SetCanFocus(v); }};

}  // namespace itemlist
