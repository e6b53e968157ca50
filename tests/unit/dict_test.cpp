// Dictionaries: typed access, raised messages, insertion order.
#include "builtin_call.h"

#include "lib/runtime/dictlib.h"

namespace {

// Calls the dictionary builtins by signature key and checks the values, handles and messages that
// come back. In a key the characters after the @ stand for the arguments: # for a handle, $ for a
// string, n for a number. The fixture registers the library in the table it inherits, and each
// test then makes its own dictionaries through the builtins.
const THandleKind kOtherKind{"TOther"};
class TOther : public THandleObject {};

class DictTest : public TBuiltinTest {
protected:
  DictTest() { RegisterDictLib(Table); }
};

TEST_F(DictTest, TypedValuesAndDefaults) {
  const THandle d = Hnd("dict#@"), s = Hnd("sdict#@"), p = Hnd("pdict#@");
  // The setter hands back the dictionary's own handle. "A", "a" and "" must stay three entries:
  // case counts, and the empty string is a valid key.
  EXPECT_EQ(Hnd("dict_set#@#$n", {H(d), S("A"), N(1.5)}), d);
  Call("dict_set#@#$n", {H(d), S("a"), N(2)});
  Call("dict_set#@#$n", {H(d), S(""), N(3)});
  EXPECT_EQ(Num("dict_get@#$", {H(d), S("A")}), 1.5);
  EXPECT_EQ(Num("dict_get@#$", {H(d), S("a")}), 2);
  EXPECT_EQ(Num("dict_get@#$", {H(d), S("")}), 3);
  EXPECT_EQ(Num("dict_count@#", {H(d)}), 3);
  EXPECT_EQ(Num("dict_getdef@#$n", {H(d), S("zz"), N(9)}), 9);
  // Still 3, because asking for a missing key with a default must not insert it.
  EXPECT_EQ(Num("dict_count@#", {H(d)}), 3);

  Call("sdict_set#@#$$", {H(s), S("k"), S("v")});
  EXPECT_EQ(Str("sdict_get$@#$", {H(s), S("k")}), "v");
  EXPECT_EQ(Str("sdict_getdef$@#$$", {H(s), S("x"), S("def")}), "def");

  Call("pdict_set#@#$#", {H(p), S("dict"), H(d)});
  EXPECT_EQ(Hnd("pdict_get#@#$", {H(p), S("dict")}), d);
  EXPECT_EQ(Hnd("pdict_getdef#@#$#", {H(p), S("none"), H(s)}), s);

  EXPECT_EQ(Num("dict_type@#", {H(d)}), 0);
  EXPECT_EQ(Num("dict_type@#", {H(s)}), 1);
  EXPECT_EQ(Num("dict_type@#", {H(p)}), 2);
  EXPECT_EQ(Str("dict_typename$@#", {H(p)}), "pointer");
  // The three kinds of dictionary share one tag, so d, s and p count together.
  EXPECT_EQ(Gc.CountByTag(QStringLiteral("BASIC_DICT")), 3);

  EXPECT_EQ(Num("dict_haskey@#$", {H(s), S("k")}), 1);
  EXPECT_EQ(Num("dict_remove@#$", {H(s), S("k")}), 1);
  EXPECT_EQ(Num("dict_remove@#$", {H(s), S("k")}), 0);
  EXPECT_EQ(Num("dict_exists@#$", {H(s), S("k")}), 0);
  EXPECT_EQ(Hnd("dict_clear#@#", {H(d)}), d);
  EXPECT_EQ(Num("dict_count@#", {H(d)}), 0);
}

TEST_F(DictTest, RaisedMessages) {
  const THandle d = Hnd("dict#@"), s = Hnd("sdict#@");
  TOther* other = RegisterHandle(new TOther, kOtherKind);
  Call("dict_set#@#$n", {H(d), S("a"), N(1)});
  struct Case { const char* key; std::initializer_list<TAsmData> args; const char* message; };
  // Some messages name another function than the one called: dict_haskey reports as dict_exists.
  // The dictionary d holds one key, hence the bounds 0..0.
  const Case cases[] = {
      {"dict_get@#$", {H(d), S("abc")}, "Key not found: \"abc\""},
      {"sdict_get$@#$", {H(s), S("")}, "Key not found: \"\""},
      {"dict_set#@#$n", {H(s), S("a"), N(1)},
       "dict_set#: Expected numeric dictionary, got string dictionary"},
      {"pdict_get#@#$", {H(d), S("a")}, "pdict_get#: Expected pointer dictionary, got numeric dictionary"},
      {"dict_haskey@#$", {H(0), S("a")}, "dict_exists: Null dictionary pointer"},
      {"dict_count@#", {H(other->Handle())}, "dict_count: Invalid dictionary object"},
      {"dict_key$@#n", {H(d), N(1)}, "dict_key$: Index 1 out of bounds (0..0)"},
      {"dict_set#@#$n", {H(d), S("a")}, "dict_set# requires dictionary, key, and value"},
      {"dict_haskey@#$", {H(d)}, "dict_exists requires dictionary and key"},
      {"dict_typename$@#", {}, "dict_typename$ requires dictionary"},
  };
  for (const Case& c : cases) EXPECT_EQ(Raised(c.key, c.args), c.message) << c.key;
  // Freed only after the loop, because the row for the invalid object needs a live handle of
  // another kind.
  FreeHandleObject(other);
  // The upper bound is the count less one, so an empty dictionary shows -1.
  EXPECT_EQ(Raised("dict_key$@#n", {H(Hnd("dict#@")), N(0)}), "dict_key$: Index 0 out of bounds (0..-1)");
}

TEST_F(DictTest, KeysByIndexKeepInsertionOrderAcrossRemovals) {
  const THandle d = Hnd("dict#@");
  const int n = 2000;
  for (int i = 0; i < n; ++i) Call("dict_set#@#$n", {H(d), S(QString::number(n - i)), N(i)});
  // Removes 2000, 1998 and so on down to 2. The 1000 odd keys stay, and position i now holds 1999
  // - 2 * i.
  for (int i = 0; i < n; i += 2) Call("dict_remove@#$", {H(d), S(QString::number(n - i))});
  Call("dict_set#@#$n", {H(d), S("new"), N(0)});
  Call("dict_set#@#$n", {H(d), S(QString::number(n - 1)), N(5)});  // replacing keeps the place
  ASSERT_EQ(Num("dict_count@#", {H(d)}), n / 2 + 1);
  for (int i = 0; i < n / 2; ++i)
    ASSERT_EQ(Str("dict_key$@#n", {H(d), N(i)}), QString::number(n - (2 * i + 1))) << i;
  EXPECT_EQ(Str("dict_key$@#n", {H(d), N(n / 2)}), "new");
  // A fractional index is cut toward zero: 1.9 reads place 1, and -0.5 reads place 0 instead of
  // raising.
  EXPECT_EQ(Str("dict_key$@#n", {H(d), N(1.9)}), Str("dict_key$@#n", {H(d), N(1)}));
  EXPECT_EQ(Str("dict_key$@#n", {H(d), N(-0.5)}), QString::number(n - 1));
}

}  // namespace
