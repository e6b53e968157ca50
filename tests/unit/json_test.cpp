// JSON documents through the built-in table: text forms, parsing, handles
// into documents, member order, paths, the registry, the text cap and a
// run's stop.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <limits>
#include <random>

#include "core/interrupt.h"
#include "lib/data/jsonlib.h"
#include "tests/unit/builtin_call.h"

namespace {

// Every call goes through the builtin table by a key that spells out its signature: after the
// name, # returns a handle, $ a text and a bare @ a number, and the marks after @ give the
// arguments, with n for a number. So json_getn@#$n takes a handle, a name and a default and
// returns a number. Handle 0 is both nil and the failure result.
class JsonTest : public TBuiltinTest {
protected:
  // GoogleTest builds a new fixture object for each test, so the JSON functions are registered
  // before any test body looks up a key.
  JsonTest() { RegisterJsonLib(Table); }
  THandle Parse(const char* text) { return Hnd("json_parse#@$", {S(text)}); }
  QString Compact(THandle h) { return Str("json_stringify$@#", {H(h)}); }
  // toStdString gives UTF-8, so expected literals holding characters such as é are compared by
  // their UTF-8 bytes.
  std::string Json(THandle h) { return Compact(h).toStdString(); }
};

TEST(JsonNumberText, FloatRule) {
  const double inf = std::numeric_limits<double>::infinity();
  // The rows probe where the notation changes: 999999999999999 stays plain but 1e15 gets an
  // exponent, and 0.0001 stays plain but 0.00001 becomes 1E-5. Negative zero loses its sign. One
  // third is cut to fifteen digits, while the largest double keeps seventeen, since rounded to
  // fifteen it would be 1.79769313486232E308, which no double can hold.
  const struct { double v; const char* want; } cases[] = {
      {3, "3.0"}, {-42, "-42.0"}, {0, "0.0"}, {-0.0, "0.0"}, {0.5, "0.5"},
      {1.0 / 3, "0.333333333333333"}, {1e20, "1E20"}, {1e15, "1E15"},
      {999999999999999, "999999999999999.0"}, {0.0001, "0.0001"}, {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"}, {std::numeric_limits<double>::max(), "1.7976931348623157E308"},
      {std::nan(""), "NAN"}, {inf, "INF"}, {-inf, "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonNumberText(c.v).toStdString(), c.want) << c.v;
}

TEST_F(JsonTest, ParsedTextIsKeptAndPrintedBack) {
  // Number text as written, duplicate names and member order all survive.
  const char* text = R"({"b":1.50,"a":3,"a":[true,false,null,"x\"\\\/\u00e9"],"big":12345678901234567890})";
  const THandle h = Parse(text);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(Json(h), R"({"b":1.50,"a":3,"a":[true,false,null,"x\"\\/é"],"big":12345678901234567890})");
  EXPECT_EQ(Num("json_getn@#$", {H(h), S("a")}), 3);  // first of the two
  // Duplicates count separately, so b, a, a and big make four, in line with the key list below.
  EXPECT_EQ(Num("json_count@#", {H(h)}), 4);
  EXPECT_EQ(Json(Hnd("json_keys#@#", {H(h)})), R"(["b","a","a","big"])");
  EXPECT_EQ(Json(Parse(" \r\n\t[ ] \n")), "[]");
  EXPECT_EQ(Json(Parse("\"\\ud83d\\ude00\"")), "\"\U0001F600\"");
  EXPECT_EQ(Json(Parse("-0.5e+3")), "-0.5e+3");
  // Nesting and empty containers in every position print back unchanged.
  const char* same[] = {R"({"a":[{},[]],"b":{"c":{}}})", "[[],[[]],{},[{}]]", R"({"":0})", "[-0]",
                        "[1E5,1e-5,0.0,-12.5e+10]", R"(["\u0000",""])", "[[[1]],2]", "{}"};
  for (const char* t : same) EXPECT_EQ(Json(Parse(t)), t) << t;
}

