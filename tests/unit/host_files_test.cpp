// Program files: LOAD and SAVE round trips byte for byte, names and
// extensions, refused and failed reads and writes, FILES, the picker and
// the unsaved-changes confirmation with scripted answers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QLabel>

#include "host/filepicker.h"
#include "host/programfiles.h"
#include "host_window_support.h"
#include "test_files.h"

namespace {
const QStringList kReady = {"Ready.", ""};
}  // namespace

TEST(HostFiles, NamesAndPaths) {
  EXPECT_EQ(UnquoteArg("  \"my prog\"  "), "my prog");
  EXPECT_EQ(UnquoteArg("\""), "\"");
  EXPECT_EQ(UnquoteArg("\"half"), "\"half");
  EXPECT_EQ(ResolveProgramPath("/p", "x"), "/p/x.bas");
  EXPECT_EQ(ResolveProgramPath("/p", "\"my prog\""), "/p/my prog.bas");
  EXPECT_EQ(ResolveProgramPath("/p", "notes.txt"), "/p/notes.txt");
  EXPECT_EQ(ResolveProgramPath("/p", "/abs/y"), "/abs/y.bas");
  EXPECT_EQ(ResolveProgramPath("/p", "sub.d/z"), "/p/sub.d/z.bas");
  EXPECT_EQ(ResolveProgramPath("/p", "  "), "");
}

TEST(HostFiles, LoadAndSaveRoundTripByteExact) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  const QString folder = h.ProgramsFolder();
  ASSERT_TRUE(QDir(folder).exists());  // made when asked for
  // A byte-order mark, LF and CR line ends, blank lines, tabs and odd indents.
  WriteBytes(folder + "/in.bas",
             "\xEF\xBB\xBF" "for i = 1 to 3\n\n\t\tprint \"h\xC3\xA9llo\" ' caf\xC3\xA9\r   \r\n"
             "   next\n");
  EXPECT_EQ(h.Type("load in"), QStringList({"> load in", "Loaded in.bas.", "3 lines."}) + kReady);
  EXPECT_EQ(w->Program(), QStringList({"FOR i = 1 TO 3", QString::fromUtf8("  PRINT \"héllo\" ' café"),
                                       "NEXT"}));
  EXPECT_EQ(w->Filename(), folder + "/in.bas");
  EXPECT_FALSE(w->Modified());

  EXPECT_EQ(h.Type("SAVE \"out file\""), QStringList({"> SAVE \"out file\"", "Saved as out file.bas."}) + kReady);
  const QByteArray want = "\xEF\xBB\xBF" "FOR i = 1 TO 3\r\n  PRINT \"h\xC3\xA9llo\" ' caf\xC3\xA9\r\nNEXT\r\n";
  EXPECT_EQ(ReadBytes(folder + "/out file.bas"), want);
  // Loading what was saved and saving again changes nothing.
  h.Type("load \"out file\"");
  h.Type("save");
  EXPECT_EQ(ReadBytes(folder + "/out file.bas"), want);
  EXPECT_EQ(w->Filename(), folder + "/out file.bas");
  // An extension given is kept; no leftover temporary files.
  h.Type("save notes.txt");
  EXPECT_EQ(ReadBytes(folder + "/notes.txt"), want);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
            QStringList({"in.bas", "notes.txt", "out file.bas"}));
}

