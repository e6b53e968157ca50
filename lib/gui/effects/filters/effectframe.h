#pragma once
// The frame of the effect families. An effect family is one row of data over
// one effect class: its prefix, the parameters of its class (each with the
// range the class keeps and its starting value), the values its creator
// sets, its member keys (each a setter rule or a getter form on one
// parameter) and its pixel filter. Everything else, the error state with its
// four built-ins, the handle and parent checks, the creator, free, enabled
// and trigger, is the frame's:
//
//   enum { kAmount };
//   void RegisterSepiaEffectLib(TFunctionTable& table) {
//     static const TEffectUnit unit({
//         .Prefix = "sepia", .ClassName = "TSepiaEffect",
//         .Params = {{"Amount", 0.5, 0, 1}},
//         .Creation = {{kAmount, 1}},
//         .Keys = effects::Prop("_amount", kAmount, TSetRule::Clamp, 0, 1),
//         .Filter = SepiaFilter});
//     unit.Register(table);
//   }
//
// Effects are GUI objects without a widget, children of the object they
// were made on and freed with it; the parent's effect stack (effectstack.h)
// draws the enabled ones in child order.

#include <QString>
#include <QVector>
#include <functional>
#include <limits>
#include <utility>

#include "core/value.h"
#include "lib/gui/frame/effectstack.h"
#include "lib/gui/frame/family.h"
#include "lib/gui/frame/guiobject.h"
#include "lib/gui/frame/kinds.h"

class TEffectUnit;
class TPixelEffect;

// One value per parameter of an effect class, as stored: singles widened,
// integers and 32-bit colours as they are.
using TEffectValues = QVector<double>;
// A pure filter of the parent's picture by the effect's values.
using TEffectFilter = QImage (*)(const QImage& picture, const TEffectValues& v, const TEffectContext& where);
// How far the filter draws outside the parent, in pixels at scale 1.
using TEffectPadding = int (*)(const TEffectValues& v);
// The same for a filter whose reach grows with the parent (a reflection):
// `size` is the parent's, in units.
using TEffectSizedPadding = int (*)(const TEffectValues& v, QSizeF size);

enum class TParamType : std::uint8_t { Single, Int, Color };

// A parameter of the effect class.
struct TEffectParam {
  const char* Name;
  double Initial = 0;  // the class's own starting value
  double Lo = -std::numeric_limits<double>::infinity();  // the range the class keeps
  double Hi = std::numeric_limits<double>::infinity();
  TParamType Type = TParamType::Single;
};

// How a setter turns its argument into the value it hands the class (which
// then keeps it within the parameter's range).
enum class TSetRule : std::uint8_t {
  Clamp,         // single precision, then Lo..Hi
  AtLeast,       // single precision, then not below Lo
  Angle,         // single precision, wrapped into [0, 360)
  Unbounded,     // single precision, unchanged
  IntClamp,      // single precision clamped to Lo..Hi, then truncated
  IntAtLeast,    // truncated, low 32 bits as a signed integer, not below Lo
  Color,         // truncated, low 32 bits
  ColorText,     // a colour text or name (TUtils::ColorToAlphaColor)
  HexColorText,  // "#" or "$" and hexadecimal digits, low 32 bits; else opaque black
  Custom,        // the key's own function
};

enum class TGetForm : std::uint8_t {
  Number,     // the value as a number
  ColorText,  // "#AARRGGBB"
};

// One member key of a family.
struct TEffectKey {
  QString Suffix;  // after the prefix: "_softness#@#n"
  int Param = -1;
  bool Setter = false;
  TSetRule Rule = TSetRule::Unbounded;
  double Lo = 0, Hi = 0;  // the setter's own bounds
  TGetForm Form = TGetForm::Number;
  int FailCode = 0;  // code of a failure inside the key; 0: the frame's
  QString Name;      // name in messages when it is not the key's
  std::function<void(TPixelEffect&, TGuiCall&)> Set;  // TSetRule::Custom
};

// Whose conventions a family follows: the plain effect families or the
// three that preset their values in a class of their own (blur, glow,
// shadow), which differ in texts and in the code of a failed getter.
enum class TEffectStyle : std::uint8_t { Plain, Preset };

struct TEffectUnitDef {
  const char* Prefix;
  const char* ClassName;  // what classname$ shows: "TSepiaEffect"
  TEffectStyle Style = TEffectStyle::Plain;
  QVector<TEffectParam> Params = {};
  QVector<std::pair<int, double>> Creation = {};  // set by the creator after Enabled, in order
  QVector<TEffectKey> Keys = {};                  // between _free and _enabled, in order
  QVector<std::pair<int, const char*>> ExtraErrors = {};  // texts of codes 6 and 7
  TEffectFilter Filter = nullptr;    // nullptr: the picture passes unchanged
  TEffectPadding Padding = nullptr;  // nullptr: none
  // Makes the effect object, for families that need state beyond values.
  std::function<TPixelEffect*(const TEffectUnit&)> Make = nullptr;
  // The kind the family's own kind sits under (transitions: kTransitionKind).
  const THandleKind* BaseKind = &kEffectKind;
  TEffectSizedPadding SizedPadding = nullptr;  // instead of Padding
  // What the filter's result at a pixel is made of (effectstack.h); Whole
  // unless the filter is known to need less.
  TEffectReach Reach = TEffectReach::Whole;
};

