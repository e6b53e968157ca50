// One to four calls of registered built-ins with arguments of the fuzzer's
// choosing: numbers from a table of edge values or raw bits; texts as raw
// UTF-16 code units (lone surrogates, U+0000), as UTF-8 or from a table of
// paths, names and syntax; handles from a pool of every kind (live, freed,
// nil, forged, of another kind) and the handles earlier calls returned.
// Built-ins that wait or run events are left out (fuzz_families.cpp). The
// calls reach files, folders and the environment: the target runs in the
// sandbox (fuzz_sandbox.h).
//
// Keys and pool objects are chosen by a number that the input gives and
// that names a point on a ring of key hashes, so that a family added later
// moves few of the choices saved inputs make.
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <vector>

#include "core/engine.h"
#include "core/handles.h"
#include "core/registry.h"
#include "lib/registration.h"
#include "tests/fuzz/fuzz_families.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

const double kNumbers[] = {
    0, -0.0, 1, -1, 2, 3, 4, 7, 8, 10, 12, 13, 15, 16, 24, 29, 30, 31, 32, 59, 60, 61, 63, 64,
    100, 127, 128, 255, 255.5, 256, 365, 366, 999, 1000, 1024, 1899, 1900, 4095, 4096, 9999,
    10000, -10000, 32767, 32768, 55296, 57343, 65535, 65536, 65536.5, -65537, 1114111, 1114112,
    1e6, 1e7, 86400000, 1e9, 2147483647, 2147483648.0, -2147483648.0, -2147483649.0,
    4294967295.0, 4294967296.0, 1e15, 9007199254740991.0, 9007199254740992.0, 1e16,
    9223372036854775807.0, -9223372036854775807.0, 18446744073709551615.0, 1e21, 1e300,
    -1e300, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
    std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(), kInf, -kInf,
    std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(), 0.5,
    -0.5, 1.5, 2.5, -2.5, 0.1, 1e-5, 1e-4, 0.49999999999999994, 0.999999999, 3.0000000000000004,
    36526, 2958465, 2958466, -693593, -693594, 0.25, -1.25};

const char* const kTexts[] = {
    "", " ", ".", "..", "/", "\\", "a", "a/b", "../a", "a\\..\\..\\b", "*", "*.*", "?", "~",
    "//", "C:\\", "\\\\?\\C:\\x", "/etc/os-release", "/proc/self/maps", "/dev/zero",
    "/scratch/home", "index.json", "fuzz.ini", "fuzz.db", ":memory:", "fuzz.zip", "kb",
    "http://127.0.0.1:18080/", "https://localhost/", "file:///etc/hostname", "openai",
    "anthropic", "google", "custom", "utf-8", "utf-16", "ansi", "utf-7", "ascii",
    "[1,{\"a\":[true,null,2.5]}]", "{\"a\":1,\"a\":2}", "(a|a)*b", "(?<n>x)\\k<n>", "%s%n%d",
    "1e308", "-0", "NaN", "0x10", "nil", "yyyy-mm-dd hh:nn:ss.zzz", "a=b", "\"q\"", "CON",
    "\r\n", "\t", "SELECT 1", "CREATE TABLE t(a)", "INSERT INTO t VALUES(?1)",
    "ATTACH 'x' AS y", "2024-02-29 23:59:59.999", "#FF00FF80", "Position.X"};
static_assert(std::size(kTexts) <= 64, "a text tag names one of 64 table texts");

// FNV-1a over the key's code units.
std::uint32_t KeyHash(const QString& key, std::uint32_t salt) {
  std::uint32_t h = 2166136261u ^ salt;
  for (QChar c : key) h = (h ^ c.unicode()) * 16777619u;
  return h;
}

// Keys on a ring by their hashes, a few points each.
class TKeyRing {
public:
  void Add(const QString& key, int index) {
    for (std::uint32_t salt = 0; salt < 4; ++salt) FPoints.emplace_back(KeyHash(key, salt), index);
  }
  void Finish() { std::sort(FPoints.begin(), FPoints.end()); }
  bool Empty() const { return FPoints.empty(); }
  int Pick(std::uint32_t selector) const {
    auto it = std::lower_bound(FPoints.begin(), FPoints.end(), std::make_pair(selector, -1));
    return (it == FPoints.end() ? FPoints.front() : *it).second;
  }

private:
  std::vector<std::pair<std::uint32_t, int>> FPoints;
};

struct TKey {
  QString key;
  TBindFunction fn = nullptr;
  QString args;   // argument letters
  QChar result;   // "#", "$" or "n"
};

// How the pool makes an object where the default arguments (2, "a", a
// window for the handle of a control's parent) make nothing: the texts in
// order, and the maker of the object a handle argument names.
struct TRecipe {
  QStringList texts;
  const char* parent = "form#@";
};

