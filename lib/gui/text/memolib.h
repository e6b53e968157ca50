#pragma once
// Memos: multi-line text areas on a QPlainTextEdit, worked on as a whole
// text or line by line. The whole text is the lines joined by LF with no
// break after the last; positions in it match the document's positions, as
// every line break counts one. An empty document holds no lines, unless the
// program made it one empty line.

#include <QPlainTextEdit>
#include <QStringList>

#include "lib/gui/text/textcontrol.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kMemoKind;

// A text as a memo's lines: split at CR LF, CR or LF, where a break at the
// very end opens no further line ("a\n" is one line, "" none, "\n" one
// empty line), and joined again by LF. A text with LF breaks only and none
// at the end comes back as it is, uncopied.
struct TMemoLines {
  QString Joined;
  bool OneEmptyLine = false;  // the text is one empty line: Joined is empty
};
TMemoLines MemoLines(const QString& text);

// The widget: a plain text editor that fills its own background. Qt draws
// a viewport's auto-filled background black under a graphics effect (the
// memo's opacity), so the fill is painted with the text instead.
class TMemoWidget : public QPlainTextEdit {
public:
  TMemoWidget();

protected:
  void paintEvent(QPaintEvent* e) override;
};

class TBasMemo : public TTextControl {
public:
  TBasMemo();
  QString ClassName() const override { return QStringLiteral("TBasMemo"); }
  QPlainTextEdit* Box() const { return static_cast<QPlainTextEdit*>(Widget()); }

  QString AllText() const override;
  // The text as new lines.
  void SetText(const QString& text) override;
  // The lines assigned again, whatever they were; events only for a change.
  void SetLines(const TMemoLines& lines);

  int LineCount() const;
  // Line operations; the index is checked by the caller.
  QString Line(int i) const;
  void SetLine(int i, const QString& text);
  void InsertLine(int i, const QString& text);  // i == LineCount() appends
  void DeleteLine(int i);
  void Clear() { SetLines({}); }

  int SelStart() const override;
  int SelLength() const override;
  void Select(int start, int length) override;
  void SelectAll() override { Box()->selectAll(); }
  void GoToTextBegin() override { Box()->moveCursor(QTextCursor::Start); }
  void GoToTextEnd() override { Box()->moveCursor(QTextCursor::End); }
  void CopyToClipboard() override { Box()->copy(); }

  // The caret as a line and a position in it; each setter keeps the other
  // and stays inside the text.
  int CaretLine() const { return Box()->textCursor().blockNumber(); }
  int CaretPos() const { return Box()->textCursor().positionInBlock(); }
  void SetCaret(int line, int pos);

  bool WordWrap() const { return Box()->lineWrapMode() != QPlainTextEdit::NoWrap; }
  void SetWordWrap(bool on);
  bool ShowScrollBars() const { return FShowScrollBars; }
  void SetShowScrollBars(bool on);
  // The vertical scroll offset in pixels; Qt scrolls a plain text by lines,
  // so a set offset goes to the nearest line.
  float ScrollTop() const;
  void SetScrollTop(float px);

protected:
  void ApplyTextAlign() override;
  void ApplyReadOnly() override { Box()->setReadOnly(ReadOnly()); }
  void WidgetCut() override { Box()->cut(); }
  void WidgetPaste() override { Box()->paste(); }
  void WidgetDeleteSelection() override;
  void EventHooked(int index, bool hooked) override;

private:
  // Whether the whole text is `text`.
  bool Holds(const QString& text) const;
  // A line operation that leaves `count` lines.
  void LineEdit(int count, const std::function<void(QTextCursor&)>& op);
  double LineHeight() const;
  void LayOut() const;

  bool FEmptyLine = false;  // the empty document is one empty line
  bool FShowScrollBars = true;
};

// Keeps the engine and console line list for later memos and adds the memo
// built-ins.
void RegisterMemoLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
