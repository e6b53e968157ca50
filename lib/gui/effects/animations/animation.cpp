/*
 * Runs animations from one shared clock. Start prepares a run and either plays it at once or puts
 * the object on the clock, whose timer calls Tick with the seconds that passed. A tick asks the
 * timeline for a step, writes the frame through Animate and raises the process event, then the
 * finish event when the run has ended. Event functions may free the object or start it again, so
 * the run number is taken beforehand and compared after each frame. The property classes fill in
 * the hooks that find, read and write the parent's property.
 */
#include "lib/gui/effects/animations/animation.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <utility>

#include "core/errors.h"
#include "core/names.h"
#include "lib/gui/frame/family.h"

// ------------------------------------------------------------------- clock

namespace {

// The animations on the clock, in the order they went on it. Each is known
// by its address while it lives; a tick works from a snapshot and skips
// those that left meanwhile.
class TClock {
public:
  // The set answers quickly whether an animation is on the clock, the list keeps the order. One
  // already on it keeps its place when it is started again.
  void Add(TAnimation* a) {
    if (FOn.contains(a)) return;
    FOn.insert(a);
    FOrder.Add(a);
    if (!FManual) StartTimer();
  }
  void Remove(TAnimation* a) {
    if (!FOn.remove(a)) return;
    FOrder.Remove(a);
  }
  bool Busy() const { return !FOn.isEmpty(); }
  // Empties the clock; the animations that were on it, in their order.
  QList<TAnimation*> TakeAll() {
    FOn.clear();
    return FOrder.TakeAll();
  }

  void SetManual(bool manual) {
    FManual = manual;
    if (manual && FTimer) FTimer->stop();
    else if (!manual && Busy()) StartTimer();
  }

  void Tick(float seconds) {
    if (FTicking) return;  // a nested message loop inside an event function
    FTicking = true;
    const QList<TAnimation*> snapshot = FOrder.Slots();
    for (TAnimation* a : snapshot) {
      // The pointer may be dangling here, so it is looked up in the set before it is followed; the
      // destructor takes an animation out of the set.
      if (!a || !FOn.contains(a)) continue;
      try {
        a->Tick(seconds);
      } catch (...) {
        // nothing escapes into the event loop; the animation keeps running
      }
    }
    FTicking = false;
    // Remove leaves the timer running; it is stopped here, after the first tick that finds the
    // clock empty.
    if (!Busy() && FTimer) FTimer->stop();
  }

private:
  void StartTimer() {
    if (!FTimer) {
      FTimer = new QTimer;  // lives for the process, like the clock
      FTimer->setTimerType(Qt::PreciseTimer);
      FTimer->setInterval(16);  // 60 Hz
      QObject::connect(FTimer, &QTimer::timeout, [this] {
        // The measured time is passed on, not the nominal 16 ms, so late ticks do not slow an
        // animation down. Restarting before Tick counts the time spent in event functions towards
        // the next one.
        const double elapsed = double(FSince.nsecsElapsed()) / 1e9;
        FSince.restart();
        Tick(float(elapsed));
      });
    }
    if (FTimer->isActive()) return;
    // Restarted with the timer, so the first tick does not include the time the clock stood idle.
    FSince.start();
    FTimer->start();
  }

  QSet<TAnimation*> FOn;
  TAnimation::TClockList FOrder;
  QTimer* FTimer = nullptr;
  QElapsedTimer FSince;
  bool FManual = false;
  bool FTicking = false;
};

// Never destroyed, so an animation destroyed late in the shutdown of the process can still take
// itself off.
TClock& Clock() {
  static auto* clock = new TClock;
  return *clock;
}

bool ValidIdent(const QString& s) {
  if (s.isEmpty()) return false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    if (!letter && !(i > 0 && c >= u'0' && c <= u'9')) return false;
  }
  return true;
}

}  // namespace

namespace aniclock {
void SetManual(bool manual) { Clock().SetManual(manual); }
void Advance(double seconds) { Clock().Tick(float(seconds)); }
bool Busy() { return Clock().Busy(); }
void HaltAll() {
  // The clock is already empty when the loop begins, so the Remove inside Halt finds nothing to
  // do.
  for (TAnimation* a : Clock().TakeAll()) a->Halt();
}
}  // namespace aniclock

// --------------------------------------------------------------- TAnimation

TAnimation::TAnimation(TGuiFamily& family) : TGuiObject(family) {}

TAnimation::~TAnimation() { Clock().Remove(this); }

bool TAnimation::InWindow(const TGuiObject* obj) {
  for (; obj; obj = obj->Parent())
    if (obj->Kind() && obj->Kind()->IsA(kWindowKind)) return true;
  return false;
}

void TAnimation::DoProcess() { Fire(Family().EventIndex("process")); }

