#pragma once
// What edit boxes and memos share: a text control on a native Qt editor
// with a look of its own (font family, size, style, colour and alignment
// kept in the model and pushed to the widget, never read back from it),
// the selection as positions in the whole text, the clipboard actions, and
// the change events:
//   change tracking  every change of the text, the program's and the user's;
//   change           once the user has edited the text and leaves the
//                    control (or presses Return in an edit box), and after
//                    every change the program makes;
//   typing           edit boxes only: every change the user makes.
// The family rules, events and rows they share are here too, so each family
// file holds only what is its own.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "core/utils.h"
#include "lib/gui/frame/family.h"
#include "lib/gui/frame/guiobject.h"

// The font and colour a text control draws with.
struct TTextLook {
  QString Family;
  float Size = 12;  // device-independent pixels
  TAlphaColor Color = 0xFF000000;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};

// Horizontal text alignment as Qt's leading, centre or trailing flag, from
// and to the BASIC numbers of text controls: 0 leading, 1 centre, 2
// trailing; any other number leading.
Qt::Alignment HorzAlignOfNumber(int n);
int NumberOfHorzAlign(Qt::Alignment a);

// The font size Qt draws for a model size: sizes Qt cannot draw (not
// positive, not finite, absurdly large) are kept within a drawable range.
double DrawnPixelSize(float size);

class TTextControl : public TGuiControl {
public:
  explicit TTextControl(TGuiFamily& family);
  ~TTextControl() override;

  // ---- look ----
  const TTextLook& Look() const { return FLook; }
  void SetLook(const TTextLook& look);
  Qt::Alignment TextAlign() const { return FAlign; }
  void SetTextAlign(Qt::Alignment a);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v);

  // ---- text and selection, positions in UTF-16 code units from 0 ----
  virtual QString AllText() const = 0;
  // A text equal to the current one changes nothing and raises nothing.
  virtual void SetText(const QString& text) = 0;
  // The selection's start, or the caret when nothing is selected.
  virtual int SelStart() const = 0;
  virtual int SelLength() const = 0;
  // Selects `length` characters from `start` (the caret ends after them);
  // both are kept inside the text.
  virtual void Select(int start, int length) = 0;
  virtual void SelectAll() = 0;
  virtual void GoToTextBegin() = 0;
  virtual void GoToTextEnd() = 0;
  QString SelText() const { return AllText().mid(SelStart(), SelLength()); }

  // Clipboard and deletion; cut, paste and delete leave a read-only
  // control alone.
  virtual void CopyToClipboard() = 0;
  void CutToClipboard();
  void PasteFromClipboard();
  void DeleteSelection();

  // A change of the text made by the program: change tracking then change,
  // once, after `op`, when `op` changed the text (the widget said so).
  void ProgramEdit(const std::function<void()>& op);
  // A change that raises nothing (the text stays what it was).
  void QuietEdit(const std::function<void()>& op);
  bool InProgramEdit() const { return FQuiet > 0; }

protected:
  // A QObject the widget's signals connect through; it goes with this
  // object, so no signal reaches a control being destroyed.
  QObject* Slots() const { return FSlots.get(); }
  // The widget reports a change of its text (by the user or the program).
  void TextChangedByWidget();
  // The user is done with an edit (left the control, pressed Return).
  void EditFinished();
  bool FilterEvent(QEvent* event) override;
  // Raises the family's event `name`; false when the object was freed by it.
  bool Raise(const char* name);

  virtual void ApplyTextAlign() = 0;
  virtual void ApplyReadOnly() = 0;
  // The widget's own cut, paste and delete of the selection.
  virtual void WidgetCut() = 0;
  virtual void WidgetPaste() = 0;
  virtual void WidgetDeleteSelection() = 0;
  // Whether the selection may go to the clipboard (not from a password).
  virtual bool MayCopy() const { return true; }

private:
  void ApplyLook();

  std::unique_ptr<QObject> FSlots;
  TTextLook FLook;
  Qt::Alignment FAlign = Qt::AlignLeading;
  bool FReadOnly = false;
  int FQuiet = 0;
  bool FChangedQuietly = false;
  bool FEdited = false;  // the user changed the text since the last change event
};

namespace textcontrol {

// The family rules of edit boxes and memos: new-style texts, subset align,
// "S", "C", "A" shift letters, one-line reports with `word` ("Edit"), and
// the error texts with `what` as the code 1 text ("Invalid edit").
void SetFamilyRules(TGuiFamily& f, const char* what, const char* word);
// Their events in key order; `typing` adds the typing event of edit boxes.
QVector<TEventDef> Events(bool typing);

// Rows both families register, each block in the order of their keys.
// The four error built-ins, the creators "#@#" (`make` at 0, 0 in the
// default size), "#@#nnnn" and "#@#nnnn$", "_free@#", then "_text$@#" and
// "_text#@#$".
void HeadRows(TGuiRegistrar& r, TTextControl* (*make)(), float width, float height);
// "_textlength@#".
void TextLengthRow(TGuiRegistrar& r);
// The look's properties that animations change by name:
// "TextSettings.FontColor" and "TextSettings.Font.Size".
void RegisterLookProperties(const THandleKind& kind);
// "_readonly@#", "_readonly#@#n".
void ReadOnlyRows(TGuiRegistrar& r);
// "_fontfamily" to "_strikeout", then "_textalign": getter and setter each.
void FontRows(TGuiRegistrar& r);
// "_selstart", "_sellength", "_seltext$@#", "_selectall#@#", "_clearselection#@#".
void SelectionRows(TGuiRegistrar& r);
// "_gotoend#@#", "_gotobegin#@#", "_copy#@#", "_cut#@#", "_paste#@#", then
// `deleteSuffix` ("_clear#@#", "_deleteselection#@#").
void EditingRows(TGuiRegistrar& r, const QString& deleteSuffix);
// "_x" to "_sendtoback": place, size, align, margins (left and top, or all
// four), visibility, opacity, focus, tab order, tag, parent and z-order.
void PlacementRows(TGuiRegistrar& r, bool fourMargins);

}  // namespace textcontrol
