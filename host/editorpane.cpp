/*
 * Builds the editing area and keeps program text, line numbers and search bar in step. User edits
 * arrive through textChanged and EditorChange, while edits made by the code set FSilent around the
 * change and then update the remembered line count themselves. Keys for the editor and both search
 * boxes pass through one event filter before the widgets see them. Searching works on a plain copy
 * of the text and remembers the last position in FSearchLastPos, from which the next step in
 * either direction starts.
 */
#include "host/editorpane.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "host/editoraids.h"
#include "host/textformat.h"
#include "host/translations.h"

// Sits in the editor subclass because firstVisibleBlock, contentOffset and blockBoundingGeometry
// are protected in QPlainTextEdit. It walks from the first visible block and stops at the first
// one starting below the viewport, so the cost depends on the window height and not on the program
// length.
void TProgramEditor::VisibleLines(
    const std::function<void(int index, qreal top, qreal height)>& f) const {
  QTextBlock block = firstVisibleBlock();
  const QPointF offset = contentOffset();
  const int bottom = viewport()->height();
  while (block.isValid()) {
    const QRectF r = blockBoundingGeometry(block).translated(offset);
    if (r.top() > bottom) break;
    if (block.isVisible()) f(block.blockNumber(), r.top(), r.height());
    block = block.next();
  }
}

TLineNumberGutter::TLineNumberGutter(TProgramEditor* editor, QWidget* parent)
    : QWidget(parent), FEditor(editor) {
  setFixedWidth(50);
  setCursor(Qt::SizeVerCursor);
}

void TLineNumberGutter::SetLineCount(int n) {
  FLineCount = n;
  update();
}

void TLineNumberGutter::SetColors(QRgb text, QRgb background) {
  FText = text;
  FBackground = background;
  update();
}

void TLineNumberGutter::paintEvent(QPaintEvent*) {
  try {
    PaintNumbers();
  } catch (...) {  // a failed paint only leaves the frame incomplete
  }
}

// Gutter and viewport may start at different heights, so dy carries the line tops from viewport to
// gutter coordinates. Lines at or beyond FLineCount get no number until SetLineCount raises it.
void TLineNumberGutter::PaintNumbers() {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgba(FBackground));
  p.setFont(FEditor->font());
  p.setPen(QColor::fromRgba(FText));
  const int dy = FEditor->viewport()->mapToGlobal(QPoint(0, 0)).y() - mapToGlobal(QPoint(0, 0)).y();
  FEditor->VisibleLines([&](int index, qreal top, qreal height) {
    if (index >= FLineCount) return;
    p.drawText(QRectF(0, top + dy, width() - 6, height), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(index + 1));
  });
}

void TLineNumberGutter::mousePressEvent(QMouseEvent* e) {
  FDragging = true;
  FLastY = e->position().y();
  FDragRest = 0;
}

// Pixels that do not fill a line are kept in FDragRest, so slow drags are not lost. With 20-pixel
// lines, moving up 15 scrolls nothing; 10 more makes 25, which scrolls one line down and leaves 5.
// The int cast truncates towards zero, so dragging down works the same way.
void TLineNumberGutter::mouseMoveEvent(QMouseEvent* e) {
  if (!FDragging) return;
  // The text follows the pointer; the editor scrolls by whole lines.
  const qreal lineHeight = std::max<qreal>(1, FEditor->fontMetrics().lineSpacing());
  FDragRest += FLastY - e->position().y();
  FLastY = e->position().y();
  const int lines = int(FDragRest / lineHeight);
  if (lines != 0) {
    FDragRest -= lines * lineHeight;
    QScrollBar* bar = FEditor->verticalScrollBar();
    bar->setValue(std::max(0, bar->value() + lines));
  }
}

void TLineNumberGutter::mouseReleaseEvent(QMouseEvent*) { FDragging = false; }

