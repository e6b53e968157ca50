#pragma once
// Named properties of GUI objects, for the objects that change another
// object's property by name (animations, triggers of animations and
// effects). Each kind registers its properties once under names such as
// "Position.X", "Opacity" or "IsMouseOver", each with a typed getter and
// setter; a look-up walks the object's kind up the kind tree, so a button
// finds the properties registered for every control. Names match without
// regard to ASCII case.
//
// State changes: an object whose Boolean state changes (the mouse over it,
// the focus, a family's own "IsChecked") calls StateChanged; the watchers
// (the animation and effect units) start what their trigger texts name.

#include <QImage>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <variant>

#include "core/handles.h"
#include "core/utils.h"
#include "lib/gui/frame/family.h"

class TGuiObject;

enum class TPropType : std::uint8_t { Float, Int, Color, Bool, Bitmap };

template <class V>
struct TPropAccess {
  std::function<V(TGuiObject&)> Get;
  std::function<void(TGuiObject&, V)> Set;
};

// One property: its name as registered and its typed access. The order of
// the variant follows TPropType.
class TPropertyDef {
public:
  using TAccess = std::variant<TPropAccess<float>, TPropAccess<std::int32_t>, TPropAccess<TAlphaColor>,
                               TPropAccess<bool>, TPropAccess<QImage>>;
  QString Name;
  TAccess Access;

  TPropType Type() const { return TPropType(Access.index()); }
  // The access of value type V; nullptr when the property has another type.
  template <class V>
  const TPropAccess<V>* As() const {
    return std::get_if<TPropAccess<V>>(&Access);
  }
};

// Registers (or replaces) the property `name` of objects of `kind` and of
// every kind below it. Families call this in their registration routine;
// definitions stay where they are, so a resolved property stays valid.
void RegisterProperty(const THandleKind& kind, const QString& name, TPropertyDef::TAccess access);

// The same from a getter and setter pair of a family's class T.
template <class T, class V>
void RegisterProperty(const THandleKind& kind, const QString& name, TGuiProp<T, V> p) {
  RegisterProperty(kind, name,
                   TPropAccess<V>{[get = p.Get](TGuiObject& o) { return get(static_cast<T&>(o)); },
                                  [set = p.Set](TGuiObject& o, V v) { set(static_cast<T&>(o), v); }});
}

// The property `name` of `obj` (the nearest kind that registered it wins);
// nullptr when it has none.
const TPropertyDef* FindProperty(const TGuiObject& obj, QStringView name);

// ---- state changes ----

using TStateWatcher = void (*)(TGuiObject& obj, QStringView state);
// Adds a watcher once (adding it again changes nothing).
void AddStateWatcher(TStateWatcher watcher);
// Tells every watcher that the Boolean property `state` of `obj` changed.
// A watcher may run BASIC functions, which may free `obj`.
void StateChanged(TGuiObject& obj, QStringView state);

// ---- trigger texts ----
// "Name=Value" pairs separated by ";" over Boolean properties of an object
// ("IsMouseOver=True"), as animations and effects take them.

// Whether the text names the property `state`.
bool TriggerNames(QStringView text, QStringView state);
// Whether every pair names a Boolean property of `obj` that has the value
// given (True or False in any case); false for a text without pairs.
bool TriggerHolds(QStringView text, TGuiObject& obj);
