#pragma once
// Controls that show a value range: progress bars and track bars. The range
// (minimum, maximum, value, frequency) and the orientation live in the
// model; the widget shows them on a fixed integer scale and never holds
// the value itself, so every number reads back exactly as the range keeps
// it. A change of orientation swaps width and height.

#include "lib/gui/buttons/controlcommon.h"
#include "lib/gui/buttons/valuerange.h"

class TRangeControl : public TCommonControl {
public:
  // Steps of the widget's integer scale from minimum to maximum.
  static constexpr int kScale = 10000;

  TRangeControl(TControlUnit& unit, const TControlPlace& at);

  const TValueRange& Range() const { return FRange; }
  void SetMin(double v) { Change(&TValueRange::SetMin, v); }
  void SetMax(double v) { Change(&TValueRange::SetMax, v); }
  void SetValue(double v) { Change(&TValueRange::SetValue, v); }
  void SetFrequency(double v) { Change(&TValueRange::SetFrequency, v); }
  bool Vertical() const { return FVertical; }
  void SetVertical(bool v);

  // The value's place on the widget's scale.
  int ScalePosition() const;

protected:
  // The widget shows Range() and Vertical().
  virtual void ShowRange() = 0;
  virtual void ShowOrientation() = 0;
  // The value moved (after the widget shows it).
  virtual void ValueChanged() {}
  // The value at a place on the widget's scale, as the user chose it there.
  void SetScalePosition(int pos) { SetValue(FRange.At(pos, kScale)); }

private:
  void Change(void (TValueRange::*set)(double), double v);

  TValueRange FRange;
  bool FVertical = false;
};

// The rows of a range control's own keys that the unit lists: "_value",
// "_min", "_max", "_frequency" (getter "@#", setter "#@#n") and
// "_orientation" (1 vertical, 0 horizontal; the setter makes it vertical
// for a number that truncates to 1).
TOwnRows RangeRows();

// "Value", "Min" and "Max" by name for animations, on controls of `kind`.
void RegisterRangeProperties(const THandleKind& kind);
