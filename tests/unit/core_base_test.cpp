// The shared base of the language core: number text, name lowering,
// function table, handle table, registry, callback guard and the count of
// usable CPUs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "core/cpus.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/names.h"
#include "core/numtext.h"
#include "core/registry.h"
#include "core/value.h"

// prec counts significant digits, not decimals: 123456 at 3 becomes 1.23E5, and 0.1 + 0.2 at 13
// loses its binary tail and prints 0.3.
TEST(NumberText, GeneralFormat) {
  struct Case { double v; int prec; const char* want; };
  const double inf = std::numeric_limits<double>::infinity();
  // Fixed or exponent form is chosen after rounding. 9999999999999.9 has 13 integer digits, but at
  // precision 13 it rounds up to a 14-digit number and so prints as 1E13, while 999999999999999
  // still fits precision 15. At the small end 0.0001 stays fixed and 0.00001 does not. The literal
  // 9007199254740993 has no double of its own and is already ...992 before formatting.
  const Case cases[] = {
      {1.0 / 3, 13, "0.3333333333333"}, {1e20, 13, "1E20"},      {0.00001, 13, "1E-5"},
      {0.0001, 13, "0.0001"},           {2, 13, "2"},             {0.1 + 0.2, 13, "0.3"},
      {-0.0, 13, "0"},                  {0, 13, "0"},             {1.5e20, 13, "1.5E20"},
      {-2.5, 13, "-2.5"},               {1234567890123.0, 13, "1234567890123"},
      {12345678901234.0, 13, "1.234567890123E13"},                {9999999999999.9, 13, "1E13"},
      {std::nan(""), 13, "NAN"},        {inf, 13, "INF"},         {-inf, 13, "-INF"},
      {7.0 / 3 * 3, 13, "7"},           {100, 15, "100"},         {0.000123, 15, "0.000123"},
      {-42, 15, "-42"},                 {999999999999999.0, 15, "999999999999999"},
      {1e15, 15, "1E15"},               {-1e15, 15, "-1E15"},     {123456, 3, "1.23E5"},
      {9007199254740993.0, 17, "9007199254740992"},               {1e17, 17, "1E17"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatGeneral(c.v, c.prec).toStdString(), c.want) << c.v;
  EXPECT_EQ(FormatGeneral(2.5, 13, QLatin1Char(',')), QStringLiteral("2,5"));
  // The last argument lowers the smallest decimal exponent that is still written in fixed form:
  // with -5, 1e-5 prints as 0.00001 and 1e-6 goes back to exponent form.
  EXPECT_EQ(FormatGeneral(1e-5, 15, QLatin1Char('.'), -5), QStringLiteral("0.00001"));
  EXPECT_EQ(FormatGeneral(1e-6, 15, QLatin1Char('.'), -5), QStringLiteral("1E-6"));
}

// The shortest text must still identify the double exactly, so the values include the smallest
// subnormal, 5e-324, and one close to the upper limit.
TEST(NumberText, ShortestRoundTrips) {
  const double values[] = {0.1, 1.0 / 3, 123456789012345678.0, 1e-300, -2.5, 5e-324, 1e308};
  for (double v : values) {
    double back = 0;
    // ASSERT rather than EXPECT: if the text does not parse, back holds nothing worth comparing.
    ASSERT_TRUE(ParseDecimal(ShortestNumberText(v), back)) << ShortestNumberText(v).toStdString();
    EXPECT_EQ(back, v);
  }
  EXPECT_EQ(ShortestNumberText(5e5), QStringLiteral("5E5"));
  EXPECT_EQ(ShortestNumberText(-1.5e-7), QStringLiteral("-1.5E-7"));
  double v = 0;
  // ParseDecimal refuses the word "inf", so infinity needs some other text that still reads back
  // as positive infinity.
  ASSERT_TRUE(ParseDecimal(ShortestNumberText(std::numeric_limits<double>::infinity()), v));
  EXPECT_TRUE(std::isinf(v) && v > 0);
}

// Leading blanks and a sign are accepted, but the number must then use up the whole text: "1.5x",
// "1e" and "1,5" fail instead of yielding their valid start. An exponent too small for a double is
// no failure; 1e-999 reads as 0.
TEST(NumberText, ParseDecimal) {
  struct Case { const char* text; bool ok; double v; };
  const Case cases[] = {
      {"1.5", true, 1.5}, {"  -2e3", true, -2000}, {".5", true, 0.5}, {"5.", true, 5},
      {"1e-3", true, 0.001}, {"+7", true, 7},     {"1.5x", false, 0}, {"", false, 0},
      {"inf", false, 0},  {"0x10", false, 0},     {"1e", false, 0},  {"1,5", false, 0},
      {"1e-999", true, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 keeps an output that was never written from passing for the expected 0 of
    // "1e-999".
    double v = -1;
    EXPECT_EQ(ParseDecimal(QString::fromLatin1(c.text), v), c.ok) << c.text;
    // After a refusal only the return value is checked; what v then holds is left open.
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.text;
    }
  }
}

// In C++ a plain cast of NaN or of an out-of-range double to an integer is undefined behaviour.
// These conversions give NaN as 0 and clamp everything else to the nearest limit of the type.
TEST(NumberText, IntegerConversionIsDefined) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(TruncToInt32(std::nan("")), 0);
  EXPECT_EQ(TruncToInt32(inf), 2147483647);
  // The lowest int is written as a subtraction because 2147483648 alone does not fit an int, so
  // the negated literal would have a wider type.
  EXPECT_EQ(TruncToInt32(-inf), -2147483647 - 1);
  EXPECT_EQ(TruncToInt32(-2.7), -2);
  // Halves round to the even neighbour: 2.5 goes down to 2 and 3.5 up to 4.
  EXPECT_EQ(RoundToInt32(2.5), 2);
  EXPECT_EQ(RoundToInt32(3.5), 4);
  EXPECT_EQ(TruncToInt64(1e300), std::numeric_limits<std::int64_t>::max());
  // The range is lopsided: -2147483648 is the last value that fits, while +2147483648 is the first
  // that does not.
  EXPECT_TRUE(FitsInt32(-2147483648.0));
  EXPECT_FALSE(FitsInt32(2147483648.0));
}

