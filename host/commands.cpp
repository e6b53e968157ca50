/*
 * Turns a typed line into a call of the matching command and owns the life cycle of the BASIC
 * engine. EnterCommandLine records and echoes the line, and ProcessDirectCommand splits it and
 * picks the handler. RUN and NEW replace the whole program world (timers, forms, engine, garbage
 * collector) through RebuildEngine, which does not check for running code itself, so its callers
 * must ask EngineBusy first. While a program runs, its output comes back through EngineOutputHook,
 * which keeps the window alive, and StopRun can ask it to end.
 */
#include "host/commands.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopedValueRollback>

#include "core/engine.h"
#include "core/errors.h"
#include "core/exitwork.h"
#include "core/extension.h"
#include "core/interrupt.h"
#include "core/names.h"
#include "core/registry.h"
#include "host/console.h"
#include "host/dialogs.h"
#include "host/download.h"
#include "host/editorpane.h"
#include "host/mainwindow.h"
#include "host/textformat.h"
#include "host/translations.h"
#include "lib/registration.h"
#include "lib/runtime/timerlib.h"

void TCommandHistory::Add(const QString& text) {
  if (FEntries.isEmpty() || FEntries.last() != text) FEntries.append(text);
  while (FEntries.size() > kMaxEntries) FEntries.removeFirst();
  // The index goes one past the newest entry even when a repeat was not stored, so the next step
  // back shows the newest line.
  FIndex = int(FEntries.size());
}

// With three entries and the index at 3, -1 gives entry 2; from there +1 returns to 3 and an empty
// line. Steps back stop at entry 0.
std::optional<QString> TCommandHistory::Navigate(int delta) {
  if (FEntries.isEmpty()) return std::nullopt;
  int i = FIndex + delta;
  if (i < 0) i = 0;
  if (i >= FEntries.size()) {
    FIndex = int(FEntries.size());
    return QString();
  }
  FIndex = i;
  return FEntries.at(i);
}

// "load  My File.bas" gives LOAD and "My File.bas": the first space is at 4, and the second trim
// removes the extra one. Only a space splits, so a tab stays in the word.
TDirectCommand SplitDirectCommand(const QString& line) {
  const QString upper = UpperName(line).trimmed();
  const qsizetype sp = upper.indexOf(QLatin1Char(' '));
  if (sp < 0) return {upper, QString()};
  // The argument keeps its letter case: take it from the trimmed line, whose
  // positions match the upper-cased one.
  const QString trimmed = line.trimmed();
  return {upper.left(sp), trimmed.mid(sp + 1).trimmed()};
}

namespace {
}  // namespace

void TfrmMain::EnterCommandLine() {
  const QString text = FedtCommand->text();
  if (text.trimmed().isEmpty()) return;
  FedtCommand->clear();  // emptied before the command runs
  // History keeps the line as typed, outer spaces included, while the command gets it trimmed.
  FHistory.Add(text);
  PrintLine(QStringLiteral("> ") + text);
  ProcessDirectCommand(text.trimmed());
}

void TfrmMain::ProcessDirectCommand(const QString& line) {
  const TDirectCommand cmd = SplitDirectCommand(line);
  const QString& w = cmd.Word;
  auto is = [&w](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (w == QLatin1String(n)) return true;
    return false;
  };
  if (is({"NEW"})) {
    CmdNew();
  } else if (is({"LIST"})) {
    CmdList();
  } else if (is({"RUN"})) {
    CmdRun();
  } else if (is({"LOAD", "OLD"})) {
    // Captured by value, so the callback does not depend on the local cmd, whenever it is called.
    const QString argument = cmd.Argument;
    ConfirmDiscardChanges([this, argument] { CmdLoad(argument); });
  } else if (is({"SAVE"})) {
    CmdSave(cmd.Argument);
  } else if (is({"FILES", "DIR", "CATALOG"})) {
    CmdFiles();
  } else if (is({"CLS"})) {
    CmdCls();
  } else if (is({"HELP", "?"})) {
    CmdHelp();
  } else if (is({"BYE", "EXIT", "QUIT", "SYSTEM"})) {
    CmdBye();
  } else if (is({"MODE"})) {
    CmdMode(cmd.Argument);
  } else if (is({"THEME"})) {
    CmdTheme(cmd.Argument);
  } else if (is({"EDITOR"})) {
    SetInterfaceMode(imEditor);
  } else if (is({"COMMAND"})) {
    SetInterfaceMode(imCommand);
  } else if (is({"WHO"})) {
    CmdWho();
  } else {
    PrintError(FormatText(Tr("ErrorUnknownCommand"), {w}));
  }
}

