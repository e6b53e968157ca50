#pragma once
// Value cells, built-in entries and the function table shared by the
// machine, the compiler and every library unit.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

// Opaque handle id held by BASIC; 0 is nil (see handles.h).
using THandle = std::uint64_t;

// Kind recorded beside a cell on the machine's stacks, also the static kind
// of variables, arguments and results.
enum TExprKind : std::uint8_t { ekNumber = 0, ekPointer = 1, ekString = 2 };

// The value cell. Which field matters is known from the kind beside it.
struct TAsmData {
  double n = 0;
  THandle p = 0;
  QString s;

  static TAsmData Number(double v) { TAsmData d; d.n = v; return d; }
  static TAsmData Handle(THandle h) { TAsmData d; d.p = h; return d; }
  static TAsmData Text(QString t) { TAsmData d; d.s = std::move(t); return d; }
};

// Copies a cell; skips the text when both texts are null (the usual case
// for number and handle cells), which saves an out-of-line call.
inline void CopyCell(TAsmData& dst, const TAsmData& src) {
  dst.n = src.n;
  dst.p = src.p;
  if (!(src.s.isNull() && dst.s.isNull())) dst.s = src.s;
}

// Arguments of a built-in call, in source order; mutable.
using TArgs = std::span<TAsmData>;

// A built-in entry: receives the argument cells, returns one result cell.
// It may throw (EBasicError or any std::exception); the machine reports it.
using TBindFunction = TAsmData (*)(TArgs args);

// One entry of a function table.
struct TLinkFunction {
  bool FarCall = true;           // true: built-in; false: user function
  TBindFunction Entry = nullptr; // built-in to call
  int EntryIndex = 0;            // user function: index of the line heading it
  int Order = 0;                 // 1, 2, ... in the order of Add; 0 for Set
};

// Built-ins whose keys live in static data, added to a table a run at a
// time without an insertion per key (the extension's, lib/extension_keys.h).
struct TStaticKeys {
  int Count;
  QString (*Key)(int i);
  TBindFunction (*Entry)(int i);
  int (*IndexOf)(QStringView key);  // -1 when absent
};

// Dictionary from signature key to entry; keys compare exactly.
class TFunctionTable {
public:
  // Throws EBasicError("Duplicates not allowed") for a key already present.
  void Add(const QString& key, const TLinkFunction& entry);
  void Add(const QString& key, TBindFunction fn) { Add(key, TLinkFunction{true, fn, 0}); }
  // Adds keys first .. first + count - 1 of `keys` as built-ins, in their
  // order, as Add would one by one, without reading each key: a run added
  // twice throws, and so does a later Add of one of its keys, but the keys
  // added before are not compared with it (for the extension's keys
  // tovik-keygen does that when it builds them). A table takes its static
  // keys from one source.
  void AddStatic(const TStaticKeys& keys, int first, int count);
  // Replaces or inserts without the duplicate check (compiler use); a
  // replaced entry keeps its place in KeysInOrder.
  void Set(const QString& key, const TLinkFunction& entry);
  // Room for `count` entries, before adding many.
  void Reserve(int count) { FItems.reserve(count); }

  const TLinkFunction* Find(const QString& key) const {
    auto it = FItems.constFind(key);
    return it != FItems.constEnd() ? &it.value() : FRuns.empty() ? nullptr : FindStatic(key);
  }
  bool Contains(const QString& key) const { return Find(key) != nullptr; }
  int Count() const { return int(FItems.size()) + FStaticCount; }
  void Clear();
  // The keys Add and AddStatic entered, in the order they entered them.
  QStringList KeysInOrder() const;
  // The entries added one by one (without the static runs).
  const QHash<QString, TLinkFunction>& Items() const { return FItems; }

private:
  struct TRun {
    int First, Count, Order;
  };
  const TLinkFunction* FindStatic(QStringView key) const;

  QHash<QString, TLinkFunction> FItems;
  int FAdded = 0;
  const TStaticKeys* FStatic = nullptr;
  std::vector<TRun> FRuns;
  int FStaticCount = 0;
  // Entries of static keys, made as they are first looked up or Set.
  mutable std::unordered_map<int, TLinkFunction> FStaticEntries;
};

// One built-in as a registration routine lists it.
struct TBuiltin {
  const char* key;
  TBindFunction fn;
};

// Adds every entry in order, each with FarCall true; a duplicate key throws.
void RegisterBuiltins(TFunctionTable& table, std::span<const TBuiltin> builtins);

// Argument letters of a key: the text after the first "@" when that "@" is
// not the first character, lower-cased; otherwise empty.
QString KeyArgLetters(const QString& key);
// The same without allocating: a view of the letters as written.
QStringView KeyArgLettersView(QStringView key);
// Result letter of a key: "#" or "$" from the character before the first "@"
// (a name that is only that character yields ""), "n" for any other name,
// "" when there is no "@" or it is first.
QString KeyResultLetter(const QString& key);
// The same as one character; QChar() for "".
QChar KeyResultChar(QStringView key);
// Kind of an argument or result letter: "#" handle, "$" text, else number.
inline TExprKind KindOfLetter(QChar c) {
  return c == QLatin1Char('#') ? ekPointer : c == QLatin1Char('$') ? ekString : ekNumber;
}
