/*
 * Turns a family's definition into table functions that create, free, read and change pixel
 * effects. Constructing a TEffectUnit fills in its error texts and codes and exposes its
 * parameters as properties; Register then adds the rows to the function table. A setter call goes
 * through the checks of AddRow, is converted by PassedOn, limited again by Kept inside SetValue,
 * and ends in Redraw, which has the parent refresh its effects. Property writes skip PassedOn and
 * start at SetValue. The rows and the unit list hold pointers to the unit, so it must outlive
 * them.
 */
#include "lib/gui/effects/filters/effectframe.h"

#include <cmath>

#include "core/errors.h"
#include "core/utils.h"
#include "lib/gui/frame/convert.h"
#include "lib/gui/frame/properties.h"
#include "lib/runtime/timerlib.h"

namespace {

// Made on first use, so units built as static objects in any order can append to it, and never
// deleted, so it stays valid while other statics are destroyed.
QList<const TEffectUnit*>& Units() {
  static auto* units = new QList<const TEffectUnit*>;
  return *units;
}

bool IsText(TSetRule rule) { return rule == TSetRule::ColorText || rule == TSetRule::HexColorText; }

// The value a setter hands the class, by its rule.
double PassedOn(const TEffectKey& k, const TGuiCall& c) {
  const double n = c.Num(1);
  switch (k.Rule) {
    case TSetRule::Clamp: return gui::ClampSingle(gui::ToSingle(n), float(k.Lo), float(k.Hi));
    case TSetRule::AtLeast: {
      const float f = gui::ToSingle(n);
      // NaN fails every comparison, so it needs its own test to end up at the lower bound.
      return std::isnan(f) || f < float(k.Lo) ? float(k.Lo) : f;
    }
    case TSetRule::Angle: {
      // Wrapped exactly; a value just below a whole turn may round up to 360
      // in single precision, which is the next turn's 0.
      const float f = gui::ToSingle(gui::WrapAngle(gui::ToSingle(n)));
      return f >= 360.0f ? 0.0f : f;
    }
    case TSetRule::Unbounded: return gui::ToSingle(n);
    case TSetRule::IntClamp:
      // Clamped first and truncated after: with bounds 0 and 10, 10.7 gives 10 and 3.9 gives 3.
      return std::trunc(double(gui::ClampSingle(gui::ToSingle(n), float(k.Lo), float(k.Hi))));
    // The low 32 bits are read as signed before the bound applies: 4294967295 becomes -1, which a
    // lower bound of 0 lifts to 0.
    case TSetRule::IntAtLeast: return std::max(double(std::int32_t(gui::Low32(n))), k.Lo);
    case TSetRule::Color: return gui::Low32(n);
    case TSetRule::ColorText: return TUtils::ColorToAlphaColor(c.Text(1));
    case TSetRule::HexColorText: return effects::HexColor(c.Text(1));
    // AddKey calls the key's own Set for this rule and does not come here, so the 0 below is no
    // real value.
    case TSetRule::Custom: break;
  }
  return 0;
}

TAsmData Self(const TPixelEffect& e) { return TAsmData::Handle(e.Handle()); }

// An effect whose trigger names the state that changed is switched on while
// its conditions hold and off otherwise.
void WatchStates(TGuiObject& obj, QStringView state) {
  // Children that are not effects are skipped, and an effect with an empty trigger keeps the
  // Enabled value it was given.
  for (TGuiObject* child : obj.Children())
    if (auto* e = dynamic_cast<TPixelEffect*>(child))
      if (!e->Trigger().isEmpty() && TriggerNames(e->Trigger(), state)) e->SetEnabled(TriggerHolds(e->Trigger(), obj));
}

// Animations and triggers reach a parameter of the class by its name
// ("Softness", "Phase"), as they reach a control's; a value written there is
// kept as the class keeps it.
void RegisterParam(const THandleKind& kind, const TEffectParam& p, int i) {
  const QString name = QString::fromLatin1(p.Name);
  // The cast is unchecked. It holds because the properties are registered under the family's own
  // kind, and AddCreator enters TPixelEffect objects under that kind.
  auto effect = [](TGuiObject& o) -> TPixelEffect& { return static_cast<TPixelEffect&>(o); };
  switch (p.Type) {
    case TParamType::Single:
      RegisterProperty(kind, name,
                       TPropAccess<float>{[=](TGuiObject& o) { return float(effect(o).Value(i)); },
                                          [=](TGuiObject& o, float v) { effect(o).SetValue(i, v); }});
      break;
    case TParamType::Int:
      // Values are stored as doubles, which hold every 32-bit integer exactly, so nothing is lost
      // on the way in or out.
      RegisterProperty(kind, name,
                       TPropAccess<std::int32_t>{[=](TGuiObject& o) { return std::int32_t(effect(o).Value(i)); },
                                                 [=](TGuiObject& o, std::int32_t v) { effect(o).SetValue(i, v); }});
      break;
    case TParamType::Color:
      RegisterProperty(kind, name,
                       TPropAccess<TAlphaColor>{[=](TGuiObject& o) { return TAlphaColor(effect(o).Value(i)); },
                                                [=](TGuiObject& o, TAlphaColor v) { effect(o).SetValue(i, v); }});
      break;
  }
}

}  // namespace

