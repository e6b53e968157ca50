/*
 * Keeps function entries in two stores: a hash for those added singly, and index runs into one
 * static key source whose entries are made on first lookup. Both draw places from one counter,
 * from which the order of addition is rebuilt on request. The remaining functions cut a signature
 * key at its first "@": "MID$@$NN" has result "$" and argument letters "$NN".
 */
#include "core/value.h"

#include "core/errors.h"
#include "core/names.h"

#include <vector>

namespace {
[[noreturn]] void Duplicate() { throw EBasicError(QStringLiteral("Duplicates not allowed")); }
}  // namespace

void TFunctionTable::Add(const QString& key, const TLinkFunction& entry) {
  // Contains also searches the static runs. Throwing here leaves the counter and table unchanged.
  if (Contains(key)) Duplicate();
  TLinkFunction added = entry;
  added.Order = ++FAdded;
  FItems.insert(key, added);
}

void TFunctionTable::AddStatic(const TStaticKeys& keys, int first, int count) {
  if (FStatic && FStatic != &keys)
    throw EBasicError(QStringLiteral("A function table takes its static keys from one source"));
  // Half-open ranges: with a run of 5 from 10, adding from 14 overlaps, while adding from 15 does
  // not.
  for (const TRun& run : FRuns)
    if (first < run.First + run.Count && run.First < first + count) Duplicate();
  FStatic = &keys;
  // The run stores the place of its first key: after 3 additions, a run of 5 takes places 4 to 8.
  FRuns.push_back(TRun{first, count, FAdded + 1});
  FAdded += count;
  FStaticCount += count;
}

// Needs FStatic set, so callers first check that FRuns is not empty.
const TLinkFunction* TFunctionTable::FindStatic(QStringView key) const {
  const int i = FStatic->IndexOf(key);
  if (i < 0) return nullptr;
  for (const TRun& run : FRuns) {
    if (i < run.First || i >= run.First + run.Count) continue;
    // A const lookup may insert here. Map elements do not move on rehash, so returned pointers
    // last until Clear. An entry stored by Set is found, not rebuilt.
    auto [it, made] = FStaticEntries.try_emplace(i);
    if (made) it->second = TLinkFunction{true, FStatic->Entry(i), 0};
    return &it->second;
  }
  return nullptr;
}

void TFunctionTable::Set(const QString& key, const TLinkFunction& entry) {
  if (!FRuns.empty() && !FItems.contains(key) && FindStatic(key)) {
    TLinkFunction& slot = FStaticEntries[FStatic->IndexOf(key)];
    slot = entry;
    // A static key's place comes from its run, not from its entry.
    slot.Order = 0;
    return;
  }
  TLinkFunction& slot = FItems[key];
  // Saved because the assignment overwrites it. A new key has 0 here and so stays out of
  // KeysInOrder.
  const int order = slot.Order;
  slot = entry;
  slot.Order = order;
}

void TFunctionTable::Clear() {
  FItems.clear();
  FAdded = 0;
  FStatic = nullptr;
  FRuns.clear();
  FStaticCount = 0;
  FStaticEntries.clear();
}

QStringList TFunctionTable::KeysInOrder() const {
  // Kept as a place in each entry rather than a list beside the table: a
  // table of thousands is made for every engine, its order read rarely.
  std::vector<QString> keys(static_cast<std::size_t>(FAdded));
  for (auto it = FItems.cbegin(); it != FItems.cend(); ++it)
    if (it->Order > 0) keys[std::size_t(it->Order - 1)] = it.key();
  // Places count from 1 and slots from 0: a run with Order 4 starts at slot 3.
  for (const TRun& run : FRuns)
    for (int k = 0; k < run.Count; ++k) keys[std::size_t(run.Order - 1 + k)] = FStatic->Key(run.First + k);
  QStringList out;
  out.reserve(FAdded);
  for (QString& k : keys)
    if (!k.isNull()) out.append(std::move(k));
  return out;
}

void RegisterBuiltins(TFunctionTable& table, std::span<const TBuiltin> builtins) {
  // A duplicate throws midway, and entries added before it remain.
  for (const TBuiltin& b : builtins) table.Add(QString::fromLatin1(b.key), b.fn);
}

QStringView KeyArgLettersView(QStringView key) {
  const qsizetype at = key.indexOf(QLatin1Char('@'));
  return at <= 0 ? QStringView() : key.mid(at + 1);
}

QString KeyArgLetters(const QString& key) { return LowerName(KeyArgLettersView(key)); }

QChar KeyResultChar(QStringView key) {
  const qsizetype at = key.indexOf(QLatin1Char('@'));
  if (at <= 0) return QChar();
  const QChar c = key.at(at - 1);
  // For "$@N" the sign is the whole name, so there is no result letter.
  if (c == QLatin1Char('#') || c == QLatin1Char('$')) return at == 1 ? QChar() : c;
  return QLatin1Char('n');
}

QString KeyResultLetter(const QString& key) {
  const QChar c = KeyResultChar(key);
  return c.isNull() ? QString() : QString(c);
}