TEditorPane::TEditorPane(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("RectEditorBackground"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(1, 1, 1, 1);
  outer->setSpacing(0);

  // Search bar: search row and replace row, hidden at first.
  FLayoutSearchBar = new QFrame(this);
  FLayoutSearchBar->setObjectName(QStringLiteral("SearchBar"));
  // The two 30-pixel rows, the spacing of 1 and the margins of 3 and 1 take up 65 of these pixels.
  FLayoutSearchBar->setFixedHeight(68);
  auto* rows = new QVBoxLayout(FLayoutSearchBar);
  rows->setContentsMargins(5, 3, 5, 1);
  rows->setSpacing(1);
  auto* searchRow = new QHBoxLayout;
  auto* replaceRow = new QHBoxLayout;
  rows->addLayout(searchRow);
  rows->addLayout(replaceRow);
  const QFont small = MonospaceFont(QStringLiteral("Consolas"), 11);
  auto makeButton = [&](const QString& name, int width) {
    auto* b = new QToolButton(FLayoutSearchBar);
    b->setObjectName(name);
    b->setFixedSize(width, 30);
    b->setFont(small);
    b->setAutoRaise(true);
    return b;
  };
  FedtSearch = new QLineEdit(FLayoutSearchBar);
  FedtSearch->setObjectName(QStringLiteral("edtSearch"));
  FedtReplace = new QLineEdit(FLayoutSearchBar);
  FedtReplace->setObjectName(QStringLiteral("edtReplace"));
  // The filter gives Enter and Escape their search bar meaning in both boxes.
  for (QLineEdit* e : {FedtSearch, FedtReplace}) {
    e->setFont(small);
    e->setFixedHeight(30);
    e->installEventFilter(this);
  }
  FlblMatchInfo = new QLabel(FLayoutSearchBar);
  FlblMatchInfo->setObjectName(QStringLiteral("lblMatchInfo"));
  FlblMatchInfo->setTextFormat(Qt::PlainText);
  FlblMatchInfo->setAlignment(Qt::AlignCenter);
  FlblMatchInfo->setFixedWidth(80);
  FlblMatchInfo->setFont(small);
  FbtnFindNext = makeButton(QStringLiteral("btnFindNext"), 50);
  FbtnFindNext->setText(QStringLiteral("▼"));
  FbtnFindPrev = makeButton(QStringLiteral("btnFindPrev"), 50);
  FbtnFindPrev->setText(QStringLiteral("▲"));
  FbtnSearchClose = makeButton(QStringLiteral("btnSearchClose"), 30);
  QFont bold = small;
  bold.setBold(true);
  FbtnSearchClose->setFont(bold);
  FbtnReplace = makeButton(QStringLiteral("btnReplace"), 75);
  FbtnReplaceAll = makeButton(QStringLiteral("btnReplaceAll"), 50);
  searchRow->addWidget(FedtSearch, 1);
  searchRow->addWidget(FlblMatchInfo);
  searchRow->addWidget(FbtnFindNext);
  searchRow->addWidget(FbtnFindPrev);
  searchRow->addWidget(FbtnSearchClose);
  replaceRow->addWidget(FedtReplace, 1);
  replaceRow->addWidget(FbtnReplace);
  replaceRow->addWidget(FbtnReplaceAll);
  FLayoutSearchBar->hide();
  outer->addWidget(FLayoutSearchBar);

  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  FEditor = new TProgramEditor(this);
  FEditor->setObjectName(QStringLiteral("Editor"));
  FEditor->setFont(MonospaceFont(QStringLiteral("Consolas"), 14));
  FEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
  FEditor->setFrameShape(QFrame::NoFrame);
  FEditor->installEventFilter(this);
  FGutter = new TLineNumberGutter(FEditor, this);
  FGutter->setObjectName(QStringLiteral("memoLineNumbers"));
  body->addWidget(FGutter);
  body->addWidget(FEditor, 1);
  outer->addLayout(body, 1);

  // FSilent is tested when the signal arrives. The signal is emitted during the edit itself, so
  // holding the flag just around the edit is enough.
  connect(FEditor, &QPlainTextEdit::textChanged, this, [this] {
    if (!FSilent) Guard([this] { EditorChange(); });
  });
  // A nonzero dy means the text was scrolled, and the numbers must move with it.
  connect(FEditor, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
    if (dy != 0) FGutter->update();
  });
  connect(FEditor->verticalScrollBar(), &QScrollBar::valueChanged, FGutter,
          qOverload<>(&QWidget::update));
  connect(FbtnFindNext, &QToolButton::clicked, this, [this] { Guard([this] { FindNext(); }); });
  connect(FbtnFindPrev, &QToolButton::clicked, this, [this] { Guard([this] { FindPrevious(); }); });
  connect(FbtnReplace, &QToolButton::clicked, this, [this] { Guard([this] { ReplaceCurrent(); }); });
  connect(FbtnReplaceAll, &QToolButton::clicked, this, [this] { Guard([this] { ReplaceAll(); }); });
  connect(FbtnSearchClose, &QToolButton::clicked, this, [this] { Guard([this] { HideSearchBar(); }); });
  // A new pattern makes the old position meaningless, so the next search starts from the top
  // again.
  connect(FedtSearch, &QLineEdit::textChanged, this, [this] {
    Guard([this] {
      FSearchLastPos = 0;
      UpdateMatchInfo();
    });
  });
  // Needs the search boxes and buttons to exist, so it comes after they are built.
  ApplyTranslations();
}

