#pragma once
// A list that keeps the order its items came in, where each item knows its
// place (the member `Place`, -1 off the list): an item leaves in constant
// time whatever the order items go in (the children of a freed window go
// last first, the entries of long lists in any order). The slot it leaves
// stays empty until the list is read whole or half of it is empty; the
// last slot is never empty.

#include <QList>
#include <utility>

template <class T, qsizetype T::*Place>
class TPlacedList {
public:
  bool Contains(const T* item) const { return item->*Place >= 0; }
  bool IsEmpty() const { return FSlots.isEmpty(); }

  // Appends an item not on the list yet.
  void Add(T* item) {
    if (Contains(item)) return;
    item->*Place = FSlots.size();
    FSlots.append(item);
  }
  void Remove(T* item) {
    if (!Contains(item)) return;
    FSlots[item->*Place] = nullptr;
    item->*Place = -1;
    ++FHoles;
    TrimEnd();
    if (FHoles > FSlots.size() / 2) Compact();
  }
  // Takes the last item off; nullptr when the list is empty.
  T* TakeLast() {
    if (FSlots.isEmpty()) return nullptr;
    T* item = FSlots.takeLast();
    item->*Place = -1;
    TrimEnd();
    return item;
  }
  // Empties the list; the items it held, in their order.
  QList<T*> TakeAll() {
    Compact();
    for (T* item : std::as_const(FSlots)) item->*Place = -1;
    return std::exchange(FSlots, {});
  }
  // The items in order.
  const QList<T*>& Items() {
    if (FHoles > 0) Compact();
    return FSlots;
  }
  // The items in order with the empty slots (nullptr) between them, for a
  // snapshot that callers check item by item anyway.
  const QList<T*>& Slots() const { return FSlots; }

private:
  void TrimEnd() {
    while (!FSlots.isEmpty() && !FSlots.constLast()) {
      FSlots.removeLast();
      --FHoles;
    }
  }
  void Compact() {
    qsizetype kept = 0;
    for (qsizetype i = 0; i < FSlots.size(); ++i)
      if (T* item = FSlots[i]) {
        item->*Place = kept;
        FSlots[kept++] = item;
      }
    FSlots.resize(kept);
    FHoles = 0;
  }

  QList<T*> FSlots;
  qsizetype FHoles = 0;
};