TEST(Names, LoweringTouchesOnlyAsciiLetters) {
  EXPECT_EQ(LowerName(u"ABC_Def$"), QStringLiteral("abc_def$"));
  EXPECT_EQ(LowerName(u"\u0130X"), QStringLiteral("\u0130x"));  // dotted capital I kept
  EXPECT_TRUE(SameNameIgnoringCase(u"Timer", u"tIMER"));
  // An event function's key is its lowered name, an "@" and the argument letters, the same form
  // the function table uses for its keys.
  EXPECT_EQ(EventKey(u"OnTick", u"#"), QStringLiteral("ontick@#"));
}

TEST(FunctionTable, KeysAndDuplicates) {
  TFunctionTable t;
  auto fn = [](TArgs) { return TAsmData{}; };
  // The unary plus turns the captureless lambda into a plain function pointer.
  t.Add(QStringLiteral("abs@n"), +fn);
  EXPECT_THROW(t.Add(QStringLiteral("abs@n"), +fn), EBasicError);
  // Find compares keys exactly, so a caller has to lower a name before looking it up.
  EXPECT_EQ(t.Find(QStringLiteral("ABS@n")), nullptr);
  struct Case { const char* key; const char* args; const char* result; };
  // The letters after "@" are the arguments, and a type sign just before it is the result:
  // "left$@$n" takes "$n" and returns "$". A name without a sign returns "n". Without an "@" or
  // without a name there is no result letter, and "$@n" shows that a lone sign does not count as a
  // name. Argument letters come back lowered, as "x@$N" shows.
  const Case cases[] = {{"timer#@", "", "#"},     {"abs@n", "n", "n"}, {"left$@$n", "$n", "$"},
                        {"noat", "", ""},         {"@n", "", ""},      {"$@n", "n", ""},
                        {"x@$N", "$n", "n"}};
  for (const Case& c : cases) {
    EXPECT_EQ(KeyArgLetters(QString::fromLatin1(c.key)).toStdString(), c.args) << c.key;
    EXPECT_EQ(KeyResultLetter(QString::fromLatin1(c.key)).toStdString(), c.result) << c.key;
  }
}