TEST_F(JsonTest, MalformedTextGivesNil) {
  const char* bad[] = {"", "   ", "[1,2", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "01", "1.",
                       ".5", "+1", "tru", "nul", "[1] [2]", "{\"a\":1}x", "'x'", "\"a\tb\"",
                       "\"\\x\"", "\"\\u12\"", "[1 2]", "{\"a\":}", "/*c*/1", "\"open"};
  for (const char* t : bad) EXPECT_EQ(Parse(t), 0u) << t;
}

TEST_F(JsonTest, WrittenTextIsAlwaysValidJson) {
  // Control characters are escaped and non-finite numbers become null.
  const THandle o = Hnd("json_object#@");
  Call("json_sets#@#$$", {H(o), S("s"), S(QString::fromUtf16(u"a\u0001\u001f\b\t\n\f\r\"/\u00e9"))});
  Call("json_setn#@#$n", {H(o), S("nan"), N(std::nan(""))});
  Call("json_setn#@#$n", {H(o), S("inf"), N(std::numeric_limits<double>::infinity())});
  Call("json_sets#@#$$", {H(o), S(QString(QChar(0xD800))), S("lone")});
  const QString text = Compact(o);
  EXPECT_EQ(text, QString::fromUtf16(
                      u"{\"s\":\"a\\u0001\\u001f\\b\\t\\n\\f\\r\\\"/\u00e9\",\"nan\":null,"
                      u"\"inf\":null,\"\\ud800\":\"lone\"}"));
  // The text goes in as a QString, without the char pointer that Parse takes. Writing the parsed
  // copy again must give the same text, which also shows that the lone surrogate survives the
  // round trip.
  const THandle back = Hnd("json_parse#@$", {S(text)});
  ASSERT_NE(back, 0u);
  EXPECT_EQ(Compact(back), text);
  EXPECT_EQ(Parse(Str("json_pretty$@#", {H(o)}).toUtf8().constData()) != 0, true);
  // A number made from NaN still reads back as NaN.
  EXPECT_TRUE(std::isnan(Num("json_value@#", {H(Hnd("json_number#@n", {N(std::nan(""))}))})));
}

TEST_F(JsonTest, PrettyText) {
  const THandle h = Parse(R"({"a":1,"b":[1,2],"c":{},"d":[]})");
  // Lines end in CR LF and the default step is two spaces. An empty container still takes two
  // lines, its closing bracket standing at the indent of its member.
  EXPECT_EQ(Str("json_pretty$@#", {H(h)}),
            QStringLiteral("{\r\n  \"a\": 1,\r\n  \"b\": [\r\n    1,\r\n    2\r\n  ],\r\n"
                           "  \"c\": {\r\n  },\r\n  \"d\": [\r\n  ]\r\n}"));
  EXPECT_EQ(Str("json_pretty$@#", {H(Hnd("json_array#@"))}), QStringLiteral("[\r\n]"));
  const THandle small = Parse("[1]");
  // The indent is rounded with halves going to the even number, so 2.5 gives 2 and 3.5 gives 4,
  // and it is held within bounds: 20 comes down to 8 and -3 goes up to 0.
  const struct { double n; int spaces; } indents[] = {{20, 8}, {-3, 0}, {2.5, 2}, {3.5, 4}};
  for (const auto& c : indents)
    EXPECT_EQ(Str("json_pretty$@#n", {H(small), N(c.n)}),
              QStringLiteral("[\r\n") + QString(c.spaces, QLatin1Char(' ')) + QStringLiteral("1\r\n]"))
        << c.n;
  EXPECT_EQ(Str("json_pretty$@#", {H(0)}), QString());
}

