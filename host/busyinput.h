#pragma once
// Input while a program runs, and the stop key.
//
// Ctrl+Break (and Cancel) stops a run or an event function from any window
// of the process, a modal wait or a pause included; it never reaches a
// program. Esc stops from the main window whenever something runs, and from
// any other window while BASIC code executes; while the program only waits
// for the user (its windows live, a modal window open), Esc in its windows
// is an ordinary key. Key events pass the window before the focused widget,
// so the stop is taken there, ahead of the program's own key functions.
//
// While the machine runs without processing messages, Poll lets the windows
// repaint and the stop key through and nothing else: the main window's
// other input is dropped (no F5 or command line queued behind the run), the
// input of other windows (BASIC windows and their dialogs) is held back
// until the next message pass, and timers do not fire.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEvent;
class QKeyEvent;
class QWidget;

class TBusyInput : public QObject {
public:
  // `busy` tells whether a program or an event function runs; `stop` stops
  // it. Filters the whole application's events while it exists.
  TBusyInput(QWidget* mainWindow, std::function<bool()> busy, std::function<void()> stop);
  ~TBusyInput() override;

  // Processes pending messages as described above (IBasicUI::Poll).
  void Poll();
  bool Polling() const { return FPolling; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  enum class TStopKey { None, Escape, Break };
  // The stop key a key belongs to, modifiers aside.
  static TStopKey KeyOf(const QKeyEvent& event);
  // The stop key a press makes: Pause only with Ctrl.
  static TStopKey StopKeyOf(const QKeyEvent& event);
  bool InMainWindow(const QObject* target) const;
  // True when the key event is the stop key's and is taken from its target.
  bool TakeStopKey(QObject* target, const QKeyEvent& event);

  QPointer<QWidget> FMain;
  std::function<bool()> FBusy;
  std::function<void()> FStop;
  bool FPolling = false;
  // The stop key whose press was taken, until its release: until a press
  // of it that does not come with the release's time stamp.
  TStopKey FTaken = TStopKey::None;
  // The time stamp of the taken key's last release; none while it is held.
  std::optional<quint64> FReleasedAt;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> FHeld;
};