// ------------------------------------------------------------- TEffectUnit

TEffectUnit::TEffectUnit(TEffectUnitDef def)
    : Def(std::move(def)), Kind{Def.Prefix, Def.BaseKind}, FFamily(Def.Prefix, Kind) {
  // Def, Kind and FFamily are initialised in the order the class declares them, and the later ones
  // read the earlier, so those declarations must keep their order.
  const bool preset = Def.Style == TEffectStyle::Preset;
  const QString prefix = QString::fromLatin1(Def.Prefix);
  // The preset families name themselves in the text: glow reports "invalid glow effect object", a
  // plain family "invalid effect object".
  const QString object = preset ? QStringLiteral(" ") + prefix + QStringLiteral(" effect object")
                                : QStringLiteral(" effect object");
  TGuiFamily& f = FFamily;
  // The numbers closing this list and the next are codes that must match ErrorTexts below: 1 and 2
  // for the effect, 4 and 5 for the parent.
  f.HandleTexts = {QStringLiteral(": effect is nil"), QStringLiteral(": invalid") + object,
                   QStringLiteral(": invalid") + object, 1, 2, 2};
  f.ParentTexts = {preset ? QStringLiteral(": parent control is nil") : QStringLiteral(": parent is nil"),
                   QStringLiteral(": invalid parent object"), QStringLiteral(": invalid parent object"), 4, 5, 5};
  f.ErrorTexts = {{0, QStringLiteral("No error")},
                  {1, QStringLiteral("Effect is nil")},
                  {2, QStringLiteral("Invalid") + object},
                  {3, QStringLiteral("Invalid value")},
                  {4, preset ? QStringLiteral("Parent control is nil") : QStringLiteral("Parent is nil")},
                  {5, QStringLiteral("Invalid parent object")}};
  // Setter gives the colour text rules code 6, which has no shared text, so a family using them
  // supplies one here.
  for (const auto& [code, text] : Def.ExtraErrors) f.ErrorTexts.insert(code, QString::fromUtf8(text));
  f.UnknownText = preset ? QStringLiteral("Unknown error") : QStringLiteral("Unknown error code");
  f.UnknownWithCode = true;
  f.Clear = TClearRule::OnEntry;
  f.SetterResult = TSetterResult::Nil;
  f.Flag = TFlagRule::TruncNonZero;
  f.Fail = TFailRule::Record;
  f.FailCode = 3;
  f.CreateFailCode = 3;
  // Register also uses this as the code of a failed read, so a change here affects both.
  f.FreeFailCode = preset ? 3 : 2;
  f.FreeResult = 1;
  // The property keeps only the index i. The order of Params is therefore what the keys, Creation
  // and the filters rely on when they name a parameter by number.
  for (int i = 0; i < Def.Params.size(); ++i) RegisterParam(Kind, Def.Params[i], i);
  // Nothing takes the pointer out again, so a unit has to last as long as the list, as the
  // function-level statics of the families do.
  Units().append(this);
}

const QList<const TEffectUnit*>& EffectUnits() { return Units(); }

// Gives the values AddCreator would leave in a new effect, without making one. For emboss, the
// initial 0.5 and 3 become 0.5 and 1. The indexes in Creation must be valid here, as v[param] is
// not checked the way SetValue checks.
TEffectValues TEffectUnit::CreationValues() const {
  TEffectValues v;
  for (int i = 0; i < Def.Params.size(); ++i) v.append(Kept(i, Def.Params[i].Initial));
  for (const auto& [param, value] : Def.Creation) v[param] = Kept(param, value);
  return v;
}