TEST_F(JsonTest, NumbersMadeFromBasicAndCopies) {
  // A number made from a value has no source text, so it is written by the float rule as 3.0,
  // whereas a parsed 3 stays 3.
  EXPECT_EQ(Json(Hnd("json_number#@n", {N(3)})), "3.0");
  const THandle parsed = Parse(R"({"a":3})");
  EXPECT_EQ(Json(parsed), R"({"a":3})");
  // A clone carries the value and not the source text, hence 3.0 here although the parsed original
  // still prints 3.
  EXPECT_EQ(Json(Hnd("json_clone#@#", {H(parsed)})), R"({"a":3.0})");
  const THandle two = Parse("[1,2]");
  // Popping takes the last value off and returns it like a fresh number, so 2 reads 2.0, while the
  // 1 left in the array keeps its text. An empty array has nothing to pop and gives 0.
  const THandle popped = Hnd("json_pop#@#", {H(two)});
  EXPECT_EQ(Json(popped), "2.0");
  EXPECT_EQ(Json(two), "[1]");
  EXPECT_EQ(Hnd("json_pop#@#", {H(Hnd("json_array#@"))}), 0u);
}

TEST_F(JsonTest, HandlesIntoDocuments) {
  const THandle doc = Parse(R"({"inner":{"x":1},"list":[10]})");
  const THandle inner = Hnd("json_get#@#$", {H(doc), S("inner")});
  // This handle names the value 10 itself and not a position, which is what the check after the
  // thousand pushes relies on.
  const THandle first = Hnd("json_item#@#n", {H(Hnd("json_get#@#$", {H(doc), S("list")})), N(0)});
  // Changing through a contained handle changes the document.
  Call("json_sets#@#$$", {H(inner), S("y"), S("z")});
  EXPECT_EQ(Json(doc), R"({"inner":{"x":1,"y":"z"},"list":[10]})");
  // The document grows a lot; earlier handles keep naming the same values.
  const THandle list = Hnd("json_get#@#$", {H(doc), S("list")});
  // The pushes and the hundred new members make both containers grow far beyond their first size,
  // so a handle tied to a storage address would no longer find its value.
  for (int i = 0; i < 1000; ++i) Call("json_pushn#@#n", {H(list), N(i)});
  for (int i = 0; i < 100; ++i) Call("json_setn#@#$n", {H(inner), S(QString::number(i)), N(i)});
  EXPECT_EQ(Num("json_value@#", {H(first)}), 10);
  EXPECT_EQ(Num("json_getn@#$", {H(inner), S("x")}), 1);
  // A value set into two objects is stored as two independent copies.
  const THandle a = Hnd("json_object#@"), b = Hnd("json_object#@");
  Call("json_set#@#$#", {H(a), S("v"), H(inner)});
  Call("json_set#@#$#", {H(b), S("v"), H(inner)});
  // Only the copy inside a is changed: a then reads 5 at v.x, while b and the source object in doc
  // still read 1.
  Call("json_setn#@#$n", {H(Hnd("json_get#@#$", {H(a), S("v")})), S("x"), N(5)});
  EXPECT_EQ(Num("json_pathn@#$", {H(a), S("v.x")}), 5);
  EXPECT_EQ(Num("json_pathn@#$", {H(b), S("v.x")}), 1);
  EXPECT_EQ(Num("json_pathn@#$", {H(doc), S("inner.x")}), 1);
}

