#include "lib/runtime/timerlib.h"

#include <QHash>
#include <algorithm>

#include "core/errors.h"
#include "core/extension.h"
#include "core/numtext.h"
#include "core/ui.h"

const THandleKind kTimerKind{"timer"};

namespace {

struct TTimerState {
  QList<TBasTimer*> List;
  QHash<TBasTimer*, bool> Paused;  // Enabled as it was when the pause began
  int PauseDepth = 0;              // open pauses; the timers run again at 0
  int LastError = 0;
  QString LastErrorMsg;
  TEventTarget Target;             // handed to every new timer
};

TTimerState& State() {
  static TTimerState* state = new TTimerState;  // timers may outlive statics
  return *state;
}

void ClearError() {
  TTimerState& s = State();
  s.LastError = 0;
  s.LastErrorMsg.clear();
}

void SetError(int code, QString message) {
  TTimerState& s = State();
  s.LastError = code;
  s.LastErrorMsg = std::move(message);
}

// Stops every running timer that is not stopped already, remembering it as
// running; `fresh` forgets what an earlier pause remembered.
void PauseTimers(bool fresh) {
  TTimerState& s = State();
  if (fresh) s.Paused.clear();
  for (TBasTimer* t : s.List) {
    try {
      if (t->Enabled()) {
        s.Paused.insert(t, true);
        t->SetEnabled(false);
      } else if (fresh) {
        s.Paused.insert(t, false);
      }
    } catch (...) {
    }
  }
}

void InstallPauseHooks() {
  TTimerHooks& hooks = TimerHooks();
  hooks.PauseAll = [] {
    // A nested pause also stops timers that an event function started while
    // the first one was open; they run again with the others.
    PauseTimers(State().PauseDepth++ == 0);
  };
  hooks.ResumeAll = [] {
    TTimerState& s = State();
    if (s.PauseDepth > 0 && --s.PauseDepth > 0) return;
    ResumeAllTimers();
  };
  hooks.ReleasePause = [] {
    TTimerState& s = State();
    if (s.PauseDepth > 0 && --s.PauseDepth > 0) return;
    s.Paused.clear();
  };
}

// Off the list and out of any pause now; deleted now or, inside its own tick
// function, once that has returned.
void FreeTimer(TBasTimer* t) {
  TTimerState& s = State();
  s.List.removeOne(t);
  s.Paused.remove(t);
  t->SetEnabled(false);
  FreeHandleObject(t);
}

}  // namespace

TBasTimer::TBasTimer() {
  RequireEventLoop();
  FTimer.setInterval(1000);
  QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] { HandleTimer(); });
}

TBasTimer::~TBasTimer() { FTimer.stop(); }

void TBasTimer::SetEnabled(bool on) {
  if (!on)
    FTimer.stop();
  else if (!FTimer.isActive())
    FTimer.start();
}

void TBasTimer::HandleTimer() { FireEvent(Target, this, FOnTimerFunc, TEventReport{u"Timer"}); }

QList<TBasTimer*>& TimerList() { return State().List; }

void FreeAllTimers() {
  TTimerState& s = State();
  while (!s.List.isEmpty()) {
    try {
      FreeTimer(s.List.last());  // takes it off the list first
    } catch (...) {
    }
  }
  s.Paused.clear();
  s.PauseDepth = 0;
}

void PauseAllTimers() { PauseTimers(true); }

void ResumeAllTimers() {
  TTimerState& s = State();
  for (TBasTimer* t : s.List) {
    try {
      if (s.Paused.value(t, false)) t->SetEnabled(true);
    } catch (...) {
    }
  }
  s.Paused.clear();
}

int ActiveTimerCount() {
  const auto& list = State().List;
  return int(std::count_if(list.begin(), list.end(), [](const TBasTimer* t) {
    return t->Enabled() && !t->OnTimerFunc().isEmpty();
  }));
}

