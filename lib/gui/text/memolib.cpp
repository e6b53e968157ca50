/*
 * Puts a multi-line text control for BASIC programs on a QPlainTextEdit and registers the
 * functions that drive it. Whole texts pass through MemoLines, which normalises the breaks, before
 * SetLines hands them to the widget; operations on one line go through LineEdit, which edits with
 * a separate cursor and restores caret and selection. A Qt document has at least one block, so
 * FEmptyLine tells a memo with one empty line from a memo with none. The document's change signal
 * clears that flag, so program edits set it after they have changed the text.
 */
#include "lib/gui/text/memolib.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>

const THandleKind kMemoKind{"memo", &kControlKind};

namespace {

TGuiFamily& MemoFamily() {
  static TGuiFamily f("memo", kMemoKind);
  static const bool ready = [] {
    textcontrol::SetFamilyRules(f, "Invalid memo", "Memo");
    // LineOp fails with code 5 and this same text, so position and number must stay in step. The
    // insertion needs at least five texts in the list already, hence its place after
    // SetFamilyRules.
    f.ErrorTexts.insert(5, QStringLiteral("Index out of bounds"));
    f.Events = textcontrol::Events(false);
    return true;
  }();
  (void)ready;
  return f;
}

}  // namespace

// Turns CR, LF and CRLF into "\n" and drops one break at the end, which closes the last line
// instead of opening another. "a\r\nb\r" gives "a\nb"; "\n\n" gives "\n", two empty lines; a lone
// "\r\n" gives the empty text with OneEmptyLine set; the empty text gives no line at all.
TMemoLines MemoLines(const QString& text) {
  const qsizetype n = text.size();
  if (n == 0) return {};
  const char16_t last = text[n - 1].unicode();
  const bool finalBreak = last == u'\n' || last == u'\r';
  // The usual text (LF breaks, none at the end) is the joined text already.
  if (!finalBreak && !text.contains(QLatin1Char('\r'))) return {text, false};
  // Breaks only shrink, so the result fits in n characters; the unwritten tail is cut off by
  // truncate below.
  QString joined(n, Qt::Uninitialized);
  const char16_t* from = reinterpret_cast<const char16_t*>(text.utf16());
  char16_t* to = reinterpret_cast<char16_t*>(joined.data());
  qsizetype out = 0;
  for (qsizetype i = 0; i < n; ++i) {
    char16_t c = from[i];
    if (c == u'\r') {
      if (i + 1 < n && from[i + 1] == u'\n') ++i;
      c = u'\n';
    }
    to[out++] = c;
  }
  if (finalBreak) --out;  // the break at the end opens no line
  joined.truncate(out);
  return {joined, finalBreak && out == 0};
}

// ---------------------------------------------------------------- the widget

TMemoWidget::TMemoWidget() { viewport()->setAutoFillBackground(false); }

void TMemoWidget::paintEvent(QPaintEvent* e) {
  {
    // This painter must end before the base class opens its own on the same viewport, hence the
    // inner block. With auto-fill off, the background has to be laid down here, under the text.
    QPainter p(viewport());
    p.fillRect(e->rect(), palette().brush(QPalette::Base));
  }
  QPlainTextEdit::paintEvent(e);
}

// ------------------------------------------------------------------ TBasMemo

TBasMemo::TBasMemo() : TTextControl(MemoFamily()) {
  auto* box = new TMemoWidget;
  SetWidget(box, false);
  AddInputWidget(box->viewport());  // a scroll area's mouse input arrives there
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  SetLook(Look());
  ApplyTextAlign();
  // Connected last, so the set-up above is not reported as a change of the text.
  QObject::connect(box->document(), &QTextDocument::contentsChange, Slots(), [this](int, int removed, int added) {
    if (removed == 0 && added == 0) return;
    // Holds for edits by the user and the program alike; SetLines and LineEdit therefore assign
    // the flag after their edit.
    FEmptyLine = false;
    TextChangedByWidget();
  });
}