void TfrmMain::CmdList() {
  // The listing comes from FProgram, so in editor mode the editor's text has to be taken over
  // first.
  if (FInterfaceMode == imEditor) EditorToProgram();
  if (FProgram.isEmpty())
    PrintLine(Tr("NoProgramInMemory"));
  else
    FConsole->AddCodeLines(FProgram);
  PrintReady();
}

void TfrmMain::CmdCls() { FConsole->ClearLines(); }

void TfrmMain::CmdHelp() {
  // nullptr stands for a blank line.
  static const char* const lines[] = {
      nullptr,       "HelpTitle",   "HelpSeparator",    "HelpNew",             "HelpList",
      "HelpRun",     "HelpLoad",    "HelpSave",         "HelpFiles",           "HelpCls",
      "HelpEditor",  "HelpCommand", "HelpTheme",        "HelpBye",             nullptr,
      "HelpFunctionKeys",           "HelpFunctionKeysSep", "HelpFKeys1",       "HelpFKeys2",
      nullptr,       "HelpCtrlF",   "HelpCtrlH",        "HelpStopKey",         nullptr,
      "HelpThemes1", "HelpThemes2", nullptr};
  for (const char* key : lines) PrintLine(key ? Tr(key) : QString());
  PrintReady();
}

void TfrmMain::CmdBye() {
  ConfirmDiscardChanges([this] {
    PrintLine(Tr("GoodbyeMsg"));
    Terminate();
  });
}

// Anything but the four known names toggles the mode, a missing argument included.
void TfrmMain::CmdMode(const QString& argument) {
  const QString a = UpperName(argument).trimmed();
  if (a == QLatin1String("EDITOR") || a == QLatin1String("E"))
    SetInterfaceMode(imEditor);
  else if (a == QLatin1String("COMMAND") || a == QLatin1String("C"))
    SetInterfaceMode(imCommand);
  else
    ToggleMode();
}

void TfrmMain::CmdTheme(const QString& argument) {
  TColorTheme theme;
  // A missing or unknown name is no error: it moves on to the theme after the current one. This
  // also gives the variable its value when the lookup fails.
  if (!ThemeByName(UpperName(argument).trimmed(), theme)) theme = NextThemeOf(FCurrentTheme);
  ApplyTheme(theme);
  PrintLine(FormatText(Tr("ThemeChanged"), {ThemeColors(theme).Name}));
  PrintReady();
}

void TfrmMain::CmdWho() {
  PrintLine(QString());
  PrintLine(QStringLiteral("Tovik BASIC: a retro console for writing and running BASIC."));
  PrintLine(QStringLiteral("Its own compiler, virtual machine and built-in libraries."));
  PrintLine(QStringLiteral("Made by the Tovik developers."));
  PrintLine(QString());
  PrintReady();
}

bool TfrmMain::EngineBusy() const {
  // Machines count as well: an INPUT answer calls its function on the
  // machine directly.
  return FRunDepth > 0 || (FBasic && FBasic->ActiveCalls() > 0) || CallbackRunning ||
         RunningMachines() > 0;
}

void TfrmMain::StopRun() {
  if (!EngineBusy()) return;
  RequestStop();
  // The timers stay stopped, as after a BREAKPOINT answered No: a tick
  // function that loops would otherwise start again at once.
  const TTimerHooks& hooks = TimerHooks();
  // Both hooks are tested before either is called, so a pause is never begun without the means to
  // release it.
  if (hooks.PauseAll && hooks.ReleasePause) {
    hooks.PauseAll();
    hooks.ReleasePause();
  }
  // Animations likewise: a frame function that loops would run again at the
  // next frame.
  ExtensionHaltAnimations();
}

void TfrmMain::RefuseBusy() { PrintLine(Tr("ProgramBusy")); }

bool TfrmMain::InitBASICEngine() {
  if (EngineBusy()) {
    RefuseBusy();
    return false;
  }
  RebuildEngine();
  return true;
}

// The order matters: timers and forms, which can call event functions, go before the engine, and
// the collector goes last, so that objects still registered outlive the engine that may refer to
// them.
void TfrmMain::FreeProgramWorld() {
  FreeAllTimers();
  ExtensionFreeAllForms();
  if (FBasic) {
    auto old = std::move(FBasic);  // the field is cleared before the engine goes
    old.reset();
  }
  if (GarbageCollector) {
    TGarbageCollector* old = GarbageCollector;
    // Cleared before the delete, so code run by the objects' destructors does not find a collector
    // that is half gone.
    GarbageCollector = nullptr;
    delete old;  // frees every object still registered
  }
}

