// TUtils: properties of Qt objects by name, through the meta-object system.
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <cstring>

#include "core/names.h"
#include "core/utils.h"

namespace {

// Accepts ASCII letters, digits and underscore, with no digit first: "a1" passes, while "1a" and
// the empty string fail.
bool IsIdentifier(QStringView s) {
  if (s.isEmpty()) return false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// The split keeps empty parts, so "a..b" and "a." fail on the part with no characters.
bool IsDottedIdentifier(QStringView s) {
  for (QStringView part : s.split(QLatin1Char('.')))
    if (!IsIdentifier(part)) return false;
  return true;
}

// Property of the object's class named `name`, letter case ignored.
QMetaProperty FindProperty(const QObject* obj, QStringView name) {
  // The property count includes inherited properties, with those of the base classes at the lower
  // indexes. The scan returns the first match.
  const QMetaObject* mo = obj->metaObject();
  for (int i = 0; i < mo->propertyCount(); ++i) {
    const QMetaProperty p = mo->property(i);
    if (SameNameIgnoringCase(QString::fromLatin1(p.name()), name)) return p;
  }
  // A default QMetaProperty is invalid, which is why callers test isValid() before using the
  // result.
  return {};
}

bool HoldsObject(const QMetaProperty& p) {
  return p.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

// Walks "a.b.c" down to the object that owns the last name. False when the
// path is not an identifier path or a step is no readable object property.
bool Walk(const QObject*& obj, QStringView path, QStringView& last) {
  // The test covers a null starting object as well as a null met on the way. Since obj is a
  // reference, it moves along with the walk: for "a.b.c" it ends at the object held by b, and last
  // is "c".
  while (obj) {
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    if (dot < 0) {
      if (!IsIdentifier(path)) return false;
      last = path;
      return true;
    }
    const QStringView current = path.left(dot), next = path.mid(dot + 1);
    // The whole remainder is checked before the first read, so a malformed path such as "a.b."
    // fails without calling a getter.
    if (!IsIdentifier(current) || !IsDottedIdentifier(next)) return false;
    const QMetaProperty p = FindProperty(obj, current);
    if (!p.isValid() || !p.isReadable() || !HoldsObject(p)) return false;
    obj = p.read(obj).value<QObject*>();
    path = next;
  }
  return false;
}

// The raw integer of an enum or flag value held in a variant.
qint64 EnumBits(const QVariant& v) {
  // The variant stores the enum in its own underlying width, so the bytes are copied by size
  // instead of relying on a conversion.
  const qsizetype size = v.metaType().sizeOf();
  if (size == 1 || size == 2 || size == 4 || size == 8) {
    qint64 bits = 0;
    std::memcpy(&bits, v.constData(), std::size_t(size));  // little-endian host
    // Four-byte values are sign-extended to match the int that QMetaEnum::value returns: a stored
    // -1 stays -1 instead of becoming 4294967295.
    return size == 4 ? qint64(std::int32_t(bits)) : bits;
  }
  return v.toLongLong();
}

// Lists the keys that stand for one set bit; zero and combined keys are skipped. With A=1, B=2 and
// AB=3, bits 3 give "[A,B]", and 0 gives "[]". SetProperty accepts the same form.
QString SetText(const QMetaEnum& e, qint64 bits) {
  QStringList names;
  for (int i = 0; i < e.keyCount(); ++i) {
    const qint64 v = e.value(i);
    if (v != 0 && (v & (v - 1)) == 0 && (bits & v) == v) names << QLatin1String(e.key(i));
  }
  return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The first matching key wins, and value is left untouched when none matches.
bool EnumValue(const QMetaEnum& e, QStringView key, int& value) {
  for (int i = 0; i < e.keyCount(); ++i)
    if (SameNameIgnoringCase(QString::fromLatin1(e.key(i)), key.trimmed())) {
      value = e.value(i);
      return true;
    }
  return false;
}

bool IsIntegerType(int id) {
  switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::SChar:
    case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}

}  // namespace

QVariant TUtils::GetProperty(const QObject* obj, QStringView path) {
  QStringView name;
  // Walk moves the local obj to the owner of the last name, so the lookup and read below apply to
  // that object, not to the one passed in.
  if (!Walk(obj, path, name)) return {};
  const QMetaProperty p = FindProperty(obj, name);
  if (!p.isValid() || !p.isReadable()) return {};
  const QVariant v = p.read(obj);
  const int id = p.metaType().id();
  // isEnumType() is also true for flag types, so flags have to be tested first. Both come before
  // the id tests because an enum has a type id of its own.
  if (p.isFlagType()) return SetText(p.enumerator(), EnumBits(v));
  // A value that matches no key yields empty text.
  if (p.isEnumType()) return QString::fromLatin1(p.enumerator().valueToKey(int(EnumBits(v))));
  if (id == QMetaType::Bool) return BToStr(v.toBool());
  if (IsIntegerType(id)) return v.toLongLong();
  if (id == QMetaType::QString || id == QMetaType::QChar) return v.toString();
  if (id == QMetaType::Double || id == QMetaType::Float) return v.toDouble();
  // Other types, object pointers among them, give an invalid variant; GetClassProperty reads the
  // object ones.
  return {};
}

void TUtils::SetProperty(QObject* obj, QStringView path, const QVariant& value) {
  // Walk takes a const pointer by reference, so a const copy makes the walk and the cast below
  // turns its result back for writing.
  const QObject* owner = obj;
  QStringView name;
  if (!Walk(owner, path, name)) return;
  QObject* target = const_cast<QObject*>(owner);
  const QMetaProperty p = FindProperty(target, name);
  if (!p.isValid() || !p.isWritable()) return;
  const int id = p.metaType().id();
  // The text form serves sets, enums, booleans, strings and characters. A boolean variant becomes
  // "true" or "false", which the case-insensitive comparison below accepts.
  const QString text = value.toString();
  if (p.isFlagType()) {
    QStringView inner = QStringView(text).trimmed();
    // A set must be bracketed, even an empty one; other text leaves the property unchanged.
    if (!inner.startsWith(QLatin1Char('[')) || !inner.endsWith(QLatin1Char(']'))) return;
    inner = inner.mid(1, inner.size() - 2).trimmed();
    int bits = 0;
    if (!inner.isEmpty())
      for (QStringView key : inner.split(QLatin1Char(','))) {
        int v = 0;
        // One unknown name abandons the assignment before anything is written, so a set is never
        // partly applied. With A=1 and B=2, "[A, B]" writes 3.
        if (!EnumValue(p.enumerator(), key, v)) return;
        bits |= v;
      }
    p.write(target, bits);
  } else if (p.isEnumType()) {
    int v = 0;
    // Enums are set by key name; unknown text leaves the old value.
    if (EnumValue(p.enumerator(), text, v)) p.write(target, v);
  } else if (id == QMetaType::Bool) {
    if (text.compare(u"True", Qt::CaseInsensitive) == 0) p.write(target, true);
    else if (text.compare(u"False", Qt::CaseInsensitive) == 0) p.write(target, false);
  } else if (IsIntegerType(id)) {
    // Text that is not a number converts to 0, and that 0 is written.
    p.write(target, value.toLongLong());
  } else if (id == QMetaType::QString) {
    p.write(target, text);
  } else if (id == QMetaType::QChar) {
    // Takes the first UTF-16 unit and ignores the rest; empty text writes nothing.
    if (!text.isEmpty()) p.write(target, text.at(0));
  } else if (id == QMetaType::Double || id == QMetaType::Float) {
    p.write(target, value.toDouble());
  }
}

// Null can mean a failed path, a property that holds no object, or an object property that is
// currently null; the caller cannot tell which.
QObject* TUtils::GetClassProperty(const QObject* obj, QStringView path) {
  QStringView name;
  if (!Walk(obj, path, name)) return nullptr;
  const QMetaProperty p = FindProperty(obj, name);
  if (!p.isValid() || !p.isReadable() || !HoldsObject(p)) return nullptr;
  return p.read(obj).value<QObject*>();
}

void TUtils::SetClassProperty(QObject* obj, QStringView path, QObject* value) {
  const QObject* owner = obj;
  QStringView name;
  if (!Walk(owner, path, name)) return;
  QObject* target = const_cast<QObject*>(owner);
  const QMetaProperty p = FindProperty(target, name);
  if (!p.isValid() || !p.isWritable() || !HoldsObject(p)) return;
  const QMetaObject* want = p.metaType().metaObject();
  // Keeps an object of an unrelated class out of a typed pointer property. Null passes, which
  // clears the property, and the check is skipped when the type has no meta-object.
  if (value && want && !value->metaObject()->inherits(want)) return;
  // The variant is built from the address of the pointer, with the property's exact type, so the
  // write needs no conversion.
  p.write(target, QVariant(p.metaType(), &value));
}

QStringList TUtils::GetTSetPropertyNames(const QObject* obj) {
  QStringList names;
  if (!obj) return names;
  const QMetaObject* mo = obj->metaObject();
  for (int i = 0; i < mo->propertyCount(); ++i)
    if (mo->property(i).isFlagType()) names << QLatin1String(mo->property(i).name());
  return names;
}

// Compares against the given list alone and consults no object.
bool TUtils::ValidProperty(QStringView name, const QStringList& validProps) {
  const QString lowered = name.toString().toLower();
  for (const QString& p : validProps)
    if (p.toLower() == lowered) return true;
  return false;
}

// Covers signals, slots and invokable methods, inherited ones included. The name carries no
// signature, so overloads are not told apart.
bool TUtils::ValidMethod(const QObject* obj, QStringView method) {
  if (!obj) return false;
  const QMetaObject* mo = obj->metaObject();
  for (int i = 0; i < mo->methodCount(); ++i)
    if (SameNameIgnoringCase(QString::fromLatin1(mo->method(i).name()), method)) return true;
  return false;
}
