/*
 * Turns the program in memory into a .bas file and back, and serves the load, save and list
 * commands with their dialogs. The free functions at the top resolve names, read, write and list
 * without touching the window; the window's methods call them, report errors on the console and
 * keep program, file name and changed flag in step. Saves from commands, dialogs and the
 * unsaved-changes question meet in SaveProgramAs, whose result decides whether a waiting action
 * goes on. Actions that would drop the program pass through ConfirmDiscardChanges as a
 * continuation.
 */
#include "host/programfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringDecoder>
#include <algorithm>

#include "core/fileio.h"
#include "core/names.h"
#include "host/editoraids.h"
#include "host/editorpane.h"
#include "host/filepicker.h"
#include "host/mainwindow.h"
#include "host/textformat.h"
#include "host/translations.h"

// The folder is created on each call when missing, so a first listing finds an empty folder rather
// than none.
QString ProgramsFolderIn(const QString& documentsFolder) {
  const QString folder = documentsFolder.isEmpty()
                             ? TovikDocumentsFolder()
                             : QDir(documentsFolder).filePath(QStringLiteral("TovikBasic"));
  QDir().mkpath(folder);
  return folder;
}

// Only blanks outside the quotes are trimmed; those inside stay part of the name. The size check
// keeps a lone quote mark from counting as both the opening and the closing one.
QString UnquoteArg(const QString& text) {
  const QString t = text.trimmed();
  if (t.size() > 1 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
    return t.mid(1, t.size() - 2);
  return t;
}

// An empty name gives an empty path, which CmdSave takes as "use the current file".
QString ResolveProgramPath(const QString& folder, const QString& argument) {
  const QString name = UnquoteArg(argument);
  if (name.isEmpty()) return QString();
  QString path = QDir::isAbsolutePath(name) ? name : QDir(folder).filePath(name);
  // Only the last path part is searched for a dot: "/tmp/a.b/game" becomes "/tmp/a.b/game.bas",
  // while "game.txt" keeps its extension.
  const QString fileName = QFileInfo(path).fileName();
  if (!fileName.contains(QLatin1Char('.'))) path += QStringLiteral(".bas");
  return path;
}

TProgramText ReadProgramFile(const QString& path) {
  TProgramText result;
  QByteArray bytes;
  if (const int err = ReadWholeFile(path, bytes, MostUtf8TextFileBytes())) {
    result.Error = ErrnoText(err);
    return result;
  }
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  // Stateless makes a multi-byte character cut off at the end of the file count as an error
  // instead of being held back for a further call.
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder does its work on conversion to QString, so hasError means something only after
  // this line.
  const QString text = decode(bytes);
  if (decode.hasError()) {
    result.Error = QStringLiteral("the file is not UTF-8 text");
    return result;
  }
  const qsizetype n = text.size();
  qsizetype start = 0;
  // CR, LF and CR LF each end one line: "A\r\nB\rC\n" gives A, B and C. The extra step over the LF
  // of a pair prevents an empty line after every Windows line.
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      result.Lines.append(text.mid(start, i - start));
      if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
      start = i + 1;
    }
  }
  // Takes a last line without a line end; a file that ends in one gets no extra empty line.
  if (start < n) result.Lines.append(text.mid(start));
  result.Ok = true;
  return result;
}

// Each line, the last included, ends in CR LF, which ReadProgramFile splits back into the same
// list. The error pointer may be null.
bool WriteProgramFile(const QString& path, const QStringList& lines, QString* error) {
  QByteArray bytes("\xEF\xBB\xBF");
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  if (const int err = SaveWholeFile(path, bytes)) {
    if (error) *error = ErrnoText(err);
    return false;
  }
  return true;
}

