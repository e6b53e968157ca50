#pragma once
// Controls with a checked state on a native QCheckBox or QRadioButton: the
// model keeps the state and the widget shows it. Qt's own toggling and its
// auto-exclusive groups are off: the user's click asks the control what it
// means (a check box toggles, a radio button checks itself and unchecks its
// group), so a click and the program's setter take the same road and every
// actual change raises the change event once.

#include "lib/gui/buttons/controlcommon.h"

class TCheckableControl : public TCaptionControl {
public:
  enum class TWidgetKind : std::uint8_t { CheckBox, RadioButton };
  TCheckableControl(TControlUnit& unit, const TControlPlace& at, TWidgetKind widget);

  bool IsChecked() const { return FChecked; }
  // Sets the state as the program does. False when an event function
  // freed the control (it must not be touched then).
  virtual bool SetChecked(bool checked);
  // The user clicked the control (or pressed Space on it).
  virtual void UserClicked() { SetChecked(!FChecked); }

protected:
  // Changes the state without raising anything; false when it had it.
  bool ChangeState(bool checked);
  // Reports a change: the state watchers (triggers on "IsChecked"), then
  // the change event. False when the control was freed meanwhile.
  bool AnnounceChange();
  void ShowText(const QString& text) override;

private:
  bool FChecked = false;
};

// The points check boxes and radio buttons share: the value style with
// integers rounded half to even (the strerror code too), the drag mode as
// its ordinal, an empty caption at 120 x 22, and their seventeen events
// with the click taken from the widget.
TControlPoints CheckablePoints(const char* prefix, const THandleKind& kind);
// Their keys in registration order; radio buttons have their group name
// right after the checked state.
std::vector<const char*> CheckableKeys(bool groupName);
// "_ischecked@#" and "_ischecked#@#n" of a unit of checkable controls.
TOwnRows CheckedRows();
// The trigger property "IsChecked" of a kind of checkable controls.
void RegisterIsChecked(const THandleKind& kind);

// Reads "$" + `digits` as a 64-bit hexadecimal number; anything but one to
// sixteen significant hexadecimal digits throws "'$digits' is not a valid
// integer value".
std::uint64_t HexNumber(const QString& digits);