QString TBasMemo::AllText() const {
  // The raw text: toPlainText() would turn no-break spaces into spaces.
  QString raw = Box()->document()->toRawText();
  // One character replaces one character, so offsets in the result are also cursor positions in
  // the document.
  raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return raw;
}

bool TBasMemo::Holds(const QString& text) const {
  // The document counts one character more than its text (the last
  // block's end): texts of another length differ without a copy.
  return text.size() == Box()->document()->characterCount() - 1 && text == AllText();
}

void TBasMemo::SetText(const QString& text) {
  if (Holds(text)) return;
  SetLines(MemoLines(text));
}

// Even when the document already holds the joined text, the flag may differ: "a" and "a\n" join
// alike, as do the empty text and a lone break. The text is then unchanged, and the assignment
// runs as a quiet edit.
void TBasMemo::SetLines(const TMemoLines& lines) {
  auto assign = [&] {
    Box()->setPlainText(lines.Joined);
    FEmptyLine = lines.OneEmptyLine;
  };
  if (Holds(lines.Joined)) QuietEdit(assign);
  else ProgramEdit(assign);
}

// An empty document still has one block; it counts as a line only when FEmptyLine says so.
int TBasMemo::LineCount() const {
  const QTextDocument* doc = Box()->document();
  return doc->isEmpty() && !FEmptyLine ? 0 : doc->blockCount();
}

QString TBasMemo::Line(int i) const { return Box()->document()->findBlockByNumber(i).text(); }

// Runs `op` on a cursor of its own; `count` is the number of lines there will be afterwards. The
// two marks are moved by Qt as the text around them changes.
void TBasMemo::LineEdit(int count, const std::function<void(QTextCursor&)>& op) {
  ProgramEdit([&] {
    // Caret and selection stay where they were: a line added at the caret
    // (the end of an empty memo) must not carry it along.
    QTextDocument* doc = Box()->document();
    const QTextCursor was = Box()->textCursor();
    auto mark = [doc](int pos) {
      QTextCursor m(doc);
      m.setPosition(pos);
      m.setKeepPositionOnInsert(true);
      return m;
    };
    const QTextCursor anchor = mark(was.anchor()), position = mark(was.position());
    QTextCursor c(doc);
    op(c);
    QTextCursor now(doc);
    now.setPosition(anchor.position());
    // Anchor first, then position, which keeps the direction of the selection.
    now.setPosition(position.position(), QTextCursor::KeepAnchor);
    Box()->setTextCursor(now);
    // Matters only while the document is empty: deleting one of two empty lines leaves count 1 and
    // so one line, deleting the only line leaves 0.
    FEmptyLine = count > 0;
  });
}

void TBasMemo::SetLine(int i, const QString& text) {
  if (Line(i) == text) return;
  LineEdit(LineCount(), [&](QTextCursor& c) {
    const QTextBlock b = Box()->document()->findBlockByNumber(i);
    c.setPosition(b.position());
    c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    c.insertText(text);
  });
}

void TBasMemo::InsertLine(int i, const QString& text) {
  const int count = LineCount();
  LineEdit(count + 1, [&](QTextCursor& c) {
    // The empty document's block becomes the first line; adding a break here would make two.
    if (count == 0) {
      c.insertText(text);
    } else if (i >= count) {
      c.movePosition(QTextCursor::End);
      c.insertText(QLatin1Char('\n') + text);
    } else {
      c.setPosition(Box()->document()->findBlockByNumber(i).position());
      c.insertText(text + QLatin1Char('\n'));
    }
  });
}

