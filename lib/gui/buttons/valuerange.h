#pragma once
// The range of a progress bar or a track bar: minimum, maximum, value and
// step frequency as doubles, kept consistent after every change. The
// minimum never exceeds the maximum (the bound being set gives way), the
// value lies between them and snaps to a bound it is within 1e-12 of, and
// with a frequency the value inside the range goes to the nearest multiple
// of it (counted from 0, then held within the range). A value clamped once
// stays clamped when the range widens again. Pure.

struct TValueRange {
  double Min = 0, Max = 100, Value = 0, Frequency = 0;

  // Each setter stores its number and brings the value back into the range;
  // a NaN changes nothing, a negative frequency is stored as 0.
  void SetMin(double v);
  void SetMax(double v);
  void SetValue(double v);
  void SetFrequency(double v);

  // Where the value lies, from 0 at the minimum to 1 at the maximum (0 for
  // an empty or unbounded range).
  double Fraction() const;
  // The number at step `pos` of `scale` steps from minimum to maximum, on
  // the decimal grid of the step's size (step 51 of 100 over 0..1 is 0.51,
  // not 0.51000000000000001), before the range's own rules.
  double At(int pos, int scale) const;

private:
  void Normalize();
};