TEST_F(JsonTest, DetachedValuesStayReadable) {
  const THandle doc = Parse(R"({"keep":{"deep":[1,2]},"drop":[3],"c":1})");
  const THandle deep = Hnd("json_path#@#$", {H(doc), S("keep.deep")});
  // Counted after deep has been handed out, so the later comparison measures just what the two
  // removals add to the registry.
  const int registered = Gc.Count();
  Call("json_remove#@#$", {H(doc), S("keep")});
  Call("json_remove#@#$", {H(doc), S("drop")});  // never handed out: freed
  EXPECT_EQ(Json(doc), R"({"c":1})");
  EXPECT_EQ(Json(deep), "[1,2]");
  // Two members were removed but the count rises by one: the subtree under keep must live on
  // because deep points into it, while drop had no handle and is gone.
  EXPECT_EQ(Gc.Count(), registered + 1);
  // A setter replacing a held value detaches it the same way.
  const THandle c = Hnd("json_get#@#$", {H(doc), S("c")});
  Call("json_sets#@#$$", {H(doc), S("c"), S("new")});
  // The handle still names the old value with its source text, 1, and not the string that took its
  // place.
  EXPECT_EQ(Json(c), "1");
  // Emptying the registry frees everything: the handles read as nil.
  Gc.CollectAll();
  // A handle whose object is gone acts like handle 0: its type name is null and it counts as null,
  // yet writing it gives an empty text and not the word null.
  EXPECT_EQ(Str("json_typename$@#", {H(deep)}), QStringLiteral("null"));
  EXPECT_EQ(Num("json_isnull@#", {H(doc)}), 1);
  EXPECT_EQ(Compact(doc), QString());
}

TEST_F(JsonTest, MemberReplacementMovesToTheEnd) {
  const THandle o = Parse(R"({"a":1,"b":2})");
  // Setting an existing name removes the old member and appends the new one, so a moves behind b.
  // The setter returns the object's handle, which lets the result be printed directly.
  EXPECT_EQ(Json(Hnd("json_setn#@#$n", {H(o), S("a"), N(9)})), R"({"b":2,"a":9.0})");
  const THandle dup = Parse(R"({"k":1,"k":2,"z":0})");
  Call("json_setb#@#$n", {H(dup), S("k"), N(std::nan(""))});
  // Only the first k is removed, so the second, with value 2, stays in front of the new one, and a
  // lookup by name, which takes the first match, finds 2. NaN counts as true.
  EXPECT_EQ(Json(dup), R"({"k":2,"z":0,"k":true})");
  Call("json_setnull#@#$", {H(dup), S("K")});  // names are case-sensitive
  EXPECT_EQ(Json(dup), R"({"k":2,"z":0,"k":true,"K":null})");
  // Merging an object into itself copies its members first.
  const THandle self = Parse(R"({"x":1,"y":[2]})");
  Call("json_merge#@##", {H(self), H(self)});
  // The order comes out unchanged because each member moves to the end in turn: x goes behind y,
  // then y behind x. Copied numbers lose their source text, hence 1.0 and 2.0.
  EXPECT_EQ(Json(self), R"({"x":1.0,"y":[2.0]})");
  // Setting a container into its own member copies it as it was.
  Call("json_set#@#$#", {H(self), S("me"), H(self)});
  // The copy is taken before me is added, so the nested object has no me of its own and the
  // document contains no cycle.
  EXPECT_EQ(Json(self), R"({"x":1.0,"y":[2.0],"me":{"x":1.0,"y":[2.0]}})");
}