// Both the constructor and SetValue store through this, so FValues holds only values it has
// returned. It can be stricter than the setter: the blur amount's setter lets 0 through, and the
// class bound of 0.01 raises it.
double TEffectUnit::Kept(int param, double value) const {
  if (param < 0 || param >= Def.Params.size()) return 0;
  const TEffectParam& p = Def.Params[param];
  // Colours leave before the range check. Their definitions give 0 for both bounds, and clamping
  // to those would turn every colour into 0.
  if (p.Type == TParamType::Color) return double(std::uint32_t(value));
  double v = p.Type == TParamType::Single ? double(gui::ToSingle(value)) : value;
  // NaN is kept as the lower bound, or 0 where the class has none.
  if (std::isnan(v)) v = std::isfinite(p.Lo) ? p.Lo : 0;
  if (v < p.Lo) v = p.Lo;
  if (v > p.Hi) v = p.Hi;
  // Rounded once more because a bound is a double: 0.01 has no exact single, so a value raised to
  // it must still become one.
  return p.Type == TParamType::Single ? double(gui::ToSingle(v)) : v;
}

// The rows capture pointers to this unit and its family. The family is mutable because they record
// errors in it although the unit is const.
void TEffectUnit::Register(TFunctionTable& table) const {
  TGuiRegistrar r(table, FFamily, TEventTarget{});
  const int getCode = FFamily.FreeFailCode;  // a failed read records what a failed free does
  r.ErrorBuiltins();
  effects::AddCreator(r, *this);
  effects::AddRow(r, QStringLiteral("_free@#"), FFamily.FreeFailCode, [](TPixelEffect& e, TGuiCall&) {
    FreeGuiObject(&e);  // deleted once the row lets go of it
    return TAsmData::Number(1);
  });
  for (const TEffectKey& k : Def.Keys) effects::AddKey(r, k, getCode);
  effects::AddEnabled(r, getCode);
  effects::AddTrigger(r, getCode);
}

// ------------------------------------------------------------- TPixelEffect

TPixelEffect::TPixelEffect(const TEffectUnit& unit) : TGuiObject(unit.Family()), FUnit(unit) {
  // The effect starts switched off and without a parent, with the class's own values; AddCreator
  // applies the creator's values later.
  for (int i = 0; i < unit.Def.Params.size(); ++i) FValues.append(unit.Kept(i, unit.Def.Params[i].Initial));
}

TPixelEffect::~TPixelEffect() {
  // Still the parent's child here: the stack must stop drawing it now.
  FEnabled = false;
  Redraw();
}

void TPixelEffect::FreeDeferred() {
  FEnabled = false;
  Redraw();
  TGuiObject::FreeDeferred();
}

QString TPixelEffect::ClassName() const { return QString::fromLatin1(FUnit.Def.ClassName); }

void TPixelEffect::SetEnabled(bool on) {
  FEnabled = on;
  Redraw();
}

void TPixelEffect::SetValue(int param, double value) {
  // An unknown index is ignored without an error or a redraw. FValues has one entry per parameter,
  // so this test agrees with the one in Kept.
  if (param < 0 || param >= FValues.size()) return;
  FValues[param] = FUnit.Kept(param, value);
  Redraw();
}

void TPixelEffect::AttachTo(THandleObject* outside) {
  // The handle is kept, not the pointer, so that Orphaned can ask the table whether the parent
  // still lives without touching a deleted object. Zero means there is no outside parent, and such
  // an effect is never orphaned.
  FOutsideParent = outside ? outside->Handle() : 0;
  KeepDetached(this);
}

bool TPixelEffect::Orphaned() const { return FOutsideParent && !THandleTable::IsLive(FOutsideParent); }

int TPixelEffect::EffectPadding() const {
  // When both are defined, SizedPadding wins and Padding is not asked. Without a parent it
  // receives QSizeF(), whose width and height are -1, so it has to cope with an invalid size.
  if (FUnit.Def.SizedPadding) {
    const TGuiObject* p = Parent();
    return FUnit.Def.SizedPadding(FValues, p ? p->ClientSize() : QSizeF());
  }
  return FUnit.Def.Padding ? FUnit.Def.Padding(FValues) : 0;
}

QImage TPixelEffect::ApplyEffect(const QImage& picture, const TEffectContext& where) {
  return FUnit.Def.Filter ? FUnit.Def.Filter(picture, FValues, where) : QImage();
}

void TPixelEffect::Redraw() {
  // An effect has no parent while it is being made, and then there is nothing to refresh.
  if (TGuiObject* p = Parent()) p->UpdateEffects();
}

// ------------------------------------------------------------------ rows

