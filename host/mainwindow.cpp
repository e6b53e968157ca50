/*
 * Builds the main window and turns its buttons, keys and command line into commands on one BASIC
 * program. The program's lines live in FProgram; editor mode works on a text copy, which
 * SetInterfaceMode fills on entry and writes back on return to command mode. Slots and event
 * handlers run their bodies through Guard, which reports errors to the console. Closing is a small
 * state machine: a busy engine is asked to stop, FCloseWhenIdle retries until it has unwound, and
 * closeEvent then ends the program and emits TerminateRequested. The constructor's order matters,
 * since later steps use widgets and translations that earlier ones set up.
 */
#include "host/mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QToolButton>
#include <QVBoxLayout>
#include <unistd.h>

#include "core/engine.h"
#include "core/registry.h"
#include "core/stopsignals.h"
#include "host/busyinput.h"
#include "host/console.h"
#include "host/download.h"
#include "host/editoraids.h"
#include "host/editorpane.h"
#include "host/filepicker.h"
#include "host/programfiles.h"
#include "host/textformat.h"
#include "host/translations.h"

// The tool buttons in a row that wraps when the window is narrow; its
// height follows the rows it needs.
class TFlowToolbar : public QWidget {
public:
  explicit TFlowToolbar(QWidget* parent) : QWidget(parent) {}
  void Add(QWidget* w) { Insert(int(FItems.size()), w); }
  // Takes the widget over as a child and gives it a place in the flow order. Nothing moves until
  // the next Arrange.
  void Insert(int index, QWidget* w) {
    w->setParent(this);
    FItems.insert(index, w);
    // Qt hides a widget when its parent is set, and Arrange skips hidden widgets, so without this
    // the button would get no place.
    w->show();
  }
  int IndexOf(QWidget* w) const { return int(FItems.indexOf(w)); }
  // Places the buttons for the current width; returns the height they need.
  int Arrange() {
    int x = 0, y = 0, rowHeight = 0, bottom = 0;
    bool any = false;
    for (QWidget* w : std::as_const(FItems)) {
      if (w->isHidden()) continue;
      // Wraps before a button that would cross the right edge. At width 300, five buttons of 60
      // fill the row exactly (240 + 60 is not above 300) and the next, 70 wide, goes to x 0, y 44.
      // The test x > 0 keeps a button wider than the toolbar from leaving an empty row above it.
      if (x > 0 && x + w->width() > width()) {
        x = 0;
        y += rowHeight;
        rowHeight = 0;
      }
      w->move(x, y);
      x += w->width();
      rowHeight = std::max(rowHeight, w->height());
      bottom = std::max(bottom, y + w->height());
      any = true;
    }
    // With no button to place, the bar keeps the 44 pixels BuildLayout gave it instead of
    // shrinking to nothing.
    return any ? bottom : 44;
  }
  // Called after a resize; the window hangs ArrangeToolbar here, because the new width may need
  // another number of rows.
  std::function<void()> OnResize;

protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (OnResize) OnResize();
  }

private:
  QList<QWidget*> FItems;
};

namespace {


QLabel* MakeLabel(QWidget* parent, const QString& name, qreal size) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  // Labels show file names and translated text, which must appear literally even where they look
  // like markup.
  l->setTextFormat(Qt::PlainText);
  l->setFont(MonospaceFont(QStringLiteral("Consolas"), size));
  return l;
}

QFrame* MakeRect(QWidget* parent, const QString& name) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  return f;
}

}  // namespace

