#include "host/busyinput.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "core/interrupt.h"
#include "core/registry.h"
#include "core/ui.h"

namespace {

enum class TInput { None, Held, Dropped };

TInput Classify(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu: return TInput::Held;
    // ShortcutOverride is a question the key press asks again when it is
    // delivered.
    case QEvent::ShortcutOverride:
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

// A mouse event made anew. Qt has no setter for the mark of a press as the
// second of a double click, which makes the window keep the press from its
// widgets (they get the double click that follows); a subclass may set it.
class TMadeMouseEvent : public QMouseEvent {
public:
  template <class... TArgs>
  explicit TMadeMouseEvent(bool doubleClick, TArgs&&... args) : QMouseEvent(std::forward<TArgs>(args)...) {
    m_doubleClick = doubleClick;
  }
};

}  // namespace

TBusyInput::TStroke TBusyInput::TStroke::Of(const QEvent& event) {
  const QEvent::Type type = event.type();
  TStroke stroke;
  stroke.Press =
      type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress;
  stroke.Release = type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease;
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
    stroke.Key = static_cast<const QKeyEvent&>(event).key();
  else if (stroke.Press || stroke.Release)
    stroke.Button = static_cast<const QMouseEvent&>(event).button();
  return stroke;
}

void TBusyInput::TDown::Press(const TStroke& stroke) {
  Buttons |= stroke.Button;
  if (stroke.Button == Qt::NoButton && std::find(Keys.begin(), Keys.end(), stroke.Key) == Keys.end())
    Keys.push_back(stroke.Key);
}

bool TBusyInput::TDown::LetGo(const TStroke& stroke) {
  if (stroke.Button != Qt::NoButton) {
    const bool down = Buttons & stroke.Button;
    Buttons &= ~stroke.Button;
    return down;
  }
  const auto key = std::find(Keys.begin(), Keys.end(), stroke.Key);
  if (key == Keys.end()) return false;
  Keys.erase(key);
  return true;
}

void TBusyInput::TDown::Add(const TDown& other) {
  Buttons |= other.Buttons;
  for (const int key : other.Keys) {
    TStroke stroke;
    stroke.Key = key;
    Press(stroke);
  }
}

TBusyInput::THeld::THeld(QObject* target, const QEvent& event)
    : Target(target), FType(event.type()), FStroke(TStroke::Of(event)) {
  switch (FType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      const auto& e = static_cast<const QMouseEvent&>(event);
      FButton = e.button();
      FSource = e.source();
      break;
    }
    case QEvent::Wheel: {
      const auto& e = static_cast<const QWheelEvent&>(event);
      FPixelDelta = e.pixelDelta();
      FAngleDelta = e.angleDelta();
      FPhase = e.phase();
      FInverted = e.inverted();
      FSource = e.source();
      break;
    }
    default: FEvent.reset(event.clone()); return;
  }
  const auto& e = static_cast<const QSinglePointEvent&>(event);
  FPointer = true;
  FPosition = e.position();
  FScenePosition = e.scenePosition();
  FGlobalPosition = e.globalPosition();
  FButtons = e.buttons();
  FModifiers = e.modifiers();
  FDevice = e.pointingDevice();
  FTimestamp = e.timestamp();
}

QEvent* TBusyInput::THeld::Event(const QPointingDevice* device) {
  if (!FPointer) return FEvent.get();
  std::unique_ptr<QInputEvent> made;
  if (FType == QEvent::Wheel)
    made = std::make_unique<QWheelEvent>(FPosition, FGlobalPosition, FPixelDelta, FAngleDelta, FButtons,
                                         FModifiers, FPhase, FInverted, FSource, device);
  else
    made = std::make_unique<TMadeMouseEvent>(Double, FType, FPosition, FScenePosition, FGlobalPosition,
                                             FButton, FButtons, FModifiers, FSource, device);
  made->setTimestamp(FTimestamp);
  FEvent = std::move(made);
  return FEvent.get();
}

