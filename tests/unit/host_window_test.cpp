// The main window offscreen: start-up, themes and modes, direct commands,
// RUN and NEW, the busy engine, closing, and the editor aids in place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWindow>
#include <QCloseEvent>
#include <csignal>
#include <unistd.h>
#include <QCursor>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "core/engine.h"
#include "core/errors.h"
#include "core/interrupt.h"
#include "core/registry.h"
#include "core/stopsignals.h"
#include "core/ui.h"
#include "host/busyinput.h"
#include "host/editorpane.h"
#include "host/filepicker.h"
#include "host/translations.h"
#include "host_window_support.h"
#include "lib/gui/effects/animations/animation.h"
#include "lib/gui/frame/family.h"
#include "lib/gui/frame/guiobject.h"
#include "lib/gui/frame/kinds.h"
#include "lib/registration.h"
#include "lib/runtime/timerlib.h"

namespace {
QString Label(TfrmMain* w, const char* name) {
  auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
  return l ? l->text() : QStringLiteral("<missing>");
}

// Waits for queued work (the deferred line numbers, the close-when-idle
// check) without depending on how long it takes.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

void TypeInEditor(QWidget* editor, const QString& text) {
  for (QChar c : text) {
    const bool enter = c == QLatin1Char('\n');
    QKeyEvent e(QEvent::KeyPress, enter ? Qt::Key_Return : Qt::Key_unknown, Qt::NoModifier,
                enter ? QStringLiteral("\r") : QString(c));
    QCoreApplication::sendEvent(editor, &e);
  }
}

// Presses a key where the keyboard focus is, as a user would.
void PressAtFocus(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr);
  const bool enter = key == Qt::Key_Return;
  QKeyEvent e(QEvent::KeyPress, key, mods, enter ? QStringLiteral("\r") : QString());
  QCoreApplication::sendEvent(target, &e);
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

const QStringList kReady = {"Ready.", ""};

// Acts on another thread `ms` after BASIC has started running; join()
// before what it acts on goes. Waiting for the run (not a fixed time) keeps
// a loaded machine, slow to compile, from acting before the run.
std::thread AfterRunStarts(int ms, std::function<void()> act) {
  return std::thread([ms, act] {
    for (int waited = 0; RunningMachines() == 0 && waited < 30000; waited += 5)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    act();
  });
}

// Posts events as a user would type them while the UI thread is busy.
std::thread PostLater(int ms, std::vector<std::pair<QObject*, QEvent*>> events) {
  return AfterRunStarts(ms, [events] {
    for (auto [target, event] : events) QCoreApplication::postEvent(target, event);
  });
}

QEvent* KeyPress(int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
  return new QKeyEvent(QEvent::KeyPress, key, mods, text);
}

// Counts the events of some types a widget receives.
struct TEventCounter : QObject {
  explicit TEventCounter(QWidget* w) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    ++Count[e->type()];
    return false;
  }
  std::map<QEvent::Type, int> Count;
};
}  // namespace

TEST(HostWindow, StartUpLinesAndStatus) {
  THostFixture h;
  EXPECT_EQ(h.Lines(), QStringList({"Tovik BASIC v1.8 (BETA)",
                                    "Type HELP (or press F1) for the list of commands.",
                                    "F7 switches between COMMAND and EDITOR mode; F5 runs the program.",
                                    "", "Ready.", ""}));
  TfrmMain* w = h.Window.get();
  EXPECT_EQ(w->InterfaceMode(), imCommand);
  EXPECT_EQ(w->CurrentTheme(), ctGreen);
  EXPECT_EQ(w->Basic(), nullptr);  // no engine before the first RUN or NEW
  EXPECT_EQ(w->windowTitle(), "Tovik BASIC");
  EXPECT_EQ(Label(w, "lblTitle"), "TVK v1.8 (BETA)");
  EXPECT_EQ(Label(w, "lblStatusFile"), "(no file)");
  EXPECT_EQ(Label(w, "lblStatusLines"), "0 lines");
  EXPECT_EQ(Label(w, "lblStatusTheme"), "GREEN");
  EXPECT_EQ(Label(w, "lblStatusMode"), "COMMAND");
  EXPECT_EQ(w->findChild<QToolButton*>("btnMode")->text(), "EDITOR");
  EXPECT_EQ(w->Console()->Colors(), TSyntaxColors());
  // Find stands between SAVE and RUN, Copy after HELP.
  w->show();
  QCoreApplication::processEvents();
  // The designed client area, the tool buttons in one row.
  EXPECT_EQ(w->size(), QSize(900, 600));
  EXPECT_EQ(w->findChild<QFrame*>("RectToolbarBackground")->height(), 44);
  auto* find = w->findChild<QToolButton*>("btnFindToolbar");
  auto* run = w->findChild<QToolButton*>("btnRun");
  auto* save = w->findChild<QToolButton*>("btnSave");
  auto* copy = w->findChild<QToolButton*>("btnCopyToolbar");
  auto* help = w->findChild<QToolButton*>("btnHelp");
  ASSERT_TRUE(find && run && save && copy && help);
  EXPECT_EQ(find->text(), "FIND");
  EXPECT_LT(save->x(), find->x());
  EXPECT_LT(find->x(), run->x());
  EXPECT_LT(help->x(), copy->x());
  w->hide();
}

TEST(HostWindow, WithoutTableKeysAreShown) {
  THostFixture h(false);
  EXPECT_EQ(h.Lines(), QStringList({"Tovik BASIC v1.8 (BETA)", "WelcomeDesktopTip",
                                    "WelcomeModeTip", "", "ReadyMsg", ""}));
  EXPECT_EQ(Label(h.Window.get(), "lblStatusFile"), "StatusNoFile");
  EXPECT_EQ(Label(h.Window.get(), "lblStatusLines"), "StatusLines");
}

TEST(HostWindow, ThemesAndModes) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->Console()->ClearLines();
  for (int i = 0; i < 5; ++i) w->HandleKey(Qt::Key_F8, Qt::NoModifier);
  EXPECT_EQ(h.Lines(), QStringList({"Theme changed to AMBER.", "Theme changed to WHITE.",
                                    "Theme changed to BLUE.", "Theme changed to PINK.",
                                    "Theme changed to GREEN."}));
  EXPECT_EQ(w->CurrentTheme(), ctGreen);

  // Function keys reach the window from the command line.
  h.Key(w->CommandLine(), Qt::Key_F8);
  EXPECT_EQ(w->CurrentTheme(), ctAmber);
  h.Key(w->CommandLine(), Qt::Key_F8, Qt::NoModifier);
  h.Key(w->CommandLine(), Qt::Key_F8);
  h.Key(w->CommandLine(), Qt::Key_F8);
  h.Key(w->CommandLine(), Qt::Key_F8);
  EXPECT_EQ(w->CurrentTheme(), ctGreen);
  EXPECT_EQ(h.Type("theme blue"), QStringList({"> theme blue", "Theme changed to BLUE."}) + kReady);
  EXPECT_EQ(Label(w, "lblStatusTheme"), "BLUE");
  EXPECT_EQ(w->Console()->Colors(), ConsoleColors(ctBlue));
  EXPECT_EQ(w->Console()->Colors().Background, 0xFF000A14u);
  EXPECT_EQ(h.Type("THEME nonsense").at(1), "Theme changed to PINK.");
  EXPECT_EQ(h.Type("theme").at(1), "Theme changed to GREEN.");

  // MODE toggles, MODE e selects EDITOR; F8 prints nothing in EDITOR mode.
  EXPECT_EQ(h.Type("mode e"), QStringList({"> mode e"}));
  EXPECT_EQ(w->InterfaceMode(), imEditor);
  EXPECT_EQ(Label(w, "lblStatusMode"), "EDITOR");
  EXPECT_EQ(w->findChild<QToolButton*>("btnMode")->text(), "CMD");
  const int count = int(h.Lines().size());
  w->HandleKey(Qt::Key_F8, Qt::NoModifier);
  EXPECT_EQ(h.Lines().size(), count);
  EXPECT_EQ(w->CurrentTheme(), ctAmber);
  w->HandleKey(Qt::Key_F7, Qt::NoModifier);
  EXPECT_EQ(w->InterfaceMode(), imCommand);
  h.Type("MODE");
  EXPECT_EQ(w->InterfaceMode(), imEditor);
  w->CmdMode("c");
  EXPECT_EQ(w->InterfaceMode(), imCommand);
  EXPECT_TRUE(h.Type("EDITOR").size() == 1 && w->InterfaceMode() == imEditor);
  w->ProcessDirectCommand("COMMAND");
  EXPECT_EQ(w->InterfaceMode(), imCommand);
}

TEST(HostWindow, DirectCommandsAndHistory) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  EXPECT_EQ(h.Type("foo bar"), QStringList({"> foo bar", "? Unknown command: FOO"}) + kReady);
  EXPECT_EQ(h.Type("list"), QStringList({"> list", "No program in memory."}) + kReady);
  EXPECT_TRUE(h.Type("   ").isEmpty());
  EXPECT_EQ(w->CommandLine()->text(), "   ");  // a blank line is left alone
  const QStringList help = h.Type("?");
  EXPECT_EQ(help.at(2), "COMMANDS");
  EXPECT_EQ(help.mid(help.size() - 3), QStringList({""}) + kReady);
  EXPECT_EQ(h.Type("who").size(), 1 + 5 + 2);
  // Upper-casing ignores the locale: a dotless-i trick cannot make "lıst" LIST.
  EXPECT_EQ(h.Type(QString::fromUtf8("lıst")).at(1),
            QString::fromUtf8("? Unknown command: LıST"));
  h.Type("CLS");
  EXPECT_TRUE(h.Lines().isEmpty());
  EXPECT_TRUE(w->CommandLine()->text().isEmpty());

  // History: duplicates in a row once; Up stops at the oldest, Down past the
  // newest empties the line.
  THostFixture g;
  for (const char* c : {"cls", "cls", "list", "who"}) g.Type(c);
  EXPECT_EQ(g.Window->History().Entries(), QStringList({"cls", "list", "who"}));
  QLineEdit* edit = g.Window->CommandLine();
  for (int i = 0; i < 5; ++i) g.Key(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), "cls");
  g.Key(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), "list");
  g.Key(edit, Qt::Key_Down);
  g.Key(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), "");
  edit->setText("typed");
  g.Key(edit, Qt::Key_Escape);
  EXPECT_EQ(edit->text(), "");

  TCommandHistory history;
  EXPECT_FALSE(history.Navigate(-1).has_value());
  for (int i = 0; i < 101; ++i) history.Add(QString::number(i));
  EXPECT_EQ(history.Entries().size(), 100);
  EXPECT_EQ(history.Entries().first(), "1");
  EXPECT_EQ(history.Index(), 100);
}