// Sets up in dependency order: dialogs and the BASIC interface, translations, widgets, then the
// console and the two late tool buttons. ApplyTheme and SetInterfaceMode run before the console
// and those buttons exist, which is why they and ApplyTranslations test these pointers for null.
TfrmMain::TfrmMain(THostOptions options, QWidget* parent)
    : QWidget(parent), FOptions(std::move(options)) {
  setWindowTitle(QStringLiteral("Tovik BASIC"));
  resize(900, 600);
  // Shared by the objects made below. It may be called before there is a console;
  // ReportHandlerError then drops the message.
  const TErrorReporter report = [this](const QString& m) { ReportHandlerError(m); };
  // Dialogs given in the options stay the caller's and must outlive their use here; otherwise the
  // window makes and owns a set. FDialogs is the plain pointer used in both cases.
  if (FOptions.Dialogs) {
    FDialogs = FOptions.Dialogs;
  } else {
    FOwnDialogs = std::make_unique<TQtDialogs>(this, report);
    FDialogs = FOwnDialogs.get();
  }
  FBasicUI = std::make_unique<TQtBasicUI>(this, report);
  FBusyInput = std::make_unique<TBusyInput>(
      this, [this] { return EngineBusy(); }, [this] { StopRun(); }, [this] { return FRunDepth > 0; });
  // Lets a running program's polls reach the busy input handler; the destructor unhooks this
  // before it frees FBusyInput.
  FBasicUI->OnPoll = [this] { FBusyInput->Poll(); };
  SetBasicUI(FBasicUI.get());
  FCloseWhenIdle.setInterval(20);
  // Tries the close again once the engine is idle. The timer stops before close(), so one idle
  // moment gives one attempt; closeEvent starts it again if a run is in the way.
  connect(&FCloseWhenIdle, &QTimer::timeout, this, [this] {
    Guard([this] {
      if (EngineBusy()) return;
      FCloseWhenIdle.stop();
      close();
    });
  });

  // Must come before InitToolbar and the other steps that look up texts with Tr.
  InstallTranslationManager(std::make_unique<TTranslationManager>(
      QDir(GetAppFolder()).filePath(QStringLiteral("Translations.ini"))));
  BuildLayout();
  FlblTitle->setText(kTitle);
  InitToolbar();
  ApplyTheme(FCurrentTheme);
  SetInterfaceMode(imCommand);
  CreateConsole();
  // Comes after CreateConsole, because the download's hand-back clears and prints to the console.
  EnsureRequiredFiles();
  CreateToolButtons();
  ArrangeToolbar();
  ApplyTheme(FCurrentTheme);
  PrintWelcome();
  UpdateStatusBar();
  FedtCommand->setFocus();
}

// Takes apart what could still call into the window before the rest goes. FClosing comes first, so
// that the editor pane's closing query and TranslationsArrived see that the window is ending.
TfrmMain::~TfrmMain() {
  FClosing = true;
  // The poll callback uses FBusyInput, so it has to go before that object does.
  FBasicUI->OnPoll = nullptr;
  FBusyInput.reset();
  FCloseWhenIdle.stop();
  FDownload.reset();  // aborts a transfer; no hand-back can follow
  FreeProgramWorld();
  FreeTranslationManager();
  // The BASIC interface is global. It is cleared only while it is still this window's, so that one
  // installed since stays in place.
  if (&BasicUI() == FBasicUI.get()) SetBasicUI(nullptr);
}

