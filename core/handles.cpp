#include "core/handles.h"

#include <unordered_map>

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
  // The id stays recorded in the object for diagnostics; it never resolves again.
}

THandleObject* THandleTable::Resolve(THandle id, const THandleKind& kind) {
  if (!id) return nullptr;
  TTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.items.find(id);
  if (it == t.items.end() || !it->second.kind->IsA(kind)) return nullptr;
  return it->second.object;
}

THandleObject* THandleTable::ResolveAny(THandle id) {
  if (!id) return nullptr;
  TTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.items.find(id);
  return it == t.items.end() ? nullptr : it->second.object;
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
    obj->FFreePending = true;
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
