/*
 * Keeps a mutex-guarded map from object pointers to tags. Collecting takes the matching entries
 * out under the lock and frees their objects once it is let go, while Release only drops an entry.
 * Separately, a scope guard uses two unlocked global flags to detect a callback starting inside
 * another.
 */
#include "core/registry.h"

#include "core/errors.h"

TGarbageCollector* GarbageCollector = nullptr;
bool CallbackRunning = false;
bool InEventCallback = false;

TGarbageCollector::~TGarbageCollector() {
  try {
    CollectAll();
  } catch (...) {
  }
}

void TGarbageCollector::AddObject(THandleObject* obj, const QString& tag) {
  if (!FEnabled) return;
  if (!obj) throw EBasicError(QStringLiteral("TGarbageCollector.Add: cannot add nil object"));
  std::lock_guard<std::mutex> g(FLock);
  if (!FItems.contains(obj)) FItems.insert(obj, tag);
}

void TGarbageCollector::FreeAll(const std::vector<THandleObject*>& objs) {
  for (THandleObject* o : objs) {
    // One object's exception must not keep the rest, already out of the map, from being freed.
    try {
      FreeHandleObject(o);
    } catch (...) {
    }
  }
}

void TGarbageCollector::Collect(const QString& tag) {
  std::vector<THandleObject*> taken;
  {
    std::lock_guard<std::mutex> g(FLock);
    for (auto it = FItems.begin(); it != FItems.end();) {
      if (it.value() == tag) {
        taken.push_back(it.key());
        // erase returns the next entry, so advancing here too would skip one.
        it = FItems.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Runs unlocked: FLock is not recursive, so a destructor calling Release would otherwise
  // deadlock.
  FreeAll(taken);
}

void TGarbageCollector::CollectAll() {
  std::vector<THandleObject*> taken;
  {
    std::lock_guard<std::mutex> g(FLock);
    taken.reserve(std::size_t(FItems.size()));
    for (auto it = FItems.begin(); it != FItems.end(); ++it) taken.push_back(it.key());
    FItems.clear();
  }
  FreeAll(taken);
}

bool TGarbageCollector::Contains(const THandleObject* obj) const {
  if (!obj) return false;
  std::lock_guard<std::mutex> g(FLock);
  return FItems.contains(const_cast<THandleObject*>(obj));
}

bool TGarbageCollector::ContainsTag(const QString& tag) const {
  std::lock_guard<std::mutex> g(FLock);
  for (auto it = FItems.cbegin(); it != FItems.cend(); ++it)
    if (it.value() == tag) return true;
  return false;
}

QString TGarbageCollector::GetTag(const THandleObject* obj) const {
  if (!obj) return QString();
  std::lock_guard<std::mutex> g(FLock);
  // An unregistered object gives an empty string, just as an empty tag does; Contains tells them
  // apart.
  return FItems.value(const_cast<THandleObject*>(obj));
}

bool TGarbageCollector::Release(THandleObject* obj) {
  if (!obj) return false;
  std::lock_guard<std::mutex> g(FLock);
  return FItems.remove(obj) > 0;
}

int TGarbageCollector::Count() const {
  std::lock_guard<std::mutex> g(FLock);
  return int(FItems.size());
}

int TGarbageCollector::CountByTag(const QString& tag) const {
  std::lock_guard<std::mutex> g(FLock);
  int n = 0;
  for (auto it = FItems.cbegin(); it != FItems.cend(); ++it)
    if (it.value() == tag) ++n;
  return n;
}

void FreeRegisteredObject(THandleObject* obj) {
  if (!obj) return;
  // Unregister first, or a later collection would free the object again.
  if (GarbageCollector) GarbageCollector->Release(obj);
  FreeHandleObject(obj);
}

// A nested guard finds CallbackRunning true, so its FEntered is false and its destructor leaves
// the outer guard's flags set.
TCallbackGuard::TCallbackGuard() : FEntered(!CallbackRunning) {
  if (FEntered) {
    CallbackRunning = true;
    InEventCallback = true;
  }
}

TCallbackGuard::~TCallbackGuard() {
  if (FEntered) {
    CallbackRunning = false;
    InEventCallback = false;
  }
}