// Stacks the rows from top to bottom: header, tool buttons, middle, status bar, command line. The
// middle alone stretches, so it takes the height the fixed rows leave. The console widget itself
// comes later, in CreateConsole, into the frame made here.
void TfrmMain::BuildLayout() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  FRectBackground = MakeRect(this, QStringLiteral("RectBackground"));
  root->addWidget(FRectBackground);
  auto* main = new QVBoxLayout(FRectBackground);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);

  // Header: title and the function-key line.
  auto* header = new QWidget(FRectBackground);
  header->setFixedHeight(32);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(10, 0, 0, 0);
  FlblTitle = MakeLabel(header, QStringLiteral("lblTitle"), 14);
  FlblTitle->setFixedWidth(180);
  FlblFKeys = MakeLabel(header, QStringLiteral("lblFKeys"), 10);
  FlblFKeys->setAlignment(Qt::AlignCenter);
  FlblFKeys->setText(
      QStringLiteral("F1=Help F2=Save F3=Load F5=Run F7=Mode F8=Theme F9=Files"));
  headerRow->addWidget(FlblTitle);
  headerRow->addWidget(FlblFKeys, 1);
  main->addWidget(header);

  // Tool buttons.
  FRectToolbarBackground = MakeRect(FRectBackground, QStringLiteral("RectToolbarBackground"));
  FRectToolbarBackground->setFixedHeight(44);
  auto* toolbarLayout = new QVBoxLayout(FRectToolbarBackground);
  toolbarLayout->setContentsMargins(0, 0, 0, 0);
  FFlowToolbar = new TFlowToolbar(FRectToolbarBackground);
  FFlowToolbar->setObjectName(QStringLiteral("FlowToolbar"));
  FFlowToolbar->OnResize = [this] { Guard([this] { ArrangeToolbar(); }); };
  toolbarLayout->addWidget(FFlowToolbar);
  FbtnNew = MakeToolButton(QStringLiteral("btnNew"), 60);
  FbtnLoad = MakeToolButton(QStringLiteral("btnLoad"), 60);
  FbtnSave = MakeToolButton(QStringLiteral("btnSave"), 60);
  FbtnRun = MakeToolButton(QStringLiteral("btnRun"), 60);
  FbtnMode = MakeToolButton(QStringLiteral("btnMode"), 70);
  FbtnTheme = MakeToolButton(QStringLiteral("btnTheme"), 70);
  FbtnFiles = MakeToolButton(QStringLiteral("btnFiles"), 60);
  FbtnHelp = MakeToolButton(QStringLiteral("btnHelp"), 60);
  const std::pair<QToolButton*, const char*> texts[] = {
      {FbtnNew, "NEW"},     {FbtnLoad, "LOAD"},   {FbtnSave, "SAVE"},   {FbtnRun, "RUN"},
      {FbtnMode, "MODE"},   {FbtnTheme, "THEME"}, {FbtnFiles, "FILES"}, {FbtnHelp, "HELP"}};
  for (const auto& [button, text] : texts) {
    button->setText(QString::fromLatin1(text));
    FFlowToolbar->Add(button);
  }
  // The connected lambda holds its own copy of f, as this helper and its argument are gone by the
  // time a button is clicked.
  auto onClick = [this](QToolButton* b, std::function<void()> f) {
    connect(b, &QToolButton::clicked, this, [this, f] { Guard(f); });
  };
  onClick(FbtnNew, [this] { CmdNew(); });
  onClick(FbtnLoad, [this] { ShowFileListDialog(); });
  onClick(FbtnSave, [this] { ShowSaveDialog(); });
  onClick(FbtnRun, [this] { CmdRun(); });
  onClick(FbtnMode, [this] { ToggleMode(); });
  onClick(FbtnTheme, [this] { NextTheme(); });
  onClick(FbtnFiles, [this] { CmdFiles(); });
  onClick(FbtnHelp, [this] { CmdHelp(); });
  main->addWidget(FRectToolbarBackground);

  // Console area and editor area share the middle.
  auto* middle = new QWidget(FRectBackground);
  auto* middleLayout = new QVBoxLayout(middle);
  middleLayout->setContentsMargins(5, 2, 5, 2);
  FRectConsoleBackground = MakeRect(middle, QStringLiteral("RectConsoleBackground"));
  // Shares the middle with the console frame; SetInterfaceMode shows one and hides the other, so
  // the visible one gets the whole area.
  FEditorPane = new TEditorPane(middle);
  FEditorPane->SetErrorReporter([this](const QString& m) { ReportHandlerError(m); });
  FEditorPane->SetClosingQuery([this] { return FClosing; });
  FEditorPane->hide();
  connect(FEditorPane, &TEditorPane::UserChanged, this, [this] {
    Guard([this] {
      FModified = true;
      UpdateStatusBar();
    });
  });
  connect(FEditorPane, &TEditorPane::Replaced, this, [this] {
    Guard([this] {
      FModified = true;
      UpdateStatusBar();
    });
  });
  middleLayout->addWidget(FRectConsoleBackground);
  middleLayout->addWidget(FEditorPane);
  main->addWidget(middle, 1);

  // Status bar: mode, file, theme, lines.
  FRectStatusBackground = MakeRect(FRectBackground, QStringLiteral("RectStatusBackground"));
  FRectStatusBackground->setFixedHeight(24);
  auto* status = new QHBoxLayout(FRectStatusBackground);
  status->setContentsMargins(5, 0, 5, 0);
  FlblStatusMode = MakeLabel(FRectStatusBackground, QStringLiteral("lblStatusMode"), 11);
  FlblStatusMode->setFixedWidth(100);
  FlblStatusFile = MakeLabel(FRectStatusBackground, QStringLiteral("lblStatusFile"), 11);
  FlblStatusTheme = MakeLabel(FRectStatusBackground, QStringLiteral("lblStatusTheme"), 11);
  FlblStatusTheme->setFixedWidth(80);
  FlblStatusTheme->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FlblStatusLines = MakeLabel(FRectStatusBackground, QStringLiteral("lblStatusLines"), 11);
  FlblStatusLines->setFixedWidth(120);
  FlblStatusLines->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  status->addWidget(FlblStatusMode);
  status->addWidget(FlblStatusFile, 1);
  status->addWidget(FlblStatusTheme);
  status->addWidget(FlblStatusLines);
  main->addWidget(FRectStatusBackground);

  // Command line.
  FRectInputBackground = MakeRect(FRectBackground, QStringLiteral("RectInputBackground"));
  FRectInputBackground->setFixedHeight(36);
  auto* input = new QHBoxLayout(FRectInputBackground);
  input->setContentsMargins(0, 5, 5, 5);
  input->setSpacing(0);
  FlblPrompt = MakeLabel(FRectInputBackground, QStringLiteral("lblPrompt"), 14);
  FlblPrompt->setFixedWidth(25);
  FlblPrompt->setAlignment(Qt::AlignCenter);
  FlblPrompt->setText(QStringLiteral(">"));
  FedtCommand = new QLineEdit(FRectInputBackground);
  FedtCommand->setObjectName(QStringLiteral("edtCommand"));
  FedtCommand->setFont(MonospaceFont(QStringLiteral("Consolas"), 14));
  FedtCommand->installEventFilter(this);
  input->addWidget(FlblPrompt);
  input->addWidget(FedtCommand, 1);
  main->addWidget(FRectInputBackground);

  // The file picker covers the whole window when shown.
  FFilePicker = new TFilePicker(this);
  FFilePicker->SetErrorReporter([this](const QString& m) { ReportHandlerError(m); });
  connect(FFilePicker, &TFilePicker::CancelRequested, this, [this] { Guard([this] { CloseFilePicker(); }); });
  connect(FFilePicker, &TFilePicker::FileChosen, this, [this](const QString& name) {
    Guard([this, name] {
      // The callback is copied before the picker closes, so the call does not depend on what
      // closing does to the member, and the callback itself may set a new one. An empty name just
      // closes the picker.
      auto callback = FFilePickerCallback;
      CloseFilePicker();
      if (callback && !name.isEmpty()) callback(name);
    });
  });
}

