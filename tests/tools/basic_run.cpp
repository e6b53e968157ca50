// Headless runner: compiles and runs one .bas file through a fresh engine
// with every registration routine and writes the console lines to standard
// output. Exit status 1 on a compile or runtime error, 2 on a usage error.
//
//   basic-run [--input FILE] [--time] [--wait SECONDS] [--test-family] program.bas
//   basic-run --keys [--test-family]
//
// --input gives the answers of INPUT dialogs, one per line ("<CANCEL>" for
// Cancel). --time writes the milliseconds spent compiling and running to
// standard error ("time-ms: N"), for the benchmarks. --asm writes the
// loaded intermediate code to standard error, one numbered line each; --int
// the parser's code before the compiler passes, the same way. After the
// program ends, messages are processed while timers run, dialog answers
// wait, a window is visible or an animation or media player runs, as the
// desktop's message loop would, for at most --wait seconds (60). GUI
// programs run offscreen unless QT_QPA_PLATFORM says otherwise.
// --keys prints every registered built-in key, one a line, in registration
// order. --test-family also registers the GUI frame's test families.
// SIGINT, SIGTERM and SIGHUP stop the run as the stop key does, a modal
// window's wait included; the runner then does what leaves a trace outside
// it (configurations with changes are written, archives being written are
// completed), prints the console and ends by that signal without freeing
// the rest. A signal while the runner waits for the program or its input
// (a FIFO, say) ends it before the program starts.
//
// A program that reaches no GUI built-in and no timer runs without an
// application object and without the GUI libraries: they load with the
// extension when first needed (core/extension.h).
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <exception>
#include <future>
#include <optional>
#include <thread>

#include "core/engine.h"
#include "core/errors.h"
#include "core/exitwork.h"
#include "core/extension.h"
#include "core/mainstack.h"
#include "core/registry.h"
#include "core/stopsignals.h"
#include "core/ui.h"
#include "lib/registration.h"
#include "lib/runtime/timerlib.h"