// False means the folder is missing or unreadable; a readable folder without programs gives true
// and an empty list.
bool ListProgramFiles(const QString& folder, QList<TProgramFileInfo>& files) {
  files.clear();
  QDir dir(folder);
  if (!dir.exists() || !QFileInfo(folder).isReadable()) return false;
  const QFileInfoList entries =
      dir.entryInfoList({QStringLiteral("*.bas")}, QDir::Files | QDir::Hidden, QDir::NoSort);
  for (const QFileInfo& fi : entries) files.append({fi.fileName(), fi.size()});
  std::sort(files.begin(), files.end(), [](const TProgramFileInfo& a, const TProgramFileInfo& b) {
    const QString la = LowerName(a.Name), lb = LowerName(b.Name);
    // Names equal but for case are ordered by their exact spelling, so the order does not depend
    // on how the folder returned them.
    return la != lb ? la < lb : a.Name < b.Name;
  });
  return true;
}

// ---- The window's LOAD, SAVE, FILES, pickers and unsaved-changes check ----

namespace {
const QString kRule(40, QLatin1Char('-'));
}  // namespace

// Replaces the program without asking about unsaved changes; a caller that needs the question goes
// through ConfirmDiscardChanges first, as ShowFileListDialog does.
void TfrmMain::CmdLoad(const QString& argument) {
  const QString name = UnquoteArg(argument);
  if (name.isEmpty()) {
    PrintError(Tr("ErrorLoadNoFilename"));
    return;
  }
  const QString path = ResolveProgramPath(GetProgramsFolder(), argument);
  if (!QFileInfo(path).isFile()) {
    PrintError(Tr("FileNotFound") + name);
    return;
  }
  const TProgramText text = ReadProgramFile(path);
  if (!text.Ok) {
    PrintError(FormatText(Tr("ErrorReadFile"), {QFileInfo(path).fileName(), text.Error}));
    return;  // the program in memory stays as it was
  }
  FProgram.clear();
  // Blank lines are dropped, so the count printed below can be smaller than the file's.
  for (const QString& line : text.Lines)
    if (!line.trimmed().isEmpty()) FProgram.append(line);
  IndentProgram(FProgram);
  // Set directly, because SetFilename ignores a path that differs only in letter case.
  FFilename = path;
  FModified = false;
  ProgramToEditor();
  PrintLine(FormatText(Tr("FileLoaded"), {QFileInfo(path).fileName()}));
  PrintLine(FormatText(Tr("LinesCount"), {int(FProgram.size())}));
  UpdateStatusBar();
  PrintReady();
}

bool TfrmMain::CmdSave(const QString& argument) {
  QString path = ResolveProgramPath(GetProgramsFolder(), argument);
  if (path.isEmpty()) path = FFilename;
  if (path.isEmpty()) {
    PrintError(Tr("ErrorSaveNoFilename"));
    return false;
  }
  return SaveProgramAs(path);
}

bool TfrmMain::SaveProgramAs(const QString& path) {
  // In editor mode the newest text is in the pane, so it is fetched before the empty check and the
  // write.
  if (FInterfaceMode == imEditor) EditorToProgram();
  if (FProgram.isEmpty()) {
    PrintError(Tr("ErrorNoProgramToSave"));
    return false;
  }
  QString error;
  if (!WriteProgramFile(path, FProgram, &error)) {
    PrintError(FormatText(Tr("ErrorSaveFailed"), {QFileInfo(path).fileName(), error}));
    return false;  // still marked as changed
  }
  FFilename = path;
  FModified = false;
  PrintLine(FormatText(Tr("FileSavedAs"), {QFileInfo(path).fileName()}));
  UpdateStatusBar();
  PrintReady();
  return true;
}

void TfrmMain::DiscardAnswered(TDialogAnswer answer, const std::function<void()>& continuation) {
  switch (answer) {
    case TDialogAnswer::No:
      continuation();
      break;
    case TDialogAnswer::Yes:
      if (!FFilename.isEmpty()) {
        // Saved where the program came from; the action goes on only when
        // that worked.
        if (SaveProgramAs(FFilename)) continuation();
        break;
      }
      // The continuation is captured by copy, since the answer may come after this method has
      // returned and its reference parameter is gone.
      FDialogs->AskText(Tr("DialogSaveAsCaption"), Tr("DialogSaveAsPrompt"),
                        QStringLiteral("Anonymous") + QString::number(FAnonymousCounter),
                        [this, continuation](bool ok, const QString& value) {
                          Guard([&] {
                            if (ok && !value.trimmed().isEmpty() && CmdSave(value)) continuation();
                          });
                        });
      break;
    case TDialogAnswer::Cancel:
      break;
  }
}

