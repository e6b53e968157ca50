#include "tests/fuzz/fuzz_families.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "core/engine.h"
#include "core/interrupt.h"
#include "core/registry.h"
#include "lib/data/ziplib.h"
#include "lib/gui/frame/guiobject.h"
#include "lib/gui/frame/kinds.h"
#include "lib/registration.h"
#include "lib/runtime/timerlib.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr unsigned kAll = fsCalls | fsProgram | fsEvents;
constexpr unsigned kOutsideEvents = fsCalls | fsProgram;

// A key, or a family prefix ending in "*", and the scopes that leave it out.
struct TLeftOut {
  const char* key;
  unsigned scopes;
};

const TLeftOut kLeftOut[] = {
    // Waits on the clock.
    {"pause@n", kAll},
    // Deliver the events of windows and timers (the event target's fake
    // interface delivers timer ticks there, without waiting).
    {"processmessages@", kOutsideEvents},
    {"handlemessage@", kOutsideEvents},
    // Timers exist to run events.
    {"timer*", kOutsideEvents},
    // A modal window waits until something closes it.
    {"form_showmodal@#", kAll},
    // Requests wait on the network (the sandbox has none but its loopback).
    {"http_get$@#$", kAll},
    {"http_post$@#$$", kAll},
    {"http_postformstr$@#$$", kAll},
    {"http_put$@#$$", kAll},
    {"http_patch$@#$$", kAll},
    {"http_delete$@#$", kAll},
    {"http_head@#$", kAll},
    {"http_options$@#$", kAll},
    {"http_simpleget$@$", kAll},
    {"http_simplepost$@$$", kAll},
    {"http_postform$@#$#", kAll},
    {"http_postformurl$@#$#", kAll},
    {"http_putform$@#$#", kAll},
    {"http_download@#$$", kAll},
    {"http_upload$@#$$", kAll},
    {"http_uploadput$@#$$", kAll},
    {"http_postfile$@#$$$", kAll},
    {"http_simpledownload@$$", kAll},
    // Chat requests wait on a provider; the event target has a loopback fake
    // one, whose answers call token functions.
    {"ai_chat$@#$", kOutsideEvents},
    {"ai_chatstream@#$", kOutsideEvents},
    {"ai_complete$@#$", kOutsideEvents},
    {"ai_completesystem$@#$$", kOutsideEvents},
    {"ai_ask$@##$", kOutsideEvents},
    // Media players wait for their media and run events.
    {"media_*", kAll},
};

// A deadline on a thread of its own: once armed, `expire` runs when the
// deadline passes before Disarm.
class TDeadline {
public:
  explicit TDeadline(std::function<void()> expire) : FExpire(std::move(expire)) {}
  void Arm(std::chrono::milliseconds after) {
    std::lock_guard<std::mutex> g(FLock);
    if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
    FDeadline = std::chrono::steady_clock::now() + after;
    FArmed = true;
    FWake.notify_all();
  }
  void Disarm() {
    std::lock_guard<std::mutex> g(FLock);
    FArmed = false;
  }

private:
  void Run() {
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
      if (!FArmed) {
        FWake.wait(lock);
      } else if (FWake.wait_until(lock, FDeadline) == std::cv_status::timeout && FArmed &&
                 std::chrono::steady_clock::now() >= FDeadline) {
        FArmed = false;
        FExpire();
      }
    }
  }

  std::function<void()> FExpire;
  std::mutex FLock;
  std::condition_variable FWake;
  std::chrono::steady_clock::time_point FDeadline;
  bool FArmed = false;
  std::thread FThread;  // for the whole process
};

// The user at the stop key: an input that runs longer than it may is asked
// to stop, as the user would ask. What still runs at libFuzzer's time-out
// did not honour the request.
TDeadline& StopKey() {
  static TDeadline* key = new TDeadline([] { RequestStop(TStopKind::User); });
  return *key;
}

// Nothing stops a paint: one that outlasts its bound ends the process, and
// so the input becomes a finding.
TDeadline& PaintWatch() {
  static TDeadline* watch = new TDeadline([] {
    std::fprintf(stderr, "==fuzz== a paint of the input's windows did not end in time\n");
    std::abort();
  });
  return *watch;
}

}  // namespace

bool FuzzLeftOut(const QString& key, TFuzzScope scope) {
  for (const TLeftOut& l : kLeftOut) {
    if (!(l.scopes & scope)) continue;
    const QLatin1String k(l.key);
    if (k.endsWith(QLatin1Char('*')) ? key.startsWith(k.chopped(1)) : key == k) return true;
  }
  return false;
}

void FuzzFamiliesInit() {
  static bool done = false;
  if (done) return;
  done = true;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // for the whole process
  GarbageCollector = new TGarbageCollector;
}

void FuzzRegister(TBasicEngine& engine, TLineList& console, TFuzzScope scope) {
  TFunctionTable all;
  RegisterAllLibraries(all, &engine, &console);
  // An entry of the list that names no key leaves out nothing: a renamed
  // family would slip into the targets unnoticed.
  const QStringList& keys = all.KeysInOrder();
  for (const TLeftOut& l : kLeftOut) {
    const QLatin1String k(l.key);
    const bool prefix = k.endsWith(QLatin1Char('*'));
    if (!std::any_of(keys.begin(), keys.end(),
                     [&](const QString& key) { return prefix ? key.startsWith(k.chopped(1)) : key == k; })) {
      std::fprintf(stderr, "==fuzz== the left-out entry %s names no built-in\n", l.key);
      std::abort();
    }
  }
  TFunctionTable& table = engine.Functions();
  table.Clear();
  for (const QString& key : all.KeysInOrder())
    if (!FuzzLeftOut(key, scope)) table.Add(key, *all.Find(key));
}

TFuzzUI& FuzzBeginInput(std::chrono::milliseconds stopAfter) {
  ResetFuzzSandbox();
  TFuzzUI& ui = UseFuzzUI();
  // The stop request clears when an outermost run starts: one that runs
  // nothing clears what a wait of the last input requested.
  {
    std::atomic<std::uint8_t> halt{0};
    TMachineRun clear(halt, 0);
  }
  StopKey().Arm(stopAfter);
  return ui;
}

void FuzzRenderWindows(std::chrono::milliseconds bound) {
  // From handles: a paint function may free windows.
  QList<THandle> windows;
  for (const TGuiWindow* w : WindowList()) windows.append(w->Handle());
  for (THandle h : windows) {
    auto* w = ResolveHandle<TGuiWindow>(h, kWindowKind);
    QWidget* widget = w ? w->Widget() : nullptr;
    if (!widget) continue;
    const QSize size = widget->size().boundedTo(QSize(1920, 1080));
    if (size.isEmpty()) continue;
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    PaintWatch().Arm(bound);
    widget->render(&img);
    PaintWatch().Disarm();
  }
}

void FuzzEndInput() {
  StopKey().Disarm();
  FreeAllTimers();
  FreeAllForms();
  if (GarbageCollector) GarbageCollector->CollectAll();
  CloseAllZipArchives();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