// Makes a button 44 pixels high, the height of one toolbar row. It is not in the flow until Add or
// Insert puts it there.
QToolButton* TfrmMain::MakeToolButton(const QString& name, int width) {
  auto* b = new QToolButton(this);
  b->setObjectName(name);
  b->setFixedSize(width, 44);
  b->setFont(MonospaceFont(QStringLiteral("Consolas"), 11, true));
  b->setAutoRaise(true);
  // A click leaves the keyboard focus in the command line or the editor.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// Sets the tooltips of the eight buttons made in BuildLayout. ApplyTranslations calls it again
// whenever texts may have changed, so it must stay repeatable.
void TfrmMain::InitToolbar() {
  FlblFKeys->show();
  const std::pair<QToolButton*, const char*> hints[] = {
      {FbtnNew, "HintNew"},     {FbtnLoad, "HintLoad"},   {FbtnSave, "HintSave"},
      {FbtnRun, "HintRun"},     {FbtnMode, "HintMode"},   {FbtnTheme, "HintTheme"},
      {FbtnFiles, "HintFiles"}, {FbtnHelp, "HintHelp"}};
  for (const auto& [button, key] : hints) button->setToolTip(PlainToolTip(Tr(key)));
}

// Adds the two buttons whose captions are translated: Find goes just before RUN, Copy to the end.
// ApplyTranslations then gives them their texts, having skipped them while they were null.
void TfrmMain::CreateToolButtons() {
  FbtnFindToolbar = MakeToolButton(QStringLiteral("btnFindToolbar"), 60);
  FFlowToolbar->Insert(FFlowToolbar->IndexOf(FbtnRun), FbtnFindToolbar);
  FbtnCopyToolbar = MakeToolButton(QStringLiteral("btnCopyToolbar"), 60);
  FFlowToolbar->Add(FbtnCopyToolbar);
  connect(FbtnFindToolbar, &QToolButton::clicked, this, [this] {
    Guard([this] {
      // Entering editor mode loads FProgram into the editor. Doing so while already there would
      // overwrite edits not yet written back, hence the test.
      if (FInterfaceMode != imEditor) SetInterfaceMode(imEditor);
      FEditorPane->ShowSearchBar();
    });
  });
  connect(FbtnCopyToolbar, &QToolButton::clicked, this,
          [this] { Guard([this] { CopyOutputToClipboard(); }); });
  ApplyTranslations();
}

// Fills the frame from BuildLayout and takes the current theme's colours, because the ApplyTheme
// before this call had no console to colour.
void TfrmMain::CreateConsole() {
  FConsole = new TBasicConsole(FRectConsoleBackground);
  FConsole->setObjectName(QStringLiteral("Console"));
  auto* layout = new QVBoxLayout(FRectConsoleBackground);
  layout->setContentsMargins(5, 5, 5, 5);
  layout->addWidget(FConsole);
  FConsole->SetFontFamily(QStringLiteral("Consolas"), 14);
  FConsole->SetColors(ConsoleColors(FCurrentTheme));
  FConsole->UpdateBackground();
}

void TfrmMain::PrintWelcome() {
  PrintLine(kBanner);
  PrintLine(Tr("WelcomeDesktopTip"));
  PrintLine(Tr("WelcomeModeTip"));
  PrintLine(QString());
  PrintReady();
}

void TfrmMain::PrintLine(const QString& text) {
  FConsole->AddLine(text);
  // Program output that follows (a running program, an event function)
  // starts on a line of its own. An empty line, as after Ready or before a
  // run, already is one and stays where the output goes.
  if (!text.isEmpty()) FConsole->Lines().CloseLast();
}

// The empty line after the message is where the output of the next run or command begins.
void TfrmMain::PrintReady() {
  PrintLine(Tr("ReadyMsg"));
  PrintLine(QString());
}

// Prints the message behind "? " and then the ready prompt, so "Disk full" appears as "? Disk
// full" with Ready below it.
void TfrmMain::PrintError(const QString& text) {
  PrintLine(QStringLiteral("? ") + text);
  PrintReady();
}

// Errors can be reported while the window is still being built; with no console yet there is
// nowhere to print them.
void TfrmMain::ReportHandlerError(const QString& message) {
  if (FConsole) PrintError(message);
}

// Runs a slot's or event handler's body with errors sent to the console. An exception must not
// travel through Qt's event loop, so new handlers should go through here too.
void TfrmMain::Guard(const std::function<void()>& f) {
  RunGuarded([this](const QString& m) { ReportHandlerError(m); }, f);
}

// The folder from the options, or the executable's when that is empty, ending in one slash:
// "/opt/tovik" gives "/opt/tovik/", and a path that already ends in a slash is unchanged.
QString TfrmMain::GetAppFolder() const {
  const QString folder =
      FOptions.AppFolder.isEmpty() ? QCoreApplication::applicationDirPath() : FOptions.AppFolder;
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString TfrmMain::GetProgramsFolder() const { return ProgramsFolderIn(FOptions.DocumentsFolder); }

// Needs the widgets from BuildLayout, but not the console, which takes the theme itself when it is
// created.
void TfrmMain::ApplyTheme(TColorTheme theme) {
  FCurrentTheme = theme;
  const TThemeColors& t = ThemeColors(theme);
  setStyleSheet(HostStyleSheet(theme));
  FlblStatusTheme->setText(t.Name);
  FEditorPane->ApplyTheme(t);
  if (FConsole) {
    FConsole->SetColors(ConsoleColors(theme));
    FConsole->UpdateBackground();
  }
  FFilePicker->ApplyTheme(theme);
}

void TfrmMain::NextTheme() {
  ApplyTheme(NextThemeOf(FCurrentTheme));
  // In editor mode the console is hidden, and the status bar alone names the new theme.
  if (FInterfaceMode == imCommand)
    PrintLine(FormatText(Tr("ThemeChanged"), {ThemeColors(FCurrentTheme).Name}));
}

void TfrmMain::ArrangeToolbar() {
  // Until the window shows, the toolbar has Qt's default width of 100 px,
  // not its own: arranged then, the buttons would stack in ten rows and the
  // window would open that much taller. Showing resizes it, which arranges.
  if (!isVisible()) return;
  const int h = FFlowToolbar->Arrange();
  // A new height may resize the toolbar and bring this method back through OnResize; setting it
  // only when it differs ends that loop.
  if (FRectToolbarBackground->height() != h) FRectToolbarBackground->setFixedHeight(h);
}

// Switches which copy of the program is being worked on: the editor's text in editor mode,
// FProgram in command mode. The transfer happens before the panes are swapped, while their
// visibility still tells where the window comes from.
void TfrmMain::SetInterfaceMode(TInterfaceMode mode) {
  FInterfaceMode = mode;
  if (mode == imCommand) {
    // Asks the pane, not the mode, which is already overwritten. With the pane hidden, as in the
    // constructor or when command mode is set twice, the editor's text is stale and must not
    // replace FProgram.
    if (!FEditorPane->isHidden()) EditorToProgram();
    FRectConsoleBackground->show();
    FRectInputBackground->show();
    FEditorPane->hide();
    FedtCommand->setFocus();
  } else {
    // Replaces the editor's text even if the pane is already open, so callers must not repeat
    // editor mode over unsaved edits.
    ProgramToEditor();
    FRectConsoleBackground->hide();
    FRectInputBackground->hide();
    FEditorPane->show();
    FEditorPane->UpdateLineNumbers();
    FEditorPane->Editor()->setFocus();
  }
  // The mode label, the mode button and the line count depend on the mode as well as on the
  // language.
  ApplyTranslations();
}

void TfrmMain::ToggleMode() { SetInterfaceMode(FInterfaceMode == imCommand ? imEditor : imCommand); }

void TfrmMain::SetModified(bool on) {
  FModified = on;
  UpdateStatusBar();
}

void TfrmMain::SetFilename(const QString& name) {
  if (name.toLower() == FFilename.toLower()) return;
  FFilename = name;
  UpdateStatusBar();
}

// Shows the file's name without its folder, with a star once modified: "/home/a/demo.bas" becomes
// "demo.bas *". Without a file name the star is not shown.
void TfrmMain::UpdateStatusBar() {
  if (FFilename.isEmpty())
    FlblStatusFile->setText(Tr("StatusNoFile"));
  else
    FlblStatusFile->setText(QFileInfo(FFilename).fileName() +
                            (FModified ? QStringLiteral(" *") : QString()));
  // In editor mode FProgram is as old as the last switch, so the editor's own count is used. One
  // line has its own text; zero takes the general one.
  const int count = FInterfaceMode == imEditor ? FEditorPane->LineCount() : int(FProgram.size());
  FlblStatusLines->setText(count == 1 ? Tr("StatusOneLine")
                                      : FormatText(Tr("StatusLines"), {count}));
}

// Sets texts again after a change of mode or of translations. It runs from the constructor's
// SetInterfaceMode too, before the Find and Copy buttons exist, hence the null tests.
void TfrmMain::ApplyTranslations() {
  if (FbtnFindToolbar) {
    FbtnFindToolbar->setText(PlainButtonText(Tr("ToolbarBtnFind")));
    FbtnFindToolbar->setToolTip(PlainToolTip(Tr("HintFind")));
  }
  if (FbtnCopyToolbar) {
    FbtnCopyToolbar->setText(PlainButtonText(Tr("ToolbarBtnCopy")));
    FbtnCopyToolbar->setToolTip(PlainToolTip(Tr("HintCopy")));
  }
  const bool editor = FInterfaceMode == imEditor;
  FlblStatusMode->setText(Tr(editor ? "ModeLabelEditor" : "ModeLabelCommand"));
  FbtnMode->setText(PlainButtonText(Tr(editor ? "BtnModeToCMD" : "BtnModeToEditor")));
  UpdateStatusBar();
  FFilePicker->ApplyTranslations();
  FEditorPane->ApplyTranslations();
  InitToolbar();
}

// Ends each line with a newline, the last one included; an empty program gives an empty text.
void TfrmMain::ProgramToEditor() {
  QString text;
  for (const QString& line : std::as_const(FProgram)) text += line + QLatin1Char('\n');
  FEditorPane->SetText(text);
}

// FProgram takes the lines NonBlankLines returns and is then indented, so going to command mode
// and back can change the text's layout. The editor's own text is not touched here.
void TfrmMain::EditorToProgram() {
  FProgram = NonBlankLines(FEditorPane->Text());
  IndentProgram(FProgram);
}

void TfrmMain::CopyOutputToClipboard() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) {
    PrintLine(Tr("ClipboardNotAvailable"));
    return;
  }
  // Taken before any message is printed, so "OutputCopied" is not part of the copy. Trimming
  // serves the emptiness test alone; the clipboard gets the text with its blanks.
  const QString text = FConsole->GetAllText();
  if (text.trimmed().isEmpty()) {
    PrintLine(Tr("ConsoleEmpty"));
    return;
  }
  clipboard->setText(text);
  PrintLine(Tr("OutputCopied"));
}

