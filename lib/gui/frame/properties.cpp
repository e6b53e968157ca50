/*
 * Keeps one table, shared by the whole program, from an object kind and a lower-cased name to a
 * typed getter and setter. The first use fills it with the control model's entries; families add
 * theirs through RegisterProperty. A look-up climbs from the object's own kind through its
 * parents, and trigger texts use that same look-up to compare Boolean properties with the values
 * they ask for. State changes take a separate path, straight to the list of watchers.
 */
#include "lib/gui/frame/properties.h"

#include <QHash>
#include <QList>
#include <deque>

#include "core/names.h"
#include "lib/gui/frame/controlrows.h"
#include "lib/gui/frame/guiobject.h"

namespace {

struct TRegistry {
  std::deque<TPropertyDef> defs;  // never moves: resolved properties stay valid
  // Keyed by the address of the kind, so registration and look-up must use the same kind object.
  // The inner pointers refer to elements of defs.
  QHash<const THandleKind*, QHash<QString, TPropertyDef*>> byKind;
};

void RegisterControlModel(TRegistry& reg);

TRegistry& Registry() {
  static auto* reg = [] {
    // Filled through r, because a call of Registry() from RegisterControlModel would enter this
    // initialisation again. The table is never deleted, so definitions outlast static objects
    // destroyed at exit.
    auto* r = new TRegistry;
    RegisterControlModel(*r);
    return r;
  }();
  return *reg;
}

void Put(TRegistry& reg, const THandleKind& kind, const QString& name, TPropertyDef::TAccess access) {
  QHash<QString, TPropertyDef*>& names = reg.byKind[&kind];
  const QString key = LowerName(name);
  // A name registered again for the same kind is overwritten in place, so pointers FindProperty
  // gave out earlier lead to the new accessors.
  if (TPropertyDef* old = names.value(key)) {
    old->Name = name;
    old->Access = std::move(access);
    return;
  }
  reg.defs.push_back(TPropertyDef{name, std::move(access)});
  names.insert(key, &reg.defs.back());
}

using C = TGuiControl;

// SetPadding takes all four sides, so the setter reads them, changes one and writes all back: with
// Left 1 and Right 3, setting Right to 9 passes on Left 1 and Right 9.
template <float TBoundsF::*Side>
TPropAccess<float> PaddingSide() {
  return {[](TGuiObject& o) { return o.Padding().*Side; },
          [](TGuiObject& o, float v) {
            TBoundsF b = o.Padding();
            b.*Side = v;
            o.SetPadding(b);
          }};
}

// Writes are silently dropped. V must be named at the call, since it cannot be deduced from a
// lambda.
template <class V>
TPropAccess<V> ReadOnly(V (*get)(TGuiObject&)) {
  return {get, [](TGuiObject&, V) {}};
}

// The properties of the control model, as every control and shape has them.
void RegisterControlModel(TRegistry& reg) {
  // The getter's return type V decides which alternative of the variant is stored, and so what
  // As<V> finds later. The casts to C rely on look-ups reaching kControlKind only from kinds at or
  // below it.
  auto control = [&reg](const char* name, auto prop) {
    using P = decltype(prop);
    using V = decltype(prop.Get(std::declval<C&>()));
    static_assert(std::is_same_v<P, TGuiProp<C, V>>);
    Put(reg, kControlKind, QString::fromLatin1(name),
        TPropAccess<V>{[get = prop.Get](TGuiObject& o) { return get(static_cast<C&>(o)); },
                       [set = prop.Set](TGuiObject& o, V v) { set(static_cast<C&>(o), v); }});
  };
  using gui::TFloatProp;
  control("Position.X", gui::X);
  control("Position.Y", gui::Y);
  control("Width", gui::Width);
  control("Height", gui::Height);
  control("Size.Width", gui::Width);
  control("Size.Height", gui::Height);
  control("Opacity", gui::Opacity);
  control("RotationAngle", gui::RotationAngle);
  // The centre is set as a whole, so each coordinate's setter passes the other one back unchanged;
  // the scale pair below works alike.
  control("RotationCenter.X", TFloatProp{[](C& c) { return float(c.RotationCenter().x()); },
                                         [](C& c, float v) { c.SetRotationCenter({v, c.RotationCenter().y()}); }});
  control("RotationCenter.Y", TFloatProp{[](C& c) { return float(c.RotationCenter().y()); },
                                         [](C& c, float v) { c.SetRotationCenter({c.RotationCenter().x(), v}); }});
  control("Scale.X", TFloatProp{[](C& c) { return c.ScaleX(); }, [](C& c, float v) { c.SetScale(v, c.ScaleY()); }});
  control("Scale.Y", TFloatProp{[](C& c) { return c.ScaleY(); }, [](C& c, float v) { c.SetScale(c.ScaleX(), v); }});
  control("Margins.Left", gui::MarginLeft);
  control("Margins.Top", gui::MarginTop);
  control("Margins.Right", gui::MarginRight);
  control("Margins.Bottom", gui::MarginBottom);
  control("Visible", gui::Visible);
  control("Enabled", gui::Enabled);
  control("HitTest", gui::HitTest);
  control("ClipChildren", gui::ClipChildren);
  control("Locked", gui::Locked);
  // Windows keep their padding in the model too.
  Put(reg, kUIObjectKind, QStringLiteral("Padding.Left"), PaddingSide<&TBoundsF::Left>());
  Put(reg, kUIObjectKind, QStringLiteral("Padding.Top"), PaddingSide<&TBoundsF::Top>());
  Put(reg, kUIObjectKind, QStringLiteral("Padding.Right"), PaddingSide<&TBoundsF::Right>());
  Put(reg, kUIObjectKind, QStringLiteral("Padding.Bottom"), PaddingSide<&TBoundsF::Bottom>());
  // States the input adapter keeps; they report their changes.
  Put(reg, kControlKind, QStringLiteral("IsMouseOver"), ReadOnly<bool>([](TGuiObject& o) { return o.IsMouseOver(); }));
  Put(reg, kControlKind, QStringLiteral("IsFocused"), ReadOnly<bool>([](TGuiObject& o) { return o.IsFocused(); }));
}

QList<TStateWatcher>& Watchers() {
  static auto* list = new QList<TStateWatcher>;
  return *list;
}

}  // namespace