namespace {

// Plain stdio: QFile's machinery costs a short run more than the reading.
// Read straight into the array, not through a buffer on the stack: the
// runner must start on a stack of 64 KB.
bool ReadBytes(const QByteArray& path, QByteArray& bytes) {
  std::FILE* f = std::fopen(path.constData(), "rb");
  if (!f) return false;
  constexpr qsizetype kChunk = 65536;
  for (;;) {
    const qsizetype at = bytes.size();
    bytes.resize(at + kChunk);  // Qt grows the capacity geometrically
    const std::size_t n = std::fread(bytes.data() + at, 1, std::size_t(kChunk), f);
    bytes.resize(at + qsizetype(n));
    if (n < std::size_t(kChunk)) break;
  }
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

enum class TRead { Ok, Failed, Stopped };

// A FIFO or a pipe may keep the runner waiting for its writer for good, in
// the open as in the reads: it is read by a thread of its own, left behind
// when a stop signal comes first (the signal then ends the process).
TRead ReadUtf8(const QString& path, QString& text) {
  const QByteArray name = QFile::encodeName(path);
  QByteArray bytes;
  struct stat st;
  if (::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (!ReadBytes(name, bytes)) return TRead::Failed;
  } else {
    std::promise<std::optional<QByteArray>> promise;
    std::future<std::optional<QByteArray>> read = promise.get_future();
    std::thread([name, promise = std::move(promise)]() mutable {
      QByteArray b;
      promise.set_value(ReadBytes(name, b) ? std::optional(std::move(b)) : std::nullopt);
    }).detach();
    while (read.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
      if (StopSignalReceived() != 0) return TRead::Stopped;
    std::optional<QByteArray> got = read.get();
    if (!got) return TRead::Failed;
    bytes = std::move(*got);
  }
  if (StopSignalReceived() != 0) return TRead::Stopped;
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  text = QString::fromUtf8(bytes);
  return TRead::Ok;
}

// Line by line in blocks, not as one text: a console at the text cap would
// take as much again and the time to join it.
void WriteLines(const TLineList& console) {
  QByteArray out;
  const QStringList& lines = console.Lines();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i].toUtf8();
    if (out.size() >= (qsizetype(1) << 20)) {
      std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
      out.clear();
    }
  }
  out += '\n';
  std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
  std::fflush(stdout);
}

// Lets timers, late dialog answers, windows and animations run after the
// program, for at most `seconds`, and not once a stop signal came.
void DrainEvents(THeadlessUI& ui, double seconds) {
  QElapsedTimer clock;
  clock.start();
  const qint64 bound = qint64(seconds * 1000);
  while ((ActiveTimerCount() > 0 || ui.HasPendingAnswers() || ExtensionActivityPending()) &&
         clock.elapsed() < bound && StopSignalReceived() == 0) {
    if (ui.HasPendingAnswers()) {
      ui.ProcessMessages();
      continue;
    }
    // A short loop of its own, so deferred deletions run too.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

// The headless UI, whose waits for events also end at a stop signal: the
// signal's pipe wakes the application's event loop (a modal window's wait,
// handlemessage), and no wait begins once a signal came.
class TRunnerUI : public THeadlessUI {
public:
  explicit TRunnerUI(int notifyFd) : FNotifyFd(notifyFd) {}

  void HandleMessage() override {
    WatchNotifyFd();
    if (StopSignalReceived() != 0) ProcessMessages();
    else THeadlessUI::HandleMessage();
  }

private:
  // One watch per application object: the extension makes it when first
  // needed.
  void WatchNotifyFd() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || FNotifyFd < 0 || (FWatch && FWatch->parent() == app)) return;
    FWatch = new QSocketNotifier(FNotifyFd, QSocketNotifier::Read, app);
    const int fd = FNotifyFd;
    QObject::connect(FWatch, &QSocketNotifier::activated, FWatch, [fd] {
      char bytes[16];
      while (::read(fd, bytes, sizeof bytes) > 0) {
      }
    });
  }

  int FNotifyFd;
  QPointer<QSocketNotifier> FWatch;
};

using TRegisterTestFamilies = void (*)(TFunctionTable&, TBasicEngine*, TLineList*);

void Register(TFunctionTable& table, TBasicEngine* engine, TLineList* console, bool testFamily) {
  if (!testFamily) {
    RegisterAllLibraries(table, engine, console);
    return;
  }
  // The test families stand on the extension: it is loaded first.
  Extension();
  void* module = LoadBesideBase("libtovik-guitest.so");
  auto registerTests =
      reinterpret_cast<TRegisterTestFamilies>(dlsym(module, "tovik_register_test_families"));
  if (!registerTests) throw EBasicError(QStringLiteral("libtovik-guitest.so has no test families"));
  RegisterAllLibraries(table, engine, console);
  registerTests(table, engine, console);
}

int Run(int argc, char* argv[], int notifyFd);

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // No setlocale() here, unlike QCoreApplication: nothing before the
  // application object uses the C library's locale, and "time-ms" keeps
  // its decimal point.
  SetProcessArguments(argc, argv);
  RaiseMainStackLimit();
  TStopSignals stopSignals;
  int status = 2;
  try {
    status = Run(argc, argv, stopSignals.NotifyFd());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "basic-run: %s\n", qPrintable(ExceptionMessage(e)));
  }
  ExtensionShutdown();
  TStopSignals::Reraise();
  return status;
}