TEST_F(JsonTest, GettersAndDefaults) {
  const THandle o = Parse(R"({"s":"text","f":false,"t":true,"z":0,"n":null,"num":2.5,"o":{"q":1}})");
  struct Case { const char* key; const char* name; double want; };
  // A number getter falls back to the default for a text, a null or a missing name, but reads
  // false as 0 and true as 1. As a boolean, any non-zero number is true and the text is false. A
  // null member still counts as present, and N does not match n.
  const Case nums[] = {{"json_getn@#$n", "s", 7}, {"json_getn@#$n", "f", 0}, {"json_getn@#$n", "missing", 7},
                       {"json_getn@#$n", "n", 7}, {"json_getn@#$n", "t", 1}, {"json_getn@#$n", "num", 2.5},
                       {"json_getb@#$", "t", 1},  {"json_getb@#$", "z", 0},  {"json_getb@#$", "num", 1},
                       {"json_getb@#$", "s", 0},  {"json_has@#$", "n", 1},   {"json_has@#$", "N", 0}};
  for (const Case& c : nums) {
    // The same three values go to every entry, so those whose key lists just a handle and a name
    // receive the 7 as an extra argument. The entry is called directly because the key differs
    // from row to row.
    std::vector<TAsmData> args{H(o), S(c.name), N(7)};
    EXPECT_EQ(Table.Find(QString::fromLatin1(c.key))->Entry(TArgs(args)).n, c.want) << c.key << c.name;
  }
  // Reading a null member as text gives the word null, while json_value$ on the null itself,
  // further down, gives an empty text. A container read as text gives its compact JSON.
  EXPECT_EQ(Str("json_gets$@#$", {H(o), S("n")}), QStringLiteral("null"));
  EXPECT_EQ(Str("json_gets$@#$", {H(o), S("s")}), QStringLiteral("text"));
  EXPECT_EQ(Str("json_gets$@#$", {H(o), S("o")}), QStringLiteral("{\"q\":1}"));
  EXPECT_EQ(Str("json_gets$@#$$", {H(o), S("missing"), S("dflt")}), QStringLiteral("dflt"));
  EXPECT_EQ(Str("json_value$@#", {H(Hnd("json_get#@#$", {H(o), S("n")}))}), QString());
  // Length counts characters and not UTF-8 bytes: é takes two bytes but the result is 5. A number
  // has length 0 however many digits it shows.
  EXPECT_EQ(Num("json_len@#", {H(Hnd("json_string#@$", {S("h\u00e9llo")}))}), 5);
  EXPECT_EQ(Num("json_len@#", {H(Hnd("json_number#@n", {N(12345)}))}), 0);
  EXPECT_EQ(Num("json_len@#", {H(o)}), 7);
  // A getter on something that is not an object is neutral.
  EXPECT_EQ(Hnd("json_get#@#$", {H(Parse("[1]")), S("a")}), 0u);
  EXPECT_EQ(Num("json_getn@#$n", {H(0), S("a"), N(4)}), 4);
}

TEST_F(JsonTest, ArrayIndexesRoundHalfToEven) {
  const THandle arr = Parse(R"([10,"b",30])");
  // Halves go to the even index: 0.5 becomes 0, while 1.5 and 2.5 both become 2. -0.4 rounds to 0
  // and is accepted, but -1 and 3 lie outside the three elements and give handle 0.
  const struct { double index; const char* want; } cases[] = {
      {0.5, "10"}, {1.5, "30"}, {-0.4, "10"}, {-1, ""}, {3, ""}, {2.5, "30"}};
  for (const auto& c : cases) {
    const THandle item = Hnd("json_item#@#n", {H(arr), N(c.index)});
    EXPECT_EQ(item ? Json(item) : std::string(), c.want) << c.index;
  }
  // Index 1 exists but holds the text b, which is no number, so the default is returned just as
  // for an index out of range.
  EXPECT_EQ(Num("json_itemn@#nn", {H(arr), N(1), N(-5)}), -5);
  EXPECT_EQ(Str("json_items$@#n$", {H(arr), N(9), S("none")}), QStringLiteral("none"));
  EXPECT_EQ(Str("json_items$@#n", {H(arr), N(1)}), QStringLiteral("b"));
  // 0.5 rounds to 0 and removes the 10. The next call, with index 7, is out of range and leaves
  // the array as it is.
  Call("json_removeat#@#n", {H(arr), N(0.5)});
  Call("json_removeat#@#n", {H(arr), N(7)});
  EXPECT_EQ(Json(arr), R"(["b",30])");
}