// EditorChange does not run for this text, so the line count is stored here. With a stale count,
// the next keystroke could look like an Enter, or a real Enter could be missed.
void TEditorPane::SetText(const QString& text) {
  {
    QScopedValueRollback<bool> silent(FSilent, true);
    FEditor->setPlainText(text);
  }
  FLastEditorLineCount = LineCount();
  UpdateLineNumbers();
}

void TEditorPane::ApplyTheme(const TThemeColors& theme) {
  FGutter->SetColors(theme.LineNumbers, theme.BackgroundAlt);
}

void TEditorPane::ApplyTranslations() {
  FbtnSearchClose->setText(PlainButtonText(TranslateText(QStringLiteral("SearchBarCloseBtn"))));
  FedtSearch->setPlaceholderText(TranslateText(QStringLiteral("SearchBarSearchPrompt")));
  FedtReplace->setPlaceholderText(TranslateText(QStringLiteral("SearchBarReplacePrompt")));
  FbtnReplace->setText(PlainButtonText(TranslateText(QStringLiteral("SearchBarReplaceBtn"))));
  FbtnReplaceAll->setText(PlainButtonText(TranslateText(QStringLiteral("SearchBarReplaceAllBtn"))));
}

// Takes one more line than before, with the caret below the first line, as a sign that Enter was
// pressed. If the count goes from 4 to 5 and the caret is in block 4, block 3 is the line just
// finished.
void TEditorPane::EditorChange() {
  const int c = LineCount();
  QTextCursor caret = FEditor->textCursor();
  const int k = caret.blockNumber();
  if (c == FLastEditorLineCount + 1 && k > 0) {
    // The line just finished by Enter gets its keywords in upper case.
    QTextBlock done = FEditor->document()->findBlockByNumber(k - 1);
    const QString line = done.text();
    const QString fixed = NormalizeKeywords(line);
    if (fixed != line) {
      {
        // Without the flag, inserting the corrected line would enter EditorChange again through
        // textChanged.
        QScopedValueRollback<bool> silent(FSilent, true);
        QTextCursor edit(done);
        edit.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        edit.insertText(fixed);
      }
      QTextCursor start(FEditor->document()->findBlockByNumber(k));
      FEditor->setTextCursor(start);
    }
  }
  // The keyword correction stays within one line, so the count taken at the top still holds.
  FLastEditorLineCount = c;
  DeferredUpdateLineNumbers();
  Q_EMIT UserChanged();
}