void TBusyInput::THeld::Mute() {
  FMuted = true;
  if (FType != QEvent::MouseButtonRelease) return;
  const QPointF away(-1e6, -1e6);
  FPosition = FScenePosition = away;
  FGlobalPosition += away;
}

const QPointingDevice* TBusyInput::HandedOnDevice(const QPointingDevice* device) {
  if (!device) device = QPointingDevice::primaryPointingDevice();
  std::erase_if(FHandedOnDevices, [](const THandedOnDevice& d) {
    if (d.Of) return false;
    delete d.Own;
    return true;
  });
  for (const THandedOnDevice& d : FHandedOnDevices)
    if (d.Of == device) return d.Own;
  auto* own = new QPointingDevice(device->name(), device->systemId(), device->type(), device->pointerType(),
                                  device->capabilities(), device->maximumPoints(), device->buttonCount(),
                                  device->seatName(), device->uniqueId(), this);
  FHandedOnDevices.push_back({device, own});
  return own;
}

TBusyInput::TBusyInput(QWidget* mainWindow, std::function<bool()> busy, std::function<void()> stop,
                       std::function<bool()> programRuns)
    : FMain(mainWindow),
      FBusy(std::move(busy)),
      FStop(std::move(stop)),
      FProgramRuns(programRuns ? std::move(programRuns) : FBusy) {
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
  if (!FHeld.empty()) QueueRelease();
}

bool TBusyInput::HoldsInput() const { return FPolling || (CallbackRunning && ExecutingBasic()); }

void TBusyInput::QueueRelease() {
  if (FReleaseQueued) return;
  FReleaseQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        FReleaseQueued = false;
        ReleaseHeld();
      },
      Qt::QueuedConnection);
}

void TBusyInput::ReleaseHeld() {
  if (!HoldsInput()) FRunning = {};
  // Asks again at the next message pass, until the BASIC code returns.
  if (HoldsInput() || FReleasing) {
    if (!FHeld.empty() || !FRunning.Empty()) QueueRelease();
    return;
  }
  // One event at a time, in the order they came: an event function that
  // one of them starts holds the rest, and what comes meanwhile queues
  // behind them.
  FReleasing = true;
  while (!FHeld.empty() && !HoldsInput()) {
    THeld held = std::move(FHeld.front());
    FHeld.pop_front();
    if (!held.Target) continue;
    QEvent* event = held.Event(HandedOnDevice(held.Device()));
    HandingOn(held.Target, held.Stroke());
    const TWaitedInputScope waited(event, held.Muted());
    QCoreApplication::sendEvent(held.Target, event);
    // The code it started has returned, or the stop has cut it.
    FRunning = {};
  }
  FReleasing = false;
  if (!FHeld.empty()) QueueRelease();
}

void TBusyInput::HandingOn(const QObject* target, const TStroke& stroke) {
  if (stroke.Release) FRunning.LetGo(stroke);
  // The host's own windows call no BASIC.
  if (!stroke.Press || InMainWindow(target)) return;
  FRunning.Press(stroke);
  QueueRelease();
}

bool TBusyInput::THeldKey::RestOfPress(const QKeyEvent& event) {
  if (event.isAutoRepeat()) return true;
  if (event.type() != QEvent::KeyPress) {
    ReleasedAt = event.timestamp();
    return true;
  }
  const bool repeat = !ReleasedAt || (*ReleasedAt != 0 && event.timestamp() == *ReleasedAt);
  ReleasedAt.reset();
  return repeat;
}

bool TBusyInput::TakeStopKey(QObject* target, const QKeyEvent& event) {
  const bool press = event.type() == QEvent::KeyPress;
  if (FPressed.Key != TStopKey::None && KeyOf(event) == FPressed.Key) {
    // The rest of a taken press reaches nobody, even when the run has ended
    // by then; the rest of the program's press is the program's, even when
    // BASIC code runs by then.
    if (FPressed.RestOfPress(event)) return FPressed.Taken;
    FPressed = {};  // a new press
  }
  const TStopKey kind = StopKeyOf(event);
  if (kind == TStopKey::None) return false;
  if (kind == TStopKey::Break) {
    // Never a program key, whether something runs or not.
    if (press) {
      if (FBusy()) StopAndDropHeld();
      FPressed = {kind, true, {}};
    }
    return true;
  }
  if (!press) return false;
  // Outside the main window Esc belongs to the program while it only waits
  // for the user, or while nothing runs.
  const bool mainWindow = InMainWindow(target);
  if (!FBusy() || (!FPolling && !mainWindow && !ExecutingBasic())) {
    if (!mainWindow) FPressed = {kind, false, {}};
    return false;
  }
  StopAndDropHeld();
  FPressed = {kind, true, {}};
  return true;
}

