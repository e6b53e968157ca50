#pragma once
// Timers of BASIC programs: repeating Qt timers whose ticks call a named
// BASIC function through the event bridge. Every live timer is on the timer
// list in creation order; the host frees them all before each engine rebuild
// and when the main window goes, and BREAKPOINT pauses and resumes them.

#include <QList>
#include <QString>
#include <QTimer>

#include "core/eventbridge.h"
#include "core/handles.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kTimerKind;

class TBasTimer : public THandleObject {
public:
  // Stopped, interval 1000 ms, tag 0, no function.
  TBasTimer();
  ~TBasTimer() override;
  QString ClassName() const override { return QStringLiteral("TBasTimer"); }

  bool Enabled() const { return FTimer.isActive(); }
  // Starting a running timer leaves its interval running.
  void SetEnabled(bool on);
  int Interval() const { return FTimer.interval(); }
  void SetInterval(int ms) { FTimer.setInterval(ms); }
  qint64 Tag = 0;

  // The BASIC function called on each tick, as the program gave it.
  const QString& OnTimerFunc() const { return FOnTimerFunc; }
  void SetOnTimerFunc(const QString& name) { FOnTimerFunc = name; }

  // Where ticks call: the engine and console of the registration.
  TEventTarget Target;

  // One tick: calls the function with the timer's handle.
  void HandleTimer();

  const QTimer& Timer() const { return FTimer; }

private:
  QTimer FTimer;
  QString FOnTimerFunc;
};

// Keeps the engine and console line list for later timers, resets the error
// state, installs the BREAKPOINT pause hooks and adds the timer built-ins.
void RegisterTimerLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);

// The live timers, in creation order: a handle names a live timer exactly
// when the timer is on this list.
QList<TBasTimer*>& TimerList();

// Frees every timer, last created first; a timer whose own tick function is
// running is deleted once that function has returned. Never fails.
void FreeAllTimers();

// Stops every enabled timer and remembers which ones were running.
void PauseAllTimers();
// Starts again the timers that PauseAllTimers stopped; timers made since the
// pause keep their own state.
void ResumeAllTimers();

// Timers that are running and call a function: while there are any, a
// finished program still has work to do.
int ActiveTimerCount();
