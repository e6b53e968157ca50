/*
 * Builds dialogs that open without blocking and hand their answer to a continuation when they
 * close. Helpers make the message box or input dialog, and the two classes connect its finished
 * signal, choose modality and open it. Answers pass through RunGuarded, so an exception in a
 * continuation becomes a report instead of travelling into Qt's event loop. Each dialog deletes
 * itself on closing, so the list of open BASIC dialogs holds guarded pointers that turn null by
 * themselves.
 */
#include "host/dialogs.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "core/errors.h"
#include "host/console.h"

void UseDialogFont(QWidget* dialog) {
  // Under a style sheet a font set on a parent does not reach its children:
  // each gets it directly.
  const QFont font = MonospaceFont(QStringLiteral("Consolas"), 13);
  dialog->setFont(font);
  // findChildren searches the whole tree but sees just the widgets that exist now, so call this
  // after the controls are built.
  for (QWidget* child : dialog->findChildren<QWidget*>()) child->setFont(font);
}

// Doubles each ampersand, since Qt takes a single one as the mark of a shortcut letter: "Save &
// Run" becomes "Save && Run".
QString PlainButtonText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The paragraph wrapper makes Qt treat the tip as rich text, so the text itself has to be escaped
// first. The pre style keeps its line breaks and runs of spaces.
QString PlainToolTip(const QString& text) {
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
         QStringLiteral("</p>");
}

// An empty report is allowed; the exception is then swallowed.
void RunGuarded(const TErrorReporter& report, const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    if (report) report(ExceptionMessage(e));
  } catch (...) {
    if (report) report(QStringLiteral("Unknown error"));
  }
}

TInputDialog::TInputDialog(QWidget* parent, const QString& caption, const QString& prompt,
                           const QString& value)
    : QDialog(parent) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(prompt, this);
  label->setTextFormat(Qt::PlainText);
  FEdit = new QLineEdit(value, this);
  // With the default value selected, the first key typed replaces it.
  FEdit->selectAll();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(label);
  layout->addWidget(FEdit);
  layout->addWidget(buttons);
  setMinimumWidth(360);
  // Comes last, when label, edit and buttons all exist to receive the font.
  UseDialogFont(this);
}

QString TInputDialog::Value() const { return FEdit->text(); }

namespace {

// Returns a box that is neither shown nor connected yet. The caller connects finished before
// opening it and must not keep a raw pointer past closing, because the box deletes itself.
QMessageBox* MakeMessageBox(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                            QMessageBox::StandardButton defaultButton) {
  auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Tovik BASIC"), text, buttons,
                              parent);
  box->setTextFormat(Qt::PlainText);
  UseDialogFont(box);
  box->setDefaultButton(defaultButton);
  box->setAttribute(Qt::WA_DeleteOnClose);
  return box;
}

// Makes the input dialog; done receives the answer when it closes.
TInputDialog* MakeInput(QWidget* parent, const QString& caption, const QString& prompt,
                        const QString& value, THostDialogs::TTextDone done, TErrorReporter report) {
  auto* dlg = new TInputDialog(parent, caption, prompt, value);
  dlg->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dlg, &QDialog::finished, dlg, [dlg, done, report](int result) {
    const bool ok = result == QDialog::Accepted;
    // The text is copied out before the continuation runs, so the answer doesn't depend on the
    // dialog's lifetime. It is passed on after a cancel too, with ok false.
    const QString text = dlg->Value();
    RunGuarded(report, [&] { done(ok, text); });
  });
  return dlg;
}

}  // namespace

TQtDialogs::TQtDialogs(QWidget* parent, TErrorReporter report)
    : FParent(parent), FReport(std::move(report)) {}

