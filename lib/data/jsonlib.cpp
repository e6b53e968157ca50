/*
 * Implements JSON built-ins that scripts call with handles, resolving each handle to a node of a
 * JSON tree. Getters combine a locator, which finds a node by member name, array index or path,
 * with a reader that turns it into a handle, number, text or truth value. Setters and pushers
 * combine a maker, which builds the new node, with a store into the container, then return the
 * handle they were given. Nodes built as results are adopted as new roots. A handle of the wrong
 * kind changes nothing and yields zero, empty text, nil or the caller's default.
 */
#include "lib/data/jsonlib.h"

#include <algorithm>

#include "core/numtext.h"

// The codes also index the names in json_typename$, and json_isbool compares with 5, so
// renumbering here must be matched in both.
int JsonTypeCode(const TJsonValue* v) {
  if (!v) return 0;
  switch (v->Kind()) {
    case TJsonKind::Object: return 1;
    case TJsonKind::Array: return 2;
    case TJsonKind::String: return 3;
    case TJsonKind::Number: return 4;
    case TJsonKind::True:
    case TJsonKind::False: return 5;
    case TJsonKind::Null: return 0;
  }
  return 0;
}

namespace {

// A path index: optional sign and decimal digits, nothing else.
bool ReadIndex(QStringView t, qsizetype& out) {
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
    negative = t[i] == QLatin1Char('-');
    ++i;
  }
  if (i >= t.size()) return false;
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    const char16_t c = t[i].unicode();
    if (c < u'0' || c > u'9') return false;
    // Keeps a long run of digits from overflowing: a value of at most 2^40 grows to at most ten
    // times that plus 9, and the next digit brings it back to 2^40.
    if (v > (std::int64_t(1) << 40)) v = std::int64_t(1) << 40;  // out of range anyway
    else v = v * 10 + (c - u'0');
  }
  out = qsizetype(negative ? -v : v);
  return true;
}

}  // namespace

// Each pass consumes a dot, a bracketed index or a member name, and a missing member makes `v`
// null, which ends the loop. Dots are merely skipped, so "a..b" equals "a.b", and a name may
// directly follow a bracket. For "a.b[2].c" the steps are member a, member b, item 2, member c.
TJsonValue* JsonPathLookup(TJsonValue* v, QStringView path) {
  qsizetype i = 0;
  while (v && i < path.size()) {
    const QChar c = path[i];
    if (c == QLatin1Char('.')) {
      ++i;
    } else if (c == QLatin1Char('[')) {
      const qsizetype close = path.indexOf(QLatin1Char(']'), i + 1);
      qsizetype index = 0;
      // The order of the tests matters: the bracket must be found before the text is cut, and the
      // index read and the value known to be an array before the index is compared with Count().
      if (close < 0 || !ReadIndex(path.mid(i + 1, close - i - 1), index) || !v->IsArray() ||
          index < 0 || index >= v->Count())
        return nullptr;
      v = v->At(index);
      i = close + 1;
    } else {
      // The current character is neither a dot nor an opening bracket, so the name has at least
      // one character and the loop advances. Bare digits are a name too: "a.2" asks for member
      // "2", not item 2.
      qsizetype end = i;
      while (end < path.size() && path[end] != QLatin1Char('.') && path[end] != QLatin1Char('['))
        ++end;
      if (!v->IsObject()) return nullptr;
      v = v->Member(path.mid(i, end - i));
      i = end;
    }
  }
  return v;
}