namespace {

// The timer named by a handle, or nullptr after recording why not (code 1).
TBasTimer* ValidateTimer(THandle h, const char* name) {
  const char* why;
  if (!h) {
    why = ": Nil pointer";
  } else if (TBasTimer* t = ResolveHandle<TBasTimer>(h, kTimerKind)) {
    if (State().List.contains(t)) return t;
    why = ": Timer not in managed list";
  } else if (THandleTable::IsLive(h)) {
    why = ": Invalid object";
  } else {
    why = ": Timer not in managed list";  // freed, or never a handle
  }
  SetError(1, QLatin1String(name) + QLatin1String(why));
  return nullptr;
}

// A setter: the handle it was given comes back whether or not it worked.
template <class F>
TAsmData Set(TArgs a, const char* name, F apply) {
  ClearError();
  if (TBasTimer* t = ValidateTimer(a[0].p, name)) apply(*t);
  return TAsmData::Handle(a[0].p);
}

// A getter: 0 or the empty text for a bad handle.
template <class F>
TAsmData Get(TArgs a, const char* name, F read) {
  ClearError();
  TBasTimer* t = ValidateTimer(a[0].p, name);
  return t ? read(*t) : TAsmData();
}

TAsmData Num(double v) { return TAsmData::Number(v); }

TAsmData NewTimer(TArgs) {
  ClearError();
  try {
    auto* t = RegisterHandle(new TBasTimer, kTimerKind);
    t->Target = State().Target;
    State().List.append(t);
    return TAsmData::Handle(t->Handle());
  } catch (const std::exception& e) {
    SetError(3, QStringLiteral("timer#: ") + ExceptionMessage(e));
    return TAsmData();
  }
}

TAsmData TimerFree(TArgs a) {
  TAsmData result;  // nil; n tells success
  TBasTimer* t = ValidateTimer(a[0].p, "timer_free#");
  if (!t) return result;
  try {
    FreeTimer(t);
  } catch (const std::exception& e) {
    SetError(1, QStringLiteral("timer_free#: ") + ExceptionMessage(e));
    return result;
  }
  ClearError();
  result.n = 1;
  return result;
}

TAsmData GetEnabled(TArgs a) {
  return Get(a, "timer_enabled", [](TBasTimer& t) { return Num(t.Enabled() ? 1 : 0); });
}

TAsmData SetEnabled(TArgs a) {
  const bool on = a[1].n != 0;  // NaN counts as on
  return Set(a, "timer_enabled#", [on](TBasTimer& t) { t.SetEnabled(on); });
}

TAsmData GetInterval(TArgs a) {
  return Get(a, "timer_interval", [](TBasTimer& t) { return Num(t.Interval()); });
}

TAsmData SetInterval(TArgs a) {
  // The low 32 bits of the truncated value, read as signed.
  const auto ms = std::int32_t(std::uint32_t(std::uint64_t(TruncToInt64(a[1].n))));
  return Set(a, "timer_interval#", [ms](TBasTimer& t) {
    if (ms >= 1)
      t.SetInterval(ms);
    else
      SetError(2, QStringLiteral("timer_interval#: Interval must be >= 1"));
  });
}

TAsmData GetTag(TArgs a) {
  return Get(a, "timer_tag", [](TBasTimer& t) { return Num(double(t.Tag)); });
}

TAsmData SetTag(TArgs a) {
  const qint64 tag = TruncToInt64(a[1].n);
  return Set(a, "timer_tag#", [tag](TBasTimer& t) { t.Tag = tag; });
}

TAsmData SetOnTimer(TArgs a) {
  return Set(a, "timer_ontimer#", [&a](TBasTimer& t) { t.SetOnTimerFunc(a[1].s); });
}

TAsmData GetOnTimer(TArgs a) {
  return Get(a, "timer_ontimer$", [](TBasTimer& t) { return TAsmData::Text(t.OnTimerFunc()); });
}

TAsmData Start(TArgs a) {
  return Set(a, "timer_start#", [](TBasTimer& t) { t.SetEnabled(true); });
}

TAsmData Stop(TArgs a) {
  return Set(a, "timer_stop#", [](TBasTimer& t) { t.SetEnabled(false); });
}

TAsmData Restart(TArgs a) {
  return Set(a, "timer_restart#", [](TBasTimer& t) {
    t.SetEnabled(false);
    t.SetEnabled(true);
  });
}

TAsmData LastError(TArgs) { return Num(State().LastError); }
TAsmData LastErrorMsg(TArgs) { return TAsmData::Text(State().LastErrorMsg); }

constexpr TBuiltin kTimerBuiltins[] = {
    {"timer#@", NewTimer},
    {"timer_free#@#", TimerFree},
    {"timer_enabled@#", GetEnabled},
    {"timer_enabled#@#n", SetEnabled},
    {"timer_interval@#", GetInterval},
    {"timer_interval#@#n", SetInterval},
    {"timer_tag@#", GetTag},
    {"timer_tag#@#n", SetTag},
    {"timer_ontimer#@#$", SetOnTimer},
    {"timer_ontimer$@#", GetOnTimer},
    {"timer_start#@#", Start},
    {"timer_stop#@#", Stop},
    {"timer_restart#@#", Restart},
    {"timer_error@", LastError},
    {"timer_error$@", LastErrorMsg},
};

}  // namespace

void RegisterTimerLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TTimerState& s = State();
  s.Target = TEventTarget{engine, console};
  ClearError();
  InstallPauseHooks();
  RegisterBuiltins(table, kTimerBuiltins);
}
