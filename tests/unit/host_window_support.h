#pragma once
// A main window for tests: its own temporary application and documents
// folders, no download, and dialogs answered from a script.

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <optional>

#include "host/console.h"
#include "host/dialogs.h"
#include "host/mainwindow.h"

class TScriptedDialogs : public THostDialogs {
public:
  void AskYesNoCancel(const QString& text, TAnswerDone done) override {
    Asked << text;
    TDialogAnswer a = TDialogAnswer::Cancel;
    if (!Answers.empty()) {
      a = Answers.front();
      Answers.pop_front();
    }
    done(a);
  }
  void AskText(const QString& caption, const QString& prompt, const QString& value,
               TTextDone done) override {
    Asked << caption + "|" + prompt + "|" + value;
    std::optional<QString> t;
    if (!Texts.empty()) {
      t = Texts.front();
      Texts.pop_front();
    }
    done(t.has_value(), t.value_or(QString()));
  }
  std::deque<TDialogAnswer> Answers;
  std::deque<std::optional<QString>> Texts;  // nullopt: Cancel
  QStringList Asked;
};

struct THostFixture {
  // withTable: copy the shipped English table beside the "executable".
  explicit THostFixture(bool withTable = true) {
    if (withTable)
      QFile::copy(QStringLiteral(TOVIK_SOURCE_DIR "/host/Translations.ini"),
                  App.filePath("Translations.ini"));
    THostOptions o;
    o.AppFolder = App.path();
    o.DocumentsFolder = Docs.path();
    o.ReadSettings = false;
    o.Dialogs = &Dialogs;
    Window = std::make_unique<TfrmMain>(o);
    Window->resize(900, 600);
  }
  ~THostFixture() { Window.reset(); }

  QString ProgramsFolder() const { return Docs.filePath("TovikBasic"); }
  QStringList Lines() const { return Window->Console()->Lines().Lines(); }
  // Types a line on the command line and presses Enter; returns what the
  // console gained.
  QStringList Type(const QString& text) {
    const int before = int(Lines().size());
    QLineEdit* edit = Window->CommandLine();
    edit->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
    const QStringList all = Lines();
    return before <= all.size() ? all.mid(before) : all;
  }
  void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(target, &e);
  }

  QTemporaryDir App;
  QTemporaryDir Docs;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TfrmMain> Window;
};
