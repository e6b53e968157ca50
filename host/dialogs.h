#pragma once
// The host's asynchronous dialogs and its implementation of the language
// core's UI interface. Every dialog returns at once and reports through a
// continuation; texts are shown as plain text. THostDialogs is the seam
// tests replace with scripted answers.

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "core/ui.h"

class QLineEdit;
class QLabel;

enum class TDialogAnswer { Yes, No, Cancel };

class THostDialogs {
public:
  virtual ~THostDialogs() = default;
  using TAnswerDone = std::function<void(TDialogAnswer)>;
  using TTextDone = std::function<void(bool ok, const QString& value)>;
  // Yes/No/Cancel confirmation, Cancel the default.
  virtual void AskYesNoCancel(const QString& text, TAnswerDone done) = 0;
  // One-line input with a caption, a prompt and a default value.
  virtual void AskText(const QString& caption, const QString& prompt, const QString& value,
                       TTextDone done) = 0;
};

// Gives a dialog and its controls the window's fixed-pitch face. Their
// colours come from the window's style sheet (they are its children).
void UseDialogFont(QWidget* dialog);

// A button text shown literally ("&" is no mnemonic).
QString PlainButtonText(QString text);
// A tool tip shown literally, never as rich text.
QString PlainToolTip(const QString& text);

// Reports a failure that escaped a dialog continuation.
using TErrorReporter = std::function<void(const QString& message)>;

// Runs f, reporting anything it throws instead of letting it reach Qt.
void RunGuarded(const TErrorReporter& report, const std::function<void()>& f);

// A small input dialog whose caption, prompt and value are plain text.
class TInputDialog : public QDialog {
  Q_OBJECT
public:
  TInputDialog(QWidget* parent, const QString& caption, const QString& prompt,
               const QString& value);
  QString Value() const;

private:
  QLineEdit* FEdit;
};

// Qt dialogs, window-modal to parent, opened without blocking.
class TQtDialogs : public THostDialogs {
public:
  TQtDialogs(QWidget* parent, TErrorReporter report);
  void AskYesNoCancel(const QString& text, TAnswerDone done) override;
  void AskText(const QString& caption, const QString& prompt, const QString& value,
               TTextDone done) override;

private:
  QWidget* FParent;
  TErrorReporter FReport;
};

// The language core's UI on Qt: message processing, ticks and the INPUT and
// BREAKPOINT dialogs. INPUT's are not modal (the window and the program go
// on while they wait); BREAKPOINT's is window-modal. Open BASIC dialogs can
// be cancelled all at once (when the window closes).
class TQtBasicUI : public IBasicUI {
public:
  TQtBasicUI(QWidget* parent, TErrorReporter report);
  ~TQtBasicUI() override;
  void ProcessMessages() override;
  void HandleMessage() override;
  void Sleep(int ms) override;
  std::uint32_t TickCount() override;
  void Poll() override {
    if (OnPoll) OnPoll();
  }
  void InputQuery(const QString& caption, const QString& prompt, const QString& value,
                  TInputDone done) override;
  void ConfirmYesNo(const QString& text, TConfirmDone done) override;
  // Answers every open BASIC dialog with Cancel / No.
  void RejectOpenDialogs();
  // What Poll does (the window's busy input).
  std::function<void()> OnPoll;

private:
  void Track(QDialog* dialog);
  QWidget* FParent;
  TErrorReporter FReport;
  QElapsedTimer FClock;
  std::vector<QPointer<QDialog>> FOpen;
};