// A family: its definition, its kind on the handle table and its error state.
class TEffectUnit {
public:
  explicit TEffectUnit(TEffectUnitDef def);
  TEffectUnit(const TEffectUnit&) = delete;
  TEffectUnit& operator=(const TEffectUnit&) = delete;

  // Adds the family's keys to the table, in the family's order.
  void Register(TFunctionTable& table) const;

  // The values of a new effect: the class's own, then the creator's.
  TEffectValues CreationValues() const;
  // A value handed to parameter `param`, as the class keeps it.
  double Kept(int param, double value) const;

  const TEffectUnitDef Def;
  const THandleKind Kind;
  TGuiFamily& Family() const { return FFamily; }

private:
  mutable TGuiFamily FFamily;
};

// Every family registered so far, in registration order (for benchmarks).
const QList<const TEffectUnit*>& EffectUnits();

// An effect: a GUI object without a widget, child of the object it acts on.
class TPixelEffect : public TGuiObject, public IPixelEffect {
public:
  explicit TPixelEffect(const TEffectUnit& unit);
  ~TPixelEffect() override;

  const TEffectUnit& Unit() const { return FUnit; }
  QString ClassName() const override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool on);
  // The trigger condition, stored as given ("IsMouseOver=True"); when the
  // parent reports a change of a state it names, Enabled follows it.
  const QString& Trigger() const { return FTrigger; }
  void SetTrigger(const QString& text) { FTrigger = text; }

  const TEffectValues& Values() const { return FValues; }
  double Value(int param) const { return FValues.value(param); }
  // Stores a value as the class keeps it and redraws the parent.
  void SetValue(int param, double value);

  // A parent outside the GUI tree (a timer): the effect is kept with the
  // detached objects and counts as gone once that parent is.
  void AttachTo(THandleObject* outside);
  bool Orphaned() const;

  bool EffectActive() const override { return FEnabled; }
  int EffectPadding() const override;
  TEffectReach EffectReach() const override { return FUnit.Def.Reach; }
  QImage ApplyEffect(const QImage& picture, const TEffectContext& where) override;

protected:
  // The parent's picture changes: its effect stack is refreshed.
  void Redraw();
  // Freed inside its own event: it stops drawing now, while still the
  // parent's child, as it does when deleted at once.
  void FreeDeferred() override;

private:
  const TEffectUnit& FUnit;
  TEffectValues FValues;
  bool FEnabled = false;
  QString FTrigger;
  THandle FOutsideParent = 0;
};

namespace effects {

// The setter ("<name>#@#n", "#@#$" for the text rules) and then the getter
// ("<name>@#") of one parameter.
QVector<TEffectKey> Prop(const char* name, int param, TSetRule rule, double lo = 0, double hi = 0);
TEffectKey Setter(const char* name, int param, TSetRule rule, double lo = 0, double hi = 0);
TEffectKey Getter(const char* name, int param, TGetForm form = TGetForm::Number);
// Joins rows: Keys = effects::Rows({Prop(...), {Getter(...)}})
QVector<TEffectKey> Rows(std::initializer_list<QVector<TEffectKey>> parts);

// The object's rectangle in the picture a filter is given, in pixels (it may
// reach past the picture where the object is cut); the whole picture when
// the context has no size.
QRect Area(const QImage& picture, const TEffectContext& where);

// The "#" / "$" hexadecimal colour reading of HexColorText.
std::uint32_t HexColor(const QString& text);

// ---- rows, for frames built on this one (the transitions) ----

// How a row records an exception raised inside it.
using TCaught = std::function<void(TGuiCall& c, int code, const QString& message)>;
// The effect families' form: "name: message".
void NamedFailure(TGuiCall& c, int code, const QString& message);

using TEffectBody = std::function<TAsmData(TPixelEffect& e, TGuiCall& c)>;
// A row on a live effect of the registrar's family. An effect whose outside
// parent is gone is freed and refused as a dead handle is; an exception
// inside records `code` through `caught`.
void AddRow(TGuiRegistrar& r, const QString& suffix, int code, TEffectBody body, const QString& name = QString(),
            const TCaught& caught = NamedFailure);
// The creator "#@#": the parent checked with the family's parent texts (any
// object of the UI library, or a timer); the effect made, entered, put on
// its parent, enabled and given the creator's values, then handed to
// `made`. A failure frees what was made and records the creation code
// through `caught`.
void AddCreator(TGuiRegistrar& r, const TEffectUnit& unit, const std::function<void(TPixelEffect&)>& made = nullptr,
                const TCaught& caught = NamedFailure);
// A member key: a setter by its rule, a getter by its form; a failed getter
// records `getCode`.
void AddKey(TGuiRegistrar& r, const TEffectKey& k, int getCode, const TCaught& caught = NamedFailure);
// "_enabled#@#n" then "_enabled@#".
void AddEnabled(TGuiRegistrar& r, int getCode, const TCaught& caught = NamedFailure);
// "_trigger#@#$" then "_trigger$@#"; effects follow their triggers from now on.
void AddTrigger(TGuiRegistrar& r, int getCode, const TCaught& caught = NamedFailure);

}  // namespace effects
