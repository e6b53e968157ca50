#pragma once
// Edit boxes: single-line text inputs on a QLineEdit, with prompt, length
// limit, password masking, a filter of the characters typing may enter,
// keyboard and return-key kinds kept for input methods, and nineteen events.

#include <QLineEdit>

#include "lib/gui/text/textcontrol.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kEditKind;

// A line edit for texts of any length. Qt lays out and measures the whole
// text of a line edit on every change and every paint, so this one holds
// only the part of a long text that controls draw (ShownLength) and keeps
// the rest beside it: the user sees and edits the beginning, and the rest
// follows it unchanged. Positions in the widget are positions in the whole
// text; a length limit counts the whole text.
class TPartLineEdit : public QLineEdit {
public:
  explicit TPartLineEdit(QWidget* parent = nullptr);
  QString WholeText() const { return FRest.isEmpty() ? text() : text() + FRest; }
  // Sets the whole text, cut to the limit.
  void SetWholeText(const QString& text);
  // A limit of 0 or less is none; a lower limit cuts the text.
  void SetLimit(int n);

private:
  void ApplyLimit();

  QString FRest;
  int FLimit = 0;
};

// The edit box's widget: drops typed characters outside its filter.
class TEditWidget : public TPartLineEdit {
public:
  QString Filter;  // the characters typing may enter; empty: any

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;

private:
  bool Refused(const QString& typed) const;
};

class TBasEdit : public TTextControl {
public:
  TBasEdit();
  QString ClassName() const override { return QStringLiteral("TBasEdit"); }
  TEditWidget* Box() const { return static_cast<TEditWidget*>(Widget()); }

  QString AllText() const override { return Box()->WholeText(); }
  // Sets the text, cut to the length limit as typing is.
  void SetText(const QString& text) override;
  int SelStart() const override;
  int SelLength() const override;
  void Select(int start, int length) override;
  void SelectAll() override { Box()->selectAll(); }
  void GoToTextBegin() override { Box()->home(false); }
  void GoToTextEnd() override { Box()->end(false); }
  void CopyToClipboard() override;
  int CaretPosition() const { return Box()->cursorPosition(); }
  void SetCaretPosition(int pos);

  // 0 (or less): no limit.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int n);
  // The whole prompt; the box shows its shown part (ShownText).
  const QString& Prompt() const { return FPrompt; }
  void SetPrompt(const QString& prompt);
  bool Password() const { return Box()->echoMode() == QLineEdit::Password; }
  void SetPassword(bool on);

  // Numbers of the keyboard kind (0, 1, 2, 3, 7) and the return-key kind
  // (0 to 4); touch keyboards are the input method's, so they become hints.
  int KeyboardType() const { return FKeyboardType; }
  void SetKeyboardType(int n);
  int ReturnKeyType() const { return FReturnKeyType; }
  void SetReturnKeyType(int n);
  bool CheckSpelling() const { return FCheckSpelling; }
  void SetCheckSpelling(bool on);

protected:
  void ApplyTextAlign() override;
  void ApplyReadOnly() override { Box()->setReadOnly(ReadOnly()); }
  void WidgetCut() override { Box()->cut(); }
  void WidgetPaste() override { Box()->paste(); }
  void WidgetDeleteSelection() override { Box()->del(); }
  bool MayCopy() const override { return !Password(); }

private:
  void ApplyInputHints();
  // A change of the whole text by the program: the widget reports changes
  // of the part it holds only.
  void ChangeWhole(const std::function<void()>& op);

  QString FPrompt;
  int FMaxLength = 0;
  int FKeyboardType = 0;
  int FReturnKeyType = 0;
  bool FCheckSpelling = false;
};

// Keeps the engine and console line list for later edit boxes and adds the
// edit-box built-ins.
void RegisterEditLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