TEST_F(JsonTest, Paths) {
  const THandle d = Parse(R"({"a":{"b":[0,1,{"c":"deep"}]},"m":[[1,[2,3]]],"sp ace]":5,"o":{"x":1}})");
  // Empty name parts are skipped and a plus sign is allowed, so .a..b[+1] equals a.b[1].
  // m[0][1][0] goes from [1,[2,3]] to [2,3] to 2. A closing bracket with no opening one belongs to
  // the name. A step fails on a negative, spaced, non-numeric or unclosed index, on an index into
  // an object and on a name in an array.
  const struct { const char* path; const char* want; } cases[] = {
      {"a.b[2].c", "deep"}, {".a..b[+1]", "1"}, {"m[0][1][0]", "2"}, {"sp ace]", "5"},
      {"a.b[x]", ""},       {"a.b[-1]", ""},    {"a.b[3", ""},        {"a.b[3]", ""},
      {"o[0]", ""},         {"a.missing", ""},  {"m.x", ""},          {"a.b[ 1]", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Str("json_paths$@#$", {H(d), S(c.path)}).toStdString(), c.want) << c.path;
  EXPECT_EQ(Hnd("json_path#@#$", {H(d), S("")}), d);
  EXPECT_EQ(Hnd("json_path#@#$", {H(0), S("a")}), 0u);
  EXPECT_EQ(Num("json_pathn@#$n", {H(d), S("a.b[9]"), N(-1)}), -1);
  EXPECT_EQ(Num("json_pathb@#$", {H(d), S("o.x")}), 1);
  EXPECT_EQ(Str("json_paths$@#$$", {H(d), S("nope"), S("d")}), QStringLiteral("d"));
}

TEST_F(JsonTest, KindsOfHandles) {
  class TOther : public THandleObject {};
  static const THandleKind otherKind{"other"};
  TOther other;
  const THandle foreign = THandleTable::Add(&other, otherKind);
  // Type 0 alone does not mean null: a foreign object also reports 0, and it takes the name
  // unknown or the isnull result to tell the two apart.
  const struct { THandle h; double type; const char* name; double isnull; } cases[] = {
      {0, 0, "null", 1},
      {foreign, 0, "unknown", 0},
      {Parse("null"), 0, "null", 1},
      {Parse("{}"), 1, "object", 0},
      {Parse("[]"), 2, "array", 0},
      {Parse("\"s\""), 3, "string", 0},
      {Parse("1"), 4, "number", 0},
      {Parse("false"), 5, "boolean", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Num("json_type@#", {H(c.h)}), c.type) << c.name;
    EXPECT_EQ(Str("json_typename$@#", {H(c.h)}).toStdString(), c.name);
    EXPECT_EQ(Num("json_isnull@#", {H(c.h)}), c.isnull) << c.name;
  }
  // Another family's object stored as a value becomes null; setters return
  // the handle they were given whatever it is.
  const THandle arr = Hnd("json_array#@");
  Call("json_push#@##", {H(arr), H(foreign)});
  Call("json_push#@##", {H(arr), H(0)});
  EXPECT_EQ(Json(arr), "[null,null]");
  EXPECT_EQ(Hnd("json_pushn#@#n", {H(foreign), N(1)}), foreign);
  // Setting a named member on an array stores nothing and still returns the array, as the
  // unchanged text below shows.
  EXPECT_EQ(Hnd("json_sets#@#$$", {H(arr), S("k"), S("v")}), arr);
  EXPECT_EQ(Json(arr), "[null,null]");
}

TEST_F(JsonTest, LiteralLoweringCallSequence) {
  // What the parser emits for [1, "two", true, null, {"k": [ ]}].
  const THandle arr = Hnd("json_array#@");
  // Each push returns the array it was given, so the result feeds the next call and the whole
  // literal can be built as one chain of nested calls.
  THandle top = Hnd("json_pushn#@#n", {H(arr), N(1)});
  top = Hnd("json_pushs#@#$", {H(top), S("two")});
  top = Hnd("json_pushb#@#n", {H(top), N(1)});
  top = Hnd("json_pushnull#@#", {H(top)});
  const THandle obj = Hnd("json_object#@");
  const THandle inner = Hnd("json_array#@");
  // The inner containers are filled before they are pushed, so the outer array receives the
  // finished object.
  const THandle objTop = Hnd("json_set#@#$#", {H(obj), S("k"), H(inner)});
  top = Hnd("json_push#@##", {H(top), H(objTop)});
  EXPECT_EQ(top, arr);
  EXPECT_EQ(Json(arr), R"([1.0,"two",true,null,{"k":[]}])");
}