void TBusyInput::StopAndDropHeld() {
  FStop();
  // Presses that wait go with their releases; a release whose press was
  // handed on stays, muted. The presses left, dropped or with their code
  // stopped, are cut: their releases to come are muted too.
  TDown dropped;
  std::deque<THeld> kept;
  for (THeld& held : FHeld) {
    const TStroke& stroke = held.Stroke();
    if (stroke.Press) {
      dropped.Press(stroke);
    } else if (stroke.Release && !dropped.LetGo(stroke)) {
      FRunning.LetGo(stroke);
      held.Mute();
      kept.push_back(std::move(held));
    }
  }
  FHeld = std::move(kept);
  FCut.Add(FRunning);
  FCut.Add(dropped);
  FRunning = {};
}

void TBusyInput::Hold(QObject* target, const QEvent& event, bool muted) {
  // A run of moves waits as its last place, as Qt merges them.
  if (event.type() == QEvent::MouseMove && !FHeld.empty()) {
    THeld& last = FHeld.back();
    if (last.Target == target && last.Type() == QEvent::MouseMove &&
        last.Buttons() == static_cast<const QMouseEvent&>(event).buttons()) {
      last = THeld(target, event);
      return;
    }
  }
  if (FHeld.size() >= kMaxHeld) return;
  // Qt follows the second press of a double click with the double click.
  if (event.type() == QEvent::MouseButtonDblClick && !FHeld.empty()) {
    THeld& press = FHeld.back();
    if (press.Target == target && press.Type() == QEvent::MouseButtonPress &&
        press.Stroke().Button == static_cast<const QMouseEvent&>(event).button())
      press.Double = true;
  }
  FHeld.emplace_back(target, event);
  if (muted) FHeld.back().Mute();
  QueueRelease();
}

bool TBusyInput::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // A release that went to another application never comes: the next press
  // there is a new one.
  if (type == QEvent::ApplicationDeactivate) {
    FPressed = {};
    FCut = {};
  }
  try {
    // Waited input was judged when it came.
    if (event == WaitedInput()) return false;
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
        TakeStopKey(watched, *static_cast<QKeyEvent*>(event)))
      return true;
    const TInput input = Classify(type);
    if (input == TInput::None) return false;
    // The platform's input comes to the window first. (A key function runs
    // from another application filter when the window hands the key to its
    // widget: that key is not new.)
    const bool platform = watched->isWindowType();
    const TStroke stroke = TStroke::Of(*event);
    // The release of a press that the stop cut waits its turn, muted; a new
    // press ends the cut one, whose release went elsewhere.
    bool cut = false;
    if (platform && (stroke.Press || stroke.Release)) cut = FCut.LetGo(stroke) && stroke.Release;
    if (!HoldsInput()) {
      // Input that comes while earlier input still waits queues behind it.
      if (input != TInput::Held || !platform) return false;
      if (FHeld.empty() && !cut) {
        HandingOn(watched, stroke);
        return false;
      }
      Hold(watched, *event, cut);
      return true;
    }
    // Outside a poll (an event function processing messages) moves and the
    // like pass, and the main window's input passes while the main program
    // runs, as they always did.
    if (InMainWindow(watched) && FProgramRuns()) return FPolling;
    if (input == TInput::Held) Hold(watched, *event, cut);
    return FPolling || input == TInput::Held;
  } catch (...) {
    // Nothing may escape into Qt; the event goes on as if unfiltered.
    return false;
  }
}