TEST(HostWindow, RunAndNew) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  EXPECT_EQ(h.Type("run"), QStringList({"> run", "No program in memory."}) + kReady);
  EXPECT_EQ(w->Basic(), nullptr);

  // RUN in EDITOR mode takes the editor's text and returns to COMMAND mode.
  w->SetInterfaceMode(imEditor);
  w->EditorPane()->SetText("print 1\n\n  for i = 1 to 2\nnext\n");
  w->HandleKey(Qt::Key_F5, Qt::NoModifier);
  EXPECT_EQ(w->InterfaceMode(), imCommand);
  EXPECT_EQ(w->Program(), QStringList({"PRINT 1", "FOR i = 1 TO 2", "NEXT"}));
  ASSERT_NE(w->Basic(), nullptr);
  EXPECT_EQ(w->Basic()->ScriptTimeOut(), 0);
  const QStringList out = h.Type("RUN");
  // Either the program ran, or its compile error was reported; the ready
  // lines end it either way.
  EXPECT_EQ(out.mid(out.size() - 2), kReady);
  if (w->Basic()->ErrorMessage().isEmpty())
    EXPECT_TRUE(out.contains("Program completed."));
  else
    EXPECT_EQ(out.mid(1, 3), QStringList({"", "*** SYNTAX ERROR ***",
                                          QString("Position %1, line %2: %3")
                                              .arg(w->Basic()->ErrorPos())
                                              .arg(w->Basic()->ErrorLine())
                                              .arg(w->Basic()->ErrorMessage())}));

  // A fresh engine on every RUN and NEW, with the same built-ins.
  TBasicEngine* first = w->Basic();
  TGarbageCollector* registry = GarbageCollector;
  const int builtins = first->Functions().Count();
  h.Type("new");  // no changes: no question
  EXPECT_NE(w->Basic(), first);
  EXPECT_NE(GarbageCollector, registry);
  EXPECT_EQ(w->Basic()->Functions().Count(), builtins);
  TFunctionTable table;
  RegisterAllLibraries(table, nullptr, nullptr);  // no duplicate key anywhere
  EXPECT_EQ(table.Count(), builtins);
  EXPECT_TRUE(w->Program().isEmpty());
  EXPECT_EQ(w->AnonymousCounter(), 1);

  // NEW with unsaved changes: Cancel keeps everything, No clears.
  w->Program() = QStringList{"PRINT 2"};
  w->SetModified(true);
  TBasicEngine* engine = w->Basic();
  h.Dialogs.Answers = {TDialogAnswer::Cancel};
  EXPECT_EQ(h.Type("NEW").size(), 1);
  EXPECT_EQ(w->Program(), QStringList{"PRINT 2"});
  EXPECT_EQ(w->Basic(), engine);
  h.Dialogs.Answers = {TDialogAnswer::No};
  EXPECT_EQ(h.Type("NEW"), QStringList({"> NEW", "Program cleared."}) + kReady);
  EXPECT_FALSE(w->Modified());
  EXPECT_TRUE(w->Program().isEmpty());
  EXPECT_EQ(h.Dialogs.Asked.size(), 2);
}

TEST(HostWindow, RebuildFreesTimersWindowsAndRegistry) {
  static const THandleKind kTimerKind{"timer"};
  static TGuiFamily windows("testform", kWindowKind);
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->InitBASICEngine();
  const THandle t1 = THandleTable::Add(new TBasTimer, kTimerKind);
  auto* t2 = new TBasTimer;
  const THandle t2id = THandleTable::Add(t2, kTimerKind);
  TimerList() = {static_cast<TBasTimer*>(THandleTable::ResolveAny(t1)), t2};
  auto* form = new TGuiWindow(windows);
  const THandle f = THandleTable::Add(form, kWindowKind);
  form->Widget()->show();
  struct TPlain : THandleObject {};
  auto* held = new TPlain;
  const THandle obj = THandleTable::Add(held, kTimerKind);
  GarbageCollector->Add(held);

  EXPECT_EQ(h.Type("NEW"), QStringList({"> NEW", "Program cleared."}) + kReady);
  EXPECT_TRUE(TimerList().isEmpty());
  EXPECT_TRUE(WindowList().isEmpty());
  EXPECT_FALSE(THandleTable::IsLive(t1) || THandleTable::IsLive(t2id) || THandleTable::IsLive(f));
  EXPECT_FALSE(THandleTable::IsLive(obj));  // freed with the old registry
  EXPECT_EQ(GarbageCollector->Count(), 0);
}

TEST(HostWindow, BusyEngineRefusesAndClosesAfterUnwinding) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->InitBASICEngine();
  TBasicEngine* engine = w->Basic();
  int terminated = 0;
  QObject::connect(w, &TfrmMain::TerminateRequested, [&] { ++terminated; });
  CallbackRunning = true;  // an event function is executing
  w->Program() = QStringList{"PRINT 1"};
  EXPECT_EQ(h.Type("run"), QStringList({"> run",
                                        "A program is running: RUN and NEW have to wait until it ends."}));
  EXPECT_EQ(h.Type("new").size(), 2);
  EXPECT_FALSE(w->InitBASICEngine());
  EXPECT_EQ(w->Basic(), engine);
  EXPECT_EQ(h.Type("bye"), QStringList({"> bye", "Goodbye!"}));
  EXPECT_TRUE(w->Closing());
  QCoreApplication::processEvents();
  EXPECT_EQ(terminated, 0);  // still running
  EXPECT_EQ(w->Basic(), engine);
  CallbackRunning = false;
  EXPECT_TRUE(WaitFor([&] { return terminated == 1; }));
}

TEST(HostWindow, FailuresInHandlersAreReportedNotThrown) {
  QStringList reports;
  const TErrorReporter report = [&](const QString& m) { reports << m; };
  RunGuarded(report, [] { throw EBasicError("bad thing"); });
  RunGuarded(report, [] { throw 42; });
  RunGuarded(report, [] {});
  EXPECT_EQ(reports, QStringList({"bad thing", "Unknown error"}));

  // A dialog continuation that fails is reported on the console.
  THostFixture h;
  h.Window->SetModified(true);
  h.Dialogs.Answers = {TDialogAnswer::No};
  h.Window->ConfirmDiscardChanges([] { throw EBasicError("continuation failed"); });
  EXPECT_EQ(h.Lines().mid(h.Lines().size() - 3), QStringList({"? continuation failed"}) + kReady);
}

TEST(HostWindow, CloseAsksAboutUnsavedChanges) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  int terminated = 0;
  QObject::connect(w, &TfrmMain::TerminateRequested, [&] { ++terminated; });
  w->Program() = QStringList{"PRINT 1"};
  w->SetModified(true);
  h.Dialogs.Answers = {TDialogAnswer::Cancel};
  EXPECT_FALSE(w->close());
  EXPECT_FALSE(w->Closing());
  EXPECT_EQ(terminated, 0);
  h.Dialogs.Answers = {TDialogAnswer::No};
  w->close();
  EXPECT_EQ(terminated, 1);
  EXPECT_TRUE(w->Closing());
}

TEST(HostWindow, EditorAidsInPlace) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->SetInterfaceMode(imEditor);
  TEditorPane* pane = w->EditorPane();
  TypeInEditor(pane->Editor(), "print \"for\" : rem x\nnext");
  EXPECT_EQ(pane->Text(), "PRINT \"for\" : REM x\nnext");
  EXPECT_TRUE(w->Modified());
  EXPECT_EQ(Label(w, "lblStatusLines"), "2 lines");
  EXPECT_TRUE(WaitFor([&] { return pane->Gutter()->LineCount() == 2; }));

  pane->SetText("aaaa");
  w->HandleKey(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(pane->SearchBarVisible());
  pane->SearchEdit()->setText("AA");
  EXPECT_EQ(pane->MatchLabel()->text(), "3 matches");
  w->HandleKey(Qt::Key_F3, Qt::NoModifier);
  EXPECT_EQ(pane->SearchLastPos(), 1);
  EXPECT_EQ(pane->Editor()->textCursor().selectedText(), "aa");
  pane->FindNext();
  pane->FindNext();
  pane->FindNext();  // wraps
  EXPECT_EQ(pane->SearchLastPos(), 1);
  pane->FindPrevious();
  EXPECT_EQ(pane->SearchLastPos(), 3);
  pane->ReplaceEdit()->setText("b");
  w->SetModified(false);
  pane->ReplaceCurrent();  // "aa" at 3 selected: replaced, then the next match
  EXPECT_EQ(pane->Text(), "aab");
  EXPECT_TRUE(w->Modified());
  pane->ReplaceAll();
  EXPECT_EQ(pane->Text(), "bb");
  EXPECT_EQ(pane->MatchLabel()->text(), "1 replaced");
  pane->SearchEdit()->setText("zz");
  pane->FindNext();
  EXPECT_EQ(pane->MatchLabel()->text(), "No match");
  EXPECT_EQ(pane->SearchLastPos(), 0);
  w->HandleKey(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_FALSE(pane->SearchBarVisible());
  EXPECT_TRUE(pane->MatchLabel()->text().isEmpty());

  // SAVE in EDITOR mode takes the editor's text first; LIST shows code lines.
  pane->SetText("for i=1 to 2\nprint i\nnext");
  w->SetInterfaceMode(imCommand);
  const QStringList listed = h.Type("LIST");
  EXPECT_EQ(listed.mid(1, 3), QStringList({"FOR i=1 TO 2", "  PRINT i", "NEXT"}));
  EXPECT_TRUE(w->Console()->IsCodeLine(int(h.Lines().size()) - 3));
}

TEST(HostWindow, CopyOutputAndNarrowToolbar) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->CmdCls();
  QGuiApplication::clipboard()->setText("before");
  w->CopyOutputToClipboard();
  EXPECT_EQ(h.Lines(), QStringList{"The console is empty."});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  w->CopyOutputToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "The console is empty.\r\n");

  auto* toolbar = w->findChild<QFrame*>("RectToolbarBackground");
  w->resize(900, 600);
  QCoreApplication::processEvents();
  w->show();
  EXPECT_TRUE(WaitFor([&] { return toolbar->height() == 44; }));
  w->resize(200, 600);  // as narrow as the status bar allows
  EXPECT_TRUE(WaitFor([&] { return toolbar->height() >= 88; }));
  w->hide();
}