namespace effects {

TEffectKey Setter(const char* name, int param, TSetRule rule, double lo, double hi) {
  TEffectKey k;
  // The ending tells the argument's type: "_amount" becomes "_amount#@#n", and "_color" with a
  // text rule becomes "_color#@#$".
  k.Suffix = QLatin1String(name) + QStringLiteral("#@#") + (IsText(rule) ? QLatin1Char('$') : QLatin1Char('n'));
  k.Param = param;
  k.Setter = true;
  k.Rule = rule;
  k.Lo = lo;
  k.Hi = hi;
  // A colour text that cannot be stored has a code of its own.
  if (IsText(rule)) k.FailCode = 6;
  return k;
}

TEffectKey Getter(const char* name, int param, TGetForm form) {
  TEffectKey k;
  // The two forms get different keys, "_color@#" and "_color$@#", so one parameter can offer both,
  // as glow's colour does.
  k.Suffix = QLatin1String(name) + (form == TGetForm::ColorText ? QStringLiteral("$@#") : QStringLiteral("@#"));
  k.Param = param;
  k.Form = form;
  return k;
}

QVector<TEffectKey> Prop(const char* name, int param, TSetRule rule, double lo, double hi) {
  return {Setter(name, param, rule, lo, hi), Getter(name, param)};
}

QVector<TEffectKey> Rows(std::initializer_list<QVector<TEffectKey>> parts) {
  QVector<TEffectKey> all;
  for (const auto& p : parts) all += p;
  return all;
}

void NamedFailure(TGuiCall& c, int code, const QString& message) { c.Fail(code, message); }

void AddRow(TGuiRegistrar& r, const QString& suffix, int code, TEffectBody body, const QString& name,
            const TCaught& caught) {
  // Points at the family and not at the registrar, which is a local of Register and is gone by the
  // time the row runs.
  TGuiFamily* fam = &r.Fam;
  r.Act<TPixelEffect>(
      suffix,
      [fam, code, body = std::move(body), caught](TPixelEffect& e, TGuiCall& c) -> TAsmData {
        // The effect outlives its outside parent, so its own handle can still resolve. This test
        // must come before the body, and the effect must not be used after the free; the caller
        // sees the same error as for an invalid handle.
        if (e.Orphaned()) {
          FreeGuiObject(&e);
          fam->SetError(fam->HandleTexts.OtherCode, c.Name + fam->HandleTexts.Other);
          return TAsmData();
        }
        try {
          return body(e, c);
        } catch (const std::exception& ex) {
          caught(c, code, ExceptionMessage(ex));
        } catch (...) {
          caught(c, code, QStringLiteral("Unknown exception"));
        }
        return TAsmData();
      },
      name);
}

void AddCreator(TGuiRegistrar& r, const TEffectUnit& unit, const std::function<void(TPixelEffect&)>& made,
                const TCaught& caught) {
  const TEffectUnit* u = &unit;
  // Argument 0 is the parent and not an effect of this family, so this row clears the error and
  // checks the handle itself.
  r.Raw(QStringLiteral("#@#"), [u, made, caught](TGuiCall& c) -> TAsmData {
    TGuiFamily& f = u->Family();
    f.ClearError();
    const THandle h = c.Handle(0);
    if (!h) {
      f.SetError(f.ParentTexts.NilCode, c.Name + f.ParentTexts.Nil);
      return TAsmData();
    }
    // Any object of the UI library, and timers, which are platform objects
    // too; bitmaps and rectangle animations are not.
    auto* parent = ResolveHandle<TGuiObject>(h, kLibraryObjectKind);
    // A timer is looked up only when the handle is no GUI object, so past the next check exactly
    // one of parent and outside is set.
    THandleObject* outside = parent ? nullptr : THandleTable::Resolve(h, kTimerKind);
    if (!parent && !outside) {
      f.SetError(f.ParentTexts.OtherCode, c.Name + f.ParentTexts.Other);
      return TAsmData();
    }
    TEventScope keep(parent ? static_cast<THandleObject*>(parent) : outside);
    // Declared outside the try so that the handler can free a half-made effect; it is still null
    // if making the object threw.
    TPixelEffect* e = nullptr;
    try {
      e = u->Def.Make ? u->Def.Make(*u) : new TPixelEffect(*u);
      THandleTable::Add(e, u->Kind);
      if (parent) e->SetParent(parent);
      else e->AttachTo(outside);
      // The parent is set before this, so switching on and each value below can redraw it. The
      // values go through SetValue and are limited like later writes.
      e->SetEnabled(true);
      for (const auto& [param, value] : u->Def.Creation) e->SetValue(param, value);
      // Runs last, on a finished effect, and inside the try, so an exception from it frees the
      // effect too.
      if (made) made(*e);
    } catch (const std::exception& ex) {
      if (e) FreeGuiObject(e);
      caught(c, f.CreateFailCode, ExceptionMessage(ex));
      return TAsmData();
    }
    return Self(*e);
  });
}

void AddKey(TGuiRegistrar& r, const TEffectKey& k, int getCode, const TCaught& caught) {
  if (k.Setter) {
    // The key is copied into the row, so the definition's list is not needed at call time. A code
    // of its own, such as 6 for colour texts, goes before the family's 3.
    AddRow(r, k.Suffix, k.FailCode ? k.FailCode : r.Fam.FailCode, [k](TPixelEffect& e, TGuiCall& c) {
      // A custom setter writes to the effect itself. The others are limited twice: a blur amount
      // of 12 is cut to 10 by PassedOn, then checked by Kept.
      if (k.Rule == TSetRule::Custom) k.Set(e, c);
      else e.SetValue(k.Param, PassedOn(k, c));
      // Success answers with the effect's own handle; after an exception AddRow returns an empty
      // value instead.
      return Self(e);
    }, k.Name, caught);
    return;
  }
  AddRow(r, k.Suffix, k.FailCode ? k.FailCode : getCode, [k](TPixelEffect& e, TGuiCall&) {
    const double v = e.Value(k.Param);
    if (k.Form == TGetForm::ColorText) return TAsmData::Text(TUtils::AlphaColorToStr(std::uint32_t(v)));
    return TAsmData::Number(v);
  }, k.Name, caught);
}

void AddEnabled(TGuiRegistrar& r, int getCode, const TCaught& caught) {
  AddRow(r, QStringLiteral("_enabled#@#n"), r.Fam.FailCode, [](TPixelEffect& e, TGuiCall& c) {
    // Callers and triggers share one flag, so a value set here lasts until the parent reports a
    // change of a state the trigger names.
    e.SetEnabled(c.Flag(1));
    return Self(e);
  }, QString(), caught);
  AddRow(r, QStringLiteral("_enabled@#"), getCode,
         [](TPixelEffect& e, TGuiCall&) { return TAsmData::Number(e.Enabled() ? 1 : 0); }, QString(), caught);
}

void AddTrigger(TGuiRegistrar& r, int getCode, const TCaught& caught) {
  AddStateWatcher(&WatchStates);
  AddRow(r, QStringLiteral("_trigger#@#$"), r.Fam.FailCode, [](TPixelEffect& e, TGuiCall& c) {
    // Only stores the text. Enabled does not move until WatchStates next runs for a state named in
    // it.
    e.SetTrigger(c.Text(1));
    return Self(e);
  }, QString(), caught);
  AddRow(r, QStringLiteral("_trigger$@#"), getCode,
         [](TPixelEffect& e, TGuiCall&) { return TAsmData::Text(e.Trigger()); }, QString(), caught);
}

QRect Area(const QImage& picture, const TEffectContext& where) {
  if (where.Size.isEmpty()) return picture.rect();
  // Only the size is scaled, the origin being in pixels already: 10.5 by 20 units at scale 1.5 is
  // 15.75 by 30, rounded to 16 by 30.
  const QSizeF size = where.Size * where.Scale;
  return {where.Origin, QSize(int(std::lround(size.width())), int(std::lround(size.height())))};
}

// No alpha is added to short texts: "#FF0000" gives 0x00FF0000, which is fully transparent. Longer
// ones lose their upper digits, so "#1FF00FF00" gives 0xFF00FF00.
std::uint32_t HexColor(const QString& text) {
  constexpr std::uint32_t kBlack = 0xFF000000u;
  if (text.size() < 2 || (text[0] != QLatin1Char('#') && text[0] != QLatin1Char('$'))) return kBlack;
  std::uint64_t v = 0;
  for (QChar ch : QStringView(text).mid(1)) {
    const int d = ch >= QLatin1Char('0') && ch <= QLatin1Char('9')   ? ch.unicode() - '0'
                  : ch >= QLatin1Char('a') && ch <= QLatin1Char('f') ? ch.unicode() - 'a' + 10
                  : ch >= QLatin1Char('A') && ch <= QLatin1Char('F') ? ch.unicode() - 'A' + 10
                                                                     : -1;
    // Tested before the shift, while the top four bits are still there to see; leading zeros may
    // therefore run to any length.
    if (d < 0 || (v >> 60) != 0) return kBlack;  // not hexadecimal, or beyond 64 bits
    v = (v << 4) | std::uint64_t(d);
  }
  return std::uint32_t(v);
}

}  // namespace effects