const QHash<QString, TRecipe>& Recipes() {
  static const QHash<QString, TRecipe> recipes{
      {QStringLiteral("cfg_open#@$"), {{QStringLiteral("fuzz")}}},
      {QStringLiteral("cfg_open_auto#@$"), {{QStringLiteral("fuzz")}}},
      {QStringLiteral("json_parse#@$"), {{QStringLiteral("[1,\"a\",{\"b\":[true,null,2.5]}]")}}},
      {QStringLiteral("sql_open#@$"), {{QStringLiteral("fuzz.db")}}},
      {QStringLiteral("sql_prepare#@#$"), {{QStringLiteral("SELECT 1, 'a', NULL")}, "sql_open#@"}},
      {QStringLiteral("zipcreate#@$"), {{QStringLiteral("fuzz.zip")}}},
      {QStringLiteral("file_readallbytes#@$"), {{QStringLiteral("/etc/os-release")}}},
      {QStringLiteral("ai_client#@$$"), {{QStringLiteral("openai"), QStringLiteral("key")}}},
      {QStringLiteral("rag#@$"), {{QStringLiteral("kb")}}},
  };
  return recipes;
}

class TTarget {
public:
  TTarget() {
    FuzzRegister(FEngine, FConsole, fsCalls);
    for (const QString& key : FEngine.Functions().KeysInOrder()) {
      FRing.Add(key, int(FKeys.size()));
      FKeys.push_back(Describe(key, FEngine.Functions().Find(key)->Entry));
    }
    FRing.Finish();
    // Makers of pool objects come from every family, as a timer is a kind
    // to pass where it does not belong even though its calls are left out.
    TFunctionTable all;
    RegisterAllLibraries(all, &FEngine, &FConsole);
    for (const QString& key : all.KeysInOrder()) {
      TKey k = Describe(key, all.Find(key)->Entry);
      if (IsMaker(k)) {
        FMakerRing.Add(key, int(FMakers.size()));
        FMakerOf.insert(key, int(FMakers.size()));
        FMakers.push_back(std::move(k));
      } else if (IsFreer(k)) {
        FFreers.push_back(std::move(k));
      }
    }
    FMakerRing.Finish();
    if (FuzzTracing())
      for (const TKey& k : FMakers) std::fprintf(stderr, "pool maker %s\n", qPrintable(k.key));
  }

  void Run(TFuzzReader& in) {
    FReturned.clear();
    FPool.clear();
    for (int calls = 0; calls < 4 && !in.AtEnd(); ++calls) {
      const TKey& k = FKeys[std::size_t(FRing.Pick(in.U32()))];
      std::vector<TAsmData> args(std::size_t(k.args.size()));
      for (qsizetype i = 0; i < k.args.size(); ++i) args[std::size_t(i)] = Argument(in, k.args[i]);
      if (FuzzTracing()) Trace(QStringLiteral("call ") + k.key, k.args, args);
      const TAsmData r = Call(k, args);
      if (FuzzTracing()) Trace(QStringLiteral("  ->"), QStringView(&k.result, 1), {r});
      if (k.result == QLatin1Char('#') && r.p && FReturned.size() < 8) FReturned.push_back(r.p);
    }
  }

private:
  static TKey Describe(const QString& key, TBindFunction fn) {
    return TKey{key, fn, KeyArgLetters(key), KeyResultChar(key)};
  }

  // Built-ins that make an object from numbers and texts, the bare
  // constructors of objects that live on a window ("label#@#$"), and those
  // with a recipe.
  static bool IsMaker(const TKey& k) {
    if (k.result != QLatin1Char('#')) return false;
    if (Recipes().contains(k.key)) return true;
    const QString name = k.key.left(k.key.indexOf(QLatin1Char('@')));
    const bool onWindow = !name.contains(QLatin1Char('_')) && k.args.startsWith(QLatin1Char('#'));
    for (qsizetype i = onWindow ? 1 : 0; i < k.args.size(); ++i)
      if (k.args[i] == QLatin1Char('#')) return false;
    return true;
  }

  // Built-ins that free or close the one object they are given.
  static bool IsFreer(const TKey& k) {
    const QString name = k.key.left(k.key.indexOf(QLatin1Char('@')));
    return k.args == QLatin1String("#") &&
           (name.endsWith(QLatin1String("free")) || name.endsWith(QLatin1String("free#")) ||
            name.endsWith(QLatin1String("close")));
  }

  static void Trace(QString line, QStringView letters, const std::vector<TAsmData>& cells) {
    for (std::size_t i = 0; i < cells.size() && i < std::size_t(letters.size()); ++i) {
      const TAsmData& c = cells[i];
      line += QLatin1Char(' ');
      if (letters[qsizetype(i)] == QLatin1Char('#'))
        line += HandleText(c.p) + (c.p && !THandleTable::IsLive(c.p) ? QStringLiteral("(dead)") : QString());
      else if (letters[qsizetype(i)] == QLatin1Char('$'))
        line += FuzzQuoted(c.s);
      else
        line += QString::number(c.n, 'g', 17);
    }
    std::fprintf(stderr, "%s\n", qPrintable(line));
  }

