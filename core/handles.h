#pragma once
// The process-wide handle table. BASIC holds objects only as opaque,
// never-reused 64-bit ids; every family resolves an id here, with its kind,
// before touching the object.

#include <QString>
#include <cstdint>
#include <mutex>

#include "core/value.h"

// A kind of object. Kinds form a small tree through `parent`, so a family
// can accept "any control" as well as its own kind. Define each kind once as
// a namespace-scope constant and compare by address.
struct THandleKind {
  const char* name;
  const THandleKind* parent = nullptr;
  bool IsA(const THandleKind& other) const {
    for (const THandleKind* k = this; k; k = k->parent)
      if (k == &other) return true;
    return false;
  }
};

// Base of every object BASIC can hold by handle. Destroying it removes its
// id from the table, so a stale id never resolves.
class THandleObject {
public:
  THandleObject() = default;
  THandleObject(const THandleObject&) = delete;
  THandleObject& operator=(const THandleObject&) = delete;
  virtual ~THandleObject();

  // Class name as classname$ shows it ("TBasTimer", "TBasNumericArray").
  virtual QString ClassName() const { return QStringLiteral("TObject"); }

  THandle Handle() const { return FHandle; }
  const THandleKind* Kind() const { return FKind; }

  // While an object's own event runs, freeing it only takes it off the table;
  // the deletion waits until the outermost event scope ends.
  int EventDepth() const { return FEventDepth; }
  bool FreePending() const { return FFreePending; }

protected:
  // Called once, when the object is freed while one of its own events runs:
  // it has left the table and is deleted when that event has returned.
  // What it holds (the objects inside it) may go now; the object itself
  // must stay usable by the code still on the stack.
  virtual void FreeDeferred() {}

private:
  friend class THandleTable;
  friend class TEventScope;
  friend void FreeHandleObject(THandleObject*);
  THandle FHandle = 0;
  const THandleKind* FKind = nullptr;
  int FEventDepth = 0;
  bool FFreePending = false;
};

class THandleTable {
public:
  // Gives `obj` a fresh id under `kind` (once; a second call returns the id it has).
  static THandle Add(THandleObject* obj, const THandleKind& kind);
  // Takes the object's id off the table; the object stays alive.
  static void Remove(THandleObject* obj);
  // The live object with this id when it is a kind of `kind`; nullptr for nil,
  // a freed id or another kind.
  static THandleObject* Resolve(THandle id, const THandleKind& kind);
  // The live object with this id, whatever its kind.
  static THandleObject* ResolveAny(THandle id);
  static bool IsLive(THandle id) { return ResolveAny(id) != nullptr; }
  static std::size_t LiveCount();
};

template <class T>
T* ResolveHandle(THandle id, const THandleKind& kind) {
  return static_cast<T*>(THandleTable::Resolve(id, kind));
}

// Registers `obj` under `kind` and returns it typed, for one-line creation.
template <class T>
T* RegisterHandle(T* obj, const THandleKind& kind) {
  THandleTable::Add(obj, kind);
  return obj;
}

// Frees an object BASIC held: off the table now, deleted now or, while one of
// its own events runs, when that event has returned (FreeDeferred then lets
// what it holds go at once).
void FreeHandleObject(THandleObject* obj);

// Marks an object busy for the duration of one of its events.
class TEventScope {
public:
  explicit TEventScope(THandleObject* obj);
  ~TEventScope();
  TEventScope(const TEventScope&) = delete;
  TEventScope& operator=(const TEventScope&) = delete;

private:
  THandleObject* FObj;
};

// "$" and the id in upper-case hex, at least 8 digits; "nil" for 0.
QString HandleText(THandle id);
