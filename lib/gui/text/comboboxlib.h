#pragma once
// Combo boxes of BASIC programs: a drop-down list of texts on a
// non-editable QComboBox, with one chosen entry (or none) and seventeen
// events. The chosen entry is kept in the model: Qt's own current index
// only mirrors it.

#include "lib/gui/text/itemlist.h"

class QComboBox;
class QMouseEvent;
class TBasicEngine;
class TLineList;
class TFunctionTable;

extern const THandleKind kComboBoxKind;

class TBasComboBox : public TItemListControl {
public:
  // 150 by 22, no entries, none chosen, eight entries shown when open.
  TBasComboBox();
  QString ClassName() const override { return QStringLiteral("TBasComboBox"); }
  QComboBox* Box() const;

  int ItemCount() const override;
  QString ItemText(int index) const override;
  void SetItemText(int index, const QString& text) override;
  void InsertItem(int index, const QString& text) override;
  void DeleteItem(int index) override;
  void ClearItems() override;
  int ItemIndex() const override { return FItemIndex; }
  void SetItemIndex(int index) override;

  // The number of entries the open list shows without scrolling, as set.
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int n);

protected:
  bool FilterEvent(QEvent* event) override;

private:
  friend class TComboPopupWatch;
  // Qt's current index follows the model, without Qt's signals.
  void ShowChosen();
  // The user chose an entry in the widget.
  void UserChose(int index);

  // The release that ends a press on the box, which went to the open list.
  void ReleasedInList(QMouseEvent* e);

  int FItemIndex = -1;
  int FDropDownCount = 8;
  bool FPressed = false;  // a left press on the box awaits its release
  bool FWatching = false;  // the open list hands releases back
};

void RegisterComboBoxLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
