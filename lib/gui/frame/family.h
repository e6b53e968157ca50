#pragma once
// A GUI family as a table. A family declares its prefix, its messages and
// error texts, when its error state clears, what a failed setter returns,
// how numbers become integers and flags, how platform failures are treated,
// its events with their argument recipes and result rules, and how a failed
// event function is reported. The registrar then turns rows into built-ins:
// each row is checked, converted and reported by the same code in every
// family, so a family writes only what is its own.
//
//   TGuiFamily& F = ...;                  // one static instance per family
//   TGuiRegistrar r(table, F);
//   r.ErrorBuiltins();                    // _error@, _errormsg$@, _strerror$@n, _clearerror@
//   r.Prop<TGuiControl>("_x", ModelX);    // _x@# then _x#@#n
//   r.Set<TBasButton>("_text#@#$", [](TBasButton& b, TGuiCall& c) { b.SetText(c.Text(1)); });
//   r.Events();                           // _on<event>#@#$ and _on<event>$@# pairs
//   r.ClearCallbacks();

#include <QMap>
#include <QString>
#include <QVector>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

#include "core/errors.h"
#include "core/eventbridge.h"
#include "core/handles.h"
#include "core/value.h"
#include "lib/gui/frame/align.h"
#include "lib/gui/frame/convert.h"
#include "lib/gui/frame/events.h"
#include "lib/gui/frame/kinds.h"

class TGuiObject;

// When a family's error state clears by itself.
enum class TClearRule : std::uint8_t {
  OnCheck,    // as soon as a handle or parent check passes
  OnSuccess,  // once the whole operation has succeeded
  OnEntry,    // at the start of every built-in but the four error built-ins
  Never,      // only through _clearerror
};

// What a setter returns when its check or its operation fails.
enum class TSetterResult : std::uint8_t {
  Handle,  // the handle it was given, always
  Nil,     // nil; the handle only after success
};

// An exception raised by the platform inside a built-in whose check passed.
enum class TFailRule : std::uint8_t {
  Swallow,  // no error code; the built-in returns what it has
  Record,   // the family's fail code with "name: message"
  Raise,    // passes out of the built-in and ends the run
};

// The three outcomes of a check that can fail, each with code and text
// (the text follows the built-in's name).
struct TCheckTexts {
  QString Nil, Other, Dead;
  int NilCode = 1, OtherCode = 1, DeadCode = 1;
};

class TGuiFamily {
public:
  TGuiFamily(const char* prefix, const THandleKind& kind);
  TGuiFamily(const TGuiFamily&) = delete;
  TGuiFamily& operator=(const TGuiFamily&) = delete;

  // ---- configuration, set once where the family defines its table ----
  QString Prefix;         // in the keys: "rectangle"
  QString MessagePrefix;  // in the messages: "rect" (defaults to Prefix)
  const THandleKind* Kind;
  TCheckTexts HandleTexts{QStringLiteral(": Nil pointer"), QStringLiteral(": Invalid object"),
                          QStringLiteral(": Invalid pointer"), 1, 1, 1};
  TCheckTexts ParentTexts{QStringLiteral(": Nil pointer"), QStringLiteral(": Invalid object"),
                          QStringLiteral(": Invalid pointer"), 2, 2, 2};
  const THandleKind* ParentKind = &kGuiObjectKind;  // what a parent must be a kind of
  QMap<int, QString> ErrorTexts;                     // 0 "No error" included
  QString UnknownText = QStringLiteral("Unknown error");
  bool UnknownWithCode = false;                      // "Unknown error: 99"
  TCodeRule CodeRule = TCodeRule::Trunc;             // the argument of _strerror$
  TClearRule Clear = TClearRule::OnCheck;
  TSetterResult SetterResult = TSetterResult::Handle;
  TIntRule Int = TIntRule::Trunc;
  TFlagRule Flag = TFlagRule::NonZero;
  TFailRule Fail = TFailRule::Swallow;
  int FailCode = 1;
  int SetterFailCode = -1;  // a setter's code under Record; -1: FailCode
  int CreateFailCode = 4;
  TAlignMap AlignMap = TAlignMap::Full;
  double FreeResult = 0;  // what _free returns after success
  int FreeFailCode = 1;

  QVector<TEventDef> Events;
  TInputEncoding Input;
  // Console forms of a failed event function: without and with a result.
  QString ReportWord, ResultReportWord;  // "Button" / "Button Event"; "Form"
  bool ReportThreeLines = false;
  // The handler raises nothing unless the object has an engine; otherwise
  // only the name is tested, and a fixed result still applies.
  bool HandlerNeedsEngine = true;

  // Sets the error texts in one go: {0, "No error"}, {1, "..."}, ...
  void SetErrorTexts(std::initializer_list<std::pair<int, const char*>> texts);
  // The index of an event in Events, by name or by id; -1 when absent.
  int EventIndex(const char* name) const;
  int EventIndex(TEventId id) const;

