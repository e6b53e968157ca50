/*
 * Puts a single-line text control on a line edit that holds only the beginning of a long text and
 * keeps the rest beside it. Program changes go through ChangeWhole, which compares the whole text
 * before and after, while the user's changes arrive by the widget's signals. Typed and composed
 * input meets the character filter before the line edit handles it. Echo mode, keyboard kind and
 * spelling all end in ApplyInputHints, so each of their setters calls it again. RegisterEditLib
 * binds these methods to the names programs use.
 */
#include "lib/gui/text/editlib.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>
#include <climits>

#include "lib/gui/frame/showntext.h"

const THandleKind kEditKind{"edit", &kControlKind};

namespace {

// Built on first use, so no other static has to exist before it; the static flag makes the rules
// and events be filled in once.
TGuiFamily& EditFamily() {
  static TGuiFamily f("edit", kEditKind);
  static const bool ready = [] {
    textcontrol::SetFamilyRules(f, "Invalid edit", "Edit");
    f.Events = textcontrol::Events(true);
    return true;
  }();
  (void)ready;
  return f;
}

// Control characters, those below 0x20 and 0x7F, are what keys such as Backspace, Enter and Delete
// may carry as text.
bool Printable(QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0x7F; }

}  // namespace

// ---------------------------------------------------------------- the widget

TPartLineEdit::TPartLineEdit(QWidget* parent) : QLineEdit(parent) { ApplyLimit(); }

// With a limit of 5, "abcdefg" becomes "abcde" before it is split into the shown part and the
// rest.
void TPartLineEdit::SetWholeText(const QString& text) {
  const QString whole = FLimit > 0 && text.size() > FLimit ? text.left(FLimit) : text;
  const qsizetype shown = ShownLength(whole);
  FRest = shown < whole.size() ? whole.mid(shown) : QString();
  // Qt would cut the new part to the old limit (each change of the limit
  // lays the text out again).
  if (maxLength() < shown) setMaxLength(INT_MAX);
  // FRest is already the new one here: setText raises textChanged at once, and a handler reading
  // WholeText must not see the new part joined to the old rest.
  setText(shown < whole.size() ? whole.left(shown) : whole);
  ApplyLimit();
}

void TPartLineEdit::SetLimit(int n) {
  FLimit = n;
  // The whole text is measured, not just the part in the widget; only when it is too long is it
  // cut and split anew.
  if (n > 0 && text().size() + FRest.size() > n) SetWholeText(WholeText());
  else ApplyLimit();
}

// A limit of 100 with a rest of 30 characters lets the part held grow to 70; a rest that uses up
// the limit leaves 0.
void TPartLineEdit::ApplyLimit() {
  // Qt's limit is a real one; no limit is the largest. The part held may
  // grow by what the rest leaves of the limit.
  const int n = FLimit > 0 ? int(std::max<qsizetype>(FLimit - FRest.size(), 0)) : INT_MAX;
  if (maxLength() != n) setMaxLength(n);
}

// Input is taken or refused as a whole: with the filter "0123456789", "7" passes, and "7a"
// committed at once is refused entirely.
bool TEditWidget::Refused(const QString& typed) const {
  if (Filter.isEmpty() || typed.isEmpty()) return false;
  for (QChar c : typed)
    if (!Printable(c)) return false;  // editing keys and shortcuts pass
  for (QChar c : typed)
    if (!Filter.contains(c)) return true;
  return false;
}