TEST(FunctionTable, OrderOfAddSurvivesSet) {
  TFunctionTable t;
  auto fn = [](TArgs) { return TAsmData{}; };
  for (const char* key : {"c@", "a@", "b@"}) t.Add(QString::fromLatin1(key), +fn);
  t.Set(QStringLiteral("user@n"), TLinkFunction{false, nullptr, 7});  // a user function: not listed
  t.Set(QStringLiteral("a@"), TLinkFunction{false, nullptr, 3});      // replaced in place
  EXPECT_EQ(t.KeysInOrder(), QStringList({"c@", "a@", "b@"}));
  EXPECT_FALSE(t.Find(QStringLiteral("a@"))->FarCall);
  // Count covers the user function that KeysInOrder leaves out: three added keys plus one, while
  // replacing "a@" adds nothing.
  EXPECT_EQ(t.Count(), 4);
}

namespace {
// Three static keys, "s0@" .. "s2@", whose entries return their number.
template <int I>
TAsmData StaticEntry(TArgs) { return TAsmData::Number(I); }
// The members are the number of keys, the key at an index, the entry at an index, and the index of
// a key. The last must be the exact inverse of the second, or a lookup would reach another key's
// entry.
const TStaticKeys kThreeKeys{
    3, [](int i) { return QStringLiteral("s%1@").arg(i); },
    [](int i) -> TBindFunction { return i == 0 ? StaticEntry<0> : i == 1 ? StaticEntry<1> : StaticEntry<2>; },
    [](QStringView key) {
      for (int i = 0; i < 3; ++i)
        if (key == QStringLiteral("s%1@").arg(i)) return i;
      // -1 means that the key is not in this set.
      return -1;
    }};
}  // namespace

TEST(FunctionTable, StaticRunsTakeTheirPlaceAmongAddedKeys) {
  TFunctionTable t;
  auto fn = [](TArgs) { return TAsmData{}; };
  t.Add(QStringLiteral("a@"), +fn);
  // The arguments after the set are the first index and the number of keys, so 1, 2 takes s1@ and
  // s2@.
  t.AddStatic(kThreeKeys, 1, 2);  // s1@, s2@
  t.Add(QStringLiteral("b@"), +fn);
  t.AddStatic(kThreeKeys, 0, 1);  // s0@
  EXPECT_EQ(t.KeysInOrder(), QStringList({"a@", "s1@", "s2@", "b@", "s0@"}));
  EXPECT_EQ(t.Count(), 5);
  ASSERT_NE(t.Find(QStringLiteral("s2@")), nullptr);
  // Calling the entry proves that the lookup used the index in the whole set: s2@ is the second
  // key of its run, yet it must return 2 and not 1.
  EXPECT_EQ(t.Find(QStringLiteral("s2@"))->Entry({}).n, 2);
  EXPECT_TRUE(t.Find(QStringLiteral("s2@"))->FarCall);

  // A key of a run added again, and a run added twice.
  EXPECT_THROW(t.Add(QStringLiteral("s1@"), +fn), EBasicError);
  // The start 2 with length 1 names only s2@, which the first run already brought in.
  EXPECT_THROW(t.AddStatic(kThreeKeys, 2, 1), EBasicError);

  // A copy (the compiler's) takes a user function and replaces a static
  // entry without touching the original.
  TFunctionTable copy = t;
  copy.Set(QStringLiteral("s1@"), TLinkFunction{false, nullptr, 9});
  copy.Set(QStringLiteral("f@n"), TLinkFunction{false, nullptr, 4});
  EXPECT_EQ(copy.Find(QStringLiteral("s1@"))->EntryIndex, 9);
  EXPECT_TRUE(t.Find(QStringLiteral("s1@"))->FarCall);
  // Neither change to the copy shows in its list: s1@ keeps its place and the user function f@n is
  // not listed.
  EXPECT_EQ(copy.KeysInOrder(), t.KeysInOrder());
  // The five keys copied from t plus f@n; s1@ was replaced, not added.
  EXPECT_EQ(copy.Count(), 6);
  EXPECT_EQ(t.Find(QStringLiteral("s9@")), nullptr);
}