TEST(HostFiles, RefusedLoadsAndFailedSaves) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  const QString folder = h.ProgramsFolder();
  w->Program() = QStringList{"PRINT 1"};
  EXPECT_EQ(h.Type("LOAD"), QStringList({"> LOAD", "? LOAD needs a file name."}) + kReady);
  EXPECT_EQ(h.Type("LOAD ghost"), QStringList({"> LOAD ghost", "? File not found: ghost"}) + kReady);
  // Not UTF-8: refused with a reason, the program stays.
  WriteBytes(folder + "/latin.bas", "PRINT \"caf\xE9\"\r\n");
  const QStringList refused = h.Type("LOAD latin");
  EXPECT_TRUE(refused.at(1).startsWith("? latin.bas cannot be loaded: ")) << refused.at(1).toStdString();
  EXPECT_EQ(w->Program(), QStringList{"PRINT 1"});
  EXPECT_TRUE(w->Filename().isEmpty());

  EXPECT_EQ(h.Type("SAVE"), QStringList({"> SAVE", "? SAVE needs a file name."}) + kReady);
  w->Program().clear();
  EXPECT_EQ(h.Type("SAVE x"), QStringList({"> SAVE x", "? There is no program to save."}) + kReady);

  // A write that cannot happen reports why and keeps the program changed;
  // the file in the way stays as it was.
  w->Program() = QStringList{"PRINT 2"};
  w->SetModified(true);
  QDir(folder).mkdir("taken.bas");
  const QStringList failed = h.Type("SAVE taken");
  EXPECT_TRUE(failed.at(1).startsWith("? taken.bas cannot be saved: ")) << failed.at(1).toStdString();
  EXPECT_TRUE(w->Modified());
  EXPECT_TRUE(QFileInfo(folder + "/taken.bas").isDir());
  EXPECT_TRUE(h.Type("SAVE missing/dir/x").at(1).startsWith("? x.bas cannot be saved: "));
}

TEST(HostFiles, FilesListing) {
  THostFixture h;
  const QString folder = h.ProgramsFolder();
  WriteBytes(folder + "/beta.bas", "12345");
  WriteBytes(folder + "/Alpha.bas", "");
  WriteBytes(folder + "/gamma.BAS", "1");
  WriteBytes(folder + "/other.txt", "x");
  QDir(folder).mkdir("sub.bas.d");
  const QStringList out = h.Type("dir");
  EXPECT_EQ(out, QStringList({"> dir", "", "Directory of " + folder, QString(40, '-'),
                              "Alpha.bas                        0",
                              "beta.bas                         5",
                              "gamma.BAS                        1", QString(40, '-'), "3 file(s)."}) +
                     kReady);
}

TEST(HostFiles, PickerAndSaveDialog) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  // No files: a line instead of the picker.
  w->ShowFileListDialog();
  EXPECT_FALSE(w->FilePicker()->isVisibleTo(w));
  EXPECT_EQ(h.Lines().mid(h.Lines().size() - 3), QStringList({"There are no .bas files in the programs folder."}) + kReady);

  // F2 proposes "Anonymous1" before any file, the file's name after.
  h.Dialogs.Texts = {QString("first")};
  w->Program() = QStringList{"PRINT \"one\""};
  w->HandleKey(Qt::Key_F2, Qt::NoModifier);
  EXPECT_EQ(h.Dialogs.Asked.last(), "Save program|File name:|Anonymous1");
  h.Dialogs.Texts = {std::nullopt};
  w->ShowSaveDialog();
  EXPECT_EQ(h.Dialogs.Asked.last(), "Save program|File name:|first");
  w->Program() = QStringList{"PRINT \"two\""};
  w->CmdSave("Second");

  w->HandleKey(Qt::Key_F3, Qt::NoModifier);
  TFilePicker* picker = w->FilePicker();
  ASSERT_TRUE(picker->isVisibleTo(w));
  EXPECT_EQ(picker->Caption()->text(), "Select a file (2)");
  ASSERT_EQ(picker->RowCount(), 2);
  EXPECT_EQ(picker->Row(0)->text().toStdString(), "  first.bas" + std::string(24, ' ') + "16 bytes");
  EXPECT_FALSE(picker->OpenButton()->isEnabled());
  EXPECT_FALSE(w->CommandLine()->isEnabledTo(w));
  // Keys other than Escape do nothing while the picker is open.
  const int lines = int(h.Lines().size());
  w->HandleKey(Qt::Key_F1, Qt::NoModifier);
  w->HandleKey(Qt::Key_F8, Qt::NoModifier);
  EXPECT_EQ(h.Lines().size(), lines);
  EXPECT_EQ(w->CurrentTheme(), ctGreen);
  picker->Row(0)->click();
  picker->Row(1)->click();
  EXPECT_FALSE(picker->Row(0)->font().bold());
  EXPECT_TRUE(picker->Row(1)->font().bold());
  EXPECT_TRUE(picker->OpenButton()->isEnabled());
  picker->OpenButton()->click();
  EXPECT_FALSE(picker->isVisibleTo(w));
  EXPECT_TRUE(w->CommandLine()->isEnabledTo(w));
  EXPECT_EQ(w->Program(), QStringList{"PRINT \"two\""});
  EXPECT_TRUE(w->Filename().endsWith("/Second.bas"));

  w->ShowFileListDialog();
  w->HandleKey(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_FALSE(picker->isVisibleTo(w));
}

