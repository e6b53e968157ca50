#pragma once
// The event bridge: how an object that BASIC hooked (timer, window, control,
// shape, animation, media player) turns one of its events into a call of a
// user function. The call runs under the callback guard, an object freed by
// its own event function is deleted only after the call, and a failure is
// written to the console instead of escaping into the event loop.

#include <QString>
#include <QStringView>
#include <span>

#include "core/value.h"

class TBasicEngine;
class TLineList;
class THandleObject;

// Where an event source sends its calls: the engine its registration routine
// was given and the console line list for error lines. Neither is owned.
struct TEventTarget {
  TBasicEngine* Engine = nullptr;
  TLineList* Console = nullptr;
};

// How a failed event function shows on the console. With one line:
// "*** " + word + " Callback Error: " + message. With three lines:
// "*** " + word + " Event Callback Error ***" ("*** Event Callback Error ***"
// for an empty word), "Function: " + key and "Error: " + message; with
// Position, "IP: " and "Line: " with the machine's instruction index and
// source line go between the last two.
struct TEventReport {
  QStringView Word;  // "Timer", "Edit Event", "Form", "Media Control"
  bool ThreeLines = false;
  bool Position = false;
};

// Calls the user function `name` for one event of `source`: the key is the
// name lowered, "@" and `argLetters`; `args` are the argument cells in that
// order (cell 0 the source's handle). Nothing happens for an empty name, a
// target without engine or console, a program without that function, while
// another guarded callback runs or while a busy run polls the windows (the
// event is dropped, not queued).
// Returns the function's result, or a zero cell when nothing ran or the call
// failed. Never throws.
TAsmData FireEvent(const TEventTarget& target, THandleObject* source, const QString& name,
                   QStringView argLetters, std::span<const TAsmData> args, TEventReport report);

// As FireEvent with the key already made; `ran` (when given) tells whether
// the function was called and returned without an exception.
TAsmData FireGuardedEvent(const TEventTarget& target, THandleObject* source, const QString& key,
                          std::span<const TAsmData> args, TEventReport report, bool* ran = nullptr);

// The common event with the source's handle as its only argument ("@#").
TAsmData FireEvent(const TEventTarget& target, THandleObject* source, const QString& name,
                   TEventReport report);

// An event raised from inside the built-in that caused it (string-list
// changes): `key` is the finished key; no callback guard is tested or set,
// so it runs, and is never dropped, also while a guarded callback runs.
// Otherwise as FireEvent.
TAsmData FireDirectEvent(const TEventTarget& target, THandleObject* source, const QString& key,
                         std::span<const TAsmData> args, TEventReport report);

// What the bridge needs of an engine. The default forwards to the engine's
// own UserFunctionExists and ExecuteUserFunction; tests install a stand-in.
class IEventEngine {
public:
  virtual ~IEventEngine() = default;
  virtual bool UserFunctionExists(TBasicEngine& engine, const QString& key) = 0;
  virtual void ExecuteUserFunction(TBasicEngine& engine, TLineList* output, const QString& key,
                                   std::span<const TAsmData> args, TExprKind& retType,
                                   TAsmData& retValue) = 0;
};

// nullptr restores the default.
void SetEventEngine(IEventEngine* calls);
// The calls in use, for sources that call user functions on their own terms
// (without the guard, failures handled by the caller).
IEventEngine& EventEngineCalls();
