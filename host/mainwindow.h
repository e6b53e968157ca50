#pragma once
// TfrmMain: the one main window. The console and the command line in
// COMMAND mode, the program editor in EDITOR mode, the tool buttons, the
// function keys, the status bar, five colour themes, program files, direct
// commands and the engine rebuild before every RUN and NEW.

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "host/commands.h"
#include "host/dialogs.h"
#include "host/themes.h"

class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
class TBasicConsole;
class TBusyInput;
class TBasicEngine;
class TEditorPane;
class TFilePicker;
class TFlowToolbar;
class TRequiredFilesDownload;
struct TProgramFileInfo;

enum TInterfaceMode { imCommand, imEditor };

// What the window takes from its surroundings; every field has a default
// for the real application, tests set them.
struct THostOptions {
  QString AppFolder;        // folder of "Translations.ini"; empty: the executable's folder
  QString DocumentsFolder;  // parent of "TovikBasic"; empty: the XDG documents folder
  bool ReadSettings = true; // take the download server from the settings file
  QString DownloadServer;   // used when ReadSettings is false
  THostDialogs* Dialogs = nullptr;  // not owned; nullptr: Qt dialogs
};

inline const QString kBanner = QStringLiteral("Tovik BASIC v1.8 (BETA)");
inline const QString kTitle = QStringLiteral("TVK v1.8 (BETA)");

class TfrmMain : public QWidget {
  Q_OBJECT
public:
  explicit TfrmMain(THostOptions options = {}, QWidget* parent = nullptr);
  ~TfrmMain() override;

  // Console helpers.
  void PrintLine(const QString& text);
  void PrintReady();
  void PrintError(const QString& text);

  void SetInterfaceMode(TInterfaceMode mode);
  void ToggleMode();
  void ApplyTheme(TColorTheme theme);
  void NextTheme();
  void UpdateStatusBar();
  void ApplyTranslations();
  QString GetAppFolder() const;
  QString GetProgramsFolder() const;

  // Direct commands (commands.cpp).
  void ProcessDirectCommand(const QString& line);
  void EnterCommandLine();
  void CmdNew();
  void CmdList();
  void CmdRun();
  void CmdCls();
  void CmdHelp();
  void CmdBye();
  void CmdMode(const QString& argument);
  void CmdTheme(const QString& argument);
  void CmdWho();
  // Frees timers, windows, engine and registry, then builds a fresh engine.
  // Refused (false, one console line) while the engine is in use.
  bool InitBASICEngine();
  // A program or an event function is executing.
  bool EngineBusy() const;
  // The stop key: ends the running program or event function (the console
  // says so) and holds its timers and animations; windows stay open.
  // Nothing when idle.
  void StopRun();

  // Program files (programfiles.cpp).
  void CmdLoad(const QString& argument);
  bool CmdSave(const QString& argument);
  void CmdFiles();
  void ShowSaveDialog();
  void ShowFileListDialog();
  void PopulateFilePicker(std::function<void(const QString&)> callback);
  void CloseFilePicker();
  void ConfirmDiscardChanges(std::function<void()> continuation);

  // Editor (the pane holds the widgets).
  void ProgramToEditor();
  void EditorToProgram();
  void CopyOutputToClipboard();

  // The function keys and Escape, as the window receives them.
  void HandleKey(int key, Qt::KeyboardModifiers modifiers);
  // Closing: asks about unsaved changes, stops a running program first.
  void Terminate();
  // Closes the window without a question once `notifyFd` (a stop signal's,
  // core/interrupt.h) is readable: the program stopped, its objects freed.
  void CloseOnStopSignal(int notifyFd);

