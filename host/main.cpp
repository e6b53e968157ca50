// Tovik BASIC: the desktop environment.
//
//   tovik [--first-frame]
//
// --first-frame is for the benchmarks: once the main window has painted its
// first frame, tovik writes "first-frame-ms: N" to standard error and quits.
// N counts from TOVIK_START_NS (a CLOCK_MONOTONIC time in nanoseconds, set
// by the caller just before it starts the process) or else from main().
// SIGINT, SIGTERM and SIGHUP stop a running program and close the window
// without asking about unsaved changes (the program's configurations are
// written, archives completed); tovik then ends by that signal, leaving the
// rest of the program's data to the system.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/mainstack.h"
#include "core/stopsignals.h"
#include "host/mainwindow.h"

namespace {

std::int64_t MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reports the first paint of any widget, once that frame has been drawn.
class TFirstFrame : public QObject {
public:
  explicit TFirstFrame(std::int64_t start) : FStart(start) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !FSeen) {
      FSeen = true;
      QTimer::singleShot(0, this, [this] {
        std::fprintf(stderr, "first-frame-ms: %.1f\n", double(MonotonicNs() - FStart) / 1e6);
        QCoreApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }

private:
  std::int64_t FStart;
  bool FSeen = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  std::int64_t start = MonotonicNs();
  RaiseMainStackLimit();
  bool firstFrame = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--first-frame") == 0) firstFrame = true;
  if (const char* t0 = std::getenv("TOVIK_START_NS"); firstFrame && t0) start = std::atoll(t0);

  TStopSignals stopSignals;
  int status;
  {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovik BASIC"));
    QApplication::setQuitOnLastWindowClosed(false);
    TfrmMain window;
    QObject::connect(&window, &TfrmMain::TerminateRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.CloseOnStopSignal(stopSignals.NotifyFd());
    TFirstFrame probe(start);
    if (firstFrame) app.installEventFilter(&probe);
    window.show();
    status = app.exec();
    // After a stop signal the window and the application are left to the
    // system too.
    TStopSignals::Reraise();
  }
  return status;
}
