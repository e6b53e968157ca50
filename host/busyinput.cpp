#include "host/busyinput.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include "core/interrupt.h"

namespace {

// Held events beyond this many are dropped: a program that never processes
// messages must not collect clicks without end.
constexpr std::size_t kMaxHeld = 256;

enum class TInput { None, Held, Dropped };

TInput Classify(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu: return TInput::Held;
    // Moves only matter as they happen; ShortcutOverride is a question the
    // key press asks again when it is delivered.
    case QEvent::ShortcutOverride:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop: return TInput::Dropped;
    default: return TInput::None;
  }
}

}  // namespace

TBusyInput::TBusyInput(QWidget* mainWindow, std::function<bool()> busy, std::function<void()> stop)
    : FMain(mainWindow), FBusy(std::move(busy)), FStop(std::move(stop)) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

TBusyInput::~TBusyInput() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

TBusyInput::TStopKey TBusyInput::KeyOf(const QKeyEvent& event) {
  // X11 reports Ctrl+Pause as the keysym Break, which Qt leaves unnamed.
  constexpr quint32 kXKBreak = 0xff6b;
  const int key = event.key();
  if (key == Qt::Key_Escape) return TStopKey::Escape;
  if (key == Qt::Key_Pause || key == Qt::Key_Cancel || event.nativeVirtualKey() == kXKBreak)
    return TStopKey::Break;
  return TStopKey::None;
}

TBusyInput::TStopKey TBusyInput::StopKeyOf(const QKeyEvent& event) {
  const TStopKey kind = KeyOf(event);
  if (event.key() == Qt::Key_Pause && !(event.modifiers() & Qt::ControlModifier)) return TStopKey::None;
  return kind;
}

bool TBusyInput::InMainWindow(const QObject* target) const {
  if (!FMain || !target) return false;
  if (target->isWidgetType()) return static_cast<const QWidget*>(target)->window() == FMain;
  if (target->isWindowType()) return target == FMain->windowHandle();
  return false;
}

void TBusyInput::Poll() {
  if (FPolling) return;
  FPolling = true;
  QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers);
  FPolling = false;
  // Held input goes back into the queue for the next message pass.
  auto held = std::move(FHeld);
  FHeld.clear();
  for (auto& [target, event] : held)
    if (target) QCoreApplication::postEvent(target, event.release());
}

bool TBusyInput::TakeStopKey(QObject* target, const QKeyEvent& event) {
  const bool press = event.type() == QEvent::KeyPress;
  if (FTaken != TStopKey::None && KeyOf(event) == FTaken) {
    // The rest of a stop key press that was taken: it reaches nobody, even
    // when the run has ended by then, until its release. X11 repeats a held
    // key as release/press pairs of one time stamp, which Qt marks as
    // repeats only when both are queued already, or (with detectable
    // repeats) as presses alone; it releases Pause without Ctrl when Ctrl
    // goes first.
    if (event.isAutoRepeat()) return true;
    if (!press) {
      FReleasedAt = event.timestamp();
      return true;
    }
    const bool repeat = !FReleasedAt || (*FReleasedAt != 0 && event.timestamp() == *FReleasedAt);
    FReleasedAt.reset();
    if (repeat) return true;
    FTaken = TStopKey::None;  // a new press
  }
  const TStopKey kind = StopKeyOf(event);
  if (kind == TStopKey::None) return false;
  if (kind == TStopKey::Break) {
    // Never a program key, whether something runs or not.
    if (press) {
      if (FBusy()) FStop();
      FTaken = kind;
      FReleasedAt.reset();
    }
    return true;
  }
  if (!press || !FBusy()) return false;
  // Outside the main window Esc belongs to the program while it only waits
  // for the user.
  if (!FPolling && !InMainWindow(target) && !ExecutingBasic()) return false;
  FStop();
  FTaken = kind;
  FReleasedAt.reset();
  return true;
}

bool TBusyInput::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // A release that went to another application never comes: the next press
  // there is a new one.
  if (type == QEvent::ApplicationDeactivate) FTaken = TStopKey::None;
  try {
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
        TakeStopKey(watched, *static_cast<QKeyEvent*>(event)))
      return true;
    if (!FPolling) return false;
    const TInput input = Classify(type);
    if (input == TInput::None) return false;
    if (InMainWindow(watched)) return true;
    if (input == TInput::Held && FHeld.size() < kMaxHeld)
      FHeld.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
    return true;
  } catch (...) {
    // Nothing may escape into Qt; the event goes on as if unfiltered.
    return false;
  }
}
