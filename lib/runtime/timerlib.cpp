#include "lib/runtime/timerlib.h"

QList<TBasTimer*>& TimerList() {
  static QList<TBasTimer*> timers;
  return timers;
}

void FreeAllTimers() {
  QList<TBasTimer*>& timers = TimerList();
  while (!timers.isEmpty()) {
    TBasTimer* timer = timers.takeLast();
    try {
      FreeHandleObject(timer);
    } catch (...) {
    }
  }
}