void TBasMemo::DeleteLine(int i) {
  const int count = LineCount();
  LineEdit(count - 1, [&](QTextCursor& c) {
    const QTextDocument* doc = Box()->document();
    // Tested first, because a single line has no break on either side to take along.
    if (count == 1) {
      c.select(QTextCursor::Document);
    } else if (i < count - 1) {
      c.setPosition(doc->findBlockByNumber(i).position());
      c.setPosition(doc->findBlockByNumber(i + 1).position(), QTextCursor::KeepAnchor);
    } else {
      // The last line goes with the break before it.
      c.setPosition(doc->findBlockByNumber(i).position() - 1);
      c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
  });
}

int TBasMemo::SelStart() const { return Box()->textCursor().selectionStart(); }

int TBasMemo::SelLength() const {
  const QTextCursor c = Box()->textCursor();
  return c.selectionEnd() - c.selectionStart();
}

// Out-of-range values are clamped, not refused: in "hello", start 3 and length 10 select the last
// two characters. The caret ends up behind the selection.
void TBasMemo::Select(int start, int length) {
  QTextCursor c = Box()->textCursor();
  const int size = Box()->document()->characterCount() - 1;
  start = std::clamp(start, 0, size);
  length = std::clamp(length, 0, size - start);
  c.setPosition(start);
  c.setPosition(start + length, QTextCursor::KeepAnchor);
  Box()->setTextCursor(c);
}

// Both values are clamped, `pos` to the length of the line reached, and any selection is dropped.
void TBasMemo::SetCaret(int line, int pos) {
  const QTextDocument* doc = Box()->document();
  const QTextBlock b = doc->findBlockByNumber(std::clamp(line, 0, doc->blockCount() - 1));
  QTextCursor c = Box()->textCursor();
  c.setPosition(b.position() + std::clamp(pos, 0, b.length() - 1));
  Box()->setTextCursor(c);
}

void TBasMemo::WidgetDeleteSelection() {
  QTextCursor c = Box()->textCursor();
  c.removeSelectedText();
  Box()->setTextCursor(c);
}

void TBasMemo::SetWordWrap(bool on) {
  Box()->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TBasMemo::SetShowScrollBars(bool on) {
  FShowScrollBars = on;
  const Qt::ScrollBarPolicy p = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  Box()->setVerticalScrollBarPolicy(p);
  Box()->setHorizontalScrollBarPolicy(p);
}

void TBasMemo::ApplyTextAlign() {
  QTextDocument* doc = Box()->document();
  // Changes a copy of the current option, so its other settings survive.
  QTextOption o = doc->defaultTextOption();
  o.setAlignment(TextAlign());
  doc->setDefaultTextOption(o);
}

void TBasMemo::EventHooked(int index, bool hooked) {
  TTextControl::EventHooked(index, hooked);
  const TEventId id = Family().Events[index].Id;
  // Without tracking, Qt reports mouse moves only while a button is down. Unhooking the event
  // leaves tracking on.
  if (hooked && (id == TEventId::MouseMove || id == TEventId::MouseEnter)) Box()->viewport()->setMouseTracking(true);
}

// Never 0, since SetScrollTop divides by it.
double TBasMemo::LineHeight() const {
  const double h = QFontMetricsF(Box()->document()->defaultFont()).height();
  return h > 0 ? h : 1;
}

void TBasMemo::LayOut() const {
  // A widget not yet shown has had no resize event, so its viewport and
  // scroll range are not laid out; the resize a show would send does it.
  QPlainTextEdit* box = Box();
  if (!box->testAttribute(Qt::WA_PendingResizeEvent)) return;
  QResizeEvent e(box->size(), box->size());
  QCoreApplication::sendEvent(box, &e);
}

// The vertical bar of a QPlainTextEdit counts lines, not pixels, hence the conversion here and in
// SetScrollTop.
float TBasMemo::ScrollTop() const {
  LayOut();
  return float(Box()->verticalScrollBar()->value() * LineHeight());
}

void TBasMemo::SetScrollTop(float px) {
  LayOut();
  const double lines = std::round(double(px) / LineHeight());
  QScrollBar* bar = Box()->verticalScrollBar();
  bar->setValue(int(std::clamp(std::isfinite(lines) ? lines : 0.0, double(bar->minimum()), double(bar->maximum()))));
}

// -------------------------------------------------------------- registration

namespace {

using M = TBasMemo;

// A line operation: the index truncated and checked against the line count
// (`extra` 1 lets inserting reach the end).
template <class F>
auto LineOp(F body, int extra) {
  return [body, extra](M& m, TGuiCall& c) -> TAsmData {
    const int i = c.Int(1);
    // With three lines, 0 to 2 pass, and with `extra` 1 also 3, which InsertLine treats as
    // appending.
    if (i < 0 || i >= m.LineCount() + extra) {
      c.Fail(5, QStringLiteral("Index out of bounds"));
      return TAsmData();
    }
    return body(m, i, c);
  };
}

}  // namespace

// Argument 0 of each call is the memo's handle, so the values read by the bodies start at 1.
void RegisterMemoLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, MemoFamily(), {engine, console});
  textcontrol::HeadRows(r, [] () -> TTextControl* { return new TBasMemo; }, 200, 100);
  textcontrol::TextLengthRow(r);
  r.Set<M>(QStringLiteral("_clear#@#"), [](M& m, TGuiCall&) { m.Clear(); });
  r.Get<M>(QStringLiteral("_linecount@#"), [](M& m) { return m.LineCount(); });
  r.Act<M>(QStringLiteral("_line$@#n"),
           LineOp([](M& m, int i, TGuiCall&) { return TAsmData::Text(m.Line(i)); }, 0));
  r.Set<M>(QStringLiteral("_line#@#n$"), LineOp([](M& m, int i, TGuiCall& c) {
             m.SetLine(i, c.Text(2));
             return TAsmData();
           }, 0));
  r.Set<M>(QStringLiteral("_addline#@#$"), [](M& m, TGuiCall& c) { m.InsertLine(m.LineCount(), c.Text(1)); });
  r.Set<M>(QStringLiteral("_insertline#@#n$"), LineOp([](M& m, int i, TGuiCall& c) {
             m.InsertLine(i, c.Text(2));
             return TAsmData();
           }, 1));
  r.Set<M>(QStringLiteral("_deleteline#@#n"), LineOp([](M& m, int i, TGuiCall&) {
             m.DeleteLine(i);
             return TAsmData();
           }, 0));
  r.Get<M>(QStringLiteral("_lines$@#"), [](M& m) { return m.AllText(); });
  // Goes past the early return in SetText, so assigning the empty text also removes a single empty
  // line.
  r.Set<M>(QStringLiteral("_lines#@#$"), [](M& m, TGuiCall& c) { m.SetLines(MemoLines(c.Text(1))); });
  r.Prop(QStringLiteral("_wordwrap"), TGuiProp<M, bool>{[](M& m) { return m.WordWrap(); },
                                                       [](M& m, bool v) { m.SetWordWrap(v); }});
  r.Prop(QStringLiteral("_showscrollbars"), TGuiProp<M, bool>{[](M& m) { return m.ShowScrollBars(); },
                                                             [](M& m, bool v) { m.SetShowScrollBars(v); }});
  textcontrol::ReadOnlyRows(r);
  textcontrol::FontRows(r);
  textcontrol::SelectionRows(r);
  r.Get<M>(QStringLiteral("_caretpositionline@#"), [](M& m) { return m.CaretLine(); });
  r.Get<M>(QStringLiteral("_caretpositionpos@#"), [](M& m) { return m.CaretPos(); });
  // The column is kept as far as the new line allows: from column 10 to a line of four characters,
  // the caret lands at 4.
  r.Set<M>(QStringLiteral("_caretpositionline#@#n"), [](M& m, TGuiCall& c) { m.SetCaret(c.Int(1), m.CaretPos()); });
  r.Set<M>(QStringLiteral("_caretpositionpos#@#n"), [](M& m, TGuiCall& c) { m.SetCaret(m.CaretLine(), c.Int(1)); });
  textcontrol::EditingRows(r, QStringLiteral("_deleteselection#@#"));
  textcontrol::PlacementRows(r, true);
  r.Prop(QStringLiteral("_scrolltop"), TGuiProp<M, float>{[](M& m) { return m.ScrollTop(); },
                                                         [](M& m, float v) { m.SetScrollTop(v); }});
  r.Set<M>(QStringLiteral("_scrolltoend#@#"), [](M& m, TGuiCall&) { m.GoToTextEnd(); });
  r.Events();
  r.ClearCallbacks();
  textcontrol::RegisterLookProperties(kMemoKind);
}