void TQtDialogs::AskYesNoCancel(const QString& text, TAnswerDone done) {
  QMessageBox* box = MakeMessageBox(FParent, text,
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                    QMessageBox::Cancel);
  box->setEscapeButton(QMessageBox::Cancel);
  QObject::connect(box, &QMessageBox::finished, box, [box, done, report = FReport](int) {
    // If the box is closed by reject() with no button clicked, clickedButton() is null and
    // standardButton() gives NoButton, which falls through to Cancel.
    const auto button = box->standardButton(box->clickedButton());
    const TDialogAnswer answer = button == QMessageBox::Yes  ? TDialogAnswer::Yes
                                 : button == QMessageBox::No ? TDialogAnswer::No
                                                             : TDialogAnswer::Cancel;
    RunGuarded(report, [&] { done(answer); });
  });
  box->open();
}

void TQtDialogs::AskText(const QString& caption, const QString& prompt, const QString& value,
                         TTextDone done) {
  // open() makes the dialog window-modal and returns at once.
  MakeInput(FParent, caption, prompt, value, std::move(done), FReport)->open();
}

TQtBasicUI::TQtBasicUI(QWidget* parent, TErrorReporter report)
    : FParent(parent), FReport(std::move(report)) {
  FClock.start();
}

TQtBasicUI::~TQtBasicUI() = default;

// Handles the events already pending and returns, unlike HandleMessage, which waits for one when
// there are none.
void TQtBasicUI::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TQtBasicUI::HandleMessage() {
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TQtBasicUI::Sleep(int ms) {
  // Blocks the calling thread without handling events. Zero and negative values return at once; a
  // negative one would turn into a huge unsigned wait.
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

// Milliseconds since construction, cut to 32 bits: the count wraps to 0 after about 49.7 days, so
// compare ticks by unsigned subtraction.
std::uint32_t TQtBasicUI::TickCount() { return static_cast<std::uint32_t>(FClock.elapsed()); }

// Drops the entries of deleted dialogs first, so the list doesn't grow with each question asked.
void TQtBasicUI::Track(QDialog* dialog) {
  std::erase_if(FOpen, [](const QPointer<QDialog>& d) { return d.isNull(); });
  FOpen.emplace_back(dialog);
}

void TQtBasicUI::InputQuery(const QString& caption, const QString& prompt, const QString& value,
                            TInputDone done) {
  // Not modal: the program runs on, and the window keeps its keys (the stop
  // key, the command line) while the question waits. As the window's
  // transient it stays above it; each further one open steps aside, so
  // none hides another.
  TInputDialog* dlg = MakeInput(FParent, caption, prompt, value, std::move(done), FReport);
  std::erase_if(FOpen, [](const QPointer<QDialog>& d) { return d.isNull(); });
  // Counts the visible input dialogs before the new one is shown or tracked, so it doesn't count
  // itself. Confirmation boxes fail the cast and are left out.
  const auto asked = std::count_if(FOpen.begin(), FOpen.end(), [](const QPointer<QDialog>& d) {
    return qobject_cast<TInputDialog*>(d.data()) && d->isVisible();
  });
  dlg->setWindowModality(Qt::NonModal);
  dlg->show();
  // The first dialog stays where it is, the second moves by 24 pixels each way, the third by 48.
  // With eight already open the remainder is 0 and the cascade starts over.
  if (asked > 0) dlg->move(dlg->pos() + QPoint(24, 24) * int(asked % 8));
  dlg->raise();
  dlg->activateWindow();
  Track(dlg);
}

void TQtBasicUI::ConfirmYesNo(const QString& text, TConfirmDone done) {
  QMessageBox* box = MakeMessageBox(FParent, text, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::Yes);
  box->setEscapeButton(QMessageBox::No);
  QObject::connect(box, &QMessageBox::finished, box, [box, done, report = FReport](int) {
    // Anything but a click on Yes counts as No, including a reject() from RejectOpenDialogs, where
    // no button was clicked.
    const bool yes = box->standardButton(box->clickedButton()) == QMessageBox::Yes;
    RunGuarded(report, [&] { done(yes); });
  });
  Track(box);
  box->open();
}

void TQtBasicUI::RejectOpenDialogs() {
  // The list is moved out before the loop because reject() runs the continuations at once, and one
  // that opens another dialog would change FOpen during the iteration. Such a new dialog is
  // tracked but not rejected here.
  auto open = std::move(FOpen);
  FOpen.clear();
  for (auto& d : open)
    if (d) d->reject();
}