void TAnimation::DoFinish() { Fire(Family().EventIndex("finish")); }

bool TAnimation::Frame(int runId) {
  Animate(Timeline.NormalizedTime());
  // Writing the property may raise the parent's own events (resize).
  if (Gone() || Timeline.RunId() != runId) return false;
  DoProcess();
  return !Gone() && Timeline.RunId() == runId;
}

void TAnimation::Finish() {
  // The run is closed before the event, so a new run begun by the event function is not ended by
  // this one.
  Timeline.EndRun();
  DoFinish();
}

void TAnimation::Start() { StartRun(std::nullopt); }

void TAnimation::StartRun(std::optional<bool> inverse) {
  TEventScope keep(this);
  if (Gone() || !Prepare()) return;
  if (inverse) Timeline.SetDirection(*inverse);
  if (!Timeline.NeedsClock() || !InWindow(this)) {
    // An earlier run of the same animation may still be on the clock.
    Clock().Remove(this);
    Timeline.RunAtOnce();
    const int run = Timeline.RunId();
    FirstFrame();
    if (!Gone() && Frame(run)) {
      Timeline.Settle();
      Finish();
    }
    return;
  }
  // Set directly, because SetEnabled would call Start again.
  FEnabled = true;
  const bool now = Timeline.Begin();
  const int run = Timeline.RunId();
  // On the clock before the first events, so an event function that stops the animation also takes
  // it off.
  Clock().Add(this);
  if (!now) return;
  FirstFrame();
  if (!Gone()) Frame(run);
}

void TAnimation::Tick(float seconds) {
  TEventScope keep(this);
  if (Gone()) return;
  const int run = Timeline.RunId();
  const TTimeline::TStep step = Timeline.Tick(seconds);
  // Taken off before the events, so that a restart from an event function puts it back for good.
  if (!Timeline.Running()) Clock().Remove(this);
  if (!step.Frame) return;
  if (step.First) {
    FirstFrame();
    if (Gone()) return;
  }
  if (Frame(run) && step.Ended) Finish();
}

void TAnimation::Stop() {
  if (!Running()) return;
  TEventScope keep(this);
  Clock().Remove(this);
  Timeline.ToEnd();
  if (Frame(Timeline.RunId())) Finish();
}

void TAnimation::StopAtCurrent() {
  if (!Running()) return;
  TEventScope keep(this);
  Halt();
  Finish();
}

void TAnimation::Halt() {
  Clock().Remove(this);
  Timeline.Halt();
  FEnabled = false;
}

void TAnimation::SetEnabled(bool on) {
  if (on == FEnabled) return;
  FEnabled = on;
  if (on) Start();
  else Stop();
}

// An empty name skips the checks. The name is stored after all of them, so a refused one leaves
// the old name in place.
void TAnimation::SetName(const QString& name) {
  if (!name.isEmpty()) {
    if (!ValidIdent(name))
      throw EBasicError(QStringLiteral("'") + name + QStringLiteral("' is not a valid component name"));
    if (TGuiObject* p = Parent())
      for (TGuiObject* sibling : p->Children()) {
        auto* other = dynamic_cast<TAnimation*>(sibling);
        if (other && other != this && SameNameIgnoringCase(other->FName, name))
          throw EBasicError(QStringLiteral("A component named ") + name + QStringLiteral(" already exists"));
      }
  }
  FName = name;
}

// With Trigger "IsMouseOver=True" and TriggerInverse "IsMouseOver=False", entering the parent runs
// forward and leaving it runs backward. Without a TriggerInverse the direction set by the program
// is kept.
void TAnimation::StartTrigger(QStringView state) {
  TGuiObject* parent = Parent();
  if (!parent) return;
  if (!TriggerInverse.isEmpty() && TriggerNames(TriggerInverse, state) && TriggerHolds(TriggerInverse, *parent)) {
    StartRun(true);
    return;
  }
  if (!Trigger.isEmpty() && TriggerNames(Trigger, state) && TriggerHolds(Trigger, *parent))
    StartRun(TriggerInverse.isEmpty() ? std::nullopt : std::optional<bool>(false));
}

// -------------------------------------------------------- TPropertyAnimation

bool TPropertyAnimation::Prepare() {
  FProperty = Parent() ? FindProperty(*Parent(), PropertyName) : nullptr;
  return FProperty != nullptr;
}

void TFloatAnimation::FirstFrame() {
  // The value read replaces StartValue itself; a property that is not a float leaves it as it was.
  if (!StartFromCurrent) return;
  if (const auto* a = Access<float>()) StartValue = a->Get(*Parent());
}

void TFloatAnimation::Animate(float t) {
  // From 10 to 20, t = 0.25 writes 12.5.
  if (const auto* a = Access<float>()) a->Set(*Parent(), StartValue + (StopValue - StartValue) * t);
}
