#include "core/handles.h"

#include <atomic>
#include <unordered_map>
#include <utility>

#include "core/registry.h"

namespace {

struct TEntry {
  THandleObject* object;
  const THandleKind* kind;
};

struct TTable {
  std::mutex lock;
  std::unordered_map<THandle, TEntry> items;
  THandle next = 1;
};

TTable& Table() {
  static TTable* table = new TTable;  // never destroyed: objects may outlive statics
  return *table;
}

// Bumped under the table's lock whenever an id leaves the table. Ids are never
// reused, so a cached look-up stays right while this count stands still.
std::atomic<std::uint64_t> gRemovals{0};

// A small per-thread cache of recent look-ups, so that a loop over a few
// objects (array elements) takes neither the lock nor the hash.
struct TLookupCache {
  static constexpr std::size_t kSlots = 8;
  struct TSlot {
    THandle id = 0;
    std::uint64_t removals = 0;
    TEntry entry{nullptr, nullptr};
  };
  TSlot slots[kSlots];
  TSlot& SlotOf(THandle id) { return slots[id % kSlots]; }
};

thread_local TLookupCache tLookups;

// The table entry of a live id, or nullptr; takes the lock on a cache miss.
const TEntry* Lookup(THandle id) {
  TLookupCache::TSlot& slot = tLookups.SlotOf(id);
  if (slot.id == id && slot.removals == gRemovals.load(std::memory_order_acquire))
    return &slot.entry;
  TTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.items.find(id);
  if (it == t.items.end()) return nullptr;
  slot.id = id;
  slot.removals = gRemovals.load(std::memory_order_relaxed);
  slot.entry = it->second;
  return &slot.entry;
}

}  // namespace

THandleObject::~THandleObject() {
  THandleTable::Remove(this);
  if (GarbageCollector) GarbageCollector->Release(this);
}

THandle THandleTable::Add(THandleObject* obj, const THandleKind& kind) {
  if (!obj) return 0;
  TTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  if (obj->FHandle) return obj->FHandle;
  obj->FHandle = t.next++;
  obj->FKind = &kind;
  t.items.emplace(obj->FHandle, TEntry{obj, &kind});
  return obj->FHandle;
}

void THandleTable::Remove(THandleObject* obj) {
  if (!obj || !obj->FHandle) return;
  TTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  t.items.erase(obj->FHandle);
  gRemovals.fetch_add(1, std::memory_order_release);
  // The id stays recorded in the object for diagnostics; it never resolves again.
}

THandleObject* THandleTable::Resolve(THandle id, const THandleKind& kind) {
  if (!id) return nullptr;
  const TEntry* e = Lookup(id);
  return e && e->kind->IsA(kind) ? e->object : nullptr;
}

THandleObject* THandleTable::ResolveAny(THandle id) {
  if (!id) return nullptr;
  const TEntry* e = Lookup(id);
  return e ? e->object : nullptr;
}

std::size_t THandleTable::LiveCount() {
  TTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  return t.items.size();
}

void FreeHandleObject(THandleObject* obj) {
  if (!obj) return;
  THandleTable::Remove(obj);
  if (obj->FEventDepth > 0) {
    if (std::exchange(obj->FFreePending, true)) return;
    obj->FreeDeferred();
    return;
  }
  delete obj;
}

TEventScope::TEventScope(THandleObject* obj) : FObj(obj) {
  if (FObj) ++FObj->FEventDepth;
}

TEventScope::~TEventScope() {
  if (!FObj) return;
  if (--FObj->FEventDepth == 0 && FObj->FFreePending) delete FObj;
}

QString HandleText(THandle id) {
  if (!id) return QStringLiteral("nil");
  return QLatin1Char('$') + QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper();
}