void RegisterProperty(const THandleKind& kind, const QString& name, TPropertyDef::TAccess access) {
  Put(Registry(), kind, name, std::move(access));
}

// The key is lowered just as Put does it. Starting at the object's own kind lets a family's entry
// hide one of the same name further up.
const TPropertyDef* FindProperty(const TGuiObject& obj, QStringView name) {
  if (name.isEmpty()) return nullptr;
  const TRegistry& reg = Registry();
  const QString key = LowerName(name);
  for (const THandleKind* k = obj.Kind(); k; k = k->parent) {
    auto names = reg.byKind.constFind(k);
    if (names == reg.byKind.constEnd()) continue;
    if (TPropertyDef* def = names->value(key)) return def;
  }
  return nullptr;
}

void AddStateWatcher(TStateWatcher watcher) {
  if (watcher && !Watchers().contains(watcher)) Watchers().append(watcher);
}

void StateChanged(TGuiObject& obj, QStringView state) {
  // Taken before the first call, as obj may no longer be read once a watcher has run.
  const THandle self = obj.Handle();
  for (TStateWatcher w : Watchers()) {
    // A watcher's BASIC function may have freed the object.
    if (self && !THandleTable::ResolveAny(self)) return;
    w(obj, state);
  }
}

namespace {

struct TTriggerPair {
  QStringView Name, Value;
};

// The pairs are views into `text`, which must outlive them. " A = True ;; B" gives (A, True) and
// (B, empty); only the first "=" splits, so "A=B=C" gives A the value "B=C".
QVector<TTriggerPair> TriggerPairs(QStringView text) {
  QVector<TTriggerPair> pairs;
  for (QStringView part : text.split(u';')) {
    part = part.trimmed();
    if (part.isEmpty()) continue;
    const qsizetype eq = part.indexOf(u'=');
    if (eq < 0) pairs.append({part, {}});
    else pairs.append({part.left(eq).trimmed(), part.mid(eq + 1).trimmed()});
  }
  return pairs;
}

}  // namespace

// Values play no part here: "IsFocused=False" names IsFocused too. Whether the condition is met is
// for TriggerHolds to tell.
bool TriggerNames(QStringView text, QStringView state) {
  for (const TTriggerPair& p : TriggerPairs(text))
    if (SameNameIgnoringCase(p.Name, state)) return true;
  return false;
}

bool TriggerHolds(QStringView text, TGuiObject& obj) {
  const QVector<TTriggerPair> pairs = TriggerPairs(text);
  // Without this, an empty text would pass the loop untested and count as holding.
  if (pairs.isEmpty()) return false;
  for (const TTriggerPair& p : pairs) {
    const TPropertyDef* def = FindProperty(obj, p.Name);
    // An unknown name and a property of another type both end as a null access, and the trigger
    // does not hold.
    const auto* access = def ? def->As<bool>() : nullptr;
    if (!access) return false;
    bool want;
    if (SameNameIgnoringCase(p.Value, u"True")) want = true;
    else if (SameNameIgnoringCase(p.Value, u"False")) want = false;
    else return false;
    if (access->Get(obj) != want) return false;
  }
  return true;
}