TEST(HostWindow, EveryTextTheHostShowsIsInTheTable) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  h.Dialogs.Answers = {TDialogAnswer::Yes};
  h.Dialogs.Texts = {std::nullopt, std::nullopt};
  for (const char* c : {"HELP", "FILES", "LOAD", "LOAD nothing", "SAVE", "THEME", "LIST", "XYZZY",
                        "RUN", "NEW", "MODE", "MODE"})
    h.Type(c);
  w->Program() = QStringList{"PRINT 1"};
  w->SetInterfaceMode(imEditor);
  w->EditorPane()->ShowSearchBar();
  w->EditorPane()->SearchEdit()->setText("PRINT");
  w->EditorPane()->SearchEdit()->setText("P");
  w->EditorPane()->SearchEdit()->setText("Q");
  w->EditorPane()->ReplaceAll();
  w->EditorPane()->SearchEdit()->setText("PRINT");
  w->EditorPane()->ReplaceAll();
  w->EditorPane()->SetText("A\nB\nA");
  w->EditorPane()->SearchEdit()->setText("A");
  w->EditorPane()->ReplaceAll();
  w->SetInterfaceMode(imCommand);
  w->SetModified(true);
  h.Type("SAVE");  // no file name yet
  h.Type("NEW");   // Yes, then Cancel in the name dialog
  w->ShowSaveDialog();
  h.Type("SAVE prog");
  h.Type("LOAD prog");
  w->ShowFileListDialog();
  w->FilePicker()->SelectRow(0);
  w->CopyOutputToClipboard();
  w->CmdCls();
  w->CopyOutputToClipboard();
  CallbackRunning = true;
  h.Type("RUN");
  CallbackRunning = false;
  EXPECT_TRUE(TranslationManager()->MissedKeys().isEmpty())
      << QStringList(TranslationManager()->MissedKeys().values()).join(", ").toStdString();
  // The texts of paths a test cannot reach so easily.
  for (const char* key : {"TranslationsLoaded", "GoodbyeMsg", "RuntimeErrorHeader", "RuntimeErrorIP",
                          "RuntimeErrorLine", "RuntimeErrorMsg", "ProgramCompleted", "ProgramStopped",
                          "ErrorAccessDirectory", "ErrorAccessFileDir", "NoBasFilesFound",
                          "ErrorReadFile", "ErrorSaveFailed", "ClipboardNotAvailable"})
    EXPECT_TRUE(TranslationManager()->HasText(key)) << key;
}

TEST(HostWindow, RunTranscripts) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->Program() = QStringList{"FOR i = 1 TO 2", "  PRINTLN \"line \"; i", "NEXT", "PRINT \"end\""};
  // The blank line before the run is where the program's first output goes.
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "line 1", "line 2", "end",
                                        "Program completed."}) + kReady);
  // A runtime error: the machine's report, no completion line.
  w->Program() = QStringList{"PRINTLN \"a\"", "x = 1 / 0"};
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "a", "*** RUNTIME ERROR ***",
                                        "ASM[16] BP[0] Source[2] - \"Division by zero\""}) +
                               kReady);
  // A syntax error: header and detail, nothing runs.
  w->Program() = QStringList{"PRINTLN \"never\"", "WEND"};
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "*** SYNTAX ERROR ***",
                                        "Position 17, line 2: Misplaced ENDWHILE/WEND"}) +
                               kReady);
}

TEST(HostWindow, SearchAndReplaceBoxesKeepTheFocus) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->show();
  w->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == w; }));
  w->SetInterfaceMode(imEditor);
  TEditorPane* pane = w->EditorPane();
  pane->SetText("PRINT a\nPRINT b\nPRINT c\n");
  PressAtFocus(Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(QApplication::focusWidget(), pane->SearchEdit());
  pane->SearchEdit()->setText("print");
  // Enter finds the next match, Shift+Enter the previous one; the focus
  // stays in the box, so the program text is never typed over.
  PressAtFocus(Qt::Key_Return);
  PressAtFocus(Qt::Key_Return);
  EXPECT_EQ(pane->Text(), "PRINT a\nPRINT b\nPRINT c\n");
  EXPECT_EQ(QApplication::focusWidget(), pane->SearchEdit());
  EXPECT_EQ(pane->SearchLastPos(), 9);
  PressAtFocus(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(pane->SearchLastPos(), 1);
  EXPECT_EQ(pane->Editor()->textCursor().selectedText(), "PRINT");

  // Enter in the replace box replaces the match and selects the next one.
  pane->ReplaceEdit()->setFocus();
  pane->ReplaceEdit()->setText("LET");
  PressAtFocus(Qt::Key_Return);
  PressAtFocus(Qt::Key_Return);
  EXPECT_EQ(pane->Text(), "LET a\nLET b\nPRINT c\n");
  EXPECT_EQ(QApplication::focusWidget(), pane->ReplaceEdit());
  EXPECT_TRUE(w->Modified());

  // Escape, from either box, hides the bar and leaves the match selected.
  for (QLineEdit* box : {pane->ReplaceEdit(), pane->SearchEdit()}) {
    pane->ShowSearchBar();
    box->setFocus();
    PressAtFocus(Qt::Key_Escape);
    EXPECT_FALSE(pane->SearchBarVisible());
    EXPECT_EQ(QApplication::focusWidget(), pane->Editor());
    EXPECT_EQ(pane->Editor()->textCursor().selectedText(), "PRINT");
    EXPECT_EQ(pane->Editor()->textCursor().selectionStart(), 12);
  }
  w->hide();
}

TEST(HostWindow, ProgramOutputAfterAHostLineStartsANewLine) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  // The host acts while the program processes messages, once the console
  // ends with the lines of a step (PRINTLN may reach the console in two
  // prints, with messages processed between them).
  w->Program() = QStringList{"PRINT \"a\"", "processmessages()", "PRINT \"b\"", "processmessages()",
                             "PRINTLN \"c\"", "processmessages()", "PRINT \"d\"",
                             "processmessages()", "PRINT \"e\""};
  QStringList beforeCls;
  std::vector<std::pair<QStringList, std::function<void()>>> steps = {
      {{"a"}, [&] { h.Type("RUN"); }},          // refused: one line
      {{"b"}, [&] { h.Type("THEME amber"); }},  // echo, theme line, Ready and its blank line
      {{"c", ""}, [&] { w->HandleKey(Qt::Key_F8, Qt::NoModifier); }},  // theme line alone
      {{"d"}, [&] {
         beforeCls = h.Lines();
         h.Type("CLS");
       }}};
  std::size_t next = 0;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (next >= steps.size()) return;
    const QStringList& end = steps[next].first;
    const QStringList lines = h.Lines();
    if (lines.size() >= end.size() && lines.mid(lines.size() - end.size()) == end)
      steps[next++].second();
  });
  driver.start(0);
  h.Type("RUN");
  driver.stop();
  ASSERT_EQ(next, steps.size());
  const int start = int(beforeCls.indexOf("> RUN"));
  EXPECT_EQ(beforeCls.mid(start),
            QStringList({"> RUN", "a", "> RUN",
                         "A program is running: RUN and NEW have to wait until it ends.", "b",
                         "> THEME amber", "Theme changed to AMBER.", "Ready.", "c", "",
                         "Theme changed to WHITE.", "d"}));
  EXPECT_EQ(h.Lines(), QStringList({"e", "Program completed."}) + kReady);
  EXPECT_EQ(w->CurrentTheme(), ctWhite);

  // Outside a run the fixed layouts hold: the blank line before a program's
  // first output, and Ready's blank line for whatever comes next.
  w->Program() = QStringList{"PRINT \"x\""};
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "x", "Program completed."}) + kReady);
  EXPECT_EQ(h.Type("THEME"), QStringList({"> THEME", "Theme changed to BLUE."}) + kReady);
}

TEST(HostWindow, OneSavePathForAProgramFromAnotherFolder) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  QTemporaryDir elsewhere;
  const QString outside = elsewhere.filePath("kept.txt");
  {
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PRINT 1\r\n");
  }
  h.Type("LOAD " + outside);
  ASSERT_EQ(w->Filename(), outside);
  const QDir programs(h.ProgramsFolder());
  const QStringList before = programs.entryList(QDir::Files);

  // F2 with its default unchanged saves back to the file, extension and all.
  w->Program() = QStringList{"PRINT 2"};
  w->SetModified(true);
  h.Dialogs.Texts = {QString(" kept ")};
  w->HandleKey(Qt::Key_F2, Qt::NoModifier);
  EXPECT_EQ(h.Dialogs.Asked.last(), "Save program|File name:|kept");
  EXPECT_EQ(ReadAll(outside), "\xEF\xBB\xBFPRINT 2\r\n");
  EXPECT_FALSE(w->Modified());
  EXPECT_EQ(h.Lines().mid(h.Lines().size() - 3), QStringList({"Saved as kept.txt."}) + kReady);

  // The unsaved-changes Yes does the same.
  w->Program() = QStringList{"PRINT 3"};
  w->SetModified(true);
  h.Dialogs.Answers = {TDialogAnswer::Yes};
  h.Type("NEW");
  EXPECT_EQ(ReadAll(outside), "\xEF\xBB\xBFPRINT 3\r\n");
  EXPECT_EQ(programs.entryList(QDir::Files), before);

  // A name the user types goes to the programs folder, as SAVE's does.
  h.Type("LOAD " + outside);
  w->Program() = QStringList{"PRINT 4"};
  h.Dialogs.Texts = {QString("kept2")};
  w->ShowSaveDialog();
  EXPECT_EQ(ReadAll(programs.filePath("kept2.bas")), "\xEF\xBB\xBFPRINT 4\r\n");
  EXPECT_EQ(ReadAll(outside), "\xEF\xBB\xBFPRINT 3\r\n");
  EXPECT_EQ(w->Filename(), programs.filePath("kept2.bas"));
}