TEST_F(JsonTest, DeepDocumentsDoNotExhaustTheStack) {
  const int depth = 100000;
  // The text is 200,001 characters long, with one value at the bottom. Code that calls itself once
  // per level would need 100,000 nested frames to parse, write, copy or free it.
  const std::string text = std::string(depth, '[') + "1" + std::string(depth, ']');
  const THandle h = Parse(text.c_str());
  ASSERT_NE(h, 0u);
  EXPECT_EQ(Compact(h).size(), qsizetype(text.size()));
  // Each level breaks the line once after its opening bracket and once before its closing one,
  // hence twice the depth. An indent of 0 keeps the text from growing with the square of the
  // depth.
  EXPECT_EQ(Str("json_pretty$@#n", {H(h), N(0)}).count(QLatin1Char('\n')), 2 * depth);
  const THandle copy = Hnd("json_clone#@#", {H(h)});
  EXPECT_EQ(Compact(copy).size(), qsizetype(text.size()) + 2);  // 1 -> 1.0
  // Building depth one level at a time through contained handles.
  const THandle root = Hnd("json_object#@");
  THandle cur = root;
  for (int i = 0; i < depth; ++i) {
    Call("json_set#@#$#", {H(cur), S("n"), H(Hnd("json_object#@"))});
    cur = Hnd("json_get#@#$", {H(cur), S("n")});
  }
  // Each level writes six characters, {"n":}, and the innermost object adds the two of {}, which
  // makes 600,002 in all.
  EXPECT_EQ(Compact(root).size(), qsizetype(depth) * 6 + 2);
  Gc.CollectAll();
  EXPECT_EQ(Num("json_type@#", {H(cur)}), 0);
}

TEST_F(JsonTest, LargeObjectsKeepTheMemberRules) {
  // Random changes to an object large enough to be searched by name, with
  // duplicate names from its text, against a plain list searched in order.
  std::mt19937 rng(82);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  // Names run from n0 to n59, so the 80 members parsed at the start must include duplicates. n61
  // can only come in through the merge.
  auto name = [&] { return "n" + std::to_string(pick(60)); };
  std::vector<std::pair<std::string, std::string>> model;
  std::string text = "{";
  for (int i = 0; i < 80; ++i) {
    model.emplace_back(name(), std::to_string(i));
    text += (i ? "," : "") + ("\"" + model.back().first + "\":" + model.back().second);
  }
  const THandle o = Parse((text + "}").c_str());
  const THandle other = Parse(R"({"n1":-1,"n1":-2,"n61":-3})");
  auto find = [&](const std::string& n) {
    return std::find_if(model.begin(), model.end(), [&](const auto& m) { return m.first == n; });
  };
  // The model follows the replacement rule: the first match goes, later duplicates stay, and the
  // new member is appended.
  auto set = [&](const std::string& n, std::string v) {
    if (auto it = find(n); it != model.end()) model.erase(it);
    model.emplace_back(n, std::move(v));
  };
  auto modelText = [&] {
    std::string t = "{";
    for (const auto& [n, v] : model) t += (t.size() > 1 ? ",\"" : "\"") + n + "\":" + v;
    return t + "}";
  };
  for (int step = 0; step < 3000; ++step) {
    const std::string n = name();
    // Two in six steps set a member, one removes one, and one merges with a chance of 1 in 20, so
    // about 25 times in 3000 steps. The remaining two change nothing and only run the lookups
    // below.
    switch (pick(6)) {
      case 0:
      case 1: {
        const int v = pick(1000);
        Call("json_setn#@#$n", {H(o), S(n.c_str()), N(v)});
        set(n, std::to_string(v) + ".0");
        break;
      }
      case 2:
        Call("json_remove#@#$", {H(o), S(n.c_str())});
        if (auto it = find(n); it != model.end()) model.erase(it);
        break;
      case 3:
        if (pick(20) == 0) {
          // The merge applies its members in order, including the repeated n1, so the model does
          // three sets. If the object holds one n1, the first set replaces it with -1.0 and the
          // second replaces that with -2.0.
          Call("json_merge#@##", {H(o), H(other)});
          set("n1", "-1.0");
          set("n1", "-2.0");
          set("n61", "-3.0");
        }
        break;
      default: break;
    }
    // The probe is drawn separately from the changed name, so a change that disturbs the lookup of
    // some other member is noticed too.
    const std::string probe = name();
    const auto it = find(probe);
    const std::string want = it == model.end() ? "none" : it->second;
    ASSERT_EQ(Text("json_gets$@#$$", {H(o), S(probe.c_str()), S("none")}), want) << step;
    ASSERT_EQ(Text("json_paths$@#$$", {H(o), S(probe.c_str()), S("none")}), want) << step;
    ASSERT_EQ(Num("json_has@#$", {H(o), S(probe.c_str())}), it == model.end() ? 0 : 1) << step;
  }
  // The lookups see only first matches; the full text also checks the order and the hidden
  // duplicates.
  EXPECT_EQ(Json(o), modelText());
}

