// Multi-dimensional arrays held by handle.
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>

#include "core/handles.h"
#include "core/registry.h"
#include "lib/runtime/arraylib.h"
#include "tests/unit/builtin_call.h"

namespace {

// Calls the array built-ins by signature key and checks results, storage and error texts. A test
// passes the handle from a dim#, sdim# or pdim# call on to the set, get and query calls, and
// resolves it to the C++ object where layout matters. The base class installs a fresh registry
// before this constructor fills the function table, and collects what is left when the test ends,
// so a test may leave arrays unfreed.
class ArrayLib : public TBuiltinTest {
protected:
  ArrayLib() { RegisterArrayLib(Table); }
};

TEST_F(ArrayLib, ColumnMajorStorageAndTruncatedIndices) {
  const THandle a = Call("dim#@nn", {N(3), N(2)}).p;
  auto* arr = ResolveHandle<TBasNumericArray>(a, kArrayKind);
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(std::vector<double>(arr->Data.begin(), arr->Data.end()), std::vector<double>(6, 0.0));
  // The first index varies fastest: for a 3 by 2 array the offset is (i-1) + (j-1)*3. So (2,1) is
  // offset 1, (1,2) is offset 3 and (3,2) is offset 5. The set call hands back the array's own
  // handle.
  EXPECT_EQ(Call("narr_set#@#nnn", {H(a), N(2), N(1), N(7)}).p, a);
  Call("narr_set#@#nnn", {H(a), N(1), N(2.9), N(8)});  // 2.9 reads as 2
  // Written straight into storage, so that the narr_get of (3,2) proves its offset without relying
  // on narr_set.
  arr->Data[5] = 9;
  EXPECT_EQ(arr->Data[1], 7);
  EXPECT_EQ(arr->Data[3], 8);
  EXPECT_EQ(Num("narr_get@#nn", {H(a), N(3), N(2)}), 9);
  EXPECT_EQ(Num("narr_get@#nn", {H(a), N(2.9), N(1)}), 7);
}

TEST_F(ArrayLib, TextAndHandleArrays) {
  const THandle s = Call("sdim#@n", {N(2)}).p;
  const THandle p = Call("pdim#@nn", {N(2), N(2)}).p;
  EXPECT_EQ(Text("sarr_get$@#n", {H(s), N(2)}), "");
  Call("sarr_set#@#n$", {H(s), N(2), S("zwei")});
  EXPECT_EQ(Text("sarr_get$@#n", {H(s), N(2)}), "zwei");
  // An element nobody has set reads as the null handle.
  EXPECT_EQ(Call("parr_get#@#nn", {H(p), N(2), N(2)}).p, THandle(0));
  Call("parr_set#@#nn#", {H(p), N(2), N(1), H(s)});
  EXPECT_EQ(Call("parr_get#@#nn", {H(p), N(2), N(1)}).p, s);
  // A handle array does not own what it names.
  EXPECT_EQ(Num("arr_free@#", {H(p)}), 1);
  EXPECT_EQ(Text("sarr_get$@#n", {H(s), N(2)}), "zwei");
}

TEST_F(ArrayLib, LargeArraysStartZeroedAndFree) {
  // Big enough to be mapped rather than taken from the heap.
  for (const char* key : {"dim#@n", "pdim#@n"}) {
    const THandle a = Call(key, {N(300000)}).p;
    const bool numbers = key[0] == 'd';
    const char* get = numbers ? "narr_get@#n" : "parr_get#@#n";
    // Numbers come back in the cell's n and handles in its p. Turning both into a double lets one
    // set of expectations serve both kinds of array.
    const auto read = [&](double i) {
      const TAsmData r = Call(get, {H(a), N(i)});
      return numbers ? r.n : double(r.p);
    };
    EXPECT_EQ(read(1), 0);
    EXPECT_EQ(read(300000), 0);
    if (numbers)
      Call("narr_set#@#nn", {H(a), N(300000), N(6)});
    else
      Call("parr_set#@#n#", {H(a), N(300000), H(6)});
    EXPECT_EQ(read(300000), 6);
    // The neighbour must still be zero, which catches a write that lands one element too low.
    EXPECT_EQ(read(299999), 0);
    EXPECT_EQ(Num("arr_free@#", {H(a)}), 1);
  }
}

TEST_F(ArrayLib, TenDimensions) {
  // Ten dimensions of size 2 give 2^10 = 1024 elements. With each index at 2 the offset is
  // 1+2+4+...+512 = 1023, the last element.
  std::vector<TAsmData> sizes(10, N(2));
  const THandle a = Call("dim#@nnnnnnnnnn", sizes).p;
  EXPECT_EQ(Num("ndims@#", {H(a)}), 10);
  EXPECT_EQ(Num("arraysize@#", {H(a)}), 1024);
  std::vector<TAsmData> set{H(a)};
  for (int i = 0; i < 10; ++i) set.push_back(N(2));
  set.push_back(N(42));
  Call("narr_set#@#nnnnnnnnnnn", set);
  EXPECT_EQ(ResolveHandle<TBasNumericArray>(a, kArrayKind)->Data[1023], 42);
  // Drops the value at the end and keeps the handle and ten indices. The handle sits at 0, so
  // get[10] is the tenth index; its stride is 512, and 1023 - 512 = 511.
  std::vector<TAsmData> get(set.begin(), set.end() - 1);
  get[10] = N(1);  // last index 1: offset 511
  EXPECT_EQ(Num("narr_get@#nnnnnnnnnn", get), 0);
  ResolveHandle<TBasNumericArray>(a, kArrayKind)->Data[511] = 5;
  EXPECT_EQ(Num("narr_get@#nnnnnnnnnn", get), 5);
}

TEST_F(ArrayLib, Information) {
  const THandle a = Call("sdim#@nnn", {N(4), N(3), N(2)}).p;
  EXPECT_EQ(Num("ndims@#", {H(a)}), 3);
  EXPECT_EQ(Num("ubound@#n", {H(a), N(1)}), 4);
  // 3.7 is cut to dimension 3, whose size is 2.
  EXPECT_EQ(Num("ubound@#n", {H(a), N(3.7)}), 2);
  EXPECT_EQ(Num("lbound@#n", {H(a), N(2)}), 1);
  EXPECT_EQ(Num("arraysize@#", {H(a)}), 24);
  EXPECT_EQ(Num("arraytype@#", {H(a)}), 1);
  EXPECT_EQ(Text("arraytypename$@#", {H(a)}), "string");
  EXPECT_EQ(Text("arraytypename$@#", {Call("pdim#@n", {N(1)})}), "pointer");
  EXPECT_EQ(THandleTable::ResolveAny(a)->ClassName(), QStringLiteral("TBasStringArray"));
}

TEST_F(ArrayLib, RegistryTagAndFreeing) {
  const THandle a = Call("dim#@n", {N(5)}).p;
  auto* arr = ResolveHandle<TBasArrayBase>(a, kArrayKind);
  // The tag ends in the handle's own value in decimal, so it can only be built once the handle is
  // known.
  EXPECT_EQ(Gc.GetTag(arr), QStringLiteral("BASIC_ARRAY_") + QString::number(a));
  // Freeing the null handle quietly returns 0, while a handle that was already freed raises an
  // error.
  EXPECT_EQ(Num("arr_free@#", {H(0)}), 0);
  EXPECT_EQ(Num("arr_free@#", {H(a)}), 1);
  EXPECT_EQ(Gc.Count(), 0);
  EXPECT_EQ(Error("arr_free@#", {H(a)}), "arr_free: Invalid array pointer");
  EXPECT_EQ(Error("narr_get@#n", {H(a), N(1)}), "narr_get: Invalid array object");
  // Rebuilding the engine frees what is left.
  const THandle b = Call("sdim#@n", {N(5)}).p;
  Gc.CollectAll();
  EXPECT_FALSE(THandleTable::IsLive(b));
}

TEST_F(ArrayLib, Errors) {
  const THandle a = Call("dim#@nn", {N(3), N(2)}).p;
  const THandle other = Call("dim#@n", {N(1)}).p;
  // Freed at once, so that its handle is stale in the cases below: not null, but no longer naming
  // an array.
  Call("arr_free@#", {H(other)});
  const double nan = std::nan("");
  struct Case { const char* key; std::vector<TAsmData> args; const char* want; };
  // Call looks up the key and passes the arguments on as they are, so a list may be shorter or
  // longer than the key's letters; that is how the argument count errors are reached. Indices are
  // checked from left to right: 4 and 9 are both out of range, and only index 1 is reported.
  // Truncation comes before the range check, so -0.5 is reported as 0.
  const std::vector<Case> cases = {
      {"narr_get@#nn", {H(a), N(0), N(1)}, "Index 1 out of bounds: 0 (valid: 1..3)"},
      {"narr_get@#nn", {H(a), N(4), N(9)}, "Index 1 out of bounds: 4 (valid: 1..3)"},
      {"narr_get@#nn", {H(a), N(1), N(-0.5)}, "Index 2 out of bounds: 0 (valid: 1..2)"},
      {"narr_set#@#nnn", {H(a), N(1), N(3), N(0)}, "Index 2 out of bounds: 3 (valid: 1..2)"},
      {"narr_get@#nn", {H(a), N(1), N(1e12)}, "Index 2 out of bounds: 1000000000000 (valid: 1..2)"},
      {"narr_get@#n", {H(a), N(1)}, "Dimension mismatch: array has 2 dimensions, got 1 indices"},
      {"narr_get@#nn", {H(a), N(nan), N(1)}, "Invalid array index (NaN or Infinite)"},
      {"sarr_get$@#nn", {H(a), N(1), N(1)}, "sarr_get: Expected string array, got numeric array"},
      {"parr_set#@#nn#", {H(a), N(1), N(1), H(0)}, "parr_set: Expected pointer array, got numeric array"},
      {"narr_get@#n", {H(0), N(1)}, "narr_get: Null array pointer"},
      {"sarr_set#@#n$", {H(other), N(1), S("x")}, "sarr_set: Invalid array object"},
      {"narr_get@#n", {H(a)}, "narr_get requires array and at least one index"},
      {"sarr_set#@#n$", {H(a), S("x")}, "sarr_set requires array, at least one index, and value"},
      {"dim#@n", {N(0)}, "Dimension 1 must be >= 1, got 0"},
      {"sdim#@nn", {N(2), N(-3)}, "Dimension 2 must be >= 1, got -3"},
      {"pdim#@n", {N(nan)}, "Invalid array index (NaN or Infinite)"},
      {"dim#@n", {N(INFINITY)}, "Invalid array index (NaN or Infinite)"},
      {"dim#@n", {}, "dim# requires at least one dimension"},
      {"sdim#@n", std::vector<TAsmData>(11, N(1)), "sdim# supports maximum 10 dimensions"},
      {"ubound@#n", {H(a), N(3)}, "Invalid dimension: 3 (valid: 1..2)"},
      {"lbound@#n", {H(a), N(0)}, "Invalid dimension: 0 (valid: 1..2)"},
      {"ubound@#n", {H(a)}, "ubound requires array and dimension arguments"},
      {"ndims@#", {}, "ndims requires array argument"},
      {"arraysize@#", {H(0)}, "arraysize: Null array pointer"},
      {"arraytypename$@#", {H(other)}, "arraytypename$: Invalid array object"},
      // Element counts beyond the supported range fail before anything is allocated.
      {"dim#@nnn", {N(100000), N(100000), N(100000)}, "Array too large: more than 2147483647 elements"},
      {"sdim#@n", {N(3e9)}, "Array too large: more than 2147483647 elements"},
      {"pdim#@nnnnnnnnnn", std::vector<TAsmData>(10, N(10)), "Array too large: more than 2147483647 elements"},
  };
  for (const Case& c : cases) EXPECT_EQ(Error(c.key, c.args), c.want) << c.key;
}

// A field of /proc/meminfo in bytes; -1 when missing.
std::int64_t MemInfoBytes(const char* field) {
  QFile f(QStringLiteral("/proc/meminfo"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  // A line such as "MemTotal:   2048 kB" loses its field name, is trimmed to "2048 kB" and gives
  // 2048 * 1024 = 2097152 bytes.
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ')[0].toLongLong() * 1024;
  return -1;
}

TEST_F(ArrayLib, ArraysLargerThanAvailableMemoryAreRefused) {
  // Between the available memory and the machine's total: the system would
  // hand out the address space, and touching it would wake the out-of-memory
  // killer.
  const std::int64_t avail = MemInfoBytes("MemAvailable:"), total = MemInfoBytes("MemTotal:");
  // A missing field gives -1 and ends the test here, since no sensible size could be derived from
  // it.
  ASSERT_GT(avail, 0);
  // Halfway from available to total, plus 64 MiB. With 4 GiB available of 8 GiB this asks for 6
  // GiB and 64 MiB. The max keeps the difference from going negative, so the request stays above
  // the available memory.
  const std::int64_t bytes = avail + (std::max(total, avail) - avail) / 2 + (std::int64_t(64) << 20);
  for (const auto& [key, elementBytes] : {std::pair{"dim#@n", sizeof(double)}, std::pair{"sdim#@n", sizeof(QString)}}) {
    // The extra element makes up for the division rounding down, so the array needs more than the
    // wanted bytes.
    const std::int64_t count = bytes / std::int64_t(elementBytes) + 1;
    // A count this high would raise the "Array too large" error instead of the one under test.
    if (count > 2147483647) continue;  // beyond the element range on this machine
    EXPECT_EQ(Error(key, {N(double(count))}),
              QStringLiteral("Not enough memory for an array of %1 elements").arg(count).toStdString())
        << key;
  }
}

}  // namespace