TEST(HostWindow, DialogsFollowTheThemeWithReadableContrast) {
  for (int i = 0; i < kThemeCount; ++i) {
    const TChromeColors c = ChromeColors(TColorTheme(i));
    const QString name = ThemeColors(TColorTheme(i)).Name;
    // Text 4.5:1, frames and scroll handles 3:1.
    EXPECT_GE(ContrastRatio(c.Text, c.Window), 4.5) << name.toStdString();
    EXPECT_GE(ContrastRatio(c.Text, c.Field), 4.5) << name.toStdString();
    EXPECT_GE(ContrastRatio(c.Text, c.Hover), 4.5) << name.toStdString();
    EXPECT_GE(ContrastRatio(c.FieldText, c.Field), 4.5) << name.toStdString();
    EXPECT_GE(ContrastRatio(c.SelectionText, c.Selection), 4.5) << name.toStdString();
    EXPECT_GE(ContrastRatio(c.Frame, c.Window), 3.0) << name.toStdString();
    EXPECT_GE(ContrastRatio(c.FocusFrame, c.Window), 3.0) << name.toStdString();
    EXPECT_GE(ContrastRatio(c.ScrollHandle, c.ScrollTrack), 3.0) << name.toStdString();
  }
  EXPECT_DOUBLE_EQ(ContrastRatio(0xFF000000, 0xFFFFFFFF), 21.0);

  // The four dialogs, opened for real, take the colours of the theme in use.
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->show();
  TQtDialogs dialogs(w, nullptr);
  for (TColorTheme theme : {ctGreen, ctPink}) {
    w->ApplyTheme(theme);
    const TChromeColors c = ChromeColors(theme);
    dialogs.AskText("Save program", "File name:", "x", [](bool, const QString&) {});
    dialogs.AskYesNoCancel("Unsaved?", [](TDialogAnswer) {});
    BasicUI().InputQuery("Question", "How many?", "1", [](bool, const QString&) {});
    BasicUI().ConfirmYesNo("BREAKPOINT at Line 1", [](bool) {});
    QCoreApplication::processEvents();
    const QList<QDialog*> open = w->findChildren<QDialog*>();
    ASSERT_EQ(open.size(), 4);
    for (QDialog* d : open) {
      const QImage picture = d->grab().toImage();
      EXPECT_EQ(picture.pixel(picture.width() / 2, 3), c.Window);
      for (QLabel* label : d->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;  // the message box's icon
        EXPECT_EQ(label->palette().color(QPalette::WindowText).rgba(), c.Text);
      }
      for (QPushButton* button : d->findChildren<QPushButton*>()) {
        EXPECT_EQ(button->palette().color(QPalette::ButtonText).rgba(), c.Text);
        EXPECT_TRUE(button->icon().isNull());
      }
      for (QLineEdit* edit : d->findChildren<QLineEdit*>())
        EXPECT_EQ(edit->palette().color(QPalette::Text).rgba(), c.FieldText);
      d->reject();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Nothing application-wide: windows of BASIC programs keep their looks.
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
  QWidget form;  // a top-level window as BASIC programs open them
  QLabel label("plain", &form);
  form.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(label.palette().color(QPalette::WindowText),
            QApplication::palette().color(QPalette::WindowText));
  w->hide();
}

TEST(HostWindow, StopKeyEndsALoopThatNeverProcessesMessages) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->Program() = QStringList{"PRINTLN \"start\"", "x = 0", "WHILE x = 0", "x = 0", "WEND",
                             "PRINTLN \"never\""};
  w->SetModified(true);
  const QStringList program = w->Program();
  QLineEdit* edit = w->CommandLine();
  // Typed during the run: a letter and F5 are the host's own input and are
  // dropped; Escape stops the run.
  std::thread user = PostLater(300, {{edit, KeyPress(Qt::Key_R, "r")},
                                     {edit, KeyPress(Qt::Key_F5)},
                                     {edit, KeyPress(Qt::Key_Escape)}});
  const QStringList out = h.Type("RUN");
  user.join();
  EXPECT_EQ(out, QStringList({"> RUN", "start", "", "Program stopped."}) + kReady);
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_EQ(w->Program(), program);
  EXPECT_TRUE(w->Modified());
  EXPECT_FALSE(w->EngineBusy());
  // Nothing was queued behind the run.
  const qsizetype lines = h.Lines().size();
  QCoreApplication::processEvents();
  EXPECT_EQ(h.Lines().size(), lines);
  EXPECT_FALSE(h.Lines().contains("never"));
  // Ctrl+Break stops as well.
  user = PostLater(300, {{edit, KeyPress(Qt::Key_Pause, QString(), Qt::ControlModifier)}});
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "start", "", "Program stopped."}) + kReady);
  user.join();
  // The key does nothing else while nothing runs.
  edit->setText("keep");
  h.Key(edit, Qt::Key_Pause, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "keep");
}

TEST(HostWindow, StopKeyEndsAnEndlessTimerTickAndHoldsTheTimer) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->Program() = QStringList{"FUNCTION Tick(t#)", "ticks = ticks + 1", "WHILE ticks > 0", "WEND",
                             "ENDFUNCTION", "ticks = 0",
                             "t# = timer_start#(timer_ontimer#(timer_interval#(timer#(), 10), \"Tick\"))"};
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program completed."}) + kReady);
  ASSERT_EQ(TimerList().size(), 1);
  std::thread user = PostLater(400, {{w->CommandLine(), KeyPress(Qt::Key_Escape)}});
  EXPECT_TRUE(WaitFor([&] { return h.Lines().contains("Program stopped."); }));
  user.join();
  EXPECT_EQ(h.Lines().mid(h.Lines().size() - 3), QStringList({"Program stopped."}) + kReady);
  EXPECT_FALSE(w->EngineBusy());
  // The timer stays as it is, stopped; the next run frees it.
  ASSERT_EQ(TimerList().size(), 1);
  EXPECT_FALSE(TimerList().first()->Enabled());
  int index = 0;
  EXPECT_EQ(w->Basic()->GetGlobalNum("@ticks", index), 1);
}

TEST(HostWindow, OutputAfterAFailedEventFunctionStartsANewLine) {
  // The runtime error report of a tick after the program has no line end of
  // its own; the next tick's output must not continue it.
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->Program() = QStringList{"FUNCTION Tick(t#)", "ticks = ticks + 1", "IF ticks = 1 THEN",
                             "x = arr_free(gone#)", "ENDIF", "PRINTLN \"tick \"; ticks",
                             "IF ticks = 2 THEN", "t# = timer_stop#(t#)", "ENDIF", "ENDFUNCTION",
                             "ticks = 0", "gone# = sdim#(1)", "x = arr_free(gone#)",
                             "t# = timer_start#(timer_ontimer#(timer_interval#(timer#(), 10), \"Tick\"))"};
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program completed."}) + kReady);
  ASSERT_TRUE(WaitFor([&] {
    const QStringList lines = h.Lines();
    return std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.endsWith("tick 2"); });
  }));
  const QStringList lines = h.Lines();
  const qsizetype at = lines.indexOf("*** RUNTIME ERROR ***");
  ASSERT_GE(at, 0);
  ASSERT_GE(lines.size(), at + 3);
  EXPECT_TRUE(lines.at(at + 1).endsWith("Invalid array pointer\"")) << lines.at(at + 1).toStdString();
  EXPECT_EQ(lines.at(at + 2), "tick 2");
}

TEST(HostWindow, StopKeyEndsAnEndlessFrameFunctionAndHoldsTheAnimation) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->Program() = QStringList{"FUNCTION Moving(a#)", "frames = frames + 1", "WHILE frames > 0", "WEND",
                             "ENDFUNCTION", "frames = 0", "w# = form#(\"Ani\", 300, 200)",
                             "x = form_show(w#)", "r# = rectangle#(w#, 10, 20, 40, 30)",
                             "a# = floatani#(r#, \"Slide\")",
                             "x# = floatani_propertyname#(a#, \"Position.X\")",
                             "x# = floatani_stopvalue#(a#, 200)", "x# = floatani_duration#(a#, 5)",
                             "x# = floatani_loop#(a#, 1)", "x# = floatani_delay#(a#, 0.05)",
                             "x# = floatani_onprocess#(a#, \"Moving\")", "x = floatani_start(a#)"};
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program completed."}) + kReady);
  std::thread user = PostLater(300, {{w->CommandLine(), KeyPress(Qt::Key_Escape)}});
  EXPECT_TRUE(WaitFor([&] { return h.Lines().contains("Program stopped."); }));
  user.join();
  // A second key only in case the next frame looped again.
  user = std::thread([w] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    if (RunningMachines() > 0) QCoreApplication::postEvent(w->CommandLine(), KeyPress(Qt::Key_Escape));
  });
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  user.join();
  EXPECT_EQ(h.Lines().count("Program stopped."), 1);
  EXPECT_FALSE(w->EngineBusy());
  int index = 0;
  EXPECT_EQ(w->Basic()->GetGlobalNum("@frames", index), 1);
  EXPECT_FALSE(aniclock::Busy());  // held where it was; the next run frees it
}

TEST(HostWindow, StopKeyEndsAnEndlessInputContinuation) {
  // The answer's function runs on the machine from the dialog's close, with
  // no event bridge around it: the window still knows it is busy.
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->Program() = QStringList{"FUNCTION got(v)", "WHILE v > -1", "WEND", "ENDFUNCTION",
                             "INPUT \"Caption\", \"Number\", 1, got"};
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program completed."}) + kReady);
  TInputDialog* dialog = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<TInputDialog*>(top); d && d->isVisible()) dialog = d;
  ASSERT_NE(dialog, nullptr);
  std::thread user = PostLater(300, {{w->CommandLine(), KeyPress(Qt::Key_Escape)}});
  dialog->accept();
  user.join();
  EXPECT_EQ(h.Lines().mid(h.Lines().size() - 3), QStringList({"Program stopped."}) + kReady);
  EXPECT_FALSE(w->EngineBusy());
}

TEST(HostWindow, InputDialogsLeaveTheWindowFreeAndDropLateAnswers) {
  // INPUT and INPUT$ open dialogs that block nothing: the window's keys and
  // command line go on while they wait, each a step aside from the last.
  // OK calls the function while its engine lives; after a RUN or NEW has
  // rebuilt the engine it touches nothing; closing the window closes them.
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->show();
  int terminated = 0;
  QObject::connect(w, &TfrmMain::TerminateRequested, [&] { ++terminated; });
  const QStringList asking{"FUNCTION got(n)",       "PRINTLN \"got \"; n",          "ENDFUNCTION",
                           "FUNCTION said$(t$)",    "PRINTLN \"said \"; t$",        "ENDFUNCTION",
                           "INPUT \"One\", \"Number?\", 5, got", "INPUT \"Two\", \"Text?\", \"x\", said$"};
  const auto openDialogs = [] {
    std::map<QString, TInputDialog*> dialogs;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TInputDialog*>(top); d && d->isVisible()) dialogs[d->windowTitle()] = d;
    return dialogs;
  };
  const auto answer = [](TInputDialog* d, const QString& text) {
    d->findChild<QLineEdit*>()->setText(text);
    d->accept();
    QCoreApplication::processEvents();
  };
  for (const QString& rebuild : {"RUN", "NEW"}) {
    SCOPED_TRACE(rebuild.toStdString());
    w->Program() = asking;
    EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program completed."}) + kReady);
    auto dialogs = openDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    for (auto [title, d] : dialogs) EXPECT_EQ(d->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_NE(dialogs["One"]->pos(), dialogs["Two"]->pos());
    answer(dialogs["Two"], "typed");
    EXPECT_TRUE(h.Lines().contains("said typed"));
    // The window goes on with One open; One's answer then goes nowhere.
    w->Program() = QStringList{"PRINTLN \"second\""};
    EXPECT_EQ(h.Type(rebuild).first(), "> " + rebuild);
    const QStringList before = h.Lines();
    answer(dialogs["One"], "7");
    EXPECT_EQ(h.Lines(), before);
    EXPECT_FALSE(w->EngineBusy());
  }
  w->Program() = asking;
  h.Type("RUN");
  ASSERT_EQ(openDialogs().size(), 2u);
  w->close();
  EXPECT_TRUE(WaitFor([&] { return terminated == 1; }));
  EXPECT_TRUE(openDialogs().empty());
}

TEST(HostWindow, ClosingDuringABusyRunStopsItFirst) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  int terminated = 0;
  QObject::connect(w, &TfrmMain::TerminateRequested, [&] { ++terminated; });
  w->Program() = QStringList{"WHILE 1 = 1", "WEND"};
  w->SetModified(true);
  h.Dialogs.Answers = {TDialogAnswer::No};
  std::thread user = PostLater(300, {{w, new QCloseEvent}});
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program stopped."}) + kReady);
  user.join();
  // The usual close path follows: the unsaved-changes question, then the end.
  EXPECT_TRUE(WaitFor([&] { return terminated == 1; }));
  EXPECT_EQ(h.Dialogs.Asked.size(), 1);
}

