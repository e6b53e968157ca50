#include "host/busyinput.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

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

bool TBusyInput::IsStopKey(const QKeyEvent& event) {
  const int key = event.key();
  return key == Qt::Key_Escape || key == Qt::Key_Cancel ||
         (key == Qt::Key_Pause && (event.modifiers() & Qt::ControlModifier));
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

bool TBusyInput::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool stopKey = type == QEvent::KeyPress && IsStopKey(*static_cast<QKeyEvent*>(event));
  try {
    if (!FPolling) {
      if (!stopKey || !InMainWindow(watched) || !FBusy()) return false;
      FStop();
      return true;
    }
    const TInput input = Classify(type);
    if (input == TInput::None) return false;
    if (InMainWindow(watched)) {
      if (stopKey) FStop();
      return true;
    }
    if (input == TInput::Held && FHeld.size() < kMaxHeld)
      FHeld.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
    return true;
  } catch (...) {
    // Nothing may escape into Qt; the event goes on as if unfiltered.
    return false;
  }
}
