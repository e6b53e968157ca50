#pragma once
// Dictionaries: numeric, text and handle values under text keys, held by
// handle and registered under "BASIC_DICT". Keys keep their insertion order.

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "core/handles.h"
#include "core/value.h"

enum TBasDictType : std::uint8_t { bdtNumeric = 0, bdtString = 1, bdtPointer = 2 };

extern const THandleKind kDictKind;

class TBasDictBase : public THandleObject {
public:
  explicit TBasDictBase(TBasDictType type) : FDictType(type) {}
  TBasDictType DictType() const { return FDictType; }
  virtual int GetCount() const = 0;
  virtual bool ContainsKey(const QString& key) const = 0;
  virtual bool RemoveKey(const QString& key) = 0;
  virtual void Clear() = 0;
  // The key at a 0-based position of the insertion order; nullptr outside.
  virtual const QString* KeyAt(int index) = 0;
  virtual QStringList GetKeys() = 0;

private:
  TBasDictType FDictType;
};

// Insertion-ordered map: entries in a vector, a hash from key to slot.
// Removal leaves a hole that the next positional read compacts, so walking
// the keys by index stays linear overall.
template <class V, TBasDictType Type>
class TBasDict final : public TBasDictBase {
public:
  TBasDict() : TBasDictBase(Type) {}
  QString ClassName() const override {
    if constexpr (Type == bdtNumeric) return QStringLiteral("TBasNumericDict");
    else if constexpr (Type == bdtString) return QStringLiteral("TBasStringDict");
    else return QStringLiteral("TBasPointerDict");
  }

  int GetCount() const override { return int(FIndex.size()); }
  bool ContainsKey(const QString& key) const override { return FIndex.contains(key); }
  bool RemoveKey(const QString& key) override {
    auto it = FIndex.find(key);
    if (it == FIndex.end()) return false;
    FEntries[std::size_t(it.value())].live = false;
    FEntries[std::size_t(it.value())].value = V();
    FIndex.erase(it);
    ++FHoles;
    if (FHoles > 32 && FHoles > int(FIndex.size())) Compact();
    return true;
  }
  void Clear() override {
    FEntries.clear();
    FIndex.clear();
    FHoles = 0;
  }
  const QString* KeyAt(int index) override {
    if (index < 0 || index >= GetCount()) return nullptr;
    if (FHoles) Compact();
    return &FEntries[std::size_t(index)].key;
  }
  QStringList GetKeys() override {
    QStringList keys;
    keys.reserve(GetCount());
    for (const auto& e : FEntries)
      if (e.live) keys.append(e.key);
    return keys;
  }

  void SetValue(const QString& key, const V& value) {
    auto it = FIndex.constFind(key);
    if (it != FIndex.constEnd()) {
      FEntries[std::size_t(it.value())].value = value;
      return;
    }
    FIndex.insert(key, int(FEntries.size()));
    FEntries.push_back({key, value, true});
  }
  // nullptr when the key is absent.
  const V* Find(const QString& key) const {
    auto it = FIndex.constFind(key);
    return it == FIndex.constEnd() ? nullptr : &FEntries[std::size_t(it.value())].value;
  }

private:
  struct TEntry {
    QString key;
    V value;
    bool live;
  };
  void Compact() {
    std::size_t w = 0;
    for (std::size_t r = 0; r < FEntries.size(); ++r) {
      if (!FEntries[r].live) continue;
      if (w != r) FEntries[w] = std::move(FEntries[r]);
      FIndex[FEntries[w].key] = int(w);
      ++w;
    }
    FEntries.resize(w);
    FHoles = 0;
  }
  std::vector<TEntry> FEntries;
  QHash<QString, int> FIndex;
  int FHoles = 0;
};

using TBasNumericDict = TBasDict<double, bdtNumeric>;
using TBasStringDict = TBasDict<QString, bdtString>;
using TBasPointerDict = TBasDict<THandle, bdtPointer>;

QString DictTypeName(int type);

void RegisterDictLib(TFunctionTable& table);