// Shared strings make a small document write a long text: past the text cap
// the result is the empty text, found without measuring every copy (these
// copies hold 10^11 characters in all). Escapes count towards the cap.
TEST_F(JsonTest, TextPastTheCapIsEmpty) {
  const QString chunk(1 << 20, QLatin1Char('a'));
  const THandle many = Hnd("json_array#@");
  for (int i = 0; i < 100000; ++i) Call("json_pushs#@#$", {H(many), S(chunk)});
  EXPECT_EQ(Compact(many), "");
  EXPECT_EQ(Str("json_pretty$@#", {H(many)}), "");

  const QString controls(1 << 20, QChar(1));  // each written as \u0001
  const THandle escaped = Hnd("json_array#@");
  // Each character grows to six, so the 50 strings come to 314,572,800 characters when written,
  // against 52,428,800 held in memory.
  for (int i = 0; i < 50; ++i) Call("json_pushs#@#$", {H(escaped), S(controls)});
  EXPECT_EQ(Compact(escaped), "");
}

// A run's stop cuts writing and reading a large document short: the empty
// text, and the failure handle 0 with nothing left registered. After the
// run both work again.
TEST_F(JsonTest, AStopCutsWritingAndReadingShort) {
  std::string text = "[";
  // The numbers come from parsed text and keep their form, so after the stop the output can be
  // compared with the input exactly.
  for (int i = 0; i < 70000; ++i) text += (i ? ",{\"k\":" : "{\"k\":") + std::to_string(i) + "}";
  text += "]";
  const THandle doc = Parse(text.c_str());
  ASSERT_NE(doc, 0u);
  const int registered = Gc.Count();
  const std::size_t live = THandleTable::LiveCount();
  std::atomic<std::uint8_t> halt{0};
  {
    // The run must exist before RequestStop is called, and the inner block ends it before the next
    // one begins.
    TMachineRun run(halt, 0);
    RequestStop();
    EXPECT_EQ(Compact(doc), "");
    EXPECT_EQ(Str("json_pretty$@#", {H(doc)}), "");
    EXPECT_EQ(Parse(text.c_str()), 0u);
    EXPECT_EQ(Gc.Count(), registered);
    // The live count also covers handles outside the registry, so values left over from the
    // half-read document would show up here.
    EXPECT_EQ(THandleTable::LiveCount(), live);
  }
  // The same halt variable serves the second run, so this also shows that the earlier stop does
  // not carry over.
  TMachineRun run(halt, 0);
  EXPECT_EQ(Json(doc), text);
  EXPECT_EQ(Json(Parse(text.c_str())), text);
}

}  // namespace
