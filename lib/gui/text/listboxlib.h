#pragma once
// List boxes of BASIC programs: a scrolling list of texts on a QListWidget,
// with one current entry (or none), single or multiple selection, a font of
// its own per entry and eighteen events, among them a click on an entry.
// Every entry has an object of its own with a handle (TBasListBoxItem),
// living while its entry lives. The object is made when the entry's handle
// is first wanted (most entries never need one), so an entry costs what
// its row in the widget costs.

#include <QList>
#include <QString>

#include "core/utils.h"
#include "lib/gui/text/itemlist.h"

class QListWidget;
class QListWidgetItem;
class TBasicEngine;
class TLineList;
class TFunctionTable;
class TBasListBox;

extern const THandleKind kListBoxKind;
extern const THandleKind kListBoxItemKind;

// An entry's own font: each aspect (family, size, style, colour) is shown
// only once it has been set; until then the entry follows the list's look,
// though the getters read the entry's own value.
struct TListEntryFont {
  enum TAspect : std::uint8_t { FamilyAspect = 1, SizeAspect = 2, StyleAspect = 4, ColorAspect = 8 };
  enum TStyle : std::uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

  QString Family;
  float Size = 12;
  TAlphaColor Color = 0xFF000000;
  std::uint8_t Styles = 0;
  std::uint8_t OwnAspects = 0;

  bool HasStyle(TStyle s) const { return Styles & s; }
  // A new entry's font: the application's family.
  static TListEntryFont New();
};

// One entry of a list box, with its own font.
class TBasListBoxItem : public TGuiControl {
public:
  using TStyle = TListEntryFont::TStyle;

  TBasListBoxItem(TBasListBox* owner, QListWidgetItem* item);
  ~TBasListBoxItem() override;
  QString ClassName() const override { return QStringLiteral("TListBoxItem"); }

  TBasListBox* Owner() const { return FOwner; }
  TGuiObject* Holder() const override;
  QListWidgetItem* Item() const { return FItem; }
  QString Text() const;
  void SetText(const QString& text);
  bool IsSelected() const;
  void SetSelected(bool v);
  // The position in its list box; -1 once it has left it.
  int Index() const;

  const TListEntryFont& Font() const { return FFont; }
  void SetFontFamily(const QString& family);
  void SetFontSize(float size);
  void SetFontColor(TAlphaColor color);
  void SetStyle(TStyle s, bool on);

private:
  friend class TBasListBox;
  // Shows the aspects that are the entry's own.
  void ApplyFont();

  TBasListBox* FOwner;
  QListWidgetItem* FItem;
  TListEntryFont FFont;
};

class TBasListBox : public TItemListControl {
public:
  // 150 by 200, no entries, none current, single selection.
  TBasListBox();
  ~TBasListBox() override;
  QString ClassName() const override { return QStringLiteral("TBasListBox"); }
  QListWidget* List() const;

  int ItemCount() const override { return int(FItems.size()); }
  QString ItemText(int index) const override;
  void SetItemText(int index, const QString& text) override;
  void InsertItem(int index, const QString& text) override;
  void DeleteItem(int index) override;
  void ClearItems() override;
  int ItemIndex() const override;
  void SetItemIndex(int index) override;

  // The object of the entry at a position (0 <= index < ItemCount()),
  // made when it has none yet; nullptr from ItemIfMade then.
  TBasListBoxItem* ItemAt(int index);
  TBasListBoxItem* ItemIfMade(int index) const { return FItems[index]; }
  int IndexOf(const TBasListBoxItem* item) const { return int(FItems.indexOf(item)); }

  bool MultiSelect() const;
  void SetMultiSelect(bool on);
  // Selects or deselects one entry; with single selection, selecting one
  // deselects the others.
  bool IsSelected(int index) const;
  void SetSelected(int index, bool on);
  int SelectedCount() const;
  void SelectAll();
  void ClearSelection();
  // Shows every entry's own font again (after the list was enabled or disabled).
  void ApplyItemFonts();

protected:
  void EventHooked(int index, bool hooked) override;
  // Freed inside its own event: the entries' objects go now, the rows stay
  // with the widget until the list box goes.
  void FreeDeferred() override;

private:
  friend class TBasListBoxItem;
  // Runs a change of the entries: Qt's reports of a moved current row
  // are not the user's choices and raise nothing.
  template <class F>
  void Quietly(F op);
  void CurrentRowChanged();
  void ItemClicked(QListWidgetItem* item);
  QListWidgetItem* Row(int index) const;
  // An entry's object freed by anything but its list box: the entry goes.
  void Detach(TBasListBoxItem* item);
  // Removes the entry at `index` and frees its object (its handle dies).
  void Remove(int index);
  // Removes every entry at once: Qt searches the row of each entry deleted
  // by itself, which makes freeing a long list one by one quadratic.
  void RemoveAll();
  // Qt's view makes its first row current when it takes the focus with no
  // current row; an index set by the program stops that.
  void KeepNoneCurrent();

  // One per entry, in order; nullptr until the entry's object is made.
  QList<TBasListBoxItem*> FItems;
  int FQuiet = 0;
};

void RegisterListBoxLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