// Covers the toolbar, console, editor and command line, more than the name says. The window itself
// stays enabled, so the file picker, its direct child, can still be used.
void TfrmMain::SetToolbarEnabled(bool on) {
  FRectToolbarBackground->setEnabled(on);
  FRectConsoleBackground->setEnabled(on);
  FEditorPane->setEnabled(on);
  FRectInputBackground->setEnabled(on);
}

// Keys for the window as a whole. An open file picker takes precedence: Escape closes it and other
// keys do nothing, so that no command runs beneath it.
void TfrmMain::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
  if (!FFilePicker->isHidden()) {
    if (key == Qt::Key_Escape) CloseFilePicker();
    return;
  }
  switch (key) {
    case Qt::Key_F1: CmdHelp(); break;
    case Qt::Key_F2: ShowSaveDialog(); break;
    case Qt::Key_F3:
      // F3 repeats the search while the search bar is open in the editor; elsewhere it opens the
      // file list.
      if (FInterfaceMode == imEditor && FEditorPane->SearchBarVisible())
        FEditorPane->FindNext();
      else
        ShowFileListDialog();
      break;
    case Qt::Key_F5: CmdRun(); break;
    case Qt::Key_F7: ToggleMode(); break;
    case Qt::Key_F8: NextTheme(); break;
    case Qt::Key_F9: CmdFiles(); break;
    default: break;
  }
  // Ctrl+F and Ctrl+H both open the search bar. None of these keys has a case in the switch above,
  // so a key press does one thing.
  if (FInterfaceMode == imEditor && (modifiers & Qt::ControlModifier) &&
      (key == Qt::Key_F || key == Qt::Key_H))
    FEditorPane->ShowSearchBar();
  else if (key == Qt::Key_Escape && FEditorPane->SearchBarVisible())
    FEditorPane->HideSearchBar();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FFilePicker->setGeometry(rect());
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
  Guard([&] { HandleKey(event->key(), event->modifiers()); });
  // Accepted even when the key meant nothing or its handler failed, so it does not travel on to a
  // parent widget.
  event->accept();
}

