#pragma once
// Timers of BASIC programs. Every live timer is on the timer list in
// creation order; the host frees them all before each engine rebuild and
// when the main window goes.

#include <QList>

#include "core/handles.h"

class TBasTimer : public THandleObject {
public:
  QString ClassName() const override { return QStringLiteral("TBasTimer"); }
};

// The live timers, in creation order.
QList<TBasTimer*>& TimerList();

// Frees every timer on the list, last created first; failures while freeing
// one timer are swallowed.
void FreeAllTimers();