  // State, for the host's own parts and tests.
  TBasicConsole* Console() const { return FConsole; }
  TEditorPane* EditorPane() const { return FEditorPane; }
  TFilePicker* FilePicker() const { return FFilePicker; }
  QLineEdit* CommandLine() const { return FedtCommand; }
  TBasicEngine* Basic() const { return FBasic.get(); }
  QStringList& Program() { return FProgram; }
  const TCommandHistory& History() const { return FHistory; }
  bool Modified() const { return FModified; }
  void SetModified(bool on);
  const QString& Filename() const { return FFilename; }
  // Ignores a change of letter case alone.
  void SetFilename(const QString& name);
  TInterfaceMode InterfaceMode() const { return FInterfaceMode; }
  TColorTheme CurrentTheme() const { return FCurrentTheme; }
  bool Closing() const { return FClosing; }
  int AnonymousCounter() const { return FAnonymousCounter; }
  TRequiredFilesDownload* Download() const { return FDownload.get(); }

Q_SIGNALS:
  // The window has closed for good; the application should end.
  void TerminateRequested();

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildLayout();
  void InitToolbar();
  void CreateConsole();
  void CreateToolButtons();
  void EnsureRequiredFiles();
  void TranslationsArrived();
  void PrintWelcome();
  void ArrangeToolbar();
  void SetToolbarEnabled(bool on);
  QToolButton* MakeToolButton(const QString& name, int width);
  void ReportHandlerError(const QString& message);
  void Guard(const std::function<void()>& f);
  void EngineOutputHook();
  void StopForClose();
  bool SaveProgramAs(const QString& path);
  void DiscardAnswered(TDialogAnswer answer, const std::function<void()>& continuation);
  bool ListFilesOrReport(QList<TProgramFileInfo>& files, const QString& errorKey);
  void RefuseBusy();
  void RebuildEngine();
  // Timers, BASIC windows, the engine and the registry, in that order.
  void FreeProgramWorld();
  // The same at an end by a stop signal: the process ends once the window
  // has closed, so only what leaves a trace outside it is freed.
  void EndProgramWorld();

  THostOptions FOptions;
  std::unique_ptr<TBasicEngine> FBasic;
  QString FFilename;
  QStringList FProgram;
  TCommandHistory FHistory;
  bool FModified = false;
  TInterfaceMode FInterfaceMode = imCommand;
  TColorTheme FCurrentTheme = ctGreen;
  bool FClosing = false;
  bool FTerminated = false;
  int FAnonymousCounter = 0;
  int FRunDepth = 0;
  std::function<void(const QString&)> FFilePickerCallback;
  std::unique_ptr<THostDialogs> FOwnDialogs;
  THostDialogs* FDialogs = nullptr;
  std::unique_ptr<TQtBasicUI> FBasicUI;
  std::unique_ptr<TBusyInput> FBusyInput;
  std::unique_ptr<TRequiredFilesDownload> FDownload;
  QTimer FCloseWhenIdle;
  QElapsedTimer FSincePump;

  // Widgets (owned by the window).
  QFrame* FRectBackground = nullptr;
  QLabel* FlblTitle = nullptr;
  QLabel* FlblFKeys = nullptr;
  QFrame* FRectToolbarBackground = nullptr;
  TFlowToolbar* FFlowToolbar = nullptr;
  QToolButton* FbtnNew = nullptr;
  QToolButton* FbtnLoad = nullptr;
  QToolButton* FbtnSave = nullptr;
  QToolButton* FbtnRun = nullptr;
  QToolButton* FbtnMode = nullptr;
  QToolButton* FbtnTheme = nullptr;
  QToolButton* FbtnFiles = nullptr;
  QToolButton* FbtnHelp = nullptr;
  QToolButton* FbtnFindToolbar = nullptr;
  QToolButton* FbtnCopyToolbar = nullptr;
  QFrame* FRectConsoleBackground = nullptr;
  TBasicConsole* FConsole = nullptr;
  TEditorPane* FEditorPane = nullptr;
  QFrame* FRectStatusBackground = nullptr;
  QLabel* FlblStatusMode = nullptr;
  QLabel* FlblStatusFile = nullptr;
  QLabel* FlblStatusTheme = nullptr;
  QLabel* FlblStatusLines = nullptr;
  QFrame* FRectInputBackground = nullptr;
  QLabel* FlblPrompt = nullptr;
  QLineEdit* FedtCommand = nullptr;
  TFilePicker* FFilePicker = nullptr;
};
