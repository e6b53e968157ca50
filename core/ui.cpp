/*
 * Keeps the current interface, the input event being handed on and the timer hooks as process-wide
 * state, and implements the interface that has no windows. There a dialog request logs its
 * question and picks its answer at once, but only queues the callback. ProcessMessages and
 * HandleMessage run that queue after Qt's own events, so a caller that waits for an answer must
 * keep pumping messages.
 */
#include "core/ui.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace {
THeadlessUI& DefaultUI() {
  static THeadlessUI ui;
  return ui;
}
IBasicUI* current = nullptr;
}  // namespace

IBasicUI& BasicUI() { return current ? *current : DefaultUI(); }
void SetBasicUI(IBasicUI* ui) { current = ui; }

namespace {
const QEvent* waitedInput = nullptr;
bool mutedInput = false;
}  // namespace

const QEvent* WaitedInput() { return waitedInput; }
bool MutedInput() { return mutedInput; }
// The outer pair is saved before it is overwritten, so scopes can nest if they end in reverse
// order.
TWaitedInputScope::TWaitedInputScope(const QEvent* event, bool muted)
    : FOuter(waitedInput), FOuterMuted(mutedInput) {
  waitedInput = event;
  mutedInput = muted;
}
TWaitedInputScope::~TWaitedInputScope() {
  waitedInput = FOuter;
  mutedInput = FOuterMuted;
}

TTimerHooks& TimerHooks() {
  static TTimerHooks hooks;
  return hooks;
}

void THeadlessUI::DeliverPending() {
  // Answers are delivered one pass after they were asked, like a dialog.
  std::deque<std::function<void()>> now;
  // A callback may ask again: its push_back then goes into the emptied FPending, not into the
  // deque this loop walks.
  now.swap(FPending);
  for (auto& f : now) f();
}

void THeadlessUI::ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  DeliverPending();
}

void THeadlessUI::HandleMessage() {
  // Waiting is allowed only with no answer queued; otherwise Qt could sleep while a callback
  // stands ready.
  if (QCoreApplication::instance())
    QCoreApplication::processEvents(FPending.empty() ? QEventLoop::WaitForMoreEvents
                                                     : QEventLoop::AllEvents);
  DeliverPending();
}

void THeadlessUI::Sleep(int ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

std::uint32_t THeadlessUI::TickCount() {
  static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
  return static_cast<std::uint32_t>(clock.elapsed());
}

void THeadlessUI::InputQuery(const QString& caption, const QString& prompt, const QString& value,
                             TInputDone done) {
  Asked << caption + QLatin1Char('|') + prompt + QLatin1Char('|') + value;
  std::optional<QString> answer;
  if (!InputAnswers.empty()) {
    answer = InputAnswers.front();
    InputAnswers.pop_front();
  }
  FPending.push_back([done = std::move(done), answer] {
    done(answer.has_value(), answer.value_or(QString()));
  });
}

void THeadlessUI::ConfirmYesNo(const QString& text, TConfirmDone done) {
  Asked << text;
  bool yes = true;
  if (!ConfirmAnswers.empty()) {
    yes = ConfirmAnswers.front();
    ConfirmAnswers.pop_front();
  }
  FPending.push_back([done = std::move(done), yes] { done(yes); });
}