TEST(HostWindow, StopSignalsCloseUnaskedAndWriteTheProgramsConfigurations) {
  // SIGTERM while a program loops without processing messages, SIGHUP once
  // a program has ended with its configuration changed: the window closes
  // without the unsaved-program question, and freeing the program's objects
  // writes the change.
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    TStopSignals signals;
    THostFixture h;
    TfrmMain* w = h.Window.get();
    w->CloseOnStopSignal(signals.NotifyFd());
    int terminated = 0;
    QObject::connect(w, &TfrmMain::TerminateRequested, [&] { ++terminated; });
    const QString ini = h.Docs.filePath("signal.ini");
    w->Program() = QStringList{"c# = cfg_open#(\"" + ini + "\")", "x# = cfg_sets#(c#, \"Step\", \"changed\")"};
    w->SetModified(true);
    if (sig == SIGTERM) {
      w->Program() << "WHILE 1 = 1" << "WEND";
      std::thread sender = AfterRunStarts(200, [] { ::kill(::getpid(), SIGTERM); });
      EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program stopped."}) + kReady);
      sender.join();
    } else {
      h.Type("RUN");
      ::kill(::getpid(), SIGHUP);
    }
    EXPECT_TRUE(WaitFor([&] { return terminated == 1; }));
    EXPECT_TRUE(h.Dialogs.Asked.isEmpty());
    EXPECT_TRUE(ReadAll(ini).contains("Step=changed\r\n"));
  }
}

TEST(HostWindow, ClosingFreesTheProgramsWindowsWithoutAskingThem) {
  // The application's quit closes every window left and stops when one
  // refuses: the program's windows go first, their functions unasked.
  THostFixture h;
  TfrmMain* w = h.Window.get();
  int terminated = 0;
  QObject::connect(w, &TfrmMain::TerminateRequested, [&] { ++terminated; });
  w->Program() = QStringList{"FUNCTION Query(f#)", "PRINTLN \"asked\"", "RETURN 0", "ENDFUNCTION",
                             "w# = form#(\"Loop\", 300, 200)", "x# = form_onclosequery#(w#, \"Query\")",
                             "x = form_show(w#)", "WHILE 1 = 1", "processmessages()", "WEND"};
  std::thread user = PostLater(300, {{w, new QCloseEvent}});
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program stopped."}) + kReady);
  user.join();
  EXPECT_TRUE(WaitFor([&] { return terminated == 1; }));
  EXPECT_TRUE(WindowList().isEmpty());
  EXPECT_FALSE(h.Lines().contains("asked"));
}

TEST(HostWindow, PollRepaintsAndHoldsOtherWindowsInput) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->show();
  QWidget other;  // stands for a BASIC window
  other.show();
  QCoreApplication::processEvents();
  bool busy = true;
  int stops = 0;
  TBusyInput input(w, [&] { return busy; }, [&] { ++stops; });
  TEventCounter console(w->Console());
  TEventCounter basic(&other);
  int ticks = 0;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();

  w->Console()->update();
  QCoreApplication::postEvent(&other, KeyPress(Qt::Key_A, "a"));
  QCoreApplication::postEvent(w->CommandLine(), KeyPress(Qt::Key_B, "b"));
  input.Poll();
  EXPECT_GE(console.Count[QEvent::Paint], 1);
  EXPECT_EQ(basic.Count[QEvent::KeyPress], 0);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(stops, 0);
  // The next message pass delivers what was held; the host's key is gone.
  timer.stop();
  QCoreApplication::processEvents();
  EXPECT_EQ(basic.Count[QEvent::KeyPress], 1);
  EXPECT_TRUE(w->CommandLine()->text().isEmpty());
  // Outside a poll, with no BASIC code executing (a modal wait), Esc stops
  // only from the main window, and only while something runs.
  h.Key(w->CommandLine(), Qt::Key_Escape);
  h.Key(&other, Qt::Key_Escape);
  EXPECT_EQ(stops, 1);
  busy = false;
  h.Key(w->CommandLine(), Qt::Key_Escape);
  EXPECT_EQ(stops, 1);
  w->hide();
}

TEST(HostWindow, AHeldStopKeyIsOnePressUntilItsRelease) {
  // X repeats a held key as a release and a press of one time stamp, which
  // Qt marks as repeats only when both are queued already, or as presses
  // alone: after the first press stopped the run, the rest of the press is
  // the stop key's too and reaches nobody, even with nothing running any
  // more. A press after the release is a new one.
  THostFixture h;
  TfrmMain* w = h.Window.get();
  QWidget other;  // stands for a BASIC window
  bool busy = true;
  int stops = 0;
  TBusyInput input(w, [&] { return busy; }, [&] {
    ++stops;
    busy = false;
  });
  TEventCounter basic(&other);
  const auto send = [](QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers mods, quint64 time) {
    QKeyEvent e(type, key, mods);
    e.setTimestamp(time);
    QCoreApplication::sendEvent(target, &e);
  };
  struct TCase {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Mods;
  };
  quint64 time = 1000;
  for (const TCase& c : {TCase{"Esc", Qt::Key_Escape, Qt::NoModifier},
                         TCase{"Ctrl+Break", Qt::Key_Pause, Qt::ControlModifier}}) {
    SCOPED_TRACE(c.Name);
    busy = true;
    stops = 0;
    basic.Count.clear();
    send(w->CommandLine(), QEvent::KeyPress, c.Key, c.Mods, time);
    EXPECT_EQ(stops, 1);
    for (int i = 0; i < 3; ++i) {
      time += 40;
      send(&other, QEvent::KeyRelease, c.Key, c.Mods, time);
      send(&other, QEvent::KeyPress, c.Key, c.Mods, time);
    }
    for (int i = 0; i < 2; ++i) send(&other, QEvent::KeyPress, c.Key, c.Mods, time += 40);
    send(&other, QEvent::KeyRelease, c.Key, c.Mods, time += 40);
    EXPECT_EQ(basic.Count[QEvent::KeyPress], 0);
    EXPECT_EQ(basic.Count[QEvent::KeyRelease], 0);
    EXPECT_EQ(stops, 1);
    time += 500;
  }
  // A new press of Esc is the program's key again while nothing runs.
  send(&other, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, time);
  EXPECT_EQ(basic.Count[QEvent::KeyPress], 1);
}

namespace {

// Acts on the event loop from another thread, as a user would while BASIC
// loops or waits: each step waits until at least `Depth` runs are in
// progress (the program, a function inside it), a moment more, and then
// runs on the UI thread. The time from the start of the last step to the
// end of every run is measured; runs that do not end are stopped by the
// test after a few seconds, so that a fault fails the test, not hangs it.
class TUserDuringRun {
public:
  struct TStep {
    int Depth;
    std::function<void()> Act;
  };

  explicit TUserDuringRun(std::vector<TStep> steps)
      : FThread([this, steps = std::move(steps)] { Run(steps); }) {}
  ~TUserDuringRun() {
    if (FThread.joinable()) FThread.join();
  }

  // Milliseconds from the last step to the end of the runs; -1 when the
  // test had to stop them.
  qint64 StopMs() {
    if (FThread.joinable()) FThread.join();
    return FStopMs;
  }

private:
  static bool Until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
  }

  void Run(const std::vector<TStep>& steps) {
    for (const TStep& step : steps) {
      Until([&] { return RunningMachines() >= step.Depth; }, 30000);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      FStarted = -1;
      FClock.start();
      // A step may not return before the run it starts ends (a click).
      QMetaObject::invokeMethod(
          qApp, [this, act = step.Act] {
            FStarted = FClock.elapsed();
            act();
          },
          Qt::QueuedConnection);
      Until([&] { return FStarted >= 0; }, 30000);
    }
    if (Until([] { return RunningMachines() == 0; }, 3000)) {
      FStopMs = FClock.elapsed() - FStarted;
      return;
    }
    RequestStop();
    Until([] { return RunningMachines() == 0; }, 30000);
  }

  QElapsedTimer FClock;
  std::atomic<qint64> FStarted{-1};
  qint64 FStopMs = -1;
  std::thread FThread;
};

QWidget* ProgramWidget(TfrmMain* w, const char* name) {
  int index = -1;
  const THandle h = w->Basic()->GetGlobalPtr(QStringLiteral("@") + QLatin1String(name), index);
  TGuiObject* o = ResolveHandle<TGuiObject>(h, kGuiObjectKind);
  return o ? o->Widget() : nullptr;
}

using TPress = void (*)(QWindow*);
void PressEscape(QWindow* w) { QTest::keyClick(w, Qt::Key_Escape); }
void PressCtrlBreak(QWindow* w) { QTest::keyClick(w, Qt::Key_Pause, Qt::ControlModifier); }
// As X11 reports Ctrl+Pause: the keysym Break with no Qt key, and the
// release of Pause after Ctrl's.
void PressX11CtrlBreak(QWindow* w) {
  QKeyEvent press(QEvent::KeyPress, 0, Qt::ControlModifier, 0x7f, 0xff6b, 0x4);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Pause, Qt::NoModifier, 0x7f, 0xff13, 0);
  for (QKeyEvent* e : {&press, &release}) {
    // From the platform, as QTest sends its own keys.
    QSpontaneKeyEvent::setSpontaneous(e);
    qApp->notify(w, e);
  }
}

// A program window with a key function and a button whose click function
// loops for good; `rest` shows the window and goes on.
QStringList LoopingProgram(const QStringList& rest) {
  return QStringList{"FUNCTION Key(f#, k, c$, s$)", "PRINTLN \"key \"; k", "ENDFUNCTION",
                     "FUNCTION Spin(b#)", "WHILE 1 = 1", "WEND", "ENDFUNCTION",
                     "w# = form#(\"Program\", 300, 200)", "x# = form_onkeydown#(w#, \"Key\")",
                     "b# = button#(w#, \"Go\", 10, 10, 80, 30)", "x# = button_onclick#(b#, \"Spin\")"} +
         rest;
}

}  // namespace