namespace {

int Run(int argc, char* argv[], int notifyFd) {
  QString program, inputFile;
  bool reportTime = false, dumpAsm = false, dumpInt = false, listKeys = false, testFamily = false;
  double waitSeconds = 60;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a == QLatin1String("--input") && i + 1 < argc) inputFile = QString::fromLocal8Bit(argv[++i]);
    else if (a == QLatin1String("--time")) reportTime = true;
    else if (a == QLatin1String("--asm")) dumpAsm = true;
    else if (a == QLatin1String("--int")) dumpInt = true;
    else if (a == QLatin1String("--keys")) listKeys = true;
    else if (a == QLatin1String("--test-family")) testFamily = true;
    else if (a == QLatin1String("--wait") && i + 1 < argc) waitSeconds = QString::fromLocal8Bit(argv[++i]).toDouble();
    else if (program.isEmpty()) program = a;
    else program.clear(), i = argc;
  }
  if (listKeys) {
    TBasicEngine engine;
    TLineList console;
    Register(engine.Functions(), &engine, &console, testFamily);
    for (const QString& key : engine.Functions().KeysInOrder()) std::printf("%s\n", qPrintable(key));
    ExtensionFreeAllForms();
    return 0;
  }
  if (program.isEmpty()) {
    std::fprintf(stderr,
                 "usage: basic-run [--input FILE] [--time] [--asm] [--int] [--wait SECONDS] "
                 "[--test-family] <program.bas>\n       basic-run --keys [--test-family]\n");
    return 2;
  }
  // A stop signal while the runner waits for its files ends it before the
  // program starts.
  QString source;
  if (const TRead r = ReadUtf8(program, source); r != TRead::Ok) {
    if (r == TRead::Stopped) return 1;
    std::fprintf(stderr, "basic-run: cannot open %s\n", qPrintable(program));
    return 2;
  }

  TRunnerUI ui(notifyFd);
  if (!inputFile.isEmpty()) {
    QString answers;
    if (const TRead r = ReadUtf8(inputFile, answers); r != TRead::Ok) {
      if (r == TRead::Stopped) return 1;
      std::fprintf(stderr, "basic-run: cannot open %s\n", qPrintable(inputFile));
      return 2;
    }
    for (const QString& line : answers.split(QLatin1Char('\n'))) {
      const QString a = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
      if (a == QLatin1String("<CANCEL>")) ui.InputAnswers.push_back(std::nullopt);
      else ui.InputAnswers.push_back(a);
    }
  }
  SetBasicUI(&ui);

  GarbageCollector = new TGarbageCollector;
  TLineList console;
  bool failed = false;
  QElapsedTimer clock;
  double elapsedMs = 0;
  const auto report = [&] {
    WriteLines(console);
    // Not printf's %f: a GUI program's application object sets the C locale.
    if (reportTime) std::fprintf(stderr, "time-ms: %s\n", qPrintable(QString::number(elapsedMs, 'f', 3)));
  };
  {
    TBasicEngine engine;
    engine.SetScriptTimeOut(0);
    Register(engine.Functions(), &engine, &console, testFamily);
    clock.start();
    if (engine.Compile(source) != 0) {
      console.Add(QStringLiteral("*** SYNTAX ERROR ***"));
      console.Add(QStringLiteral("Position %1, line %2: %3")
                      .arg(engine.ErrorPos())
                      .arg(engine.ErrorLine())
                      .arg(engine.ErrorMessage()));
      failed = true;
    } else {
      for (const TStringTokenList* code :
           {dumpInt ? &engine.INTCode() : nullptr, dumpAsm ? &engine.ASMCode() : nullptr}) {
        int n = 0;
        if (code)
          for (const TStringToken& line : *code)
            std::fprintf(stderr, "%5d  %s\n", n++, qPrintable(line.Str));
      }
      try {
        if (StopSignalReceived() == 0) engine.ExecuteProgram(&console);
      } catch (const std::exception& e) {
        console.Add(QString());
        console.Add(QStringLiteral("*** RUNTIME ERROR ***"));
        console.Add(QStringLiteral("Instruction: %1").arg(engine.Machine().IP()));
        console.Add(QStringLiteral("Line: %1").arg(engine.Machine().SourceLine()));
        console.Add(QStringLiteral("Message: %1").arg(ExceptionMessage(e)));
        failed = true;
      }
      if (!engine.Machine().ErrorMessage().isEmpty()) failed = true;
      elapsedMs = double(clock.nsecsElapsed()) / 1e6;
      DrainEvents(ui, waitSeconds);
    }
    FreeAllTimers();
    ExtensionFreeAllForms();
    if (StopSignalReceived() != 0) {
      // The signal ends the process from here, the engine and the program's
      // data left to the system: freeing millions of values takes seconds.
      FreeWorkAtExit();
      report();
      TStopSignals::Reraise();
    }
    delete GarbageCollector;
    GarbageCollector = nullptr;
  }
  SetBasicUI(nullptr);
  report();
  return failed ? 1 : 0;
}

}  // namespace