  // ---- state: lives for the process, not reset by an engine rebuild ----
  int LastError = 0;
  QString LastErrorMsg;
  TEventTarget Target;  // engine and console of the latest registration

  void SetError(int code, const QString& message);
  void ClearError();
  QString StrError(double code) const;

  // The built-in's name as messages show it: the key up to "@", with the
  // message prefix in place of the prefix ("rectangle_x#@#n" -> "rect_x#").
  QString MessageName(const QString& key) const;

  // Handle check: the object when `h` names a live object of `kind` (the
  // family's own when nullptr); otherwise the error is set and nullptr.
  TGuiObject* CheckHandle(THandle h, const QString& fn, const THandleKind* kind = nullptr,
                          const TCheckTexts* texts = nullptr);
  // Parent check: a live GUI object (of ParentKind).
  TGuiObject* CheckParent(THandle h, const QString& fn);

  TEventReport Report(bool withResult) const;

private:
  TGuiObject* Check(THandle h, const QString& fn, const THandleKind& kind, const TCheckTexts& t);
};

// One call of a row: the arguments, the family and the built-in's name,
// with the family's conversions.
class TGuiCall {
public:
  TGuiCall(TGuiFamily& fam, const QString& name, TArgs args) : Fam(fam), Name(name), Args(args) {}

  TGuiFamily& Fam;
  const QString& Name;
  TArgs Args;
  bool Failed = false;  // set by Fail()

  double Num(std::size_t i) const { return Args[i].n; }
  float Single(std::size_t i) const { return gui::ToSingle(Args[i].n); }
  int Int(std::size_t i) const { return gui::ToInt(Args[i].n, Fam.Int); }
  std::int64_t Int64(std::size_t i) const { return gui::ToInt64(Args[i].n, Fam.Int); }
  bool Flag(std::size_t i) const { return gui::ToFlag(Args[i].n, Fam.Flag); }
  const QString& Text(std::size_t i) const { return Args[i].s; }
  THandle Handle(std::size_t i) const { return Args[i].p; }
  TAlignLayout Align(std::size_t i) const { return BasicAlignToAlignLayout(Int(i), Fam.AlignMap); }

  // Records a failure of this call: code and "name: what".
  void Fail(int code, const QString& what);
  // A parent check under this call's name; a failure marks the call failed.
  TGuiObject* Parent(std::size_t i);
};

// Result cells of getters.
inline TAsmData GuiResult(double v) { return TAsmData::Number(v); }
inline TAsmData GuiResult(float v) { return TAsmData::Number(double(v)); }
inline TAsmData GuiResult(int v) { return TAsmData::Number(v); }
inline TAsmData GuiResult(std::int64_t v) { return TAsmData::Number(double(v)); }
inline TAsmData GuiResult(std::uint32_t v) { return TAsmData::Number(double(v)); }
inline TAsmData GuiResult(bool v) { return TAsmData::Number(v ? 1.0 : 0.0); }
inline TAsmData GuiResult(const QString& v) { return TAsmData::Text(v); }
inline TAsmData GuiResult(TAsmData v) { return v; }
TAsmData GuiResult(TGuiObject* v);

// The argument letter a value type takes in a setter key.
template <class V>
constexpr char SetterLetter() {
  if constexpr (std::is_same_v<V, QString>) return '$';
  else if constexpr (std::is_pointer_v<V>) return '#';
  else return 'n';
}

// A value of type V from argument i by the family's rules.
template <class V>
V GuiArg(const TGuiCall& c, std::size_t i) {
  if constexpr (std::is_same_v<V, QString>) return c.Text(i);
  else if constexpr (std::is_same_v<V, bool>) return c.Flag(i);
  else if constexpr (std::is_same_v<V, float>) return c.Single(i);
  else if constexpr (std::is_same_v<V, double>) return c.Num(i);
  else if constexpr (std::is_same_v<V, std::int64_t>) return c.Int64(i);
  else if constexpr (std::is_same_v<V, TAlignLayout>) return c.Align(i);
  else if constexpr (std::is_integral_v<V>) return V(c.Int(i));
  else static_assert(sizeof(V) == 0, "no conversion for this type");
}

// A getter and setter pair of one property on objects of class T.
template <class T, class V>
struct TGuiProp {
  V (*Get)(T&);
  void (*Set)(T&, V);
};

class TGuiRegistrar {
public:
  // Also hands the family the engine and console of this registration;
  // objects made from now on call back through them.
  TGuiRegistrar(TFunctionTable& table, TGuiFamily& fam, TEventTarget target);

  TGuiFamily& Fam;

  // For a family with two kinds of object: the checked rows, frees and
  // creators added from now on check their handle as `kind` with `texts`,
  // and creators enter their objects under `kind`. UseFamilyKind goes back
  // to the family's own kind and texts.
  void UseKind(const THandleKind& kind, const TCheckTexts& texts);
  void UseFamilyKind();