TEST(HostWindow, StopKeyReachesTheRunFromEveryWindow) {
  // Keys go to the window as the platform delivers them: to the window
  // first, then to its focused widget.
  enum TWhere { Program, Host };
  struct TCase {
    const char* Name;
    QStringList Rest;
    bool Click;  // the user clicks the looping button first
    TWhere Where;
    TPress Press;
  };
  const QStringList shown = {"x = form_show(w#)"};
  const QStringList modal = {"PRINTLN \"result \"; form_showmodal(w#)"};
  const TCase cases[] = {
      {"click function loops, Esc", shown, true, Program, PressEscape},
      {"click function loops, Ctrl+Break", shown, true, Program, PressCtrlBreak},
      {"click function loops, Ctrl+Break from X11", shown, true, Program, PressX11CtrlBreak},
      {"main program loops", shown + QStringList{"WHILE 1 = 1", "WEND"}, false, Program, PressEscape},
      {"main program loops processing messages",
       shown + QStringList{"WHILE 1 = 1", "processmessages()", "WEND"}, false, Program, PressEscape},
      {"pause, Ctrl+Break", shown + QStringList{"x = pause(60000)"}, false, Program, PressCtrlBreak},
      {"modal window's click function loops", modal, true, Program, PressEscape},
      {"modal wait, Ctrl+Break", modal, false, Program, PressCtrlBreak},
      {"modal wait, Esc in the main window", modal, false, Host, PressEscape},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    THostFixture h;
    TfrmMain* w = h.Window.get();
    w->show();
    w->Program() = LoopingProgram(c.Rest);
    const bool afterRun = c.Rest == shown;  // the program ends; its window lives on
    const auto press = [&] {
      c.Press(c.Where == Host ? w->windowHandle() : ProgramWidget(w, "w")->windowHandle());
    };
    const auto click = [&] { QTest::mouseClick(ProgramWidget(w, "b"), Qt::LeftButton); };
    QStringList out;
    qint64 ms = -1;
    if (afterRun) {
      EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program completed."}) + kReady);
      TUserDuringRun user({{1, press}});
      click();
      ms = user.StopMs();
      out = h.Lines();
    } else {
      std::vector<TUserDuringRun::TStep> steps;
      if (c.Click) steps.push_back({1, click});
      steps.push_back({c.Click ? 2 : 1, press});
      TUserDuringRun user(steps);
      out = h.Type("RUN");
      ms = user.StopMs();
    }
    EXPECT_GE(ms, 0) << "the key did not stop the run";
    EXPECT_LE(ms, 500);
    EXPECT_EQ(out.mid(out.size() - 3), QStringList({"Program stopped."}) + kReady);
    // The stop key never reaches the program (Ctrl does: 17).
    EXPECT_FALSE(out.contains("key 27") || out.contains("key 19")) << out.join('|').toStdString();
    EXPECT_FALSE(w->EngineBusy());
    w->hide();
  }
}

TEST(HostWindow, EscInAProgramWindowWaitingForTheUserIsTheProgramsKey) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->show();
  w->Program() = QStringList{"FUNCTION Key(f#, k, c$, s$)", "PRINTLN \"key \"; k",
                             "IF k = 27 THEN", "x# = form_modalresult#(f#, 7)", "ENDIF", "ENDFUNCTION",
                             "FUNCTION Up(f#, k, c$, s$)", "PRINTLN \"up \"; k", "ENDFUNCTION",
                             "w# = form#(\"Program\", 300, 200)", "x# = form_onkeydown#(w#, \"Key\")",
                             "PRINTLN \"result \"; form_showmodal(w#)",
                             "x# = form_onkeyup#(w#, \"Up\")", "x = form_show(w#)"};
  QWindow* window = nullptr;
  // In the modal wait the run is in progress but no BASIC code executes.
  TUserDuringRun user({{1, [&] {
                          window = ProgramWidget(w, "w")->windowHandle();
                          QTest::keyClick(window, Qt::Key_Escape);
                        }}});
  EXPECT_EQ(h.Type("RUN"),
            QStringList({"> RUN", "key 27", "result 7", "", "Program completed."}) + kReady);
  user.StopMs();
  ASSERT_NE(window, nullptr);
  // After the run the same; Ctrl+Break is never the program's.
  const qsizetype before = h.Lines().size();
  PressEscape(window);
  PressCtrlBreak(window);
  PressX11CtrlBreak(window);
  QTest::sendKeyEvent(QTest::Click, window, Qt::Key_Cancel, QString(), Qt::NoModifier);
  // Only Esc and Ctrl (17) come through.
  EXPECT_EQ(h.Lines().mid(before - 1), QStringList({"key 27", "up 27", "key 17", "up 17", ""}));
  EXPECT_FALSE(w->EngineBusy());
  w->hide();
}

namespace {

// Queues a key event as the platform delivers it to a window, in its turn
// of the event loop: spontaneous, with its time stamp (a posted event is
// no longer spontaneous when it is sent).
void QueuePlatformKey(QObject* window, QEvent::Type type, int key, const QString& text, quint64 time) {
  QMetaObject::invokeMethod(
      qApp,
      [=] {
        QKeyEvent e(type, key, Qt::NoModifier, text);
        e.setTimestamp(time);
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(window, &e);
      },
      Qt::QueuedConnection);
}

// Queues a key held down for `repeats` repeats, as X11 repeats it: the
// press, release/press pairs of one time stamp, then the release.
void QueueHeldKey(QObject* window, int key, const QString& text, int repeats, quint64& time) {
  QueuePlatformKey(window, QEvent::KeyPress, key, text, time += 40);
  for (int i = 0; i < repeats; ++i) {
    time += 40;
    QueuePlatformKey(window, QEvent::KeyRelease, key, text, time);
    QueuePlatformKey(window, QEvent::KeyPress, key, text, time);
  }
  QueuePlatformKey(window, QEvent::KeyRelease, key, text, time += 500);
}

// The key function takes longer than the keys come, and prints: what it
// prints processes messages, and the wait polls the windows.
const QStringList kSlowKeys = {
    "FUNCTION Down(f#, k, c$, s$) LOCAL t", "PRINTLN \"down \"; k", "t = now()",
    "WHILE 86400000 * (now() - t) < 60", "WEND", "ENDFUNCTION",
    "FUNCTION Up(f#, k, c$, s$)", "PRINTLN \"up \"; k", "ENDFUNCTION",
    "w# = form#(\"Slow keys\", 300, 200)", "x# = form_onkeydown#(w#, \"Down\")",
    "x# = form_onkeyup#(w#, \"Up\")", "x = form_show(w#)"};

QStringList HeldKeyLines(int key, int repeats) {
  QStringList lines;
  for (int i = 0; i <= repeats; ++i)
    lines << QStringLiteral("down %1").arg(key) << QStringLiteral("up %1").arg(key);
  return lines;
}

}  // namespace

TEST(HostWindow, KeysThatComeWhileAnEventFunctionRunsWaitAndArriveInOrder) {
  // Every press, repeat and release reaches the program's window in the
  // order typed, once the function that runs has returned; a held Esc that
  // the program got first is the program's to its release and stops nothing.
  struct TCase {
    const char* Name;
    int Key, Virtual;
    QString Text;
  };
  for (const TCase& c : {TCase{"a", Qt::Key_A, 65, "a"}, TCase{"Esc", Qt::Key_Escape, 27, "\x1b"}}) {
    SCOPED_TRACE(c.Name);
    THostFixture h;
    TfrmMain* w = h.Window.get();
    w->show();
    w->Program() = kSlowKeys;
    EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program completed."}) + kReady);
    QWindow* window = ProgramWidget(w, "w")->windowHandle();
    const qsizetype before = h.Lines().size() - 1;  // the empty line after "Ready."
    quint64 time = 1000;
    QueueHeldKey(window, c.Key, c.Text, 4, time);
    QueueHeldKey(window, Qt::Key_B, "b", 0, time);
    const QStringList expected = HeldKeyLines(c.Virtual, 4) + HeldKeyLines(66, 0);
    EXPECT_TRUE(WaitFor([&] { return h.Lines().contains("up 66") || h.Lines().contains("Program stopped."); }));
    EXPECT_TRUE(WaitFor([&] { return !w->EngineBusy(); }));
    QStringList got = h.Lines().mid(before);
    got.removeAll(QString());
    EXPECT_EQ(got, expected) << h.Lines().join('|').toStdString();
    w->hide();
  }
}

TEST(HostWindow, TypingWhileATimerFunctionRunsReachesTheCommandLineWhole) {
  // The timer's function runs most of the time; what is typed at the
  // command line meanwhile waits for it and arrives whole.
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->show();
  w->Program() = QStringList{"FUNCTION Tick(t#) LOCAL s", "ticks = ticks + 1", "s = now()",
                             "WHILE 86400000 * (now() - s) < 100", "WEND", "ENDFUNCTION", "ticks = 0",
                             "t# = timer_start#(timer_ontimer#(timer_interval#(timer#(), 30), \"Tick\"))"};
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program completed."}) + kReady);
  w->CommandLine()->setFocus();
  int index = 0;
  ASSERT_TRUE(WaitFor([&] { return w->Basic()->GetGlobalNum("@ticks", index) >= 1; }));
  const QString path = h.Docs.filePath("typedwhilebusy.bas");
  // The keys come while the function runs: it processes them in its polls.
  std::function<void()> type = [&] {
    if (!CallbackRunning) {
      QMetaObject::invokeMethod(qApp, type, Qt::QueuedConnection);
      return;
    }
    quint64 time = 1000;
    for (QChar ch : QString("save " + path)) {
      QueuePlatformKey(w->windowHandle(), QEvent::KeyPress, Qt::Key_unknown, ch, ++time);
      QueuePlatformKey(w->windowHandle(), QEvent::KeyRelease, Qt::Key_unknown, ch, ++time);
    }
    QueuePlatformKey(w->windowHandle(), QEvent::KeyPress, Qt::Key_Return, "\r", ++time);
  };
  type();
  EXPECT_TRUE(WaitFor([&] { return QFile::exists(path); })) << h.Lines().join('|').toStdString();
  EXPECT_TRUE(ReadAll(path).contains("timer_start#"));
  w->hide();
}

namespace {

// Mouse input as the platform delivers it: through Qt's window-system path,
// as X11 input comes. Not through QCursor::setPos, which on the offscreen
// platform queues a move of its own: reaching Qt after this input, it would
// cancel the double click Qt is reckoning, as no X11 input does.
void PlatformMouse(QWindow* window, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
                   Qt::MouseButton button, int time) {
  qt_handleMouseEvent(window, at, window->mapToGlobal(at), buttons, button, type, Qt::NoModifier, time);
}

// Queues mouse and key input as the platform delivers it, in its turn of the
// event loop.
void QueuePlatformMouse(QWindow* window, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
                        Qt::MouseButton button, int time) {
  QMetaObject::invokeMethod(
      qApp, [=] { PlatformMouse(window, type, at, buttons, button, time); }, Qt::QueuedConnection);
}

// A click at `at` of `window`, after the pointer's move there, as X11 reports
// it; `time` moves on by more than a double click.
void QueuePlatformClick(QWindow* window, QPoint at, int& time) {
  QueuePlatformMouse(window, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, time += 1000);
  QueuePlatformMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, time += 20);
  QueuePlatformMouse(window, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::LeftButton, time += 50);
}

void QueuePlatformKey(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                      const QString& text = QString()) {
  QMetaObject::invokeMethod(
      qApp, [=] { qt_handleKeyEvent(window, type, key, mods, text); }, Qt::QueuedConnection);
}

void QueuePlatformType(QWindow* window, int key, const QString& text) {
  QueuePlatformKey(window, QEvent::KeyPress, key, Qt::NoModifier, text);
  QueuePlatformKey(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
}

// The centre of a slider's thumb, in its window.
QPoint ThumbCentre(QSlider* slider) {
  QStyleOptionSlider o;
  o.initFrom(slider);
  o.orientation = slider->orientation();
  o.minimum = slider->minimum();
  o.maximum = slider->maximum();
  o.sliderPosition = o.sliderValue = slider->value();
  o.singleStep = slider->singleStep();
  o.pageStep = slider->pageStep();
  const QRect thumb = slider->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, slider);
  return slider->mapTo(slider->window(), thumb.center());
}

