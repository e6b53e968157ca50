/*
 * Keeps a range of doubles and an orientation in step with the widget that shows them. Numbers
 * from program rows, from named properties and from the widget's own scale all pass through
 * Change, which updates the range, redraws and then reports a moved value. The derived class
 * supplies the drawing through ShowRange and ShowOrientation.
 */
#include "lib/gui/buttons/rangecontrol.h"

#include <cmath>

#include "lib/gui/frame/properties.h"

TRangeControl::TRangeControl(TControlUnit& unit, const TControlPlace& at) : TCommonControl(unit, at) {}

void TRangeControl::Change(void (TValueRange::*set)(double), double v) {
  const double old = FRange.Value;
  (FRange.*set)(v);
  // Shown also when nothing moved: the widget may hold a place the range refused.
  ShowRange();
  // Compares Value whichever setter ran: a new limit or frequency is reported only if it moved the
  // value too.
  if (FRange.Value != old) ValueChanged();
}

void TRangeControl::SetVertical(bool v) {
  // Without this return, setting the same orientation again would swap the sides back.
  if (v == FVertical) return;
  FVertical = v;
  ShowOrientation();
  // Width and height trade places: a bar of 100 by 20 becomes 20 by 100 at the same corner.
  SetBounds(X(), Y(), Height(), Width());
}

// Rounds to the nearest step: a fraction of one third gives 3333 of 10000.
int TRangeControl::ScalePosition() const { return int(std::lround(FRange.Fraction() * kScale)); }

namespace {

template <class F>
TRowAdder Getter(F get) {
  return [get](TGuiRegistrar& r, const QString& s) { r.Get<TRangeControl>(s, get); };
}

template <class F>
TRowAdder Setter(F set) {
  return [set](TGuiRegistrar& r, const QString& s) { r.Set<TRangeControl>(s, set); };
}

// A number of the range: its getter and its setter.
void AddNumber(TOwnRows& rows, const char* get, const char* set, double TValueRange::*field,
               void (TRangeControl::*setter)(double)) {
  rows.emplace_back(get, Getter([field](TRangeControl& c) { return c.Range().*field; }));
  // Argument 0 is the control's handle, so the number is argument 1. It goes through the control's
  // setter, not into the field, so that the widget follows.
  rows.emplace_back(set, Setter([setter](TRangeControl& c, TGuiCall& call) { (c.*setter)(call.Num(1)); }));
}

}  // namespace

TOwnRows RangeRows() {
  TOwnRows rows;
  AddNumber(rows, "_value@#", "_value#@#n", &TValueRange::Value, &TRangeControl::SetValue);
  AddNumber(rows, "_min@#", "_min#@#n", &TValueRange::Min, &TRangeControl::SetMin);
  AddNumber(rows, "_max@#", "_max#@#n", &TValueRange::Max, &TRangeControl::SetMax);
  AddNumber(rows, "_frequency@#", "_frequency#@#n", &TValueRange::Frequency, &TRangeControl::SetFrequency);
  rows.emplace_back("_orientation@#", Getter([](TRangeControl& c) { return c.Vertical(); }));
  rows.emplace_back("_orientation#@#n",
                    Setter([](TRangeControl& c, TGuiCall& call) { c.SetVertical(call.Int(1) == 1); }));
  return rows;
}

// These properties carry floats, unlike the rows, which pass doubles: a value of 16777217 reads as
// 16777216 here.
void RegisterRangeProperties(const THandleKind& kind) {
  using TProp = TGuiProp<TRangeControl, float>;
  RegisterProperty(kind, QStringLiteral("Value"),
                   TProp{[](TRangeControl& c) { return float(c.Range().Value); },
                         [](TRangeControl& c, float v) { c.SetValue(v); }});
  RegisterProperty(kind, QStringLiteral("Min"),
                   TProp{[](TRangeControl& c) { return float(c.Range().Min); },
                         [](TRangeControl& c, float v) { c.SetMin(v); }});
  RegisterProperty(kind, QStringLiteral("Max"),
                   TProp{[](TRangeControl& c) { return float(c.Range().Max); },
                         [](TRangeControl& c, float v) { c.SetMax(v); }});
}