// Gives the command line its Enter, Escape and history keys before QLineEdit sees them. Returning
// true consumes the key; other keys go on to the line edit for normal typing.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FedtCommand || event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  bool handled = true;
  Guard([&] {
    switch (key) {
      case Qt::Key_Return:
      case Qt::Key_Enter: EnterCommandLine(); break;
      case Qt::Key_Escape: FedtCommand->clear(); break;
      case Qt::Key_Up:
      case Qt::Key_Down:
        // Up steps by -1 and Down by 1. When Navigate has no entry to give, the text being typed
        // stays; otherwise the cursor goes to the end of the recalled line, with nothing selected.
        if (auto text = FHistory.Navigate(key == Qt::Key_Up ? -1 : 1)) {
          FedtCommand->setText(*text);
          FedtCommand->end(false);
        }
        break;
      default: handled = false;
    }
  });
  return handled;
}

// Refuses the close first and accepts it once the program has ended, so an error or an early
// return leaves the window open. Closing during a run passes here at least twice: first to stop
// the run, then from FCloseWhenIdle to ask about changes or finish.
void TfrmMain::closeEvent(QCloseEvent* event) {
  event->ignore();
  Guard([&] {
    if (!FClosing && EngineBusy()) {
      // The run is stopped first: its loop may process no messages, so a
      // question asked now could not be answered. The close comes back
      // once the run has unwound and takes the usual path.
      StopRun();
      FCloseWhenIdle.start();
      return;
    }
    // Not the other half of the test below: Terminate sets FClosing, so when it runs within this
    // event the same event can go on to finish the close.
    if (!FClosing) {
      if (FModified)
        ConfirmDiscardChanges([this] { Terminate(); });
      else
        Terminate();
    }
    // A busy engine is stopped first; the close-when-idle check comes back.
    if (FClosing && !EngineBusy() && !FTerminated) {
      // Set before the program is ended, because ending it may bring further close events; the
      // teardown and the signal must happen once.
      FTerminated = true;
      // The application's quit would close the program's windows in turn,
      // ask their close functions, and give up when one refused.
      if (StopSignalReceived() != 0) {
        // A stop signal takes the shorter way out: the application does not free the remaining
        // data but leaves it to the system.
        EndProgramWorld();
      } else {
        FreeProgramWorld();
        // INPUT dialogs that outlived their run close with the window; their
        // answers had nowhere to go.
        FBasicUI->RejectOpenDialogs();
      }
      event->accept();
      // The application does not quit when its last window closes, so this signal is what ends a
      // normal session's event loop.
      Q_EMIT TerminateRequested();
    }
  });
}

