#include "core/exitwork.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_set>

#include "core/registry.h"

namespace {

std::mutex gLock;
// Objects leave the registry when they are destroyed, so an entry the
// registry no longer holds is stale and is dropped now and then.
std::unordered_set<THandleObject*> gObjects;
std::size_t gPruneAt = 1024;

}  // namespace

void AddWorkAtFree(THandleObject* obj) {
  if (!obj) return;
  std::lock_guard<std::mutex> g(gLock);
  gObjects.insert(obj);
  if (gObjects.size() < gPruneAt) return;
  for (auto it = gObjects.begin(); it != gObjects.end();)
    it = GarbageCollector && GarbageCollector->Contains(*it) ? std::next(it) : gObjects.erase(it);
  gPruneAt = std::max<std::size_t>(1024, gObjects.size() * 2);
}

void FreeWorkAtExit() {
  std::unordered_set<THandleObject*> objects;
  {
    std::lock_guard<std::mutex> g(gLock);
    objects.swap(gObjects);
  }
  for (THandleObject* obj : objects) {
    if (!GarbageCollector || !GarbageCollector->Contains(obj)) continue;
    try {
      FreeRegisteredObject(obj);
    } catch (...) {
    }
  }
}