TEST(HostFiles, UnsavedChangesConfirmation) {
  THostFixture h;
  TfrmMain* w = h.Window.get();
  QTemporaryDir elsewhere;
  const QString outside = elsewhere.filePath("kept.bas");
  WriteBytes(outside, "PRINT 1\r\n");
  h.Type("LOAD " + outside);  // an absolute path, outside the programs folder
  ASSERT_EQ(w->Filename(), outside);

  // Yes saves where the program came from, then the action goes on.
  w->Program() = QStringList{"PRINT 2"};
  w->SetModified(true);
  h.Dialogs.Answers = {TDialogAnswer::Yes};
  h.Type("NEW");
  EXPECT_EQ(ReadBytes(outside), "\xEF\xBB\xBFPRINT 2\r\n");
  EXPECT_FALSE(QFile::exists(h.ProgramsFolder() + "/kept.bas"));
  EXPECT_TRUE(w->Program().isEmpty());
  EXPECT_TRUE(h.Lines().contains("Program cleared."));

  // Yes without a file name: Cancel in the name dialog drops the action.
  w->Program() = QStringList{"PRINT 3"};
  w->SetModified(true);
  h.Dialogs.Answers = {TDialogAnswer::Yes};
  h.Dialogs.Texts = {std::nullopt};
  h.Type("NEW");
  EXPECT_EQ(w->Program(), QStringList{"PRINT 3"});
  EXPECT_TRUE(w->Modified());
  EXPECT_EQ(h.Dialogs.Asked.last(), "Save program|File name:|Anonymous1");

  // A save that fails keeps everything and drops the action.
  QDir(h.ProgramsFolder()).mkdir("blocked.bas");
  h.Dialogs.Answers = {TDialogAnswer::Yes};
  h.Dialogs.Texts = {QString("blocked")};
  WriteBytes(h.ProgramsFolder() + "/next.bas", "PRINT 9\r\n");
  h.Type("LOAD next");
  EXPECT_EQ(w->Program(), QStringList{"PRINT 3"});
  EXPECT_TRUE(w->Modified());

  // Yes with a name that saves: the pending LOAD goes on with its argument.
  h.Dialogs.Answers = {TDialogAnswer::Yes};
  h.Dialogs.Texts = {QString("  saved  ")};
  h.Type("LOAD next");
  EXPECT_EQ(ReadBytes(h.ProgramsFolder() + "/saved.bas"), "\xEF\xBB\xBFPRINT 3\r\n");
  EXPECT_EQ(w->Program(), QStringList{"PRINT 9"});
  EXPECT_FALSE(w->Modified());

  // No discards; Cancel keeps.
  w->SetModified(true);
  h.Dialogs.Answers = {TDialogAnswer::Cancel};
  h.Type("NEW");
  EXPECT_EQ(w->Program(), QStringList{"PRINT 9"});
  h.Dialogs.Answers = {TDialogAnswer::No};
  h.Type("LOAD saved");
  EXPECT_EQ(w->Program(), QStringList{"PRINT 3"});
}
