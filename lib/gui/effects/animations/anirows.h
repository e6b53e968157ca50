#pragma once
// The built-ins the six animation units share: one family set-up per unit
// style and the common rows, added by suffix in the order of the unit's key
// list, so each unit writes that order once and only its own rows.
//
//   TGuiFamily& F = ...;  ani::SetUpFamily(F, ani::TStyle::Strict, "FloatAnimation");
//   TGuiRegistrar r(table, F, {engine, console});
//   ani::TRows rows(r, ani::TStyle::Strict, [](TGuiObject*) { return new TBasFloatAnimation(F); });
//   rows.ValueUnit(&TFloatAnimation::StartValue, &TFloatAnimation::StopValue, &gui::ToSingle);
// or, for a unit of another style, row by row:
//   rows.Add({"_error@", "_errormsg$@", "_strerror$@n", "_clearerror@", "#@#", ...});
//   rows.Value("_animationcount", &TBasBitmapListAnimation::AnimationCount, &ani::LowInt32);

#include <QString>
#include <functional>
#include <initializer_list>
#include <span>

#include "lib/gui/effects/animations/animation.h"
#include "lib/gui/frame/family.h"

namespace ani {

enum class TStyle : std::uint8_t {
  // Colour, floating-point and integer units: the error state clears at the
  // start of every built-in but the three readers; any number but 0 is true
  // (NaN too); an unknown name leaves an enumeration as it is; an exception
  // leaves code 3 in a setter (2 in the property-name setter) and 2
  // elsewhere. Error texts 0 to 4 of these units.
  Strict,
  // Bitmap-list and path units: the error state clears after success only;
  // a number is true when its truncation is not 0; an unknown name selects
  // In or Linear; an exception leaves code 3 in setters and commands and 2
  // elsewhere. Error texts 0 to 4 of these units (the rectangle unit's
  // too); a unit adds the codes of its own.
  Lenient,
};

// Checks, codes, rules and events ("finish", "process") of a unit; the
// console line of a failed event function is "*** <reportWord> Callback
// Error: " and the message.
void SetUpFamily(TGuiFamily& f, TStyle style, const char* reportWord);

// The one family of the unit whose kind is `Kind` (its name is the key
// prefix), set up on first use; `more` then sets what is the unit's own.
template <const THandleKind& Kind>
TGuiFamily& UnitFamily(TStyle style, const char* reportWord, void (*more)(TGuiFamily&) = nullptr) {
  static TGuiFamily f(Kind.name, Kind);
  static const bool ready = [&] {
    SetUpFamily(f, style, reportWord);
    if (more) more(f);
    return true;
  }();
  (void)ready;
  return f;
}

// The common rows of the colour, floating-point and integer units, which
// differ only in their start and stop values: those from the creators to
// the property name, and those after the values.
std::span<const char* const> ValueUnitHead();
std::span<const char* const> ValueUnitTail();

class TRows {
public:
  // Makes the unit's animation for the parent it is about to get (nullptr
  // for none); the creator then parents it, names it and hands it the engine.
  using TMake = std::function<TAnimation*(TGuiObject* parent)>;
  // Also installs, once, the clock's activity probe and the trigger watcher.
  TRows(TGuiRegistrar& r, TStyle style, TMake make);

  // Adds the common built-ins by suffix ("_start@#", "#@#$"), in this order.
  // A suffix that is not common throws: a unit adds its own with the rows below.
  void Add(std::initializer_list<const char*> suffixes) { Add(std::span(suffixes.begin(), suffixes.size())); }
  void Add(std::span<const char* const> suffixes);

  // "<name>#@#n" then "<name>@#": a number field of the unit's class T,
  // stored through `store` (gui::ToSingle, a low-32-bit reduction ...).
  template <class T, class V>
  void Value(const char* name, V T::*field, V (*store)(double)) {
    const QString n = QLatin1String(name);
    R.Set<T>(n + QStringLiteral("#@#n"), [field, store](T& a, TGuiCall& c) { a.*field = store(c.Num(1)); });
    R.Get<T>(n + QStringLiteral("@#"), [field](T& a) { return a.*field; });
  }

  // Every row of a colour, floating-point or integer unit in its order: the
  // error built-ins, `between` (the colour built-ins), the common head, the
  // start and stop values of T stored through `store`, the common tail.
  template <class T, class V>
  void ValueUnit(V T::*start, V T::*stop, V (*store)(double), const std::function<void()>& between = {}) {
    Add({"_error@", "_errormsg$@", "_strerror$@n", "_clearerror@"});
    if (between) between();
    Add(ValueUnitHead());
    Value("_startvalue", start, store);
    Value("_stopvalue", stop, store);
    Add(ValueUnitTail());
  }

  // A command of the unit's own ("_start@#"): body(T&, TGuiCall&), then 1;
  // an exception leaves the style's command code.
  template <class T>
  void Command(const QString& suffix, std::function<void(T&, TGuiCall&)> body) {
    const int code = CommandCode();
    R.Act<T>(suffix, [body, code](T& a, TGuiCall& c) {
      if (!RunUnderFailRule(c, [&] { body(a, c); }, code) || c.Failed) return TAsmData();
      return TAsmData::Number(1);
    });
  }

  int CommandCode() const { return Style == TStyle::Strict ? 2 : 3; }

  TGuiRegistrar& R;
  const TStyle Style;

private:
  void Creator(bool named);
  TMake FMake;
};

}  // namespace ani