  // A row with no automatic check: the body does everything.
  void Raw(const QString& suffix, std::function<TAsmData(TGuiCall&)> body);

  // A row on the object named by argument 0: the handle is checked, the body
  // runs under the family's fail rule and the error clears by its rule. The
  // object is kept alive until the body returns, also when an event the
  // body causes frees it. `name` replaces the name the key gives messages.
  template <class T, class F>
  void Act(const QString& suffix, F body, const QString& name = QString()) {
    AddChecked(suffix, [body](TGuiObject& o, TGuiCall& c) -> TAsmData { return body(static_cast<T&>(o), c); },
               false, name);
  }
  // As Act, with `failed` as the result of a failed check or body (in
  // place of zero).
  template <class T, class F>
  void ActOr(const QString& suffix, TAsmData failed, F body) {
    AddChecked(suffix, [body](TGuiObject& o, TGuiCall& c) -> TAsmData { return body(static_cast<T&>(o), c); },
               false, QString(), failed);
  }
  // Getter: body(T&) gives the value.
  template <class T, class F>
  void Get(const QString& suffix, F body) {
    AddChecked(suffix, [body](TGuiObject& o, TGuiCall&) -> TAsmData { return GuiResult(body(static_cast<T&>(o))); },
               false);
  }
  // Setter: body(T&, TGuiCall&); the result is the handle, as the family's
  // setter rule says.
  template <class T, class F>
  void Set(const QString& suffix, F body) {
    AddChecked(suffix, [body](TGuiObject& o, TGuiCall& c) -> TAsmData {
      body(static_cast<T&>(o), c);
      return TAsmData();
    }, true);
  }
  // A property: the getter "<name>@#" ("<name>$@#" for texts), then the
  // setter "<name>#@#n" ("#@#$" for texts).
  template <class T, class V>
  void Prop(const QString& name, TGuiProp<T, V> p) {
    GetterOf(name, p);
    SetterOf(name, p);
  }
  template <class T, class V>
  void GetterOf(const QString& name, TGuiProp<T, V> p) {
    const bool text = std::is_same_v<V, QString>;
    Get<T>(name + (text ? QStringLiteral("$@#") : QStringLiteral("@#")), [get = p.Get](T& o) { return get(o); });
  }
  template <class T, class V>
  void SetterOf(const QString& name, TGuiProp<T, V> p) {
    Set<T>(name + QStringLiteral("#@#") + QLatin1Char(SetterLetter<V>()),
           [set = p.Set](T& o, TGuiCall& c) { set(o, GuiArg<V>(c, 1)); });
  }

  // The four error built-ins in their usual order, or one by one.
  void ErrorBuiltins();
  void ErrorCode();
  void ErrorMessage();
  void StrError();
  void ClearErrorBuiltin(double result = 0);

  // "_on<event>#@#$" then "_on<event>$@#" for one event, or for every event
  // of the family that has built-ins, in the family's order.
  void Event(const char* name);
  void Events();
  // The two halves of Event, for families that register every getter
  // before every setter. `stem` replaces "_on" in the setter's key.
  void EventSetter(const char* name, const QString& stem = QStringLiteral("_on"));
  void EventGetter(const char* name);
  // "_clearcallbacks#@#": every event name emptied, in the family's order.
  void ClearCallbacks();

  // Creators: checks the parent under "<prefix>#", makes the object with
  // `make` (which sets the family's defaults and the given values), gives it
  // the family's engine and console, enters it in the handle table and
  // clears the error. Any exception frees what was made and records the
  // family's creation code with "<prefix>#: " and the message.
  using TMake = std::function<TGuiObject*(TGuiCall&, TGuiObject* parent)>;
  void Creator(const QString& suffix, TMake make);
  // A creator without a parent argument (windows).
  void TopCreator(const QString& suffix, std::function<TGuiObject*(TGuiCall&)> make);

  // "_free@#": frees the object; FreeResult on success, 0 on failure.
  void Free();

  // Adds the entry for `suffix` as it is.
  void AddEntry(const QString& suffix, std::function<TAsmData(TArgs)> fn);

private:
  using TBody = std::function<TAsmData(TGuiObject&, TGuiCall&)>;
  void AddChecked(const QString& suffix, TBody body, bool setter, const QString& name = QString(),
                  TAsmData failed = TAsmData());

  TFunctionTable& FTable;
  const THandleKind* FKind = nullptr;  // nullptr: the family's own
  std::optional<TCheckTexts> FTexts;
};

// Runs `body` under the family's fail rule: Swallow and Record catch, Raise
// lets it pass. True when it ran without an exception. Record keeps `code`,
// or the family's FailCode when it is -1.
bool RunUnderFailRule(TGuiCall& c, const std::function<void()>& body, int code = -1);
// Runs `body` and records any exception as `code` with "name: message",
// for the built-ins that record platform failures in a family that
// otherwise swallows them. True when it ran without an exception.
bool RunRecorded(TGuiCall& c, int code, const std::function<void()>& body);