// Stops BASIC code that still runs a few seconds on, so that a fault fails
// the test rather than hangs it.
class TStopWatchdog {
public:
  TStopWatchdog()
      : FThread([this] {
          for (int ms = 0; !FDone; ms += 50) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (ms > 3000) RequestStop();
          }
        }) {}
  ~TStopWatchdog() {
    FDone = true;
    FThread.join();
  }

private:
  std::atomic<bool> FDone{false};
  std::thread FThread;
};

// The console's lines from `from` on, without the empty ones.
QStringList LinesFrom(const THostFixture& h, qsizetype from) {
  QStringList lines = h.Lines().mid(from);
  lines.removeAll(QString());
  return lines;
}

}  // namespace

TEST(HostWindow, ClicksDragsAndKeysThatWaitArriveAsTheyCame) {
  // While One's function runs, the user clicks Two, moves over Three and
  // clicks it, drags the track bar's thumb to its end, clicks the edit box
  // and types: each waits and is handed on with its own place, to the
  // control under it or with the focus then.
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->show();
  w->Program() = QStringList{
      "FUNCTION slow(b#) LOCAL t", "t = now()", "WHILE 86400000 * (now() - t) < 300", "WEND",
      "PRINTLN \"click one\"", "ENDFUNCTION",
      "FUNCTION two(b#)", "PRINTLN \"click two\"", "ENDFUNCTION",
      "FUNCTION three(b#)", "PRINTLN \"click three\"", "ENDFUNCTION",
      "FUNCTION md(b#, n, x, y, sh$)", "PRINTLN \"down \"; button_text$(b#); \" \"; x; \",\"; y", "ENDFUNCTION",
      "FUNCTION mu(b#, n, x, y, sh$)", "PRINTLN \"up \"; button_text$(b#); \" \"; x; \",\"; y", "ENDFUNCTION",
      "FUNCTION mv(b#, x, y, sh$)", "PRINTLN \"move \"; x; \",\"; y", "ENDFUNCTION",
      "w# = form#(\"Clicks\", 400, 200)",
      "b1# = button#(w#, \"One\", 10, 10, 110, 30)", "b2# = button#(w#, \"Two\", 140, 10, 110, 30)",
      "b3# = button#(w#, \"Three\", 270, 10, 110, 30)", "e# = edit#(w#, 10, 70, 250, 26, \"\")",
      "tb# = trackbar#(w#, 10, 120, 380, 30)", "x# = trackbar_max#(tb#, 100)",
      "x# = trackbar_value#(tb#, 49)",
      "x# = button_onclick#(b1#, \"slow\")", "x# = button_onclick#(b2#, \"two\")",
      "x# = button_onclick#(b3#, \"three\")", "x# = button_onmousedown#(b2#, \"md\")",
      "x# = button_onmouseup#(b2#, \"mu\")", "x# = button_onmousedown#(b3#, \"md\")",
      "x# = button_onmouseup#(b3#, \"mu\")", "x# = button_onmousemove#(b3#, \"mv\")",
      "x = form_show(w#)"};
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program completed."}) + kReady);
  QWindow* window = ProgramWidget(w, "w")->windowHandle();
  auto* slider = qobject_cast<QSlider*>(ProgramWidget(w, "tb"));
  auto* edit = qobject_cast<QLineEdit*>(ProgramWidget(w, "e"));
  ASSERT_TRUE(window && slider && edit);
  const QPoint thumb = ThumbCentre(slider);
  const QPoint end = slider->mapTo(slider->window(), QPoint(slider->width() + 20, slider->height() / 2));
  const qsizetype before = h.Lines().size() - 1;
  int time = 1000;
  // One's click starts its function; the rest comes while it runs.
  QueuePlatformClick(window, {65, 25}, time);
  QueuePlatformClick(window, {195, 25}, time);
  QueuePlatformMouse(window, QEvent::MouseMove, {300, 20}, Qt::NoButton, Qt::NoButton, time += 100);
  QueuePlatformClick(window, {325, 25}, time);
  QueuePlatformMouse(window, QEvent::MouseButtonPress, thumb, Qt::LeftButton, Qt::LeftButton, time += 1000);
  for (int i = 1; i <= 4; ++i) {
    const QPoint at(thumb.x() + (end.x() - thumb.x()) * i / 4, thumb.y());
    QueuePlatformMouse(window, QEvent::MouseMove, at, Qt::LeftButton, Qt::NoButton, time += 30);
  }
  QueuePlatformMouse(window, QEvent::MouseButtonRelease, end, Qt::NoButton, Qt::LeftButton, time += 30);
  QueuePlatformClick(window, {100, 83}, time);
  for (const char* c : {"x", "y", "z"}) QueuePlatformType(window, Qt::Key_X + (c[0] - 'x'), c);
  EXPECT_TRUE(WaitFor([&] { return edit->text() == "xyz" && !w->EngineBusy(); }));
  QStringList got = h.Lines().mid(before);
  got.removeAll(QString());
  EXPECT_EQ(got, QStringList({"click one", "down Two 55,15", "up Two 55,15", "click two",
                              "move 55,15", "down Three 55,15", "up Three 55,15", "click three"}));
  EXPECT_EQ(slider->value(), slider->maximum());
  EXPECT_EQ(edit->text(), "xyz");
  w->hide();
}