bool TfrmMain::ListFilesOrReport(QList<TProgramFileInfo>& files, const QString& errorKey) {
  if (ListProgramFiles(GetProgramsFolder(), files)) return true;
  PrintError(TranslateText(errorKey));
  return false;
}

void TfrmMain::CmdFiles() {
  QList<TProgramFileInfo> files;
  if (!ListFilesOrReport(files, QStringLiteral("ErrorAccessDirectory"))) return;
  PrintLine(QString());
  PrintLine(FormatText(Tr("FilesDirectory"), {GetProgramsFolder()}));
  PrintLine(kRule);
  for (const TProgramFileInfo& f : files)
    PrintLine(FormatText(QStringLiteral("%-25s %8d"), {f.Name, f.Size}));
  PrintLine(kRule);
  PrintLine(FormatText(Tr("FilesCount"), {int(files.size())}));
  PrintReady();
}

void TfrmMain::ShowSaveDialog() {
  QString name;
  if (!FFilename.isEmpty()) {
    name = QFileInfo(FFilename).completeBaseName();
  } else {
    if (FAnonymousCounter <= 0) FAnonymousCounter = 1;
    name = QStringLiteral("Anonymous") + QString::number(FAnonymousCounter);
  }
  // The unchanged default of a program that has a file saves back to that
  // file, wherever it lies and whatever its extension, like SAVE without a
  // name; a name the user types resolves as SAVE's argument does.
  const QString file = FFilename;
  // With "/tmp/game.txt" loaded, the dialog offers "game": left unchanged it writes
  // "/tmp/game.txt", while "game2" goes to "game2.bas" in the programs folder.
  FDialogs->AskText(Tr("DialogSaveAsCaption"), Tr("DialogSaveAsPrompt"), name,
                    [this, name, file](bool ok, const QString& value) {
                      Guard([&] {
                        if (!ok || value.trimmed().isEmpty()) return;
                        if (!file.isEmpty() && value.trimmed() == name.trimmed())
                          SaveProgramAs(file);
                        else
                          CmdSave(value);
                      });
                    });
}

void TfrmMain::ShowFileListDialog() {
  ConfirmDiscardChanges([this] {
    PopulateFilePicker([this](const QString& name) {
      if (!name.isEmpty()) CmdLoad(name);
    });
  });
}

// If the listing fails or is empty, the callback is dropped without being called.
void TfrmMain::PopulateFilePicker(std::function<void(const QString&)> callback) {
  QList<TProgramFileInfo> files;
  if (!ListFilesOrReport(files, QStringLiteral("ErrorAccessFileDir"))) return;
  if (files.isEmpty()) {
    PrintLine(Tr("NoBasFilesFound"));
    PrintReady();
    return;
  }
  FFilePickerCallback = std::move(callback);
  FFilePicker->Populate(files, FCurrentTheme);
  FFilePicker->setGeometry(rect());
  FFilePicker->raise();
  FFilePicker->show();
  FFilePicker->setFocus();
  // The tool buttons stay off until CloseFilePicker turns them on again, so each way out of the
  // picker has to go through it.
  SetToolbarEnabled(false);
}

void TfrmMain::CloseFilePicker() {
  FFilePicker->hide();
  // This destroys the stored function; code that wants to run it after closing needs its own copy
  // first.
  FFilePickerCallback = nullptr;
  SetToolbarEnabled(true);
  if (FInterfaceMode == imEditor)
    FEditorPane->Editor()->setFocus();
  else
    FedtCommand->setFocus();
}

// The continuation runs at once when nothing has changed, otherwise only after the answer, and not
// at all on Cancel or a failed save. Work that depends on it belongs inside it, not after this
// call.
void TfrmMain::ConfirmDiscardChanges(std::function<void()> continuation) {
  if (!FModified) {
    continuation();
    return;
  }
  FDialogs->AskYesNoCancel(Tr("UnsavedChangesMsg"), [this, continuation](TDialogAnswer answer) {
    Guard([&] { DiscardAnswered(answer, continuation); });
  });
}