void TfrmMain::EndProgramWorld() {
  FDownload.reset();  // its partial file goes
  FreeAllTimers();
  ExtensionFreeAllForms();
  FreeWorkAtExit();
}

// The new collector exists before the engine and its libraries are set up. The hooks below capture
// this window, so the engine must not outlive it.
void TfrmMain::RebuildEngine() {
  FreeProgramWorld();
  GarbageCollector = new TGarbageCollector;
  FBasic = std::make_unique<TBasicEngine>();
  FBasic->SetScriptTimeOut(0);
  RegisterAllLibraries(FBasic->Functions(), FBasic.get(), &FConsole->Lines());
  FBasic->OnPrintOutput = [this](TBasicEngine*, const QString&, bool) { EngineOutputHook(); };
  // An event function after the program, stopped: the prompt comes back.
  FBasic->OnCallStopped = [this](TBasicEngine*) {
    PrintLine(Tr("ProgramStopped"));
    PrintReady();
  };
  // An event function's runtime error report has no line end of its own.
  FBasic->OnCallFailed = [this](TBasicEngine*) { FConsole->Lines().CloseLast(); };
}

void TfrmMain::EngineOutputHook() {
  FConsole->GoToTextEnd();
  // Pending messages are processed at most once per frame, so long outputs
  // do not repaint the window for every line.
  if (!FSincePump.isValid() || FSincePump.elapsed() >= 15) {
    FBasicUI->ProcessMessages();
    // Restarted after the messages are processed, so a slow pass of 40 ms is still followed by 15
    // ms of plain output before the next.
    FSincePump.start();
  }
}

void TfrmMain::CmdNew() {
  if (EngineBusy()) {
    RefuseBusy();
    return;
  }
  ConfirmDiscardChanges([this] {
    // Asked again because a run or an event function may have begun between the first check and
    // the answer.
    if (EngineBusy()) {
      RefuseBusy();
      return;
    }
    FProgram.clear();
    FEditorPane->SetText(QString());
    FFilename.clear();
    FModified = false;
    ++FAnonymousCounter;
    FEditorPane->UpdateLineNumbers();
    RebuildEngine();
    PrintLine(Tr("ProgramCleared"));
    UpdateStatusBar();
    PrintReady();
  });
}

void TfrmMain::CmdRun() {
  if (EngineBusy()) {
    RefuseBusy();
    return;
  }
  if (FInterfaceMode == imEditor) SetInterfaceMode(imCommand);  // takes the editor's text
  if (FProgram.isEmpty()) {
    PrintLine(Tr("NoProgramInMemory"));
    PrintReady();
    return;
  }
  // The run keeps its own copy, so a change to FProgram while messages are processed does not
  // touch the text being compiled.
  const QStringList source = FProgram;
  RebuildEngine();
  // From here EngineBusy is true, so NEW, a second RUN and InitBASICEngine refuse to replace the
  // engine, and the raw pointer below stays valid. The old depth comes back on every way out, an
  // exception included.
  QScopedValueRollback<int> running(FRunDepth, FRunDepth + 1);
  TBasicEngine* engine = FBasic.get();
  if (engine->Compile(source) != 0) {
    PrintLine(QString());
    PrintLine(Tr("SyntaxErrorHeader"));
    PrintLine(FormatText(Tr("SyntaxErrorDetail"),
                         {engine->ErrorPos(), engine->ErrorLine(), engine->ErrorMessage()}));
  } else {
    PrintLine(QString());
    // Tells an exception reported here from an error the machine only recorded: either one
    // suppresses the completion message, and a stop is announced in any case.
    bool escaped = false;
    try {
      engine->ExecuteProgram(&FConsole->Lines());
    } catch (const std::exception& e) {
      escaped = true;
      PrintLine(QString());
      PrintLine(Tr("RuntimeErrorHeader"));
      PrintLine(FormatText(Tr("RuntimeErrorIP"), {engine->CurrentInstruction()}));
      PrintLine(FormatText(Tr("RuntimeErrorLine"), {engine->CurrentSourceLine()}));
      PrintLine(FormatText(Tr("RuntimeErrorMsg"), {ExceptionMessage(e)}));
    }
    if (engine->Stopped())
      PrintLine(Tr("ProgramStopped"));
    else if (!escaped && engine->MachineErrorMessage().isEmpty())
      PrintLine(Tr("ProgramCompleted"));
  }
  PrintReady();
}
