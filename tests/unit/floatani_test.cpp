// The animation core and the floating-point animation: Penner easing and the
// run timeline as pure functions, the property registry, and BASIC programs
// whose animations run on the manual clock, so every step is known.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <cmath>

#include "lib/gui/effects/animations/animation.h"
#include "lib/gui/effects/animations/easing.h"
#include "lib/gui/effects/animations/timeline.h"
#include "lib/gui/frame/properties.h"
#include "tests/unit/gui_harness.h"

namespace {

using I = TInterpolation;
using T = TAnimationType;

// Each expected value is worked out independently of the easing code, mostly at points where the
// curve has a short exact form. An InOut curve is the In curve at half size, then its mirror
// image: quadratic at 0.25 is 0.5 squared, halved, or 0.125, and at 0.75 it is 1 - 0.125 = 0.875.
TEST(AnimationEasing, PennerValuesComputedByHand) {
  struct TCase {
    I curve;
    T type;
    double t, want;
  };
  // The bounce rows depend on one another. Out at 0.5 lies on the second arc, 7.5625 * (0.5 - 1.5
  // / 2.75)^2 + 0.75 = 0.765625. In at 0.5 is 1 minus that, 0.234375, and InOut at 0.25 is half of
  // In at 0.5, 0.1171875.
  const TCase cases[] = {
      {I::Linear, T::In, 0.3, 0.3},
      {I::Linear, T::InOut, 0.3, 0.3},
      {I::Quadratic, T::In, 0.5, 0.25},
      {I::Quadratic, T::Out, 0.5, 0.75},
      {I::Quadratic, T::InOut, 0.25, 0.125},
      {I::Quadratic, T::InOut, 0.75, 0.875},
      {I::Cubic, T::In, 0.5, 0.125},
      {I::Cubic, T::Out, 0.5, 0.875},
      {I::Cubic, T::InOut, 0.25, 0.0625},
      {I::Quartic, T::In, 0.5, 0.0625},
      {I::Quartic, T::Out, 0.5, 0.9375},
      {I::Quartic, T::InOut, 0.25, 0.03125},
      {I::Quintic, T::In, 0.5, 0.03125},
      {I::Quintic, T::Out, 0.5, 0.96875},
      {I::Quintic, T::InOut, 0.25, 0.015625},
      {I::Sinusoidal, T::In, 0.5, 1 - std::sqrt(0.5)},
      {I::Sinusoidal, T::Out, 0.5, std::sqrt(0.5)},
      {I::Sinusoidal, T::InOut, 0.25, (1 - std::sqrt(0.5)) / 2},
      // 2^(10(t-1)), 1 - 2^(-10t); exactly 0 at the start and 1 at the end
      {I::Exponential, T::In, 0.5, 0.03125},
      {I::Exponential, T::Out, 0.5, 0.96875},
      {I::Exponential, T::InOut, 0.25, 0.015625},
      {I::Exponential, T::In, 0, 0},
      {I::Exponential, T::Out, 1, 1},
      {I::Circular, T::In, 0.5, 1 - std::sqrt(0.75)},
      {I::Circular, T::Out, 0.5, std::sqrt(0.75)},
      {I::Circular, T::InOut, 0.25, (1 - std::sqrt(0.75)) / 2},
      // period 0.3: sin of 5/6 of a turn past a whole one is 1/2
      {I::Elastic, T::In, 0.5, -0.015625},
      {I::Elastic, T::Out, 0.5, 1.015625},
      // InOut: period 0.45; at t = 0.25 the sine is of -130 degrees
      {I::Elastic, T::InOut, 0.25, 0.03125 * std::sin(130 * M_PI / 180) / 2},
      // overshoot 1.70158; InOut 1.70158 * 1.525
      {I::Back, T::In, 0.5, 0.25 * (2.70158 * 0.5 - 1.70158)},
      {I::Back, T::Out, 0.5, 1 - 0.25 * (2.70158 * 0.5 - 1.70158)},
      {I::Back, T::InOut, 0.25, 0.25 * (3.5949095 * 0.5 - 2.5949095) / 2},
      {I::Bounce, T::Out, 0.2, 7.5625 * 0.04},
      {I::Bounce, T::Out, 0.5, 0.765625},
      {I::Bounce, T::Out, 0.9, 7.5625 * std::pow(0.9 - 2.25 / 2.75, 2) + 0.9375},
      {I::Bounce, T::In, 0.5, 0.234375},
      {I::Bounce, T::InOut, 0.25, 0.1171875},
  };
  for (const TCase& c : cases)
    EXPECT_NEAR(easing::Ease(c.curve, c.type, c.t), c.want, 1e-12)
        << easing::InterpolationName(c.curve).toStdString() << " " << easing::TypeName(c.type).toStdString()
        << " " << c.t;
  // Every curve starts at exactly 0 and ends at exactly 1.
  for (int i = 0; i <= int(I::Bounce); ++i)
    for (T type : {T::In, T::Out, T::InOut}) {
      // Compared with EXPECT_EQ because a tolerance would hide a curve that only comes near its
      // ends. The bare exponential formula gives 2^-10, about 0.00098, at t = 0, so the end points
      // need a case of their own.
      EXPECT_EQ(easing::Ease(I(i), type, 0), 0.0);
      EXPECT_EQ(easing::Ease(I(i), type, 1), 1.0);
    }
}

TEST(AnimationEasing, NamesInAnyCaseAndNothingElse) {
  EXPECT_EQ(easing::TypeByName(u"iNoUt"), T::InOut);
  EXPECT_EQ(easing::InterpolationByName(u"BOUNCE"), I::Bounce);
  EXPECT_EQ(easing::InterpolationByName(u"quintic"), I::Quintic);
  // Each text is put to both lookups. They cover the empty text, extra leading letters, a blank on
  // either side, a near miss, and "Lin", which would pass if a mere prefix of Linear were enough.
  for (QStringView bad : {u"", u"atInOut", u" In", u"In ", u"Bouncy", u"Lin"}) {
    EXPECT_FALSE(easing::TypeByName(bad)) << bad.toString().toStdString();
    EXPECT_FALSE(easing::InterpolationByName(bad)) << bad.toString().toStdString();
  }
  EXPECT_EQ(easing::TypeName(T::InOut), QStringLiteral("InOut"));
  EXPECT_EQ(easing::InterpolationName(I::Exponential), QStringLiteral("Exponential"));
}

// A run of ticks of 0.25 s over a one-second timeline: the time after each
// tick, "i" where the direction is backward, "|" where the run ended.
QString Trace(TTimeline& tl, int ticks) {
  QString out;
  // The tick limit is what ends the trace of a loop, which has no end of its own. A plain run
  // leaves earlier, as soon as it is no longer running.
  for (int i = 0; i < ticks && tl.Running(); ++i) {
    const TTimeline::TStep s = tl.Tick(0.25f);
    // A step without a frame has only used up delay, so there is no time to show for it.
    if (!s.Frame) {
      out += QStringLiteral("- ");
      continue;
    }
    // Inverse is read after the tick, so the tick that flips the direction already carries the
    // "i": a forward run that turns at the end shows "1i", not "1".
    out += QString::number(tl.Time()) + (tl.Inverse ? QStringLiteral("i") : QString()) +
           (s.First ? QStringLiteral("!") : QString()) + (s.Ended ? QStringLiteral("|") : QString()) +
           QStringLiteral(" ");
    // Tick only reports the end; the caller closes the run. This has to come after the text is
    // built, because closing the run puts Inverse back to the value the program set and the "i"
    // would be lost.
    if (s.Ended) tl.EndRun();
  }
  return out.trimmed();
}

// With a delay of 0.5, the first tick of 0.25 shows nothing, the second uses up the rest and shows
// time 0 as the first frame, and four more reach 1. A loop without auto-reverse never shows the
// time at which it wraps: 0.75 is followed by 0. Quarters are exact in a float, so the traces can
// be compared as text.
TEST(AnimationTimeline, DelayLoopAutoReverseAndInverse) {
  struct TCase {
    const char* name;
    float delay;
    bool loop, autoReverse, inverse;
    const char* trace;
    bool inverseAfter;
  };
  const TCase cases[] = {
      {"plain", 0, false, false, false, "0.25 0.5 0.75 1|", false},
      {"delay: nothing, then the run begins at 0", 0.5, false, false, false, "- 0! 0.25 0.5 0.75 1|", false},
      {"inverse runs back to 0", 0, false, false, true, "0.75i 0.5i 0.25i 0i|", true},
      {"delay and inverse begin at the end", 0.25, false, false, true, "1i! 0.75i 0.5i 0.25i 0i|", true},
      {"auto-reverse flips once, then ends where it began", 0, false, true, false,
       "0.25 0.5 0.75 1i 0.75i 0.5i 0.25i 0i|", false},
      {"auto-reverse from the end", 0, false, true, true, "0.75i 0.5i 0.25i 0 0.25 0.5 0.75 1|", true},
      {"loop starts again from the beginning", 0, true, false, false, "0.25 0.5 0.75 0 0.25 0.5 0.75 0 0.25", false},
      {"loop backward starts again from the end", 0, true, false, true, "0.75i 0.5i 0.25i 1i 0.75i 0.5i 0.25i 1i 0.75i", true},
      {"loop with auto-reverse flips at both ends", 0, true, true, false, "0.25 0.5 0.75 1i 0.75i 0.5i 0.25i 0 0.25",
       false},
  };
  for (const TCase& c : cases) {
    TTimeline tl;
    tl.Duration = 1;
    tl.Delay = c.delay;
    tl.Loop = c.loop;
    tl.AutoReverse = c.autoReverse;
    tl.Inverse = c.inverse;
    // Begin returns true when there is no delay, which means the first frame is due at once and
    // not on a tick. That is why the rows without a delay have no "!" in their trace.
    const bool now = tl.Begin();
    EXPECT_EQ(now, c.delay <= 0) << c.name;
    // Nine ticks are one more than the longest finite row needs (auto-reverse takes eight), so a
    // run that went on after its end would show up as extra text.
    EXPECT_EQ(Trace(tl, 9), QLatin1String(c.trace)) << c.name;
    // A loop is still running after nine ticks, so there is no restored direction to check.
    if (!c.loop) {
      EXPECT_EQ(tl.Inverse, c.inverseAfter) << c.name << ": Inverse back as it was";
    }
  }
}

// One timeline is taken through delay, run, halt, restart and jump to the end, so each check
// depends on the state left by the calls before it.
TEST(AnimationTimeline, NormalizedTimeStopsAndRestarts) {
  TTimeline tl;
  tl.Duration = 2;
  tl.Delay = 1;
  tl.Interpolation = I::Quadratic;
  EXPECT_EQ(tl.NormalizedTime(), 0.0f);
  tl.Begin();
  tl.Tick(0.5f);
  EXPECT_EQ(tl.NormalizedTime(), 0.0f) << "while the delay is pending";
  // The second half second completes the delay of 1 and shows time 0; it does not count towards
  // the run. The next tick of 1 s is then half of the duration of 2, and the quadratic curve makes
  // 0.5 into 0.25.
  tl.Tick(0.5f);
  tl.Tick(1);
  EXPECT_EQ(tl.NormalizedTime(), 0.25f);
  tl.Halt();
  EXPECT_FALSE(tl.Running());
  EXPECT_EQ(tl.NormalizedTime(), 0.25f) << "stopped where it was";
  tl.Begin();
  EXPECT_EQ(tl.NormalizedTime(), 0.0f) << "a new run begins with its delay";
  tl.ToEnd();
  EXPECT_EQ(tl.NormalizedTime(), 1.0f);
  // The timeline still stands at its end here, where it read 1 a moment ago; the change of
  // duration alone makes it read 0.
  tl.Duration = 0;
  EXPECT_EQ(tl.NormalizedTime(), 0.0f) << "no positive duration";
  tl.Duration = 0.0009f;
  EXPECT_FALSE(tl.NeedsClock());
  // NaN fails every ordered comparison, so a check phrased as "is the duration too short" would
  // let it through to the clock. It has to be treated like a duration that is too short.
  tl.Duration = std::nanf("");
  EXPECT_FALSE(tl.NeedsClock());
  // A restart while auto-reverse has flipped the direction begins in the
  // direction the program set.
  TTimeline r;
  r.Duration = 1;
  r.AutoReverse = true;
  r.Begin();
  // A single tick covers the whole duration. With auto-reverse this turns the run round and does
  // not end it, so Inverse is now the flipped value and not the one set by the program.
  r.Tick(1);
  EXPECT_TRUE(r.Inverse);
  r.Begin();
  EXPECT_FALSE(r.Inverse);
  EXPECT_EQ(r.Time(), 0.0f);
}

// A run at once has its final frame between RunAtOnce and Settle. In that span the normalized time
// is 1, or 0 when backward, even for a duration that would otherwise read 0.
TEST(AnimationTimeline, ARunAtOnceShowsItsEndWhateverTheDuration) {
  // Zero, negative and half a millisecond: none of them gives a usable fraction of time by
  // division.
  for (float duration : {0.0f, -1.0f, 0.0005f}) {
    TTimeline tl;
    tl.Duration = duration;
    tl.Interpolation = I::Elastic;
    tl.RunAtOnce();
    EXPECT_EQ(tl.NormalizedTime(), 1.0f) << duration << ": the frame of a run at once is its end";
    // Settle closes the run, so the second RunAtOnce begins from a timeline at rest and takes up
    // the new direction.
    tl.Settle();
    tl.Inverse = true;
    tl.RunAtOnce();
    EXPECT_EQ(tl.NormalizedTime(), 0.0f) << duration << ": backward, its beginning";
    tl.Settle();
    EXPECT_FALSE(tl.Running());
  }
  TTimeline zero;
  zero.Duration = 0;
  zero.RunAtOnce();
  zero.Settle();
  EXPECT_EQ(zero.NormalizedTime(), 0.0f) << "afterwards: 0 for a duration that is not positive";
}

// BASIC programs with the animation clock advanced by hand.
class FloatAnimation : public guitest::TGuiFixture {
protected:
  // Manual mode is set through a free function and outlives the fixture object, so the destructor
  // has to switch it off again or later tests would run with a clock that nobody advances.
  FloatAnimation() { aniclock::SetManual(true); }
  ~FloatAnimation() override { aniclock::SetManual(false); }
  // Advances the clock by `ticks` steps of `seconds`.
  void Advance(int ticks, double seconds = 0.25) {
    // The steps are made one by one because each tick raises its own process event; a single jump
    // of the same total length would print fewer lines.
    for (int i = 0; i < ticks; ++i) aniclock::Advance(seconds);
  }
};

// The common start of the programs: a# moves Position.X of c# from 0 to 200 in one second. The
// flags are printed without blanks between them, so "10" after process means running and forward,
// and "001" after finish means not running, forward and enabled. Reading tst_x inside the event
// shows that the property was written before the event was raised.
const char* const kReporters = R"(
FUNCTION Moved(a#)
  PRINTLN "process "; tst_x(c#); " "; floatani_normalizedtime(a#); " "; floatani_running(a#); floatani_inverse(a#)
ENDFUNCTION
FUNCTION Done(a#)
  PRINTLN "finish "; tst_x(c#); " "; floatani_running(a#); floatani_inverse(a#); floatani_enabled(a#)
ENDFUNCTION
FUNCTION Begin()
  PRINTLN "start "; floatani_start(a#); " "; floatani_running(a#)
ENDFUNCTION
FUNCTION Halt()
  PRINTLN "halt "; floatani_stopatcurrent(a#)
ENDFUNCTION
w# = tstwin#(300, 200)
c# = tst#(w#, 0, 0, 50, 50)
a# = floatani#(c#)
x# = floatani_propertyname#(a#, "Position.X")
x# = floatani_stopvalue#(a#, 200)
x# = floatani_duration#(a#, 1)
x# = floatani_onprocess#(a#, "Moved")
x# = floatani_onfinish#(a#, "Done")
)";

// The quadratic curve turns times 0.25, 0.5 and 0.75 into 0.0625, 0.25 and 0.5625, which times 200
// gives 12.5, 50 and 112.5. The last process event already reads running as 0, and finish follows
// it in the same tick.
TEST_F(FloatAnimation, StepsOfTheClockWriteThePropertyThenRaiseTheEvents) {
  Run(QString::fromLatin1(kReporters) + QStringLiteral(R"(
x# = floatani_delay#(a#, 0.5)
x# = floatani_interpolation#(a#, "Quadratic")
PRINTLN "start "; floatani_start(a#)
)"));
  EXPECT_EQ(Printed(), QStringList({"start 1"})) << "the delay holds the first frame back";
  EXPECT_TRUE(GuiActivityPending()) << "a headless run waits for the clock";
  // This uses half of the delay of 0.5. The first of the next five steps uses the other half and
  // shows position 0, and the remaining four make up the run.
  Advance(1);
  EXPECT_EQ(Printed(), QStringList());
  Advance(5);
  EXPECT_EQ(Printed(), QStringList({"process 0 0 10", "process 12.5 0.0625 10", "process 50 0.25 10",
                                    "process 112.5 0.5625 10", "process 200 1 00", "finish 200 001"}));
  EXPECT_FALSE(aniclock::Busy());
  EXPECT_FALSE(GuiActivityPending());
  Advance(2);
  EXPECT_EQ(Printed(), QStringList()) << "a finished run raises nothing more";
}

// Without a delay the start itself shows position 0, so five process lines come from only four
// ticks: two up to 200 and two back.
TEST_F(FloatAnimation, AutoReverseAndLoopOnTheClock) {
  Run(QString::fromLatin1(kReporters) + QStringLiteral(R"(
x# = floatani_duration#(a#, 0.5)
x# = floatani_autoreverse#(a#, 1)
x = floatani_start(a#)
)"));
  Advance(4);
  // The last process line still reads Inverse as 1 while the finish line reads 0, so the direction
  // is put back between the two events.
  EXPECT_EQ(Printed(), QStringList({"process 0 0 10", "process 100 0.5 10", "process 200 1 11", "process 100 0.5 11",
                                    "process 0 0 01", "finish 0 001"}))
      << "Inverse reads 1 on the way back and 0 again once the run has ended";
}

// Two ticks of 0.25 make one turn of the 0.5 s loop, so the position alternates between 100 and
// 200.
TEST_F(FloatAnimation, ALoopBackwardRunsUntilStopped) {
  Run(QString::fromLatin1(kReporters) + QStringLiteral(R"(
x# = floatani_duration#(a#, 0.5)
x# = floatani_loop#(a#, 1)
x# = floatani_inverse#(a#, 1)
x = floatani_start(a#)
)"));
  Advance(3);
  // Reaching 0 starts again from the end at once: 0 itself is never shown.
  EXPECT_EQ(Printed(), QStringList({"process 200 1 11", "process 100 0.5 11", "process 200 1 11", "process 100 0.5 11"}));
  // Forty ticks are twenty whole turns, so the position is again the 100 where the third tick left
  // it; the finish line below relies on that.
  Advance(40);
  Printed();
  EXPECT_TRUE(aniclock::Busy()) << "a loop runs until it is stopped";
  CallUser(QStringLiteral("halt@"));
  // The finish event runs inside the stop call, so its line precedes the halt line. "010" says not
  // running, still backward and no longer enabled, whereas a run that ends by itself on the clock
  // leaves enabled at 1.
  EXPECT_EQ(Printed(), QStringList({"finish 100 010", "halt 1"})) << "stop at current: the finish only";
  EXPECT_FALSE(aniclock::Busy());
}

// The trigger texts mix case and blanks on purpose, since both must be ignored when a pair is
// read. Enter and leave events are sent straight to the widget, so the result does not depend on
// where the real pointer is.
TEST_F(FloatAnimation, TriggersFollowTheMouseOverTheParent) {
  Run(QString::fromLatin1(kReporters) + QStringLiteral(R"(
x# = floatani_trigger#(a#, " ismouseover = TRUE ")
x# = floatani_triggerinverse#(a#, "IsMouseOver=False")
FUNCTION Retrigger()
  x# = floatani_trigger#(a#, "IsMouseOver=True;Visible=False;")
  x# = floatani_triggerinverse#(a#, "")
ENDFUNCTION
FUNCTION Hide()
  x# = tst_visible#(c#, 0)
ENDFUNCTION
)"));
  TGuiObject* c = Object("c");
  const TPropertyDef* over = FindProperty(*c, u"IsMouseOver");
  ASSERT_TRUE(over && over->Type() == TPropType::Bool);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(WidgetOf("c"), &enter);
  EXPECT_TRUE(over->As<bool>()->Get(*c));
  EXPECT_EQ(Printed(), QStringList({"process 0 0 10"})) << "started forward";
  // Two steps bring the position to 100. The leave event then shows 200, so the inverse trigger
  // begins a new run and does not turn the current one round.
  Advance(2);
  Printed();
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(WidgetOf("c"), &leave);
  EXPECT_FALSE(over->As<bool>()->Get(*c));
  EXPECT_EQ(Printed(), QStringList({"process 200 1 11"})) << "the inverse trigger restarts it backward from the end";
  Advance(4);
  EXPECT_EQ(Printed(), QStringList({"process 150 0.75 11", "process 100 0.5 11", "process 50 0.25 11",
                                    "process 0 0 01", "finish 0 011"}));
  // A state that no trigger names, and a pair that does not hold, start nothing.
  StateChanged(*c, u"IsFocused");
  // The new trigger holds two pairs and both must hold. The control is still visible, so the enter
  // event satisfies only the first of them.
  CallUser(QStringLiteral("retrigger@"));
  QApplication::sendEvent(WidgetOf("c"), &enter);
  EXPECT_EQ(Printed(), QStringList());
  // The leave takes IsMouseOver back to False, so the next enter is a change again. It starts
  // nothing itself because the inverse trigger is now empty.
  QApplication::sendEvent(WidgetOf("c"), &leave);
  CallUser(QStringLiteral("hide@"));
  QApplication::sendEvent(WidgetOf("c"), &enter);
  // Both pairs hold now. The run begins at 200 and backward because Inverse is still 1 from the
  // earlier inverse trigger.
  EXPECT_EQ(Printed(), QStringList({"process 200 1 11"})) << "an empty inverse text leaves Inverse as it was";
}

// Two ways for an animation to vanish under its own event: b# frees itself in the frame shown by
// its start, and a# loses its parent during a clock tick. In both cases the code that raised the
// event must not touch the animation's run again.
TEST_F(FloatAnimation, FreedByItsOwnEventOrWithItsParentInTheMiddleOfATick) {
  Run(QString::fromLatin1(kReporters) + QStringLiteral(R"(
FUNCTION FreeSelf(a#)
  PRINTLN "free "; floatani_free(a#); " "; floatani_running(a#)
ENDFUNCTION
FUNCTION FreeParent(a#)
  PRINTLN "parent "; tst_free(c#); " "; floatani_running(a#); " "; floatani_error()
ENDFUNCTION
b# = floatani#(c#)
x# = floatani_propertyname#(b#, "Width")
x# = floatani_duration#(b#, 1)
x# = floatani_onprocess#(b#, "FreeSelf")
x = floatani_start(b#)
FUNCTION ParentGoes()
  x# = floatani_onprocess#(a#, "FreeParent")
ENDFUNCTION
)"));
  EXPECT_EQ(Printed(), QStringList({"free 1 0"}));
  CallUser(QStringLiteral("begin@"));
  // The event function is exchanged only after the start. Set earlier, it would free the parent in
  // the frame of the start and not within a tick.
  CallUser(QStringLiteral("parentgoes@"));
  Printed();
  Advance(1);
  EXPECT_EQ(Printed(), QStringList({"parent 0 0 2"}));
  EXPECT_FALSE(aniclock::Busy());
  // Together with the step before, these make up the full second, so the run would have finished
  // here had it lived.
  Advance(3);
  EXPECT_EQ(Printed(), QStringList()) << "no finish from an animation that went with its parent";
}

// Without a window the start goes straight to the end: the process and finish events both run
// inside the start call, before its own line is printed, and nothing is left for the clock.
TEST_F(FloatAnimation, ParentOutsideAnyWindowRunsAtOnce) {
  Run(QString::fromLatin1(kReporters));
  Printed();
  Object("c")->SetParent(nullptr);
  CallUser(QStringLiteral("begin@"));
  EXPECT_EQ(Printed(), QStringList({"process 200 1 00", "finish 200 000", "start 1 0"}));
  EXPECT_FALSE(aniclock::Busy());
}

TEST_F(FloatAnimation, NilParentGoesWithTheWindowsAndNothingCallsAnOldEngine) {
  Run(QString::fromLatin1(kReporters) + QStringLiteral("d# = floatani#(pointer#(0))\nx = floatani_start(a#)\n"));
  const THandle d = Global("d");
  ASSERT_TRUE(THandleTable::IsLive(d));
  EXPECT_EQ(Object("d")->Parent(), nullptr);
  const THandle a = Global("a");
  // The raw pointer is used after its handle has died. That is allowed only within the event scope
  // below, which holds back the deletion.
  auto* anim = static_cast<TAnimation*>(Object("a"));
  {
    // An animation whose event is on the stack outlives the rebuild's free
    // until it returns, but forgets the engine at once.
    TEventScope busy(anim);
    FreeAllForms();
    EXPECT_FALSE(THandleTable::IsLive(a));
    EXPECT_EQ(anim->Target.Engine, nullptr);
    anim->Stop();  // raises nothing into the old engine
  }
  // d# has no parent that could take it along, so this shows that the same call also frees
  // animations that stand alone.
  EXPECT_FALSE(THandleTable::IsLive(d));
  EXPECT_FALSE(aniclock::Busy());
}

// The duration of 0 makes the whole run happen inside the start call. A function key is the
// lower-case name, an @ and a mark per parameter, here # for the handle.
TEST_F(FloatAnimation, AFailedEventFunctionIsOneConsoleLine) {
  guitest::TStubEngine stub;
  // Set before the program runs, so that events raised during the start already go to the stub.
  SetEventEngine(&stub);
  stub.Functions = {QStringLiteral("moved@#"), QStringLiteral("done@#")};
  stub.Throwing = {QStringLiteral("moved@#")};
  Run(QString::fromLatin1(kReporters) + QStringLiteral("x# = floatani_duration#(a#, 0)\nx = floatani_start(a#)\n"));
  EXPECT_EQ(Console.Lines().filter(QStringLiteral("***")),
            QStringList({"*** FloatAnimation Callback Error: broken"}));
  EXPECT_EQ(stub.Keys, QStringList({"moved@#", "done@#"})) << "the animation goes on to its finish";
  // The flags must be cleared even when the function throws; left set, they would make later
  // events be dropped.
  EXPECT_FALSE(CallbackRunning || InEventCallback);
  // The stub is a local object, so it has to be taken out before it goes out of scope.
  SetEventEngine(nullptr);
}

// Position and size are given as 1, 2, 3 and 4, so a lookup that mixed up two properties would
// return a wrong number.
TEST_F(FloatAnimation, PropertiesByNameWalkTheKindTree) {
  Run(QStringLiteral("w# = tstwin#(300, 200)\nc# = tst#(w#, 1, 2, 3, 4)\n"));
  TGuiObject& c = *Object("c");
  struct TCase {
    QStringView name;
    float value;
  };
  for (const TCase& k : {TCase{u"position.X", 1}, TCase{u"POSITION.Y", 2}, TCase{u"Width", 3},
                         TCase{u"Size.Height", 4}, TCase{u"Opacity", 1}, TCase{u"Scale.X", 1}}) {
    const TPropertyDef* def = FindProperty(c, k.name);
    ASSERT_TRUE(def) << k.name.toString().toStdString();
    ASSERT_TRUE(def->As<float>());
    EXPECT_EQ(def->As<float>()->Get(c), k.value) << k.name.toString().toStdString();
  }
  // Written through the property and read through the control's own getter, which shows that both
  // reach the same value.
  FindProperty(c, u"RotationAngle")->As<float>()->Set(c, 0.1f);
  EXPECT_EQ(static_cast<TGuiControl&>(c).RotationAngle(), 0.1f);
  EXPECT_EQ(FindProperty(c, u"Visible")->Type(), TPropType::Bool);
  EXPECT_EQ(FindProperty(c, u"Colour"), nullptr);
  EXPECT_EQ(FindProperty(c, u""), nullptr);
  EXPECT_EQ(FindProperty(*WindowList().first(), u"Position.X"), nullptr) << "a window is no control";
  EXPECT_NE(FindProperty(*WindowList().first(), u"Padding.Left"), nullptr);
}

}  // namespace