// Closes without a question, so callers must have settled unsaved changes. FClosing is set first:
// a later closeEvent then skips the question, including the one FCloseWhenIdle brings once a busy
// engine has unwound.
void TfrmMain::Terminate() {
  FClosing = true;
  if (EngineBusy()) {
    StopForClose();
    return;
  }
  close();
}

// Turns a byte on the descriptor into a close within the event loop, where window code may run. A
// negative descriptor means there is nothing to watch.
void TfrmMain::CloseOnStopSignal(int notifyFd) {
  if (notifyFd < 0) return;
  auto* notifier = new QSocketNotifier(notifyFd, QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this, notifier, notifyFd] {
    Guard([&] {
      char bytes[16];
      // Empties the descriptor until read returns 0 or an error. It must therefore be
      // non-blocking, or the window would hang here once the bytes are used up.
      while (::read(notifyFd, bytes, sizeof bytes) > 0) {
      }
      // One signal is enough; a second must not start the close again while a run is still
      // unwinding.
      notifier->setEnabled(false);
      // Whoever sent the signal waits for the process to end: no question
      // about unsaved changes holds it up.
      Terminate();
    });
  });
}

void TfrmMain::StopForClose() {
  // Nothing in use is freed here: the program is asked to end, its dialogs
  // are answered and its timers held; the window closes once it unwound.
  if (FBasic) FBasic->Stop();
  StopRun();
  // A run waiting in an open dialog cannot unwind until that dialog has an answer.
  FBasicUI->RejectOpenDialogs();
  // Starting a timer that already runs merely restarts its 20 ms interval, so a repeated stop does
  // no harm.
  FCloseWhenIdle.start();
}

