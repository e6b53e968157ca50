// One paint of each effect stack of tests/tools/effect_paints.h: the
// program shows its window, which is then repainted whole a few times (as
// an exposed window is); a time is the median of those paints, on the
// platform Qt is given (run.sh runs this offscreen and, where xvfb-run is,
// under Xvfb). "x upright" is a turned stack's time over its upright
// twin's (the median of the ratios of their first, second... paints). A
// "!" marks a paint over 100 ms. With BENCH_SMOKE set each stack is
// painted once and nothing is judged.
//   effects-paint-bench [TEXT]   only the stacks whose label holds TEXT
#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/benchstats.h"
#include "core/engine.h"
#include "core/registry.h"
#include "core/ui.h"
#include "lib/gui/frame/guiobject.h"
#include "lib/registration.h"
#include "tests/tools/effect_paints.h"

namespace {

constexpr double kLongestMs = 100;

// Events for up to `ms`, or until `done` holds.
template <class F>
void Wait(int ms, F done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the program and paints its first window `paints` times (after two
// that warm its caches up); the milliseconds of each, or none when the
// program fails.
std::vector<double> PaintTimes(const QString& program, int paints) {
  TLineList console;
  TBasicEngine engine;
  engine.SetScriptTimeOut(0);
  RegisterAllLibraries(engine.Functions(), &engine, &console);
  std::vector<double> times;
  if (engine.Compile(program) != 0) {
    std::fprintf(stderr, "effects-paint-bench: %s\n", qPrintable(engine.ErrorMessage()));
    return times;
  }
  try {
    engine.ExecuteProgram(&console);
  } catch (...) {
    std::fprintf(stderr, "effects-paint-bench: the program failed\n");
    return times;
  }
  QWidget* window = WindowList().isEmpty() ? nullptr : WindowList().first()->Widget();
  if (window) {
    Wait(2000, [&] { return window->windowHandle() && window->windowHandle()->isExposed(); });
    Wait(50, [] { return false; });
    for (int i = 0; i < paints + 2; ++i) {
      QElapsedTimer t;
      t.start();
      window->repaint();
      if (i >= 2) times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
  }
  FreeAllForms();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return times;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const bool smoke = bench::Smoke();
  const int paints = smoke ? 1 : bench::Rounds() * 3;
  const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  THeadlessUI ui;
  SetBasicUI(&ui);
  GarbageCollector = new TGarbageCollector;
  std::printf("\none paint of an effect stack's window, %s: ms, the median of %d paints; x upright: the turned "
              "stack against the upright one\n",
              qPrintable(QGuiApplication::platformName()), paints);
  std::printf("%-64s%9s%11s\n", "stack", "ms", "x upright");
  QMap<QString, std::vector<double>> upright;
  int failed = 0, missed = 0;
  for (const TEffectPaint& p : EffectPaints()) {
    if (!only.isEmpty() && !p.Label.contains(only)) continue;
    const std::vector<double> times = PaintTimes(p.Program, paints);
    if (times.empty()) {
      ++failed;
      std::printf("%-64s%9s\n", qPrintable(p.Label), "failed");
      continue;
    }
    const double ms = bench::Median(times);
    const bool late = !smoke && ms > kLongestMs;
    missed += late;
    const QString twin = p.Label.endsWith(QLatin1String(", turned")) ? p.Label.chopped(8) : QString();
    upright[p.Label] = times;
    std::printf("%-64s%8.1f%s", qPrintable(p.Label), ms, late ? "!" : " ");
    if (upright.contains(twin)) std::printf("%10.2f", bench::PairedRatio(times, upright[twin]));
    std::printf("\n");
    std::fflush(stdout);
  }
  if (smoke) std::printf("a smoke run: nothing judged\n");
  else std::printf("%d paints over %.0f ms\n", missed, kLongestMs);
  return failed ? 1 : 0;
}
