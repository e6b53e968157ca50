#pragma once
// What combo boxes and list boxes share: a control that holds a list of
// texts with one chosen entry, the rules of their item built-ins, and the
// family rules both follow.
//
// Item rules: an index is truncated toward zero; reading, replacing and
// removing take 0 <= index < count, inserting 0 <= index <= count (count
// appends). An index out of range changes nothing and records code 5,
// "name: Index out of range". A failure of the platform inside an item or
// selection operation records code 3 (code 1 in the built-ins that only
// read the count, the chosen index or the chosen text). Built-ins that
// answer an index give -1 on failure.

#include <QString>

#include "lib/gui/frame/family.h"
#include "lib/gui/frame/guiobject.h"

class TItemListControl : public TGuiControl {
public:
  using TGuiControl::TGuiControl;

  virtual int ItemCount() const = 0;
  virtual QString ItemText(int index) const = 0;
  virtual void SetItemText(int index, const QString& text) = 0;
  // `index` == ItemCount() appends.
  virtual void InsertItem(int index, const QString& text) = 0;
  virtual void DeleteItem(int index) = 0;
  virtual void ClearItems() = 0;
  // The chosen entry, -1 for none.
  virtual int ItemIndex() const = 0;
  // Chooses an entry (an index outside the list chooses none) and raises
  // the change event, inside this call, when the chosen entry changed.
  virtual void SetItemIndex(int index) = 0;

  // Whether the control takes the keyboard focus; taking it when it can.
  bool CanFocus() const;
  void SetCanFocus(bool v);
  void TakeFocus();
};

namespace itemlist {

// The family rules of both units: new-style check texts, codes 1 to 5 with
// `invalid` as the text of code 1 ("Invalid combobox"), the align subset,
// platform failures that end the run (the item rows record theirs), and
// one-line reports of failed event functions with `word` ("ComboBox").
void SetFamilyRules(TGuiFamily& f, const char* invalid, const char* word);

// True when 0 <= index < count (or <= count with `orEnd`); otherwise the
// call records code 5 with "Index out of range".
bool InRange(TGuiCall& c, int index, int count, bool orEnd = false);

// Both creators: "#@#" makes a T of the default size at 0, 0 in the
// parent, "#@#nnnn" one with the given position and size.
template <class T>
void Creators(TGuiRegistrar& r, float width, float height) {
  auto make = [](TGuiObject* parent, float x, float y, float w, float h) -> TGuiObject* {
    auto* o = new T;
    o->SetParent(parent);
    o->SetBounds(x, y, w, h);
    return o;
  };
  r.Creator(QStringLiteral("#@#"),
            [make, width, height](TGuiCall&, TGuiObject* p) { return make(p, 0, 0, width, height); });
  r.Creator(QStringLiteral("#@#nnnn"), [make](TGuiCall& c, TGuiObject* p) {
    return make(p, c.Single(1), c.Single(2), c.Single(3), c.Single(4));
  });
}

// The events both units have, in the order of their keys: change, click,
// double click, enter, exit, the keys (`keys` their recipe), the mouse
// (`mouse` for down and up, `move`), resize without a size, and the drag
// events.
QVector<TEventDef> Events(const char* keys, const char* mouse, const char* move);

// The item rows, each under its usual suffix.
void Add(TGuiRegistrar& r);              // "_add@#$": the new entry's index
void Insert(TGuiRegistrar& r);           // "_insert@#n$": 1 or 0
void Delete(TGuiRegistrar& r);           // "_delete@#n": 1 or 0
void Clear(TGuiRegistrar& r);            // "_clear@#": 1 or 0
void Count(TGuiRegistrar& r);            // "_count@#"
void ItemGet(TGuiRegistrar& r);          // "_item$@#n"
void ItemSet(TGuiRegistrar& r);          // "_item#@#n$"
void ItemIndexGet(TGuiRegistrar& r);     // "_itemindex@#"
void ItemIndexSet(TGuiRegistrar& r);     // "_itemindex#@#n"
void Selected(TGuiRegistrar& r);         // "_selected$@#": the chosen entry's text
// "_indexof@#$": the first entry equal to the text, with A to Z folded
// when `ignoreCase`; -1 when none.
void IndexOf(TGuiRegistrar& r, bool ignoreCase);
// Insert, Delete, Clear, Count, ItemGet and ItemSet, in this order.
void EditRows(TGuiRegistrar& r);
// ItemIndexGet, ItemIndexSet, Selected and IndexOf, in this order.
void ChoiceRows(TGuiRegistrar& r, bool ignoreCase);

// "_canfocus@#" and "_canfocus#@#n".
extern const TGuiProp<TItemListControl, bool> CanFocus;

}  // namespace itemlist