TEST(HostWindow, OnePressOfTheStopKeyDropsTheInputThatWaits) {
  // Clicks that wait when the stop key stops the code go with it; input
  // after the stop is handled as usual. A press whose function was stopped
  // still ends: its button is not left down, and its release calls nothing.
  struct TCase {
    const char* Name;
    const char* LoopsOn;  // the event whose function loops, and the function
    int Clicks;           // on the looping button before the stop
    QStringList Expected;
  };
  const TCase cases[] = {
      {"three clicks", "onclick#(b#, \"hang\")", 3,
       {"up Hang", "start", "Program stopped.", "Ready.", "click two"}},
      {"a press", "onmousedown#(b#, \"hangdown\")", 1,
       {"start", "Program stopped.", "Ready.", "click two"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    THostFixture h;
    TfrmMain* w = h.Window.get();
    w->show();
    w->Program() = QStringList{
        "FUNCTION hang(b#)", "PRINTLN \"start\"", "WHILE 1 = 1", "WEND", "ENDFUNCTION",
        "FUNCTION hangdown(b#, n, x, y, sh$)", "x = hang(b#)", "ENDFUNCTION",
        "FUNCTION clicked(b#)", "PRINTLN \"click \"; button_text$(b#)", "ENDFUNCTION",
        "FUNCTION up(b#, n, x, y, sh$)", "PRINTLN \"up \"; button_text$(b#)", "ENDFUNCTION",
        "w# = form#(\"Hang\", 300, 120)", "b# = button#(w#, \"Hang\", 10, 10, 110, 30)",
        "b2# = button#(w#, \"two\", 150, 10, 110, 30)",
        "x# = button_onclick#(b#, \"clicked\")", "x# = button_onmouseup#(b#, \"up\")",
        QStringLiteral("x# = button_%1").arg(c.LoopsOn),
        "x# = button_onclick#(b2#, \"clicked\")", "x = form_show(w#)"};
    EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program completed."}) + kReady);
    QWindow* window = ProgramWidget(w, "w")->windowHandle();
    auto* button = qobject_cast<QAbstractButton*>(ProgramWidget(w, "b"));
    ASSERT_TRUE(window && button);
    const qsizetype before = h.Lines().size() - 1;
    int time = 1000;
    QueuePlatformClick(window, {65, 25}, time);
    // The rest comes once the looping function runs.
    std::function<void()> rest = [&] {
      if (!h.Lines().contains("start")) {
        QMetaObject::invokeMethod(qApp, rest, Qt::QueuedConnection);
        return;
      }
      for (int i = 1; i < c.Clicks; ++i) QueuePlatformClick(window, {65, 25}, time);
      QMetaObject::invokeMethod(
          qApp,
          [=] {
            qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
          },
          Qt::QueuedConnection);
      QueuePlatformClick(window, {205, 25}, time);
    };
    QMetaObject::invokeMethod(qApp, rest, Qt::QueuedConnection);
    {
      // A function that runs again is stopped.
      const TStopWatchdog watchdog;
      EXPECT_TRUE(WaitFor([&] { return h.Lines().contains("click two"); }));
      EXPECT_TRUE(WaitFor([&] { return !w->EngineBusy(); }));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(LinesFrom(h, before), c.Expected) << h.Lines().join('|').toStdString();
    EXPECT_FALSE(button->isDown());
    w->hide();
  }
}

TEST(HostWindow, ADoubleClickThatWaitsArrivesAsOneDoubleClick) {
  // Qt gives a widget the second press of a double click as the double
  // click alone; a double click that waits while One's function runs gives
  // the program what it gives when nothing runs.
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->show();
  w->Program() = QStringList{
      "FUNCTION slow(b#) LOCAL t", "t = now()", "WHILE 86400000 * (now() - t) < 300", "WEND", "ENDFUNCTION",
      "FUNCTION edown(e#, n, x, y, sh$)", "PRINTLN \"down edit\"", "ENDFUNCTION",
      "FUNCTION eup(e#, n, x, y, sh$)", "PRINTLN \"up edit\"", "ENDFUNCTION",
      "FUNCTION eclick(e#)", "PRINTLN \"click edit\"", "ENDFUNCTION",
      "FUNCTION edbl(e#)", "PRINTLN \"dbl edit\"", "ENDFUNCTION",
      "FUNCTION cdown(b#, n, x, y, sh$)", "PRINTLN \"down count\"", "ENDFUNCTION",
      "w# = form#(\"Gestures\", 420, 200)",
      "b1# = button#(w#, \"One\", 10, 10, 110, 30)", "bc# = button#(w#, \"Count\", 140, 10, 110, 30)",
      "e# = edit#(w#, 10, 70, 250, 26, \"abc def\")",
      "x# = button_onclick#(b1#, \"slow\")", "x# = button_onmousedown#(bc#, \"cdown\")",
      "x# = edit_onmousedown#(e#, \"edown\")", "x# = edit_onmouseup#(e#, \"eup\")",
      "x# = edit_onclick#(e#, \"eclick\")", "x# = edit_ondblclick#(e#, \"edbl\")", "x = form_show(w#)"};
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program completed."}) + kReady);
  QWindow* window = ProgramWidget(w, "w")->windowHandle();
  ASSERT_NE(window, nullptr);
  struct TCase {
    const char* Name;
    QPoint At;
    QStringList Expected;
  };
  // A button's double click is a mouse down all the same.
  const TCase cases[] = {
      {"edit box", {40, 83}, {"down edit", "up edit", "click edit", "dbl edit", "up edit"}},
      {"button", {195, 25}, {"down count", "down count"}},
  };
  int time = 1000;
  for (const TCase& c : cases) {
    for (const bool waiting : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (waiting ? ", waiting" : ", idle"));
      const qsizetype before = h.Lines().size() - 1;
      // Idle, each event comes after the functions of the last have returned.
      const auto mouse = waiting ? QueuePlatformMouse : PlatformMouse;
      if (waiting) QueuePlatformClick(window, {65, 25}, time);
      mouse(window, QEvent::MouseMove, c.At, Qt::NoButton, Qt::NoButton, time += 1000);
      for (int i = 0; i < 2; ++i) {
        mouse(window, QEvent::MouseButtonPress, c.At, Qt::LeftButton, Qt::LeftButton, time += 50);
        mouse(window, QEvent::MouseButtonRelease, c.At, Qt::NoButton, Qt::LeftButton, time += 50);
      }
      bool queued = false;
      QMetaObject::invokeMethod(qApp, [&] { queued = true; }, Qt::QueuedConnection);
      EXPECT_TRUE(WaitFor(
          [&] { return queued && !w->EngineBusy() && LinesFrom(h, before).size() >= c.Expected.size(); }));
      QCoreApplication::processEvents();
      EXPECT_EQ(LinesFrom(h, before), c.Expected);
    }
  }
  w->hide();
}

TEST(HostWindow, APressThatWaitsIsADoubleClickOnlyWhenThePlatformMadeOne) {
  // While One's function runs, the user clicks A (and maybe B): the presses
  // wait. A's press is handed on, and while its function runs the user
  // presses A again within the double-click interval of the first press and
  // types x. A press on B between the two makes that no double click, as
  // it is when nothing runs; without one it is a double click, which
  // selects A's word, and x replaces it.
  THostFixture h;
  TfrmMain* w = h.Window.get();
  w->show();
  w->Program() = QStringList{
      "FUNCTION slow(b#) LOCAL t", "t = now()", "WHILE 86400000 * (now() - t) < 300", "WEND", "ENDFUNCTION",
      "FUNCTION md(e#, n, x, y, sh$) LOCAL t", "PRINTLN \"down \"; edit_text$(e#)", "t = now()",
      "WHILE 86400000 * (now() - t) < 100", "WEND", "ENDFUNCTION",
      "FUNCTION dbl(e#)", "PRINTLN \"dbl \"; edit_text$(e#)", "ENDFUNCTION",
      "w# = form#(\"Presses\", 420, 200)", "b1# = button#(w#, \"One\", 10, 10, 110, 30)",
      "a# = edit#(w#, 10, 70, 250, 26, \"ab\")", "b# = edit#(w#, 10, 120, 250, 26, \"cd\")",
      "x# = button_onclick#(b1#, \"slow\")", "x# = edit_onmousedown#(a#, \"md\")",
      "x# = edit_onmousedown#(b#, \"md\")", "x# = edit_ondblclick#(a#, \"dbl\")",
      "x# = edit_ondblclick#(b#, \"dbl\")", "x = form_show(w#)"};
  EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program completed."}) + kReady);
  QWindow* window = ProgramWidget(w, "w")->windowHandle();
  auto* a = qobject_cast<QLineEdit*>(ProgramWidget(w, "a"));
  ASSERT_TRUE(window && a);
  const QPoint one(65, 25), atA(40, 83), atB(40, 133);
  struct TCase {
    const char* Name;
    bool ViaB;
    QStringList Expected;
    QString TextOfA;
  };
  const TCase cases[] = {
      {"back from B", true, {"down ab", "down cd", "down ab"}, "abx"},
      {"again on A", false, {"down ab", "dbl ab"}, "x"},
  };
  int time = 1000;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    a->setText("ab");
    const qsizetype before = h.Lines().size() - 1;
    QueuePlatformClick(window, one, time);
    const int first = time += 1000;
    QueuePlatformMouse(window, QEvent::MouseMove, atA, Qt::NoButton, Qt::NoButton, first);
    QueuePlatformMouse(window, QEvent::MouseButtonPress, atA, Qt::LeftButton, Qt::LeftButton, first);
    QueuePlatformMouse(window, QEvent::MouseButtonRelease, atA, Qt::NoButton, Qt::LeftButton, first + 40);
    if (c.ViaB) {
      QueuePlatformMouse(window, QEvent::MouseMove, atB, Qt::NoButton, Qt::NoButton, first + 80);
      QueuePlatformMouse(window, QEvent::MouseButtonPress, atB, Qt::LeftButton, Qt::LeftButton, first + 100);
      QueuePlatformMouse(window, QEvent::MouseButtonRelease, atB, Qt::NoButton, Qt::LeftButton, first + 140);
    }
    // Once A's press is handed on, while its function runs (or never, once
    // the case is over).
    QObject steps;
    std::function<void()> back = [&] {
      if (!h.Lines().mid(before).contains("down ab")) {
        QMetaObject::invokeMethod(&steps, back, Qt::QueuedConnection);
        return;
      }
      PlatformMouse(window, QEvent::MouseMove, atA, Qt::NoButton, Qt::NoButton, first + 200);
      PlatformMouse(window, QEvent::MouseButtonPress, atA, Qt::LeftButton, Qt::LeftButton, first + 220);
      PlatformMouse(window, QEvent::MouseButtonRelease, atA, Qt::NoButton, Qt::LeftButton, first + 260);
      qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
      qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
    };
    QMetaObject::invokeMethod(&steps, back, Qt::QueuedConnection);
    EXPECT_TRUE(WaitFor([&] { return a->text() != "ab" && !w->EngineBusy(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(LinesFrom(h, before), c.Expected);
    EXPECT_EQ(a->text(), c.TextOfA);
    time += 1000;
  }
  w->hide();
}

TEST(HostWindow, TheStopKeyEndsTheGestureItCut) {
  // A press whose function the stop key stopped, or that waited and was
  // dropped, is released after the stop calling no BASIC, and its control
  // ends released; input after it works as usual.
  struct TCase {
    const char* Name;
    // Input before the looping function starts, while it runs (ending with
    // the stop key), and after the stop.
    std::function<void(QWindow*, int&)> Before, During, After;
    QStringList Expected;
  };
  const QPoint hang(65, 25), two(205, 25), edit(100, 83);
  const auto press = [](QWindow* window, QPoint at, int& time) {
    QueuePlatformMouse(window, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, time += 1000);
    QueuePlatformMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, time += 20);
  };
  const auto release = [](QWindow* window, QPoint at, int& time) {
    QueuePlatformMouse(window, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::LeftButton, time += 50);
  };
  const auto escape = [](QWindow* window) {
    QueuePlatformKey(window, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QueuePlatformKey(window, QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  };
  const QStringList stopped = {"start", "Program stopped.", "Ready."};
  const TCase cases[] = {
      {"a press whose function was stopped", [&](QWindow* wi, int& t) { press(wi, hang, t); },
       [&](QWindow* wi, int&) { escape(wi); },
       [&](QWindow* wi, int& t) {
         release(wi, hang, t);
         QueuePlatformClick(wi, two, t);
       },
       QStringList{"down Hang"} + stopped + QStringList{"down two", "up two", "click two"}},
      {"keys", [&](QWindow* wi, int& t) {
         QueuePlatformClick(wi, edit, t);
         QueuePlatformKey(wi, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
       },
       // Ctrl's press waits and is dropped by the stop it makes; a's
       // function is stopped.
       [&](QWindow* wi, int&) {
         QueuePlatformKey(wi, QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
         QueuePlatformKey(wi, QEvent::KeyPress, Qt::Key_Pause, Qt::ControlModifier);
         QueuePlatformKey(wi, QEvent::KeyRelease, Qt::Key_Pause, Qt::ControlModifier);
       },
       [&](QWindow* wi, int&) {
         QueuePlatformKey(wi, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
         QueuePlatformKey(wi, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
         QueuePlatformType(wi, Qt::Key_B, "b");
       },
       QStringList{"key 65"} + stopped + QStringList{"key 66", "key up 66"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    THostFixture h;
    TfrmMain* w = h.Window.get();
    w->show();
    w->Program() = QStringList{
        "FUNCTION hang()", "PRINTLN \"start\"", "WHILE 1 = 1", "WEND", "ENDFUNCTION",
        "FUNCTION down(b#, n, x, y, sh$)", "PRINTLN \"down \"; button_text$(b#)",
        "IF button_text$(b#) = \"Hang\" THEN", "x = hang()", "ENDIF", "ENDFUNCTION",
        "FUNCTION up(b#, n, x, y, sh$)", "PRINTLN \"up \"; button_text$(b#)", "ENDFUNCTION",
        "FUNCTION clicked(b#)", "PRINTLN \"click \"; button_text$(b#)", "ENDFUNCTION",
        "FUNCTION key(e#, k, c$, s$)", "PRINTLN \"key \"; k", "IF k = 65 THEN", "x = hang()", "ENDIF",
        "ENDFUNCTION",
        "FUNCTION keyup(e#, k, c$, s$)", "PRINTLN \"key up \"; k", "ENDFUNCTION",
        "w# = form#(\"Hang\", 300, 120)", "b# = button#(w#, \"Hang\", 10, 10, 110, 30)",
        "b2# = button#(w#, \"two\", 150, 10, 110, 30)", "e# = edit#(w#, 10, 70, 250, 26, \"\")",
        "x# = button_onmousedown#(b#, \"down\")", "x# = button_onmouseup#(b#, \"up\")",
        "x# = button_onclick#(b#, \"clicked\")", "x# = button_onmousedown#(b2#, \"down\")",
        "x# = button_onmouseup#(b2#, \"up\")", "x# = button_onclick#(b2#, \"clicked\")",
        "x# = edit_onkeydown#(e#, \"key\")", "x# = edit_onkeyup#(e#, \"keyup\")", "x = form_show(w#)"};
    EXPECT_EQ(h.Type("RUN"), QStringList({"> RUN", "", "Program completed."}) + kReady);
    QWindow* window = ProgramWidget(w, "w")->windowHandle();
    auto* button = qobject_cast<QAbstractButton*>(ProgramWidget(w, "b"));
    ASSERT_TRUE(window && button);
    const qsizetype before = h.Lines().size() - 1;
    int time = 1000;
    c.Before(window, time);
    // Runs `act` on the UI thread once `ready` holds (or never, once the
    // case is over).
    QObject steps;
    std::function<void(std::function<bool()>, std::function<void()>)> once = [&](auto ready, auto act) {
      QMetaObject::invokeMethod(
          &steps, [=, &once] { ready() ? act() : once(ready, act); }, Qt::QueuedConnection);
    };
    once([&] { return h.Lines().contains("start"); }, [&] { c.During(window, time); });
    once([&] { return h.Lines().contains("Program stopped.") && !w->EngineBusy(); },
         [&] { c.After(window, time); });
    {
      // A function that runs again is stopped.
      const TStopWatchdog watchdog;
      EXPECT_TRUE(WaitFor([&] { return h.Lines().contains(c.Expected.last()); }));
      EXPECT_TRUE(WaitFor([&] { return !w->EngineBusy(); }));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(LinesFrom(h, before), c.Expected) << h.Lines().join('|').toStdString();
    EXPECT_FALSE(button->isDown());
    w->hide();
  }
}
