/*
 * Registers the BASIC built-ins that animation families have in common. SetUpFamily fills in a
 * family's texts, codes and conversion rules; a TRows then goes through a list of key suffixes and
 * registers one built-in for each, from a shared table or, for creators and the error text, by a
 * direct call. The style, Strict or Lenient, travels with the TRows and decides how unknown names
 * are treated. Constructing a TRows also connects the trigger texts of animations to the state
 * changes of their parents.
 */
#include "lib/gui/effects/animations/anirows.h"

#include <QHash>

#include "core/errors.h"
#include "lib/gui/frame/convert.h"

namespace ani {

namespace {

using A = TAnimation;
using P = TPropertyAnimation;

// Starts what the trigger texts of the object's animations ask for.
void WatchStates(TGuiObject& obj, QStringView state) {
  // All handles are gathered before the first start, because a started animation can change the
  // child list this loop walks. An animation freed in the meantime is passed over by the cast when
  // its handle is looked up below.
  QVector<THandle> animations;
  for (TGuiObject* child : obj.Children()) {
    auto* a = dynamic_cast<TAnimation*>(child);
    if (a && (!a->Trigger.isEmpty() || !a->TriggerInverse.isEmpty())) animations.append(a->Handle());
  }
  // Each start may run BASIC functions that free any of them.
  for (THandle h : animations)
    if (auto* a = dynamic_cast<TAnimation*>(THandleTable::ResolveAny(h))) a->StartTrigger(state);
}

void InstallOnce() {
  // The initializer runs on the first call alone, so one probe reports the shared clock however
  // many families are registered.
  static const bool installed = [] {
    AddGuiActivityProbe([] { return aniclock::Busy(); });
    return true;
  }();
  (void)installed;
  AddStateWatcher(&WatchStates);
}

template <class T, class V>
using TProp = TGuiProp<T, V>;

// These pairs serve the setter and the getter row of the same name, so both work on one
// definition. The timeline pairs write the field and nothing else: setting a duration or delay
// neither starts nor stops a run.
const TProp<A, float> kDuration{[](A& a) { return a.Timeline.Duration; },
                                [](A& a, float v) { a.Timeline.Duration = v; }};
const TProp<A, float> kDelay{[](A& a) { return a.Timeline.Delay; }, [](A& a, float v) { a.Timeline.Delay = v; }};
const TProp<A, bool> kAutoReverse{[](A& a) { return a.Timeline.AutoReverse; },
                                  [](A& a, bool v) { a.Timeline.AutoReverse = v; }};
const TProp<A, bool> kInverse{[](A& a) { return a.Timeline.Inverse; }, [](A& a, bool v) { a.Timeline.Inverse = v; }};
const TProp<A, bool> kLoop{[](A& a) { return a.Timeline.Loop; }, [](A& a, bool v) { a.Timeline.Loop = v; }};
// Unlike its neighbours this one goes through a method: a change starts or stops the animation, so
// event functions may run before the setter built-in returns.
const TProp<A, bool> kEnabled{[](A& a) { return a.Enabled(); }, [](A& a, bool v) { a.SetEnabled(v); }};
const TProp<A, QString> kTrigger{[](A& a) { return a.Trigger; }, [](A& a, QString v) { a.Trigger = v; }};
const TProp<A, QString> kTriggerInverse{[](A& a) { return a.TriggerInverse; },
                                        [](A& a, QString v) { a.TriggerInverse = v; }};
const TProp<P, QString> kPropertyName{[](P& a) { return a.PropertyName; },
                                      [](P& a, QString v) { a.PropertyName = v; }};
// This pair and the property name work on TPropertyAnimation, as the base class has neither field.
const TProp<P, bool> kStartFromCurrent{[](P& a) { return a.StartFromCurrent; },
                                       [](P& a, bool v) { a.StartFromCurrent = v; }};

// Enumerations by name. Strict: an unknown name (or one of 256 characters
// or more) leaves the value; Lenient: it selects the first value.
template <class E>
void SetByName(E& field, const std::optional<E>& found, const QString& name, TStyle style) {
  if (style == TStyle::Lenient) field = found.value_or(E{});
  else if (found && name.size() < 256) field = *found;
}

void EventRow(TGuiRegistrar& r, const char* event, bool setter) {
  const QString on = QStringLiteral("_on") + QLatin1String(event);
  // Looked up once at registration and captured by the built-in, so the family's events must be
  // set before its rows are added. For "finish" the keys become "_onfinish#@#$" and
  // "_onfinish$@#".
  const int index = r.Fam.EventIndex(event);
  if (setter)
    r.Set<A>(on + QStringLiteral("#@#$"), [index](A& a, TGuiCall& c) { a.SetEventName(index, c.Text(1)); });
  else r.Get<A>(on + QStringLiteral("$@#"), [index](A& a) { return a.EventName(index); });
}

using TAdd = void (*)(TRows&);

// Maps a key suffix to the function that registers it. The characters after the @ spell the
// arguments: # a handle, n a number, $ a text. TAdd is a plain function pointer, so the lambdas
// capture nothing and take what they need from the TRows they are given. Rows that spell out their
// full key repeat the one they are filed under; the two must agree, or Add would register a
// different built-in from the one asked for.
const QHash<QString, TAdd>& CommonRows() {
  static const QHash<QString, TAdd> rows{
      {"_error@", [](TRows& t) { t.R.ErrorCode(); }},
      {"_errormsg$@", [](TRows& t) { t.R.ErrorMessage(); }},
      {"_clearerror@", [](TRows& t) { t.R.ClearErrorBuiltin(1); }},
      {"_free@#", [](TRows& t) { t.R.Free(); }},
      {"_start@#", [](TRows& t) { t.Command<A>(QStringLiteral("_start@#"), [](A& a, TGuiCall&) { a.Start(); }); }},
      {"_stop@#", [](TRows& t) { t.Command<A>(QStringLiteral("_stop@#"), [](A& a, TGuiCall&) { a.Stop(); }); }},
      {"_stopatcurrent@#",
       [](TRows& t) { t.Command<A>(QStringLiteral("_stopatcurrent@#"), [](A& a, TGuiCall&) { a.StopAtCurrent(); }); }},
      {"_propertyname#@#$",
       [](TRows& t) {
         // The strict units count a failed name as an invalid property.
         const int code = t.Style == TStyle::Strict ? 2 : 3;
         // The code is passed explicitly because the styles differ: Lenient uses 3, the same as
         // the family's setter code, while Strict uses 2, whose text there is "Invalid property".
         t.R.Set<P>(QStringLiteral("_propertyname#@#$"), [code](P& a, TGuiCall& c) {
           RunUnderFailRule(c, [&] { a.PropertyName = c.Text(1); }, code);
         });
       }},
      {"_propertyname$@#", [](TRows& t) { t.R.GetterOf(QStringLiteral("_propertyname"), kPropertyName); }},
      {"_duration#@#n", [](TRows& t) { t.R.SetterOf(QStringLiteral("_duration"), kDuration); }},
      {"_duration@#", [](TRows& t) { t.R.GetterOf(QStringLiteral("_duration"), kDuration); }},
      {"_delay#@#n", [](TRows& t) { t.R.SetterOf(QStringLiteral("_delay"), kDelay); }},
      {"_delay@#", [](TRows& t) { t.R.GetterOf(QStringLiteral("_delay"), kDelay); }},
      {"_animationtype#@#$",
       [](TRows& t) {
         // Copied into a local so that the built-in captures the value; the TRows is needed during
         // registration only.
         const TStyle style = t.Style;
         t.R.Set<A>(QStringLiteral("_animationtype#@#$"), [style](A& a, TGuiCall& c) {
           SetByName(a.Timeline.Type, easing::TypeByName(c.Text(1)), c.Text(1), style);
         });
       }},
      {"_animationtype$@#",
       [](TRows& t) { t.R.Get<A>(QStringLiteral("_animationtype$@#"), [](A& a) { return easing::TypeName(a.Timeline.Type); }); }},
      {"_interpolation#@#$",
       [](TRows& t) {
         const TStyle style = t.Style;
         t.R.Set<A>(QStringLiteral("_interpolation#@#$"), [style](A& a, TGuiCall& c) {
           SetByName(a.Timeline.Interpolation, easing::InterpolationByName(c.Text(1)), c.Text(1), style);
         });
       }},
      {"_interpolation$@#",
       [](TRows& t) {
         // Answers with the name of the stored value, so after a refused name it still gives the
         // previous one.
         t.R.Get<A>(QStringLiteral("_interpolation$@#"),
                    [](A& a) { return easing::InterpolationName(a.Timeline.Interpolation); });
       }},
      {"_autoreverse#@#n", [](TRows& t) { t.R.SetterOf(QStringLiteral("_autoreverse"), kAutoReverse); }},
      {"_autoreverse@#", [](TRows& t) { t.R.GetterOf(QStringLiteral("_autoreverse"), kAutoReverse); }},
      {"_inverse#@#n", [](TRows& t) { t.R.SetterOf(QStringLiteral("_inverse"), kInverse); }},
      {"_inverse@#", [](TRows& t) { t.R.GetterOf(QStringLiteral("_inverse"), kInverse); }},
      {"_loop#@#n", [](TRows& t) { t.R.SetterOf(QStringLiteral("_loop"), kLoop); }},
      {"_loop@#", [](TRows& t) { t.R.GetterOf(QStringLiteral("_loop"), kLoop); }},
      {"_enabled#@#n", [](TRows& t) { t.R.SetterOf(QStringLiteral("_enabled"), kEnabled); }},
      {"_enabled@#", [](TRows& t) { t.R.GetterOf(QStringLiteral("_enabled"), kEnabled); }},
      {"_startfromcurrent#@#n", [](TRows& t) { t.R.SetterOf(QStringLiteral("_startfromcurrent"), kStartFromCurrent); }},
      {"_startfromcurrent@#", [](TRows& t) { t.R.GetterOf(QStringLiteral("_startfromcurrent"), kStartFromCurrent); }},
      {"_running@#", [](TRows& t) { t.R.Get<A>(QStringLiteral("_running@#"), [](A& a) { return a.Running(); }); }},
      {"_normalizedtime@#",
       [](TRows& t) { t.R.Get<A>(QStringLiteral("_normalizedtime@#"), [](A& a) { return a.NormalizedTime(); }); }},
      {"_name$@#", [](TRows& t) { t.R.Get<A>(QStringLiteral("_name$@#"), [](A& a) { return a.Name(); }); }},
      {"_trigger#@#$", [](TRows& t) { t.R.SetterOf(QStringLiteral("_trigger"), kTrigger); }},
      {"_trigger$@#", [](TRows& t) { t.R.GetterOf(QStringLiteral("_trigger"), kTrigger); }},
      {"_triggerinverse#@#$", [](TRows& t) { t.R.SetterOf(QStringLiteral("_triggerinverse"), kTriggerInverse); }},
      {"_triggerinverse$@#", [](TRows& t) { t.R.GetterOf(QStringLiteral("_triggerinverse"), kTriggerInverse); }},
      {"_onfinish#@#$", [](TRows& t) { EventRow(t.R, "finish", true); }},
      {"_onfinish$@#", [](TRows& t) { EventRow(t.R, "finish", false); }},
      {"_onprocess#@#$", [](TRows& t) { EventRow(t.R, "process", true); }},
      {"_onprocess$@#", [](TRows& t) { EventRow(t.R, "process", false); }},
      {"_clearcallbacks#@#",
       [](TRows& t) {
         // Unhooking counts as reading, not setting: an exception leaves code 2.
         t.R.Set<A>(QStringLiteral("_clearcallbacks#@#"), [](A& a, TGuiCall& c) {
           RunUnderFailRule(c, [&] { a.ClearEventNames(); }, 2);
         });
       }},
  };
  return rows;
}

}  // namespace

void SetUpFamily(TGuiFamily& f, TStyle style, const char* reportWord) {
  // Texts and codes pair up by position: a nil animation gives code 1, both invalid cases give 2.
  f.HandleTexts = {QStringLiteral(": animation is nil"), QStringLiteral(": invalid animation object"),
                   QStringLiteral(": invalid animation object"), 1, 2, 2};
  // The parent may be nil; anything else must be a live GUI object.
  f.ParentTexts = {QString(), QStringLiteral(": invalid parent object"), QStringLiteral(": invalid parent object"),
                   2, 2, 2};
  // The widest kind, so an animation can be attached to a GUI object that is not a control, as
  // long as it is alive.
  f.ParentKind = &kGuiObjectKind;
  if (style == TStyle::Strict)
    f.SetErrorTexts({{0, "No error"}, {1, "Animation is nil"}, {2, "Invalid property"}, {3, "Invalid value"},
                     {4, "Animation is running"}});
  else
    f.SetErrorTexts({{0, "No error"}, {1, "Animation is nil"}, {2, "Invalid property or object"},
                     {3, "Invalid value"}, {4, "Cannot modify while animation is running"}});
  // Strict forgets the last error as a built-in begins, Lenient once one has succeeded, so under
  // Lenient an error outlasts later calls that fail to succeed.
  f.Clear = style == TStyle::Strict ? TClearRule::OnEntry : TClearRule::OnSuccess;
  f.SetterResult = TSetterResult::Nil;
  f.Int = TIntRule::Trunc;
  f.CodeRule = TCodeRule::TruncLow32;
  // The styles part on fractions: 0.5 is true under Strict, but Lenient cuts it to 0 first and
  // takes it as false.
  f.Flag = style == TStyle::Strict ? TFlagRule::NonZero : TFlagRule::TruncNonZero;
  f.Fail = TFailRule::Record;
  // Setters fail with 3, and creating, freeing and the rest with 2. A row that needs another code
  // passes its own, as the property name and the clearing of callbacks do.
  f.FailCode = 2;
  f.SetterFailCode = 3;
  f.CreateFailCode = 2;
  f.FreeFailCode = 2;
  f.FreeResult = 1;
  // TAnimation looks up both names whenever it raises an event, so a family that replaces this
  // list must keep them.
  f.Events = {{"finish"}, {"process"}};
  f.ReportWord = QLatin1String(reportWord);
  f.ReportThreeLines = false;
}

// The hooks are installed here, before a creator of the family can be registered, so no animation
// made by a built-in misses a change of its parent's state.
TRows::TRows(TGuiRegistrar& r, TStyle style, TMake make) : R(r), Style(style), FMake(std::move(make)) {
  InstallOnce();
}

// The creators, the commands and the property name; a family can add rows of its own between these
// and the tail. The array is static, so the span stays valid after the return. Both lists hold
// rows that work on TPropertyAnimation, so they suit families whose class derives from it.
std::span<const char* const> ValueUnitHead() {
  static const char* const rows[] = {"#@#", "#@#$", "_free@#", "_start@#", "_stop@#", "_stopatcurrent@#",
                                     "_propertyname#@#$", "_propertyname$@#"};
  return rows;
}

// Neither this list nor the head contains the error built-ins; a family that offers "_error@",
// "_errormsg$@", "_strerror$@n" or "_clearerror@" has to pass those suffixes itself.
std::span<const char* const> ValueUnitTail() {
  static const char* const rows[] = {
      "_duration#@#n", "_duration@#", "_delay#@#n", "_delay@#", "_animationtype#@#$", "_animationtype$@#",
      "_interpolation#@#$", "_interpolation$@#", "_autoreverse#@#n", "_autoreverse@#", "_inverse#@#n", "_inverse@#",
      "_loop#@#n", "_loop@#", "_enabled#@#n", "_enabled@#", "_startfromcurrent#@#n", "_startfromcurrent@#",
      "_running@#", "_normalizedtime@#", "_name$@#", "_trigger#@#$", "_trigger$@#", "_triggerinverse#@#$",
      "_triggerinverse$@#", "_onfinish#@#$", "_onfinish$@#", "_onprocess#@#$", "_onprocess$@#",
      "_clearcallbacks#@#"};
  return rows;
}

// Registers in the order given. A suffix missing from the table yields a null function, and the
// exception then stops the registration at that point, so a misspelt key shows up when the library
// is set up; the rows before it are already registered.
void TRows::Add(std::span<const char* const> suffixes) {
  for (const char* s : suffixes) {
    const QString suffix = QLatin1String(s);
    if (suffix == QLatin1String("#@#")) Creator(false);
    else if (suffix == QLatin1String("#@#$")) Creator(true);
    else if (suffix == QLatin1String("_strerror$@n")) R.StrError();
    else if (TAdd add = CommonRows().value(suffix)) add(*this);
    else throw EBasicError(QStringLiteral("No common animation built-in ") + suffix);
  }
}

void TRows::Creator(bool named) {
  // The built-in runs long after this TRows is gone, so it captures the family's address and its
  // own copy of the factory instead of the TRows. The family has to live as long as the function
  // table.
  TGuiFamily* fam = &R.Fam;
  TMake make = FMake;
  R.Raw(named ? QStringLiteral("#@#$") : QStringLiteral("#@#"), [fam, make, named](TGuiCall& c) -> TAsmData {
    // Done here on entry under both styles, whatever the family's clear rule says.
    fam->ClearError();
    TGuiObject* parent = nullptr;
    // A handle of 0 means no parent and is accepted. Another one that does not lead to a usable
    // parent ends the call with the empty result, before anything is created.
    if (c.Handle(0) && !(parent = c.Parent(0))) return TAsmData();
    // Holds the parent until the built-in returns, as attaching the animation works on it.
    TEventScope keep(parent);
    TAnimation* made = nullptr;
    try {
      made = make(parent);
      // Entered under the family's own kind, and before the steps that follow, so the animation
      // already has its handle if one of them throws.
      THandleTable::Add(made, *fam->Kind);
      // Without a parent it lives outside any window and goes with the windows.
      KeepDetached(made);
      // Comes before the name, because SetName looks for duplicates among the parent's children;
      // named first, a second "Fade" under one parent would go unnoticed.
      if (parent) made->SetParent(parent);
      // A refused name leaves the animation where it is, without engine, so
      // it never calls back.
      if (named) made->SetName(c.Text(1));
      made->Target = fam->Target;
    } catch (const std::exception& e) {
      // Whatever went wrong, the program gets the empty result and the family's creation code,
      // with the exception's message as the report.
      c.Fail(fam->CreateFailCode, ExceptionMessage(e));
      return TAsmData();
    }
    return TAsmData::Handle(made->Handle());
  });
}

}  // namespace ani
