#include "lib/runtime/dictlib.h"

#include "core/args.h"
#include "core/errors.h"
#include "core/numtext.h"
#include "core/registry.h"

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

TBasDictBase* ValidateDict(THandle h, const char* name) {
  if (!h) throw NamedError(name, QStringLiteral("Null dictionary pointer"));
  auto* d = ResolveHandle<TBasDictBase>(h, kDictKind);
  if (!d) throw NamedError(name, QStringLiteral("Invalid dictionary object"));
  return d;
}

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
  auto* d = RegisterHandle(new D, kDictKind);
  if (GarbageCollector) GarbageCollector->Add(d, kDictTag);
  return TAsmData::Handle(d->Handle());
}

template <class V>
const V& GetValue(const V* v, const QString& key) {
  if (!v) throw EBasicError(QStringLiteral("Key not found: \"%1\"").arg(key));
  return *v;
}

TAsmData DictSet(TArgs a) {
  RequireArgs(a, 3, "dict_set# requires dictionary, key, and value");
  ValidateDictType<TBasNumericDict>(a[0].p, bdtNumeric, "dict_set#")->SetValue(a[1].s, a[2].n);
  return TAsmData::Handle(a[0].p);
}

TAsmData DictGet(TArgs a) {
  RequireArgs(a, 2, "dict_get requires dictionary and key");
  auto* d = ValidateDictType<TBasNumericDict>(a[0].p, bdtNumeric, "dict_get");
  return TAsmData::Number(GetValue(d->Find(a[1].s), a[1].s));
}

TAsmData DictGetDef(TArgs a) {
  RequireArgs(a, 3, "dict_getdef requires dictionary, key, and default value");
  auto* d = ValidateDictType<TBasNumericDict>(a[0].p, bdtNumeric, "dict_getdef");
  const double* v = d->Find(a[1].s);
  return TAsmData::Number(v ? *v : a[2].n);
}

TAsmData SDictSet(TArgs a) {
  RequireArgs(a, 3, "sdict_set# requires dictionary, key, and value");
  ValidateDictType<TBasStringDict>(a[0].p, bdtString, "sdict_set#")->SetValue(a[1].s, a[2].s);
  return TAsmData::Handle(a[0].p);
}

TAsmData SDictGet(TArgs a) {
  RequireArgs(a, 2, "sdict_get$ requires dictionary and key");
  auto* d = ValidateDictType<TBasStringDict>(a[0].p, bdtString, "sdict_get$");
  return TAsmData::Text(GetValue(d->Find(a[1].s), a[1].s));
}

TAsmData SDictGetDef(TArgs a) {
  RequireArgs(a, 3, "sdict_getdef$ requires dictionary, key, and default value");
  auto* d = ValidateDictType<TBasStringDict>(a[0].p, bdtString, "sdict_getdef$");
  const QString* v = d->Find(a[1].s);
  return TAsmData::Text(v ? *v : a[2].s);
}

TAsmData PDictSet(TArgs a) {
  RequireArgs(a, 3, "pdict_set# requires dictionary, key, and value");
  ValidateDictType<TBasPointerDict>(a[0].p, bdtPointer, "pdict_set#")->SetValue(a[1].s, a[2].p);
  return TAsmData::Handle(a[0].p);
}

TAsmData PDictGet(TArgs a) {
  RequireArgs(a, 2, "pdict_get# requires dictionary and key");
  auto* d = ValidateDictType<TBasPointerDict>(a[0].p, bdtPointer, "pdict_get#");
  return TAsmData::Handle(GetValue(d->Find(a[1].s), a[1].s));
}

TAsmData PDictGetDef(TArgs a) {
  RequireArgs(a, 3, "pdict_getdef# requires dictionary, key, and default value");
  auto* d = ValidateDictType<TBasPointerDict>(a[0].p, bdtPointer, "pdict_getdef#");
  const THandle* v = d->Find(a[1].s);
  return TAsmData::Handle(v ? *v : a[2].p);
}

TAsmData DictExists(TArgs a) {
  RequireArgs(a, 2, "dict_exists requires dictionary and key");
  return TAsmData::Number(ValidateDict(a[0].p, "dict_exists")->ContainsKey(a[1].s) ? 1 : 0);
}

TAsmData DictCount(TArgs a) {
  RequireArgs(a, 1, "dict_count requires dictionary");
  return TAsmData::Number(ValidateDict(a[0].p, "dict_count")->GetCount());
}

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
  const QString* key = d->KeyAt(index);
  if (!key)
    throw EBasicError(QStringLiteral("dict_key$: Index %1 out of bounds (0..%2)")
                          .arg(index)
                          .arg(d->GetCount() - 1));
  return TAsmData::Text(*key);
}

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