void TEditorPane::UpdateLineNumbers() {
  FGutter->SetLineCount(LineCount());
}

void TEditorPane::DeferredUpdateLineNumbers() {
  // After the editor has laid out its new text: on the next two turns of the
  // event queue.
  QTimer::singleShot(0, this, [this] {
    Guard([this] {
      if (FClosing && FClosing()) return;
      UpdateLineNumbers();
      QTimer::singleShot(0, this, [this] {
        Guard([this] {
          if (FClosing && FClosing()) return;
          UpdateLineNumbers();
        });
      });
    });
  });
}

// The scroll bar of a QPlainTextEdit counts lines, so delta is a number of lines; setValue also
// limits it at the lower end of the program.
void TEditorPane::ScrollLines(int delta) {
  QScrollBar* bar = FEditor->verticalScrollBar();
  bar->setValue(std::max(0, bar->value() + delta));
}

// Returning true keeps the key from the watched widget. Handled keys are therefore consumed, so
// Ctrl+Up does not also reach the editor, while other keys and event types go on to the base
// class.
bool TEditorPane::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  bool handled = false;
  Guard([&] {
    if (watched == FEditor) {
      if (key->modifiers() & Qt::ControlModifier) {
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
          ScrollLines(key->key() == Qt::Key_Up ? -1 : 1);
          handled = true;
        } else if (key->key() == Qt::Key_F || key->key() == Qt::Key_H) {
          ShowSearchBar();
          handled = true;
        }
      }
      // The editor's keys end here; Escape and Enter below belong to the search boxes, so Enter in
      // the editor still breaks the line.
      return;
    }
    if (watched != FedtSearch && watched != FedtReplace) return;
    if (key->key() == Qt::Key_Escape) {
      HideSearchBar();
      handled = true;
    } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (watched == FedtReplace)
        ReplaceCurrent();
      else if (key->modifiers() & Qt::ShiftModifier)
        FindPrevious();
      else
        FindNext();
      handled = true;
    }
  });
  return handled || QFrame::eventFilter(watched, event);
}

// Calling it while the bar is open keeps the search position, unless a selection changes the
// pattern.
void TEditorPane::ShowSearchBar() {
  if (!FSearchBarVisible) {
    FLayoutSearchBar->show();
    FSearchBarVisible = true;
    FSearchLastPos = 0;
  }
  FedtSearch->setFocus();
  const QString selected = FEditor->textCursor().selectedText();
  if (!selected.isEmpty()) FedtSearch->setText(selected);
  // Still needed after setText, because QLineEdit emits textChanged only when the text differs
  // from what it held.
  UpdateMatchInfo();
}

void TEditorPane::HideSearchBar() {
  FLayoutSearchBar->hide();
  FSearchBarVisible = false;
  SetMatchLabel(QString());
  FEditor->setFocus();
}

void TEditorPane::SetMatchLabel(const QString& text) { FlblMatchInfo->setText(text); }

// Uses CountMatches, so overlapping matches are included and the number can exceed what ReplaceAll
// later reports.
void TEditorPane::UpdateMatchInfo() {
  const QString pattern = FedtSearch->text();
  if (pattern.isEmpty()) {
    SetMatchLabel(QString());
    return;
  }
  const int count = CountMatches(pattern, Text());
  if (count == 0)
    SetMatchLabel(TranslateText(QStringLiteral("SearchNoMatch")));
  else if (count == 1)
    SetMatchLabel(TranslateText(QStringLiteral("SearchOneMatch")));
  else
    SetMatchLabel(FormatText(TranslateText(QStringLiteral("SearchMatches")), {count}));
}