// Starts the download of the translation table and the example program in the background; the
// window is usable meanwhile.
void TfrmMain::EnsureRequiredFiles() {
  const QString table = QDir(GetAppFolder()).filePath(QStringLiteral("Translations.ini"));
  const QString examples = QDir(GetProgramsFolder()).filePath(QStringLiteral("ExamplesBrowser.bas"));
  // With ReadSettings off, the server comes from the options and the user's settings file is not
  // consulted.
  const QString server = FOptions.ReadSettings ? DownloadServerSetting(HostSettingsFile())
                                               : FOptions.DownloadServer;
  FDownload = std::make_unique<TRequiredFilesDownload>(
      server, table, examples, TDownloadOptions{}, [this] {
        // Worker thread: only post; the window may be closing by then.
        QMetaObject::invokeMethod(this, [this] { Guard([this] { TranslationsArrived(); }); },
                                  Qt::QueuedConnection);
      });
  // Started after FDownload is set, so the destructor can abort the transfer from its first
  // moment.
  FDownload->Start();
}

// Runs on the window's thread, by a queued call that may arrive after closing has begun; FClosing
// then stops it.
void TfrmMain::TranslationsArrived() {
  if (FClosing) return;
  // A new manager reads the table that has just arrived. It must be installed before the calls
  // below, which look their texts up in it.
  InstallTranslationManager(std::make_unique<TTranslationManager>(
      QDir(GetAppFolder()).filePath(QStringLiteral("Translations.ini"))));
  ApplyTranslations();
  // The greeting is printed afresh in the new texts; whatever else the console held by then goes
  // with the old one.
  FConsole->ClearLines();
  PrintWelcome();
  PrintLine(Tr("TranslationsLoaded"));
}