  static TAsmData Call(const TKey& k, std::vector<TAsmData>& args) {
    try {
      return k.fn(TArgs(args));
    } catch (...) {
      // Families that raise end the run this way; the machine reports it.
      return TAsmData();
    }
  }

  TAsmData Argument(TFuzzReader& in, QChar letter) {
    if (letter == QLatin1Char('#')) return TAsmData::Handle(Handle(in));
    if (letter == QLatin1Char('$')) return TAsmData::Text(Text(in));
    return TAsmData::Number(Number(in));
  }

  double Number(TFuzzReader& in) {
    const std::uint8_t tag = in.Byte();
    if (tag < 0xE0) return kNumbers[tag % std::size(kNumbers)];
    if (tag < 0xF0) return in.Double();
    return double(Handle(in));  // a handle as the number a program may hold
  }

  QString Text(TFuzzReader& in) {
    const std::uint8_t tag = in.Byte();
    const int len = tag & 63;
    switch (tag >> 6) {
      case 0: return FuzzUtf16(in.Bytes(std::size_t(2 * len)));
      case 1: return FuzzUtf16(in.Bytes(std::size_t(2 * (len * 32 + in.Byte()))));
      case 2: {
        const QByteArrayView b = in.Bytes(std::size_t(len));
        return QString::fromUtf8(b);
      }
      default:
        if (std::size_t(len) < std::size(kTexts)) return QString::fromUtf8(kTexts[len]);
        return HandleText(Handle(in));
    }
  }

  THandle Handle(TFuzzReader& in) {
    const std::uint8_t tag = in.Byte();
    switch (tag % 8) {
      case 0: return 0;
      // Ids the table never reaches: forged, whatever this process made.
      case 1: return (THandle(1) << 62) + in.U16();
      case 2: return in.U64() | (THandle(1) << 62);
      case 3:
      case 4:
        if (!FReturned.empty()) return FReturned[(tag >> 3) % FReturned.size()];
        [[fallthrough]];
      case 5:
      case 6: return FMakers.empty() ? 0 : Live(FMakerRing.Pick(in.U32()));
      default: return FMakers.empty() ? 0 : Freed(FMakerRing.Pick(in.U32()));
    }
  }

  // The pool's object of one maker, made on first use in this input.
  THandle Live(int maker) {
    auto it = FPool.find(maker);
    if (it != FPool.end()) return it->second;
    FPool[maker] = 0;  // a maker asked for its own parent gets nil
    return FPool[maker] = Make(maker);
  }

  THandle Make(int maker) {
    const TKey& k = FMakers[std::size_t(maker)];
    const TRecipe recipe = Recipes().value(k.key);
    const QStringList& texts = recipe.texts;
    std::vector<TAsmData> args;
    int text = 0;
    for (QChar c : k.args) {
      if (c == QLatin1Char('#')) {
        const int parent = FMakerOf.value(QLatin1String(recipe.parent), -1);
        args.push_back(TAsmData::Handle(parent >= 0 ? Live(parent) : 0));
      } else if (c == QLatin1Char('$'))
        args.push_back(TAsmData::Text(text < texts.size() ? texts[text++] : QStringLiteral("a")));
      else
        args.push_back(TAsmData::Number(2));
    }
    return Call(k, args).p;
  }

  // A fresh object of one maker, freed the way its family frees it; nil
  // when nothing frees it.
  THandle Freed(int maker) {
    const THandle h = Make(maker);
    if (!h) return 0;
    auto known = FFreerOf.find(maker);
    if (known != FFreerOf.end()) {
      std::vector<TAsmData> args{TAsmData::Handle(h)};
      Call(FFreers[std::size_t(known->second)], args);
    } else {
      for (std::size_t i = 0; i < FFreers.size() && THandleTable::IsLive(h); ++i) {
        std::vector<TAsmData> args{TAsmData::Handle(h)};
        Call(FFreers[i], args);
        if (!THandleTable::IsLive(h)) FFreerOf[maker] = int(i);
      }
    }
    // Objects without a free built-in go as a new run frees them.
    if (THandleObject* obj = THandleTable::ResolveAny(h))
      if (GarbageCollector && GarbageCollector->Contains(obj)) FreeRegisteredObject(obj);
    return THandleTable::IsLive(h) ? 0 : h;
  }

  TBasicEngine FEngine;
  TLineList FConsole;
  std::vector<TKey> FKeys;
  TKeyRing FRing;
  std::vector<TKey> FMakers;
  TKeyRing FMakerRing;
  QHash<QString, int> FMakerOf;
  std::vector<TKey> FFreers;
  std::map<int, int> FFreerOf;
  std::map<int, THandle> FPool;
  std::vector<THandle> FReturned;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzFamiliesInit();
  static TTarget* target = new TTarget;  // the engine's cells outlive every input
  // One call may walk the sandbox's system folders, for seconds: soon
  // stopped, it slows the search down less.
  TFuzzUI& ui = FuzzBeginInput(std::chrono::milliseconds(100));
  ui.StopOnWait = true;
  TFuzzReader in(data, size);
  target->Run(in);
  FuzzEndInput();
  return 0;
}
