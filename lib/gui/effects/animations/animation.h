#pragma once
// The core of the animation families: an animation object on the GUI frame
// whose timeline runs on one clock of the application, writes its parent's
// property at every frame and raises OnProcess and OnFinish.
//
//   TAnimation           timeline, Enabled, Name, triggers, start/stop, events
//   TPropertyAnimation   + PropertyName resolved on the parent at each start
//                          (properties.h), StartFromCurrent
//   TFloatAnimation      + StartValue/StopValue as floats
//
// A family derives its class, overrides the hooks (Prepare, FirstFrame,
// Animate; DoProcess and DoFinish when its events go elsewhere than to
// BASIC) and registers its built-ins with anirows.h.
//
// Events are raised synchronously from Start, Stop, StopAtCurrent and the
// Enabled setter as well as from the clock's ticks. Every operation that
// raises one holds the object alive until it returns and stops touching it
// once an event function freed it (or its parent) or began a new run.

#include <QString>
#include <QStringView>
#include <optional>

#include "lib/gui/effects/animations/timeline.h"
#include "lib/gui/frame/guiobject.h"
#include "lib/gui/frame/properties.h"

class TAnimation : public TGuiObject {
public:
  // The family's events must hold "finish" and "process".
  explicit TAnimation(TGuiFamily& family);
  ~TAnimation() override;

  TTimeline Timeline;

  bool Running() const { return Timeline.Running(); }
  float NormalizedTime() const { return Timeline.NormalizedTime(); }

  // Runs the animation, whatever Enabled is. Nothing happens when Prepare
  // refuses. A run goes on the clock when it lasts 0.001 seconds or more and
  // the parent is inside a window; it then sets Enabled and, without a
  // delay, writes its first frame and raises OnProcess before returning.
  // Otherwise it runs at once: the end value, OnProcess and OnFinish.
  void Start();
  // A running animation jumps to the end of its run: OnProcess, OnFinish.
  void Stop();
  // A running animation stays where it is, clears Enabled: OnFinish only.
  void StopAtCurrent();
  // As StopAtCurrent, without the event.
  void Halt();

  bool Enabled() const { return FEnabled; }
  // A change to true starts the animation, a change to false stops it.
  void SetEnabled(bool on);

  // The component name; a name that is not an identifier, or that another
  // animation of the same parent has, is refused with an exception.
  const QString& Name() const { return FName; }
  void SetName(const QString& name);

  // Trigger texts: "Name=Value" pairs separated by ";" over Boolean
  // properties of the parent ("IsMouseOver=True").
  QString Trigger, TriggerInverse;
  // The parent's state `state` changed: TriggerInverse, when it names the
  // state and all its pairs hold, runs the animation backward; otherwise
  // Trigger, when it names it and holds, runs it forward.
  void StartTrigger(QStringView state);

  // One tick of the clock, `seconds` after the last.
  void Tick(float seconds);

  // Whether an object is inside a window (or is one).
  static bool InWindow(const TGuiObject* obj);

protected:
  // At start: false when there is nothing to animate (Start does nothing).
  virtual bool Prepare() { return true; }
  // When a run begins (at once, or after its delay).
  virtual void FirstFrame() {}
  // Writes the value of normalized time `t`.
  virtual void Animate(float t) { (void)t; }
  // The events; by default they call the BASIC functions named for them.
  virtual void DoProcess();
  virtual void DoFinish();
  // True once this object was freed (it waits for the end of an event).
  bool Gone() const { return FreePending(); }

private:
  // Start, in the direction given (a trigger's) or in the one set.
  void StartRun(std::optional<bool> inverse);
  // Writes a frame and raises OnProcess; false when the object went or an
  // event function began another run.
  bool Frame(int runId);
  void Finish();
  bool FEnabled = false;
  QString FName;
  qsizetype FClockPlace = -1;  // on the clock's list of running animations

public:
  using TClockList = TPlacedList<TAnimation, &TAnimation::FClockPlace>;
};

// An animation of one named property of its parent.
class TPropertyAnimation : public TAnimation {
public:
  explicit TPropertyAnimation(TGuiFamily& family) : TAnimation(family) {}

  // The property's name on the parent ("Position.X"), resolved at each start.
  QString PropertyName;
  // Whether a run begins from the property's current value.
  bool StartFromCurrent = false;

protected:
  bool Prepare() override;
  // The resolved property's access when it has value type V and the parent
  // still lives; nullptr otherwise.
  template <class V>
  const TPropAccess<V>* Access() const {
    return FProperty && Parent() ? FProperty->As<V>() : nullptr;
  }

private:
  const TPropertyDef* FProperty = nullptr;
};

// Animates a property of floating-point type: start + (stop - start) * t in
// single precision.
class TFloatAnimation : public TPropertyAnimation {
public:
  explicit TFloatAnimation(TGuiFamily& family) : TPropertyAnimation(family) {}
  float StartValue = 0, StopValue = 0;

protected:
  void FirstFrame() override;
  void Animate(float t) override;
};

// The clock: a 60 Hz timer of the application while an animation runs, or,
// in tests, a manual clock that only Advance moves.
namespace aniclock {
void SetManual(bool manual);
// One tick of `seconds` for every animation on the clock (manual clock).
void Advance(double seconds);
// Whether an animation runs on the clock.
bool Busy();
// Every animation on the clock stays where it is, not running, and raises
// no event: the stop key holds them as it holds the timers.
void HaltAll();
}  // namespace aniclock
