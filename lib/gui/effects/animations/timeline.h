#pragma once
// The run of an animation over time, apart from what it animates: delay,
// duration, direction, looping and auto-reverse, and the normalized time
// that the animation writes its property from. Pure: the clock hands it the
// seconds that passed.
//
//   after Delay the run begins at time 0 (at Duration when Inverse is set);
//   each tick adds the elapsed time (subtracts it when Inverse is set);
//   reaching Duration going forward, or 0 going backward:
//     Loop and AutoReverse: the direction flips;
//     Loop alone: the run starts again from its beginning;
//     AutoReverse alone: the direction flips once, the run ends when it is back;
//     otherwise the run ends, and AutoReverse gives Inverse back its value
//     from the start of the run.

#include "lib/gui/effects/animations/easing.h"

class TTimeline {
public:
  // Settings; the animation built-ins write them directly, so a run in
  // progress picks a change up at its next tick.
  float Duration = 0.2f;  // seconds
  float Delay = 0;        // seconds
  TAnimationType Type = TAnimationType::In;
  TInterpolation Interpolation = TInterpolation::Linear;
  bool Loop = false;
  bool AutoReverse = false;
  bool Inverse = false;

  bool Running() const { return FRunning; }
  bool DelayPending() const { return FDelayLeft > 0; }
  float Time() const { return FTime; }
  // Counts the runs begun, so a caller can tell that an event function
  // began a new run meanwhile.
  int RunId() const { return FRunId; }

  // The run time over Duration, eased; 0 while the delay is pending or when
  // Duration is not positive.
  float NormalizedTime() const;

  // Whether a run goes on the clock; a shorter one runs at once.
  bool NeedsClock() const { return Duration >= 0.001f; }  // NaN runs at once too

  // Begins a run on the clock (a run in progress is abandoned first). True
  // when its first frame is due now, false while the delay is pending.
  bool Begin();
  // Runs at once: the run is over and its time at its end. Until Settle,
  // the normalized time is that of the end (1, or 0 backward), also for a
  // duration of 0 or less, so the one frame shows the end value.
  void RunAtOnce();
  void Settle() { FAtOnce = false; }
  // Abandons a run in progress and sets the direction of the next.
  void SetDirection(bool inverse) {
    Abandon();
    Inverse = inverse;
  }

  struct TStep {
    bool Frame = false;  // write the property and raise OnProcess
    bool First = false;  // the first frame of the run: the delay has just passed
    bool Ended = false;  // then finish: EndRun and OnFinish
  };
  // One tick of `seconds`.
  TStep Tick(float seconds);
  // Moves a running run to its end (the property is then written once more).
  void ToEnd();
  // Stops a running run where it is.
  void Halt();
  // After the last frame: AutoReverse gives Inverse back its starting value.
  void EndRun();

private:
  void Abandon();
  void AtBound();
  bool FRunning = false;
  float FTime = 0;
  float FDelayLeft = 0;
  bool FFlipped = false;
  bool FSavedInverse = false;
  int FRunId = 0;
  bool FAtOnce = false;
};