namespace {

using TMake = TJsonPtr (*)(TArgs, std::size_t);
using TLocate = TJsonValue* (*)(TArgs);

TAsmData Num(double v) { return TAsmData::Number(v); }
TAsmData Txt(QString t) { return TAsmData::Text(std::move(t)); }
TAsmData Hnd(THandle h) { return TAsmData::Handle(h); }
TAsmData Same(TArgs a) { return Hnd(a[0].p); }  // setters return the handle given
// Ownership of the tree passes to AdoptJsonRoot here; the caller keeps only the handle.
TAsmData Adopted(TJsonPtr v) { return Hnd(AdoptJsonRoot(std::move(v))); }

TJsonValue* Value(const TAsmData& a) { return ResolveJson(a.p); }
// Gives null for a wrong kind as well as for an unresolved handle, so callers need a single test.
TJsonValue* ObjectArg(const TAsmData& a) {
  TJsonValue* v = Value(a);
  return v && v->IsObject() ? v : nullptr;
}
TJsonValue* ArrayArg(const TAsmData& a) {
  TJsonValue* v = Value(a);
  return v && v->IsArray() ? v : nullptr;
}

// A string's own text; any other value's compact JSON.
QString TextForm(const TJsonValue* v) {
  // Needs a non-null value; the callers test for nil first, as each has its own result for it.
  return v->Kind() == TJsonKind::String ? v->Text() : JsonText(v);
}

// A number's value, true 1, false 0; false for other kinds and nil.
bool NumberOf(const TJsonValue* v, double& out) {
  if (!v) return false;
  switch (v->Kind()) {
    case TJsonKind::Number: out = v->NumberValue(); return true;
    case TJsonKind::True: out = 1; return true;
    case TJsonKind::False: out = 0; return true;
    default: return false;
  }
}

// True, or a number that is not 0 (NaN included).
double Truth(const TJsonValue* v) {
  if (!v) return 0;
  if (v->Kind() == TJsonKind::True) return 1;
  return v->Kind() == TJsonKind::Number && v->NumberValue() != 0 ? 1 : 0;
}

// Locators: the value a getter reads.
TJsonValue* LocMember(TArgs a) {
  TJsonValue* o = ObjectArg(a[0]);
  return o ? o->Member(a[1].s) : nullptr;
}
TJsonValue* LocItem(TArgs a) {
  TJsonValue* arr = ArrayArg(a[0]);
  if (!arr) return nullptr;
  // The bounds are checked on the 64-bit value, before it is narrowed to qsizetype.
  const std::int64_t i = RoundToInt64(a[1].n);
  return i >= 0 && i < arr->Count() ? arr->At(qsizetype(i)) : nullptr;
}
TJsonValue* LocPath(TArgs a) { return JsonPathLookup(Value(a[0]), a[1].s); }
TJsonValue* LocSelf(TArgs a) { return Value(a[0]); }

// The locator is a template argument, so each pairing is a plain function that fits the table. The
// located node itself is passed on, with no clone made here.
template <TLocate L>
TAsmData GetHandle(TArgs a) { return Hnd(JsonHandle(L(a))); }
template <TLocate L>
TAsmData GetNum(TArgs a) {
  double v = 0;
  NumberOf(L(a), v);
  return Num(v);
}
// The default also replaces a value of the wrong kind: a member holding the string "5" gives the
// default, not 5.
template <TLocate L>
TAsmData GetNumOr(TArgs a) {
  double v = 0;
  return Num(NumberOf(L(a), v) ? v : a[2].n);
}
template <TLocate L>
TAsmData GetText(TArgs a) {
  const TJsonValue* v = L(a);
  return Txt(v ? TextForm(v) : QString());
}
// Unlike GetNumOr, uses the default only when nothing is found; a JSON null that is present gives
// its JSON text.
template <TLocate L>
TAsmData GetTextOr(TArgs a) {
  const TJsonValue* v = L(a);
  return Txt(v ? TextForm(v) : a[2].s);
}
template <TLocate L>
TAsmData GetBool(TArgs a) { return Num(Truth(L(a))); }

// Makers: the new value a setter or pusher stores, from argument i.
TJsonPtr CopyArg(TArgs a, std::size_t i) { return CloneJsonValue(Value(a[i])); }
TJsonPtr NumberArg(TArgs a, std::size_t i) { return TJsonValue::MakeNumber(a[i].n); }
TJsonPtr StringArg(TArgs a, std::size_t i) { return TJsonValue::MakeString(a[i].s); }
TJsonPtr BoolArg(TArgs a, std::size_t i) { return TJsonValue::MakeBool(a[i].n != 0); }
// Ignores the index, since json_setnull and json_pushnull have no value argument for it to point
// at.
TJsonPtr NullArg(TArgs, std::size_t) { return TJsonValue::MakeNull(); }

// Arguments are container, name, value, hence maker index 2. If the target is not an object, the
// new node is simply destroyed on return.
template <TMake M>
TAsmData SetWith(TArgs a) {
  TJsonPtr v = M(a, 2);  // copied before the object changes: it may be the value itself
  if (TJsonValue* o = ObjectArg(a[0])) o->SetMember(a[1].s, std::move(v));
  return Same(a);
}
template <TMake M>
TAsmData PushWith(TArgs a) {
  TJsonPtr v = M(a, 1);
  if (TJsonValue* arr = ArrayArg(a[0])) arr->Append(std::move(v));
  return Same(a);
}
template <TMake M>
TAsmData MakeWith(TArgs a) { return Adopted(M(a, 0)); }

// Nil gives 0 for every kind, which is why json_isnull has its own body; json_isbool has one
// because true and false are separate kinds.
template <TJsonKind K>
TAsmData IsKind(TArgs a) {
  const TJsonValue* v = Value(a[0]);
  return Num(v && v->Kind() == K ? 1 : 0);
}

TAsmData Pretty(TArgs a, int indent) {
  // Out-of-range indents are clamped rather than refused: 12 prints as 8 and -3 as 0.
  return Txt(JsonText(Value(a[0]), std::clamp(indent, 0, 8)));
}

// Each key spells a signature: the result's suffix before the @ (# handle, $ text, none for a
// number), then one letter per argument. "json_setn#@#$n" takes a handle, a text and a number and
// returns a handle. The bodies index arguments directly, so a key must declare every argument its
// body reads.
const TBuiltin kJsonBuiltins[] = {
    {"json_object#@", [](TArgs) { return Adopted(TJsonValue::MakeObject()); }},
    {"json_array#@", [](TArgs) { return Adopted(TJsonValue::MakeArray()); }},
    {"json_parse#@$", [](TArgs a) { return Adopted(ParseJson(a[0].s)); }},
    {"json_null#@", [](TArgs) { return Adopted(TJsonValue::MakeNull()); }},
    {"json_bool#@n", MakeWith<BoolArg>},
    {"json_number#@n", MakeWith<NumberArg>},
    {"json_string#@$", MakeWith<StringArg>},
    {"json_stringify$@#", [](TArgs a) { return Txt(JsonText(Value(a[0]))); }},
    {"json_pretty$@#", [](TArgs a) { return Pretty(a, 2); }},
    {"json_pretty$@#n", [](TArgs a) { return Pretty(a, RoundToInt32(a[1].n)); }},
    {"json_type@#", [](TArgs a) { return Num(JsonTypeCode(Value(a[0]))); }},
    {"json_typename$@#",
     [](TArgs a) {
       // Ordered by JsonTypeCode, from 0 to 5.
       static const char* const names[] = {"null", "object", "array", "string", "number", "boolean"};
       const TJsonValue* v = Value(a[0]);
       // Must precede the name look-up: a live handle of another family also resolves to no JSON
       // value, and code 0 would call it "null".
       if (!v && THandleTable::ResolveAny(a[0].p)) return Txt(QStringLiteral("unknown"));
       return Txt(QLatin1String(names[JsonTypeCode(v)]));
     }},
    {"json_isobj@#", IsKind<TJsonKind::Object>},
    {"json_isarr@#", IsKind<TJsonKind::Array>},
    {"json_isstr@#", IsKind<TJsonKind::String>},
    {"json_isnum@#", IsKind<TJsonKind::Number>},
    {"json_isbool@#", [](TArgs a) { return Num(JsonTypeCode(Value(a[0])) == 5 ? 1 : 0); }},
    {"json_isnull@#",
     [](TArgs a) {
       // Nil and freed handles count as null; another family's object does not.
       const TJsonValue* v = Value(a[0]);
       if (v) return Num(v->Kind() == TJsonKind::Null ? 1 : 0);
       return Num(THandleTable::ResolveAny(a[0].p) ? 0 : 1);
     }},
    {"json_get#@#$", GetHandle<LocMember>},
    {"json_getn@#$", GetNum<LocMember>},
    {"json_getn@#$n", GetNumOr<LocMember>},
    {"json_gets$@#$", GetText<LocMember>},
    {"json_gets$@#$$", GetTextOr<LocMember>},
    {"json_getb@#$", GetBool<LocMember>},
    {"json_has@#$", [](TArgs a) { return Num(LocMember(a) ? 1 : 0); }},
    {"json_set#@#$#", SetWith<CopyArg>},
    {"json_setn#@#$n", SetWith<NumberArg>},
    {"json_sets#@#$$", SetWith<StringArg>},
    {"json_setb#@#$n", SetWith<BoolArg>},
    {"json_setnull#@#$", SetWith<NullArg>},
    {"json_remove#@#$",
     [](TArgs a) {
       if (TJsonValue* o = ObjectArg(a[0])) o->RemoveMember(a[1].s);
       return Same(a);
     }},
    {"json_keys#@#",
     [](TArgs a) {
       const TJsonValue* o = ObjectArg(a[0]);
       // A non-object gives nil, whereas an object without members gives an empty array.
       if (!o) return Hnd(0);
       TJsonPtr keys = TJsonValue::MakeArray();
       for (qsizetype i = 0; i < o->Count(); ++i) keys->Append(TJsonValue::MakeString(o->At(i)->Name()));
       return Adopted(std::move(keys));
     }},
    {"json_count@#",
     [](TArgs a) {
       // Counts members of objects only; an array gives 0 here and its size through json_len.
       const TJsonValue* o = ObjectArg(a[0]);
       return Num(o ? double(o->Count()) : 0);
     }},
    {"json_merge#@##",
     [](TArgs a) {
       TJsonValue* target = ObjectArg(a[0]);
       const TJsonValue* source = ObjectArg(a[1]);
       if (!target || !source) return Same(a);
       // Copies first: the source may be the target or lie inside it.
       std::vector<std::pair<QString, TJsonPtr>> copies;
       copies.reserve(std::size_t(source->Count()));
       for (qsizetype i = 0; i < source->Count(); ++i)
         copies.emplace_back(source->At(i)->Name(), CloneJsonValue(source->At(i)));
       // Merges one level deep: a nested object in the source is handed over whole, not combined
       // with the target's member of that name.
       for (auto& [name, v] : copies) target->SetMember(std::move(name), std::move(v));
       return Same(a);
     }},
    {"json_len@#",
     [](TArgs a) {
       const TJsonValue* v = Value(a[0]);
       if (!v) return Num(0);
       // Containers give their number of entries, strings their length in UTF-16 units, so a
       // character outside the basic plane counts 2. Numbers, booleans and null give 0.
       if (v->IsContainer()) return Num(double(v->Count()));
       return Num(v->Kind() == TJsonKind::String ? double(v->Text().size()) : 0);
     }},
    {"json_item#@#n", GetHandle<LocItem>},
    {"json_itemn@#n", GetNum<LocItem>},
    {"json_itemn@#nn", GetNumOr<LocItem>},
    {"json_items$@#n", GetText<LocItem>},
    {"json_items$@#n$", GetTextOr<LocItem>},
    {"json_itemb@#n", GetBool<LocItem>},
    {"json_push#@##", PushWith<CopyArg>},
    {"json_pushn#@#n", PushWith<NumberArg>},
    {"json_pushs#@#$", PushWith<StringArg>},
    {"json_pushb#@#n", PushWith<BoolArg>},
    {"json_pushnull#@#", PushWith<NullArg>},
    {"json_pop#@#",
     [](TArgs a) {
       TJsonValue* arr = ArrayArg(a[0]);
       if (!arr || arr->Count() == 0) return Hnd(0);
       const qsizetype last = arr->Count() - 1;
       // The clone becomes a root of its own before the item is removed, so the returned value
       // does not depend on the array's node.
       const TAsmData copy = Adopted(CloneJsonValue(arr->At(last)));
       arr->RemoveAt(last);
       return copy;
     }},
    {"json_removeat#@#n",
     [](TArgs a) {
       TJsonValue* arr = ArrayArg(a[0]);
       const std::int64_t i = RoundToInt64(a[1].n);
       // An index outside the array is ignored, and the array's handle is still returned.
       if (arr && i >= 0 && i < arr->Count()) arr->RemoveAt(qsizetype(i));
       return Same(a);
     }},
    {"json_path#@#$", GetHandle<LocPath>},
    {"json_pathn@#$", GetNum<LocPath>},
    {"json_pathn@#$n", GetNumOr<LocPath>},
    {"json_paths$@#$", GetText<LocPath>},
    {"json_paths$@#$$", GetTextOr<LocPath>},
    {"json_pathb@#$", GetBool<LocPath>},
    {"json_clone#@#",
     [](TArgs a) {
       const TJsonValue* v = Value(a[0]);
       return v ? Adopted(CloneJsonValue(v)) : Hnd(0);
     }},
    {"json_value@#", GetNum<LocSelf>},
    {"json_value$@#",
     [](TArgs a) {
       const TJsonValue* v = Value(a[0]);
       // A JSON null reads as empty text here, whereas json_gets$ and the other text getters give
       // its JSON text.
       if (!v || v->Kind() == TJsonKind::Null) return Txt(QString());
       return Txt(TextForm(v));
     }},
};

}  // namespace

void RegisterJsonLib(TFunctionTable& table) { RegisterBuiltins(table, kJsonBuiltins); }