void TEditWidget::keyPressEvent(QKeyEvent* e) {
  if (Refused(e->text())) {
    // Accepted although dropped, so the key does not travel on to the parent widget.
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TEditWidget::inputMethodEvent(QInputMethodEvent* e) {
  if (Refused(e->commitString())) {
    // Only the committed text is dropped. The preedit text and attributes still reach the line
    // edit, so its composition display keeps up with the input method.
    QInputMethodEvent none(e->preeditString(), e->attributes());
    QLineEdit::inputMethodEvent(&none);
    return;
  }
  QLineEdit::inputMethodEvent(e);
}

// ------------------------------------------------------------------ TBasEdit

TBasEdit::TBasEdit() : TTextControl(EditFamily()) {
  // The widget must be set before the calls below, which reach it through Box(). The signals are
  // connected last, so this set-up does not come through them.
  auto* box = new TEditWidget;
  SetWidget(box, false);
  SetLook(Look());
  ApplyTextAlign();
  ApplyInputHints();
  QObject::connect(box, &QLineEdit::textChanged, Slots(), [this] { TextChangedByWidget(); });
  // Qt raises textEdited for cut, paste and delete called from code too, not just for typing,
  // hence the test for a program edit.
  QObject::connect(box, &QLineEdit::textEdited, Slots(), [this] {
    if (!InProgramEdit()) Raise("typing");
  });
  QObject::connect(box, &QLineEdit::returnPressed, Slots(), [this] { EditFinished(); });
}

// When the shown part changes as well, the widget's own signal has already called
// TextChangedByWidget inside the same ProgramEdit.
void TBasEdit::ChangeWhole(const std::function<void()>& op) {
  ProgramEdit([&] {
    const QString before = Box()->WholeText();
    op();
    // Only the rest changed: the widget said nothing.
    if (Box()->WholeText() != before) TextChangedByWidget();
  });
}

void TBasEdit::SetText(const QString& text) {
  // This compares the uncut text. With a limit of 3 and "abc" held, setting "abcd" gets past this
  // line, is cut to "abc", and ChangeWhole then finds no change.
  if (text == Box()->WholeText()) return;
  ChangeWhole([&] { Box()->SetWholeText(text); });
}

int TBasEdit::SelStart() const {
  const int s = Box()->selectionStart();
  // Qt gives -1 as the start when nothing is selected; the caret position stands in for it.
  return s < 0 ? Box()->cursorPosition() : s;
}

int TBasEdit::SelLength() const { return Box()->hasSelectedText() ? Box()->selectionLength() : 0; }

// Both values are clamped to the part the widget holds: with 10 characters there, start 8 and
// length 5 select 2. The start is clamped first, so size - start cannot be negative.
void TBasEdit::Select(int start, int length) {
  const int size = int(Box()->text().size());
  start = std::clamp(start, 0, size);
  length = std::clamp(length, 0, size - start);
  if (length == 0) Box()->setCursorPosition(start);
  else Box()->setSelection(start, length);
}

void TBasEdit::SetCaretPosition(int pos) { Box()->setCursorPosition(std::clamp(pos, 0, int(Box()->text().size()))); }

void TBasEdit::CopyToClipboard() {
  if (MayCopy()) Box()->copy();
}

void TBasEdit::SetMaxLength(int n) {
  // Kept as given, even when negative; SetLimit treats 0 and less as no limit.
  FMaxLength = n;
  // A lower limit cuts the text, a change like any other.
  ChangeWhole([&] { Box()->SetLimit(n); });
}

void TBasEdit::SetPrompt(const QString& prompt) {
  FPrompt = prompt;
  Box()->setPlaceholderText(ShownText(prompt));
}

void TBasEdit::ApplyTextAlign() { Box()->setAlignment(TextAlign() | Qt::AlignVCenter); }

void TBasEdit::SetPassword(bool on) {
  Box()->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
  ApplyInputHints();  // the echo mode sets hints of its own
}

void TBasEdit::SetKeyboardType(int n) {
  // Numbers without a hint of their own fall back to 0, so 5 is stored as 0.
  FKeyboardType = (n == 1 || n == 2 || n == 3 || n == 7) ? n : 0;
  ApplyInputHints();
}

void TBasEdit::SetReturnKeyType(int n) { FReturnKeyType = (n >= 0 && n <= 4) ? n : 0; }

void TBasEdit::SetCheckSpelling(bool on) {
  FCheckSpelling = on;
  ApplyInputHints();
}

void TBasEdit::ApplyInputHints() {
  // Only the hints decided here are cleared; others, such as those the echo mode sets to hide the
  // text, stay.
  Qt::InputMethodHints h = Box()->inputMethodHints() &
                           ~(Qt::ImhPreferNumbers | Qt::ImhDigitsOnly | Qt::ImhDialableCharactersOnly |
                             Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
  switch (FKeyboardType) {
    case 1: h |= Qt::ImhPreferNumbers; break;
    case 2: h |= Qt::ImhDigitsOnly; break;
    case 3: h |= Qt::ImhDialableCharactersOnly; break;
    case 7: h |= Qt::ImhEmailCharactersOnly; break;
    default: break;
  }
  // A password box never gets predictions, even with spelling on.
  if (!FCheckSpelling || Password()) h |= Qt::ImhNoPredictiveText;
  Box()->setInputMethodHints(h);
}

// -------------------------------------------------------------- registration

namespace {

using E = TBasEdit;

}  // namespace

// The property rows go through the setters above, so values set by a program get the same limits
// and change handling as calls from C++.
void RegisterEditLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, EditFamily(), {engine, console});
  textcontrol::HeadRows(r, [] () -> TTextControl* { return new TBasEdit; }, 100, 22);
  r.Prop(QStringLiteral("_prompt"), TGuiProp<E, QString>{[](E& e) { return e.Prompt(); },
                                                        [](E& e, QString v) { e.SetPrompt(v); }});
  r.Prop(QStringLiteral("_maxlength"), TGuiProp<E, int>{[](E& e) { return e.MaxLength(); },
                                                       [](E& e, int v) { e.SetMaxLength(v); }});
  textcontrol::TextLengthRow(r);
  r.Prop(QStringLiteral("_password"), TGuiProp<E, bool>{[](E& e) { return e.Password(); },
                                                       [](E& e, bool v) { e.SetPassword(v); }});
  textcontrol::ReadOnlyRows(r);
  textcontrol::FontRows(r);
  textcontrol::SelectionRows(r);
  r.Prop(QStringLiteral("_caretposition"), TGuiProp<E, int>{[](E& e) { return e.CaretPosition(); },
                                                           [](E& e, int v) { e.SetCaretPosition(v); }});
  textcontrol::EditingRows(r, QStringLiteral("_clear#@#"));
  r.Prop(QStringLiteral("_keyboardtype"), TGuiProp<E, int>{[](E& e) { return e.KeyboardType(); },
                                                          [](E& e, int v) { e.SetKeyboardType(v); }});
  r.Prop(QStringLiteral("_returnkeytype"), TGuiProp<E, int>{[](E& e) { return e.ReturnKeyType(); },
                                                           [](E& e, int v) { e.SetReturnKeyType(v); }});
  r.Prop(QStringLiteral("_checkspelling"), TGuiProp<E, bool>{[](E& e) { return e.CheckSpelling(); },
                                                            [](E& e, bool v) { e.SetCheckSpelling(v); }});
  // The filter lives in the widget and is read at each key, so a new one holds from the next input
  // on; text already in the box is not tested again.
  r.Prop(QStringLiteral("_filterchar"), TGuiProp<E, QString>{[](E& e) { return e.Box()->Filter; },
                                                            [](E& e, QString v) { e.Box()->Filter = v; }});
  textcontrol::PlacementRows(r, false);
  r.Events();
  r.ClearCallbacks();
  textcontrol::RegisterLookProperties(kEditKind);
}
