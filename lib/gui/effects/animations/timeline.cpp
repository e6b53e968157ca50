/*
 * Moves a run time between 0 and Duration and eases it into a normalized value. Begin starts a run
 * on the clock; Tick then counts down the delay, steps the time and leaves AtBound to flip,
 * restart or stop it. After a step with Ended set, the caller owes an EndRun, which undoes the
 * auto-reverse flip.
 */
#include "lib/gui/effects/animations/timeline.h"

#include <algorithm>

float TTimeline::NormalizedTime() const {
  if (FAtOnce) return Inverse ? 0.0f : 1.0f;  // every curve is exactly 0 and 1 at the ends
  if (DelayPending() || !(Duration > 0)) return 0;
  const double t = std::clamp(double(FTime) / double(Duration), 0.0, 1.0);
  return float(easing::Ease(Interpolation, Type, t));
}

void TTimeline::Abandon() {
  FAtOnce = false;
  // Must come before FRunning is cleared: a run cut short after its flip would leave Inverse
  // reversed.
  if (FRunning && AutoReverse) Inverse = FSavedInverse;
  FRunning = false;
}

bool TTimeline::Begin() {
  Abandon();
  ++FRunId;
  FSavedInverse = Inverse;
  FFlipped = false;
  FTime = Inverse ? Duration : 0;
  FDelayLeft = Delay > 0 ? Delay : 0;
  FRunning = true;
  return FDelayLeft <= 0;
}

void TTimeline::RunAtOnce() {
  Abandon();
  ++FRunId;
  FSavedInverse = Inverse;
  FFlipped = false;
  FTime = Inverse ? 0 : Duration;
  FDelayLeft = 0;
  FAtOnce = true;
}

void TTimeline::AtBound() {
  if (Loop) {
    // Time stays at the bound, from which the flipped direction leads back.
    if (AutoReverse) Inverse = !Inverse;
    else FTime = Inverse ? Duration : 0;
  } else if (AutoReverse && !FFlipped) {
    FFlipped = true;
    Inverse = !Inverse;
  } else {
    FRunning = false;
  }
}

TTimeline::TStep TTimeline::Tick(float seconds) {
  TStep step;
  if (!FRunning) return step;
  step.Frame = true;
  if (FDelayLeft > 0) {
    FDelayLeft -= seconds;
    if (FDelayLeft > 0) return {};
    // The run begins with this tick; the rest of the tick is not carried.
    FDelayLeft = 0;
    // Set again because Inverse or Duration may have changed during the delay.
    FTime = Inverse ? Duration : 0;
    step.First = true;
    return step;
  }
  FTime += Inverse ? -seconds : seconds;
  if (!Inverse && FTime >= Duration) {
    FTime = Duration;
    AtBound();
  } else if (Inverse && FTime <= 0) {
    FTime = 0;
    AtBound();
  }
  step.Ended = !FRunning;
  return step;
}

void TTimeline::ToEnd() {
  FTime = Inverse ? 0 : Duration;
  FDelayLeft = 0;
  FRunning = false;
}

void TTimeline::Halt() { FRunning = false; }

void TTimeline::EndRun() {
  if (AutoReverse) Inverse = FSavedInverse;
}