// The machine's stacks start as zero pages without constructors: that only
// works while a cell of zero bytes is an empty cell.
TEST(ValueCell, ZeroBytesAreAnEmptyCell) {
  const TAsmData cell;
  const unsigned char zeros[sizeof(TAsmData)] = {};
  // memcmp looks at every byte of the cell, so a member given a nonzero default value would make
  // this fail.
  EXPECT_EQ(std::memcmp(&cell, zeros, sizeof(TAsmData)), 0);
}

namespace {
const THandleKind kTestBase{"base"};
// The second argument is the parent kind. A lookup that asks for the parent also accepts objects
// of the derived kind.
const THandleKind kTestDerived{"derived", &kTestBase};
const THandleKind kTestOther{"other"};

// Counts destructor calls in an int owned by the test, which makes the moment of deletion visible.
// That int must outlive the probe.
struct Probe : THandleObject {
  explicit Probe(int* deaths) : deaths(deaths) {}
  ~Probe() override { ++*deaths; }
  int* deaths;
};
}  // namespace

TEST(HandleTable, KindsStaleIdsAndText) {
  int deaths = 0;
  auto* p = RegisterHandle(new Probe(&deaths), kTestDerived);
  const THandle id = p->Handle();
  EXPECT_NE(id, 0u);
  // The id resolves by its own kind and by the parent kind; an unrelated kind gives null, and so
  // does id 0, which no object receives.
  EXPECT_EQ(ResolveHandle<Probe>(id, kTestBase), p);
  EXPECT_EQ(ResolveHandle<Probe>(id, kTestDerived), p);
  EXPECT_EQ(ResolveHandle<Probe>(id, kTestOther), nullptr);
  EXPECT_EQ(ResolveHandle<Probe>(0, kTestBase), nullptr);
  // Outside any event of the object the deletion happens at once, so the count is already 1 on the
  // next line.
  FreeHandleObject(p);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(THandleTable::ResolveAny(id), nullptr);
  auto* q = RegisterHandle(new Probe(&deaths), kTestBase);
  // The allocator may place q at the address p had, so a stale id can only be told apart if the
  // number itself is new.
  EXPECT_NE(q->Handle(), id);  // ids are never reused
  // Eight hex digits padded with zeros, so 0x1A gives $0000001A; handle 0 has a word of its own.
  EXPECT_EQ(HandleText(0x1A), QStringLiteral("$0000001A"));
  EXPECT_EQ(HandleText(0), QStringLiteral("nil"));
  delete q;
}

TEST(HandleTable, AnIdFreedOnAnotherThreadStopsResolvingHere) {
  int deaths = 0;
  auto* p = RegisterHandle(new Probe(&deaths), kTestBase);
  const THandle id = p->Handle();
  // Repeated lookups come first, so anything this thread remembers about the id is in place before
  // the other thread frees it.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(ResolveHandle<Probe>(id, kTestBase), p);
  // The join makes the other thread's increment of the plain int deaths visible here before it is
  // read.
  std::thread([p] { FreeHandleObject(p); }).join();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(ResolveHandle<Probe>(id, kTestBase), nullptr);
  EXPECT_EQ(THandleTable::ResolveAny(id), nullptr);
}

TEST(HandleTable, FreeInsideOwnEventIsDeferred) {
  int deaths = 0;
  auto* p = RegisterHandle(new Probe(&deaths), kTestBase);
  const THandle id = p->Handle();
  {
    // The scope marks p as being inside its own event. Its end carries out the postponed deletion,
    // which is why the count is read again only after the closing brace.
    TEventScope scope(p);
    FreeHandleObject(p);
    EXPECT_EQ(THandleTable::ResolveAny(id), nullptr);  // off the table at once
    EXPECT_EQ(deaths, 0);                              // still alive during its event
  }
  EXPECT_EQ(deaths, 1);
}

