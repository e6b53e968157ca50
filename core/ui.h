#pragma once
// The one small interface through which the language core reaches the user
// interface. The host implements it with Qt Widgets; the headless runner and
// the tests use THeadlessUI, whose dialog answers can be scripted.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

class QEvent;

class IBasicUI {
public:
  virtual ~IBasicUI() = default;

  // Processes all pending UI messages (events may call back into BASIC).
  virtual void ProcessMessages() = 0;
  // Processes one message, waiting for one when none is pending.
  virtual void HandleMessage() = 0;
  virtual void Sleep(int ms) = 0;
  // Called every few dozen milliseconds while a program runs without
  // processing messages: lets the windows repaint and the stop key through,
  // nothing else (no input for the program, no timers, no BASIC calls).
  virtual void Poll() {}
  // 32-bit millisecond tick count.
  virtual std::uint32_t TickCount() = 0;

  // Asynchronous input query: returns at once; `done` runs later on the UI
  // thread with ok=false for Cancel.
  using TInputDone = std::function<void(bool ok, const QString& value)>;
  virtual void InputQuery(const QString& caption, const QString& prompt, const QString& value,
                          TInputDone done) = 0;
  // Asynchronous Yes/No confirmation with Yes as the default button.
  using TConfirmDone = std::function<void(bool yes)>;
  virtual void ConfirmYesNo(const QString& text, TConfirmDone done) = 0;
};

// The current implementation; THeadlessUI until the host installs its own.
IBasicUI& BasicUI();
void SetBasicUI(IBasicUI* ui);  // nullptr restores the headless default

// Input the host held back while BASIC code ran and hands on once it has
// returned is the user's, though Qt no longer marks it spontaneous: the
// event being handed on now, nullptr when none.
const QEvent* WaitedInput();
// True while the waited input handed on only ends a press that the stop key
// cut short (a release): it reaches the controls but calls no BASIC.
bool MutedInput();
class TWaitedInputScope {
public:
  explicit TWaitedInputScope(const QEvent* event, bool muted = false);
  ~TWaitedInputScope();
  TWaitedInputScope(const TWaitedInputScope&) = delete;
  TWaitedInputScope& operator=(const TWaitedInputScope&) = delete;

private:
  const QEvent* FOuter;
  bool FOuterMuted;
};

// Timer pause/resume for BREAKPOINT; the timer unit installs them. Pauses
// nest: the timers stop at the first PauseAll and run again when the last
// pause ends with ResumeAll. ReleasePause ends a pause without resuming
// (BREAKPOINT answered No): the paused timers stay stopped.
struct TTimerHooks {
  std::function<void()> PauseAll;
  std::function<void()> ResumeAll;
  std::function<void()> ReleasePause;
};
TTimerHooks& TimerHooks();

// UI without windows: messages through QCoreApplication (when one exists),
// dialogs answered from scripted queues on the next message pass. With
// nothing scripted, input is cancelled and confirmations answer Yes.
class THeadlessUI : public IBasicUI {
public:
  void ProcessMessages() override;
  void HandleMessage() override;
  void Sleep(int ms) override;
  std::uint32_t TickCount() override;
  void InputQuery(const QString& caption, const QString& prompt, const QString& value,
                  TInputDone done) override;
  void ConfirmYesNo(const QString& text, TConfirmDone done) override;

  // Scripted answers: std::nullopt stands for Cancel.
  std::deque<std::optional<QString>> InputAnswers;
  std::deque<bool> ConfirmAnswers;
  // What the dialogs were asked, for tests.
  QStringList Asked;
  // Dialog answers waiting for the next message pass.
  bool HasPendingAnswers() const { return !FPending.empty(); }

private:
  void DeliverPending();
  std::deque<std::function<void()>> FPending;
};
