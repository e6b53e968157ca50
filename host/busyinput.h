#pragma once
// Input while a program runs, and the stop key.
//
// Ctrl+Break (and Cancel) stops a run or an event function from any window
// of the process, a modal wait or a pause included; it never reaches a
// program. Esc stops from the main window whenever something runs, and from
// any other window while BASIC code executes; while the program only waits
// for the user (its windows live, a modal window open), Esc in its windows
// is an ordinary key, and a press of it that reached the program stays the
// program's until its release: its repeats never stop a run. Key events
// pass the window before the focused widget, so the stop is taken there,
// ahead of the program's own key functions.
//
// While the machine runs without processing messages, Poll lets the windows
// repaint and the stop key through and nothing else; timers do not fire.
// Input that comes while BASIC code executes (in a poll, or while an event
// function processes messages) waits, and is handed on in the order it
// came once the code has returned, one event at a time; input that comes
// meanwhile queues behind it. Each is handed on as if it came then, with
// its own place, buttons, modifiers and time, to the window, which gives it
// to the widget under it or with the focus then (a click that focuses an
// edit box comes before the keys typed after it); a run of mouse moves
// waits as its last place, as Qt merges them, and the second press of a
// double click reaches the window but not its widgets, which get the double
// click that follows, as Qt hands them on; a press is that second press
// exactly when the platform's own presses made it one, however the code's
// runs split them. So it is for the program's windows and their dialogs,
// and for the main window while only event functions run (keys typed into
// the command line or editor arrive whole).
// The main window's input in a poll of the main program itself is dropped
// (no F5 or command line queued behind the run). Past kMaxHeld waiting
// events, newer input is dropped.
//
// When the stop key stops BASIC code, the input that waits then is dropped,
// as a terminal drops what was typed ahead; only the releases of presses
// already handed on stay, so that no control is left pressed, and they call
// no BASIC (a button's release comes where it clicks nothing). So are the
// releases still to come of the presses the stop cut, dropped or with their
// code stopped: the program never gets the end of a gesture whose start it
// did not get whole.

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QPointingDevice>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QWidget;

class TBusyInput : public QObject {
public:
  // `busy` tells whether a program or an event function runs; `stop` stops
  // it; `programRuns` whether the main program runs (from RUN to its end),
  // `busy` when not given. Filters the whole application's events while it
  // exists.
  TBusyInput(QWidget* mainWindow, std::function<bool()> busy, std::function<void()> stop,
             std::function<bool()> programRuns = {});
  ~TBusyInput() override;

  // Processes pending messages as described above (IBasicUI::Poll).
  void Poll();
  bool Polling() const { return FPolling; }

  // Input events that may wait at once; newer ones are dropped.
  static constexpr std::size_t kMaxHeld = 4096;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  enum class TStopKey { None, Escape, Break };
  // The press or release of one mouse button or key that an input event is.
  struct TStroke {
    static TStroke Of(const QEvent& event);
    bool Press = false, Release = false;
    Qt::MouseButton Button = Qt::NoButton;
    int Key = 0;
  };
  // Mouse buttons and keys held down, each by its last press.
  struct TDown {
    void Press(const TStroke& stroke);
    // Lets go of the stroke's button or key; true when it was down.
    bool LetGo(const TStroke& stroke);
    void Add(const TDown& other);
    bool Empty() const { return !Buttons && Keys.empty(); }
    Qt::MouseButtons Buttons;
    std::vector<int> Keys;
  };
  // One press of a stop key, until its release. X11 repeats a held key as
  // release/press pairs of one time stamp, which Qt marks as repeats only
  // when both are queued already, or (with detectable repeats) as presses
  // alone; it releases Pause without Ctrl when Ctrl goes first.
  struct THeldKey {
    TStopKey Key = TStopKey::None;
    bool Taken = false;  // stopped a run and reaches nobody; else the program's
    // The time stamp of the last release; none while the key is held.
    std::optional<quint64> ReleasedAt;
    // Whether a key event of this key is the rest of the press (a repeat
    // or a release) rather than a new press.
    bool RestOfPress(const QKeyEvent& event);
  };
  // The stop key a key belongs to, modifiers aside.
  static TStopKey KeyOf(const QKeyEvent& event);
  // The stop key a press makes: Pause only with Ctrl.
  static TStopKey StopKeyOf(const QKeyEvent& event);
  bool InMainWindow(const QObject* target) const;
  // True when the key event is the stop key's and is taken from its target.
  bool TakeStopKey(QObject* target, const QKeyEvent& event);
  // Whether input waits now: while BASIC code executes (a poll, or an
  // event function processing messages).
  bool HoldsInput() const;
  // Keeps the event to hand on later; `muted`: as the rest of a press the
  // stop cut.
  void Hold(QObject* target, const QEvent& event, bool muted = false);
  // Notes a press or release handed on to `target` now, before Qt delivers it.
  void HandingOn(const QObject* target, const TStroke& stroke);
  // Stops the code that runs and drops the input that waits (see above).
  void StopAndDropHeld();
  // Hands the waiting input on, in order, once no BASIC code executes; a
  // message pass that finds none executing ends the presses in FRunning.
  void ReleaseHeld();
  // Calls ReleaseHeld at the next message pass.
  void QueueRelease();

