#pragma once
// List boxes of BASIC programs: a scrolling list of texts on a QListWidget,
// with one current entry (or none), single or multiple selection, a font of
// its own per entry and eighteen events, among them a click on an entry.
// Every entry is an object of its own with a handle (TBasListBoxItem),
// living while its entry lives.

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

// One entry of a list box. Its font is its own: each aspect (family, size,
// style, colour) is shown only once it has been set; until then the entry
// follows the list's look, though the getters read the entry's own value.
class TBasListBoxItem : public TGuiControl {
public:
  enum TAspect : std::uint8_t { FamilyAspect = 1, SizeAspect = 2, StyleAspect = 4, ColorAspect = 8 };
  enum TStyle : std::uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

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

  const QString& FontFamily() const { return FFamily; }
  float FontSize() const { return FSize; }
  TAlphaColor FontColor() const { return FColor; }
  bool HasStyle(TStyle s) const { return FStyles & s; }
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
  QString FFamily;
  float FSize = 12;
  TAlphaColor FColor = 0xFF000000;
  std::uint8_t FStyles = 0;
  std::uint8_t FOwnAspects = 0;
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

  // The entry at a position (0 <= index < ItemCount()).
  TBasListBoxItem* ItemAt(int index) const { return FItems[index]; }
  int IndexOf(const TBasListBoxItem* item) const { return int(FItems.indexOf(item)); }

  bool MultiSelect() const;
  void SetMultiSelect(bool on);
  // Selects or deselects one entry; with single selection, selecting one
  // deselects the others.
  void SetSelected(TBasListBoxItem* item, bool on);
  int SelectedCount() const;
  void SelectAll();
  void ClearSelection();

protected:
  void EventHooked(int index, bool hooked) override;

private:
  friend class TBasListBoxItem;
  // Runs a change of the entries: Qt's reports of a moved current row
  // are not the user's choices and raise nothing.
  template <class F>
  void Quietly(F op);
  void CurrentRowChanged();
  void ItemClicked(QListWidgetItem* item);
  // Takes an entry out of the list; its object lives on until freed.
  void Detach(TBasListBoxItem* item);
  // Removes an entry and frees its object (its handle dies).
  void Remove(TBasListBoxItem* item);
  // Qt's view makes its first row current when it takes the focus with no
  // current row; an index set by the program stops that.
  void KeepNoneCurrent();

  QList<TBasListBoxItem*> FItems;
  int FQuiet = 0;
};

void RegisterListBoxLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
