#pragma once
// The runtime-object registry: every object handed to BASIC under a text tag,
// so that it can be freed by tag or all at once when the engine is rebuilt.
// Also the two process-wide flags that keep event callbacks from nesting.

#include <QHash>
#include <QString>
#include <mutex>
#include <type_traits>
#include <vector>

#include "core/errors.h"
#include "core/handles.h"

inline const QString kDefaultGcTag = QStringLiteral("DEFAULT_GC_TAG");

class TGarbageCollector {
public:
  TGarbageCollector() = default;
  ~TGarbageCollector();
  TGarbageCollector(const TGarbageCollector&) = delete;
  TGarbageCollector& operator=(const TGarbageCollector&) = delete;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool on) { FEnabled = on; }

  // Registers obj under tag (the first tag stays); returns obj. While
  // enabled, throws "TGarbageCollector.Add: not an Object" for a pointer to
  // anything but a THandleObject and "...: cannot add nil object" for nil.
  template <class T>
  T* Add(T* obj, const QString& tag = kDefaultGcTag) {
    if (!FEnabled) return obj;
    if constexpr (std::is_base_of_v<THandleObject, T>)
      AddObject(obj, tag);
    else
      throw EBasicError(QStringLiteral("TGarbageCollector.Add: not an Object"));
    return obj;
  }
  void AddObject(THandleObject* obj, const QString& tag = kDefaultGcTag);

  void Collect(const QString& tag);  // frees every object with this tag
  void CollectAll();                 // frees every object
  bool Contains(const THandleObject* obj) const;
  bool ContainsTag(const QString& tag) const;
  QString GetTag(const THandleObject* obj) const;
  bool Release(THandleObject* obj);  // unregisters without freeing
  int Count() const;
  int CountByTag(const QString& tag) const;

private:
  static void FreeAll(const std::vector<THandleObject*>& objs);
  mutable std::mutex FLock;
  QHash<THandleObject*, QString> FItems;
  bool FEnabled = true;
};

// The current registry; nil before the first engine exists. Library code
// reaches it through this variable at the moment of each call. An object
// destroyed by any path leaves it, so it is never freed twice.
extern TGarbageCollector* GarbageCollector;

// Releases obj from the current registry (if any) and frees it.
void FreeRegisteredObject(THandleObject* obj);

// Callback guard flags (UI thread only).
extern bool CallbackRunning;
extern bool InEventCallback;

// Sets both flags for the duration of one guarded event callback. Check
// Entered(): when another guarded callback already runs, the event is
// dropped and the flags are left alone.
class TCallbackGuard {
public:
  TCallbackGuard();
  ~TCallbackGuard();
  TCallbackGuard(const TCallbackGuard&) = delete;
  TCallbackGuard& operator=(const TCallbackGuard&) = delete;
  bool Entered() const { return FEntered; }

private:
  bool FEntered;
};