TEST(Registry, TagsCollectAndRelease) {
  int deaths = 0;
  TGarbageCollector gc;
  auto* a = gc.Add(RegisterHandle(new Probe(&deaths), kTestBase), QStringLiteral("BASIC_DICT"));
  // Adding an object a second time leaves its first tag in place, so nothing is counted under
  // OTHER.
  gc.Add(a, QStringLiteral("OTHER"));
  EXPECT_EQ(gc.GetTag(a), QStringLiteral("BASIC_DICT"));
  EXPECT_EQ(gc.CountByTag(QStringLiteral("OTHER")), 0);
  auto* b = gc.Add(RegisterHandle(new Probe(&deaths), kTestBase));
  EXPECT_EQ(gc.GetTag(b), kDefaultGcTag);
  EXPECT_THROW(gc.AddObject(nullptr), EBasicError);
  // A tag that no object carries deletes nothing; the next Collect deletes a, while b survives
  // under the default tag.
  gc.Collect(QStringLiteral("NONE"));
  EXPECT_EQ(deaths, 0);
  gc.Collect(QStringLiteral("BASIC_DICT"));
  EXPECT_EQ(deaths, 1);
  // Release takes b off the registry without deleting it, so the test owns it again and deletes it
  // below. A second Release finds nothing and returns false.
  EXPECT_TRUE(gc.Release(b));
  EXPECT_FALSE(gc.Release(b));
  EXPECT_FALSE(gc.Contains(nullptr));
  gc.SetEnabled(false);
  // The same null that threw above is let through while the registry is switched off.
  EXPECT_NO_THROW(gc.AddObject(nullptr));
  delete b;
  EXPECT_EQ(deaths, 2);
}

TEST(Registry, CallbackGuardDropsNestedEvents) {
  // The guards work on shared flags. If one were still set from earlier, outer would not enter and
  // the checks below would say nothing.
  ASSERT_FALSE(CallbackRunning);
  {
    TCallbackGuard outer;
    EXPECT_TRUE(outer.Entered());
    EXPECT_TRUE(InEventCallback);
    // Built while outer is alive, so it does not enter; a caller has to ask Entered() before it
    // runs an event function.
    TCallbackGuard inner;
    EXPECT_FALSE(inner.Entered());
  }
  EXPECT_FALSE(CallbackRunning);
  EXPECT_FALSE(InEventCallback);
}

// A cgroup's quota caps the CPUs a process may run on, rounded down, one at
// the least; "max" and texts that are not a quota set none.
TEST(UsableCpus, QuotaCapsTheCpusItMayRunOn) {
  // Each case pairs a quota text with the CPUs that affinity allows and the expected result.
  // 250000 of 100000 is 2.5 and gives 2; 50000 of 100000 is 0.5 and is raised to 1; a quota of 8
  // CPUs cannot lift an affinity of 2.
  struct {
    const char* cpuMax;
    int affinity, want;
  } const cases[] = {
      {"max 100000", 8, 8},     {"50000 100000", 8, 1},  {"150000 100000", 8, 1},
      {"250000 100000", 8, 2},  {"800000 100000", 2, 2}, {"100000 100000\n", 4, 1},
      {"", 4, 4},               {"max", 4, 4},           {"x 100000", 4, 4},
      {"100000 0", 4, 4},       {"-1 100000", 4, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UsableCpusGiven(c.affinity, QuotaOfCpuMax(c.cpuMax)), c.want) << '"' << c.cpuMax << '"';
  // Even an affinity count of 0 yields one CPU.
  EXPECT_EQ(UsableCpusGiven(0, -1), 1);
  // The real count depends on the machine running the test, so only the lower bound can be
  // checked.
  EXPECT_GE(UsableCpus(), 1);
}
