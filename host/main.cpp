// Tovik BASIC: the desktop environment.
//
//   tovik [--first-frame | --run FILE]
//
// Both options are for the benchmarks. --first-frame: once the main window
// has painted its first frame, tovik writes "first-frame-ms: N" to standard
// error and quits. N counts from TOVIK_START_NS (a CLOCK_MONOTONIC time in
// nanoseconds, set by the caller just before it starts the process) or else
// from main(). --run FILE: after the first frame the window loads FILE and
// runs it as LOAD and RUN do; once the console has painted all that the
// run left in view, long lines laid out, tovik writes "run-ms: N" (from the
// start of RUN) to standard error and quits.
// SIGINT, SIGTERM and SIGHUP stop a running program and close the window
// without asking about unsaved changes (the program's configurations are
// written, archives completed); tovik then ends by that signal, leaving the
// rest of the program's data to the system.
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/mainstack.h"
#include "core/stopsignals.h"
#include "host/console.h"
#include "host/mainwindow.h"

namespace {

std::int64_t MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Calls `then` once, after the first paint that it watches has been drawn
// of those after which `drawn` holds (any, where it is not given).
class TFirstPaint : public QObject {
public:
  explicit TFirstPaint(std::function<void()> then, std::function<bool()> drawn = {})
      : FThen(std::move(then)), FDrawn(std::move(drawn)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !FSeen) {
      FSeen = true;
      QTimer::singleShot(0, this, [this] {
        if (!FDrawn || FDrawn()) FThen();
        else FSeen = false;
      });
    }
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> FThen;
  std::function<bool()> FDrawn;
  bool FSeen = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  std::int64_t start = MonotonicNs();
  RaiseMainStackLimit();
  bool firstFrame = false;
  const char* runFile = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--first-frame") == 0) firstFrame = true;
    if (std::strcmp(argv[i], "--run") == 0 && i + 1 < argc) runFile = argv[++i];
  }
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
    TFirstPaint firstPaint([start] {
      std::fprintf(stderr, "first-frame-ms: %.1f\n", double(MonotonicNs() - start) / 1e6);
      QCoreApplication::quit();
    });
    if (firstFrame) app.installEventFilter(&firstPaint);
    // The console's first paint after the run that draws all in view shows
    // its output: the run's own paints (its polls) came before it.
    std::int64_t runStart = 0;
    TFirstPaint outputPainted(
        [&runStart] {
          std::fprintf(stderr, "run-ms: %.1f\n", double(MonotonicNs() - runStart) / 1e6);
          QCoreApplication::quit();
        },
        [&window] { return window.Console()->LastPaintWhole(); });
    TFirstPaint shown([&] {
      app.removeEventFilter(&shown);
      try {
        window.CmdLoad(QFileInfo(QString::fromLocal8Bit(runFile)).absoluteFilePath());
        runStart = MonotonicNs();
        window.CmdRun();
        QWidget* console = window.Console()->viewport();
        console->installEventFilter(&outputPainted);
        console->update();
      } catch (...) {
        std::fprintf(stderr, "the run failed\n");
        QCoreApplication::exit(1);
      }
    });
    if (runFile && !firstFrame) app.installEventFilter(&shown);
    window.show();
    status = app.exec();
    // After a stop signal the window and the application are left to the
    // system too.
    TStopSignals::Reraise();
  }
  return status;
}