  QPointer<QWidget> FMain;
  std::function<bool()> FBusy;
  std::function<void()> FStop;
  std::function<bool()> FProgramRuns;
  bool FPolling = false;
  bool FReleaseQueued = false;
  bool FReleasing = false;
  THeldKey FPressed;
  // Presses handed on to the program's windows whose code may still run:
  // until a message pass finds no BASIC code executing, or their release.
  TDown FRunning;
  // Presses the stop cut, whose releases are still to come.
  TDown FCut;
  // One waiting input event. Mouse and wheel events wait as their values
  // and are made anew when handed on: a Qt pointer event shares its point
  // with the device's current point, which later input moves, so a kept
  // copy would be handed on where the next click was.
  struct THeld {
    THeld(QObject* target, const QEvent& event);
    // The event to hand on, made now for pointer input, from `device`.
    QEvent* Event(const QPointingDevice* device);
    QEvent::Type Type() const { return FType; }
    // The device the pointer input came from; null for other input.
    const QPointingDevice* Device() const { return FDevice; }
    const TStroke& Stroke() const { return FStroke; }
    Qt::MouseButtons Buttons() const { return FButtons; }
    // Makes a release the rest of a press that a stop cut short: it calls
    // no BASIC, and a mouse release comes far outside its window, where the
    // control that has the press lets it go without a click.
    void Mute();
    bool Muted() const { return FMuted; }

    QPointer<QObject> Target;
    // The second press of a double click, which the window keeps from its
    // widgets.
    bool Double = false;

  private:
    QEvent::Type FType;
    TStroke FStroke;
    bool FMuted = false;
    std::unique_ptr<QEvent> FEvent;
    bool FPointer = false;
    QPointF FPosition, FScenePosition, FGlobalPosition;
    Qt::MouseButton FButton = Qt::NoButton;
    Qt::MouseButtons FButtons;
    Qt::KeyboardModifiers FModifiers;
    QPoint FPixelDelta, FAngleDelta;
    Qt::ScrollPhase FPhase = Qt::NoScrollPhase;
    bool FInverted = false;
    Qt::MouseEventSource FSource = Qt::MouseEventNotSynthesized;
    QPointer<const QPointingDevice> FDevice;
    quint64 FTimestamp = 0;
  };
  std::deque<THeld> FHeld;
  // Waiting pointer input is made anew from a twin of its device. Qt keeps
  // one current point per device, which making an event moves, and tells a
  // press as the second of a double click by the place and time of that
  // point's last press: made from the platform's device, a press handed on
  // late would stand in for the platform's last press, and the platform's
  // next press near it would make a double click the platform never saw.
  const QPointingDevice* HandedOnDevice(const QPointingDevice* device);
  struct THandedOnDevice {
    QPointer<const QPointingDevice> Of;
    QPointingDevice* Own;
  };
  std::vector<THandedOnDevice> FHandedOnDevices;
};
