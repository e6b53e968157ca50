/*
 * Implements the BASIC dictionary built-ins on top of the containers in dictlib.h. Programs hold a
 * dictionary only as a handle, so each operation first checks its argument count, then turns the
 * handle back into an object. Set and get calls also check the value type and go through shared
 * templates, while counting, removal, key listing and type queries work on the base class and
 * accept all three kinds. Failures leave as exceptions, mostly carrying the built-in's name.
 */
#include "lib/runtime/dictlib.h"

#include "core/args.h"
#include "core/errors.h"
#include "core/numtext.h"
#include "core/registry.h"

// All three dictionary types are registered under this one kind, so resolving a handle proves only
// that it is a dictionary; the value type has to be checked separately.
const THandleKind kDictKind{"TBasDictBase"};

QString DictTypeName(int type) {
  switch (type) {
    case bdtNumeric: return QStringLiteral("numeric");
    case bdtString: return QStringLiteral("string");
    case bdtPointer: return QStringLiteral("pointer");
    default: return QStringLiteral("unknown");
  }
}

namespace {

const QString kDictTag = QStringLiteral("BASIC_DICT");

// Never returns null: a zero handle and a handle that does not resolve to a dictionary each throw
// their own message, so callers can use the result directly.
TBasDictBase* ValidateDict(THandle h, const char* name) {
  if (!h) throw NamedError(name, QStringLiteral("Null dictionary pointer"));
  auto* d = ResolveHandle<TBasDictBase>(h, kDictKind);
  if (!d) throw NamedError(name, QStringLiteral("Invalid dictionary object"));
  return d;
}

// The static_cast is sound only because the constructor of TBasDict stores its own Type argument.
// Expected must therefore be the Type of D, or the check would pass for the wrong class.
template <class D>
D* ValidateDictType(THandle h, TBasDictType expected, const char* name) {
  TBasDictBase* d = ValidateDict(h, name);
  if (d->DictType() != expected)
    throw NamedError(name, QStringLiteral("Expected %1 dictionary, got %2 dictionary")
                               .arg(DictTypeName(expected), DictTypeName(d->DictType())));
  return static_cast<D*>(d);
}

template <class D>
TAsmData NewDict(TArgs) {
  // The object must be registered before the collector sees it. Without a collector the dictionary
  // is still usable through its handle.
  auto* d = RegisterHandle(new D, kDictKind);
  if (GarbageCollector) GarbageCollector->Add(d, kDictTag);
  return TAsmData::Handle(d->Handle());
}

// Cell access per dictionary kind.
double CellValue(const TAsmData& c, double*) { return c.n; }
QString CellValue(const TAsmData& c, QString*) { return c.s; }
THandle CellValue(const TAsmData& c, THandle*) { return c.p; }
TAsmData ValueCell(double v) { return TAsmData::Number(v); }
TAsmData ValueCell(const QString& v) { return TAsmData::Text(v); }
TAsmData ValueCell(THandle v) { return TAsmData::Handle(v); }

template <class V, TBasDictType Type>
TAsmData TypedSet(TArgs a, const char* tooFew, const char* name) {
  RequireArgs(a, 3, tooFew);
  // The null pointer is never read; its type only picks the CellValue overload for V, and so which
  // field of the cell is taken.
  ValidateDictType<TBasDict<V, Type>>(a[0].p, Type, name)
      ->SetValue(a[1].s, CellValue(a[2], static_cast<V*>(nullptr)));
  // Returning the same handle lets a program nest or chain set calls.
  return TAsmData::Handle(a[0].p);
}

template <class V, TBasDictType Type>
TAsmData TypedGet(TArgs a, const char* tooFew, const char* name) {
  RequireArgs(a, 2, tooFew);
  // Find points into the entry vector, so the value is copied into a cell before anything can
  // change the dictionary. A stored 0 or empty text still counts as found, since only an absent
  // key gives nullptr.
  const V* v = ValidateDictType<TBasDict<V, Type>>(a[0].p, Type, name)->Find(a[1].s);
  if (!v) throw EBasicError(QStringLiteral("Key not found: \"%1\"").arg(a[1].s));
  return ValueCell(*v);
}

// An absent key yields the default without storing it, so the count stays the same.
template <class V, TBasDictType Type>
TAsmData TypedGetDef(TArgs a, const char* tooFew, const char* name) {
  RequireArgs(a, 3, tooFew);
  const V* v = ValidateDictType<TBasDict<V, Type>>(a[0].p, Type, name)->Find(a[1].s);
  return v ? ValueCell(*v) : ValueCell(CellValue(a[2], static_cast<V*>(nullptr)));
}

TAsmData DictSet(TArgs a) {
  return TypedSet<double, bdtNumeric>(a, "dict_set# requires dictionary, key, and value", "dict_set#");
}
TAsmData DictGet(TArgs a) {
  return TypedGet<double, bdtNumeric>(a, "dict_get requires dictionary and key", "dict_get");
}
TAsmData DictGetDef(TArgs a) {
  return TypedGetDef<double, bdtNumeric>(a, "dict_getdef requires dictionary, key, and default value",
                                         "dict_getdef");
}
TAsmData SDictSet(TArgs a) {
  return TypedSet<QString, bdtString>(a, "sdict_set# requires dictionary, key, and value", "sdict_set#");
}
TAsmData SDictGet(TArgs a) {
  return TypedGet<QString, bdtString>(a, "sdict_get$ requires dictionary and key", "sdict_get$");
}
TAsmData SDictGetDef(TArgs a) {
  return TypedGetDef<QString, bdtString>(
      a, "sdict_getdef$ requires dictionary, key, and default value", "sdict_getdef$");
}
// The value handle is stored as given, without being resolved. Removing the key or clearing the
// dictionary drops the handle and does not free what it refers to.
TAsmData PDictSet(TArgs a) {
  return TypedSet<THandle, bdtPointer>(a, "pdict_set# requires dictionary, key, and value", "pdict_set#");
}
TAsmData PDictGet(TArgs a) {
  return TypedGet<THandle, bdtPointer>(a, "pdict_get# requires dictionary and key", "pdict_get#");
}
TAsmData PDictGetDef(TArgs a) {
  return TypedGetDef<THandle, bdtPointer>(
      a, "pdict_getdef# requires dictionary, key, and default value", "pdict_getdef#");
}

TAsmData DictExists(TArgs a) {
  RequireArgs(a, 2, "dict_exists requires dictionary and key");
  return TAsmData::Number(ValidateDict(a[0].p, "dict_exists")->ContainsKey(a[1].s) ? 1 : 0);
}

TAsmData DictCount(TArgs a) {
  RequireArgs(a, 1, "dict_count requires dictionary");
  return TAsmData::Number(ValidateDict(a[0].p, "dict_count")->GetCount());
}

// Removing an absent key is not an error; it returns 0.
TAsmData DictRemove(TArgs a) {
  RequireArgs(a, 2, "dict_remove requires dictionary and key");
  return TAsmData::Number(ValidateDict(a[0].p, "dict_remove")->RemoveKey(a[1].s) ? 1 : 0);
}

TAsmData DictClear(TArgs a) {
  RequireArgs(a, 1, "dict_clear# requires dictionary");
  ValidateDict(a[0].p, "dict_clear#")->Clear();
  return TAsmData::Handle(a[0].p);
}

TAsmData DictType(TArgs a) {
  RequireArgs(a, 1, "dict_type requires dictionary");
  return TAsmData::Number(ValidateDict(a[0].p, "dict_type")->DictType());
}

TAsmData DictTypeNameOf(TArgs a) {
  RequireArgs(a, 1, "dict_typename$ requires dictionary");
  return TAsmData::Text(DictTypeName(ValidateDict(a[0].p, "dict_typename$")->DictType()));
}

TAsmData DictKey(TArgs a) {
  RequireArgs(a, 2, "dict_key$ requires dictionary and index");
  TBasDictBase* d = ValidateDict(a[0].p, "dict_key$");
  const int index = TruncToInt32(a[1].n);
  // May compact holes first, so positions shift after a removal: with keys a, b, c, removing a
  // makes index 0 give b.
  const QString* key = d->KeyAt(index);
  if (!key)
    throw EBasicError(QStringLiteral("dict_key$: Index %1 out of bounds (0..%2)")
                          .arg(index)
                          .arg(d->GetCount() - 1));
  return TAsmData::Text(*key);
}

// Each key is the name, an @, then one mark per argument: # for a handle, $ for text, n for a
// number. A mark before the @ belongs to the name and matches the result, so sdict_get$@#$ takes a
// handle and a text and returns text. The marks must agree with the cell fields the handler reads.
constexpr TBuiltin kBuiltins[] = {
    {"dict#@", NewDict<TBasNumericDict>},
    {"sdict#@", NewDict<TBasStringDict>},
    {"pdict#@", NewDict<TBasPointerDict>},
    {"dict_set#@#$n", DictSet},
    {"dict_get@#$", DictGet},
    {"dict_getdef@#$n", DictGetDef},
    {"sdict_set#@#$$", SDictSet},
    {"sdict_get$@#$", SDictGet},
    {"sdict_getdef$@#$$", SDictGetDef},
    {"pdict_set#@#$#", PDictSet},
    {"pdict_get#@#$", PDictGet},
    {"pdict_getdef#@#$#", PDictGetDef},
    {"dict_exists@#$", DictExists},
    {"dict_haskey@#$", DictExists},
    {"dict_count@#", DictCount},
    {"dict_remove@#$", DictRemove},
    {"dict_clear#@#", DictClear},
    {"dict_type@#", DictType},
    {"dict_typename$@#", DictTypeNameOf},
    {"dict_key$@#n", DictKey},
};

}  // namespace

void RegisterDictLib(TFunctionTable& table) { RegisterBuiltins(table, kBuiltins); }