// Turns the 1-based pos into the cursor's 0-based one: pos 5 with length 3 selects from 4 to 7.
// The anchor is set first and the caret ends behind the match.
void TEditorPane::SelectMatch(int pos, int length) {
  // The focus stays where it is: with Enter in the search or replace box
  // taking the focus to the editor, a second Enter would replace the
  // selected program text with a line break.
  QTextCursor c = FEditor->textCursor();
  c.setPosition(pos - 1);
  c.setPosition(pos - 1 + length, QTextCursor::KeepAnchor);
  FEditor->setTextCursor(c);
}

void TEditorPane::FindNext() { Find(true); }

void TEditorPane::FindPrevious() { Find(false); }

// The position kept is the start of the match, so stepping forward can also land on a match
// overlapping it. Both directions wrap around, so 0 means the pattern does not occur in the text
// at all.
void TEditorPane::Find(bool forward) {
  const QString pattern = FedtSearch->text();
  if (pattern.isEmpty()) return;
  const QString text = Text();
  const int q = forward ? FindNextMatch(pattern, text, FSearchLastPos)
                        : FindPreviousMatch(pattern, text, FSearchLastPos);
  if (q > 0) {
    FSearchLastPos = q;
    SelectMatch(q, int(pattern.size()));
  } else {
    FSearchLastPos = 0;
    SetMatchLabel(TranslateText(QStringLiteral("SearchNoMatch")));
  }
  UpdateMatchInfo();
}

// Replaces only when the selection equals the pattern, ignoring case, and then moves to the next
// match. With nothing suitable selected, the first press just finds a match and the second
// replaces it.
void TEditorPane::ReplaceCurrent() {
  const QString pattern = FedtSearch->text();
  if (pattern.isEmpty()) return;
  QTextCursor c = FEditor->textCursor();
  const QString selected = c.selectedText();
  if (!selected.isEmpty() && selected.compare(pattern, Qt::CaseInsensitive) == 0) {
    const QString replacement = FedtReplace->text();
    const int start = c.selectionStart();
    {
      QScopedValueRollback<bool> silent(FSilent, true);
      c.insertText(replacement);
    }
    c.setPosition(start + int(replacement.size()));
    FEditor->setTextCursor(c);
    // This 0-based position behind the replacement is used by FindNextMatch directly as its start
    // index. Replacing cat at index 4 with cats stores 8, so the inserted text is not searched
    // again.
    FSearchLastPos = c.position();
    // The silent edit bypassed EditorChange, so its bookkeeping is done here, and Replaced is
    // raised in place of UserChanged.
    FLastEditorLineCount = LineCount();
    DeferredUpdateLineNumbers();
    Q_EMIT Replaced();
  }
  FindNext();
}

void TEditorPane::ReplaceAll() {
  const QString pattern = FedtSearch->text();
  if (pattern.isEmpty()) return;
  int count = 0;
  const QString result = ReplaceAllMatches(Text(), pattern, FedtReplace->text(), count);
  // Leaving before the edit means that a search without a match adds no undo step and raises no
  // signal.
  if (count == 0) {
    SetMatchLabel(TranslateText(QStringLiteral("SearchNoMatch")));
    return;
  }
  // One edit over the whole text keeps it a single undo step.
  QTextCursor c(FEditor->document());
  c.select(QTextCursor::Document);
  {
    QScopedValueRollback<bool> silent(FSilent, true);
    c.insertText(result);
  }
  // Positions from before the replacement no longer fit the new text.
  FSearchLastPos = 0;
  FLastEditorLineCount = LineCount();
  DeferredUpdateLineNumbers();
  Q_EMIT Replaced();
  // Set last and not followed by UpdateMatchInfo, which would overwrite the number of replacements
  // with a match count.
  SetMatchLabel(count == 1 ? TranslateText(QStringLiteral("SearchOneReplaced"))
                           : FormatText(TranslateText(QStringLiteral("SearchReplaced")), {count}));
}
