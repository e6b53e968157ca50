#pragma once
// Input while a program runs. The stop key (Esc, Ctrl+Break) in the main
// window stops a busy engine whenever the window sees it. While the machine
// runs without processing messages, Poll lets the windows repaint and the
// stop key through and nothing else: the main window's other input is
// dropped (no F5 or command line queued behind the run), the input of
// other windows (BASIC windows and their dialogs) is held back until the
// next message pass, and timers do not fire.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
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

  static bool IsStopKey(const QKeyEvent& event);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool InMainWindow(const QObject* target) const;

  QPointer<QWidget> FMain;
  std::function<bool()> FBusy;
  std::function<void()> FStop;
  bool FPolling = false;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> FHeld;
};
