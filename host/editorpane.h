#pragma once
// The EDITOR mode area: the program editor with its line-number gutter and
// the search-and-replace bar. Changes the host makes itself are silent;
// changes the user makes raise UserChanged, replacements by the search bar
// raise Replaced.

#include <QFrame>
#include <QPlainTextEdit>
#include <functional>

#include "host/dialogs.h"
#include "host/themes.h"

class QLabel;
class QLineEdit;
class QToolButton;

class TProgramEditor : public QPlainTextEdit {
  Q_OBJECT
public:
  using QPlainTextEdit::QPlainTextEdit;
  // Top of each visible line in viewport coordinates, with its 0-based index.
  void VisibleLines(const std::function<void(int index, qreal top, qreal height)>& f) const;
};

class TLineNumberGutter : public QWidget {
  Q_OBJECT
public:
  explicit TLineNumberGutter(TProgramEditor* editor, QWidget* parent);
  int LineCount() const { return FLineCount; }
  void SetLineCount(int n);
  void SetColors(QRgb text, QRgb background);

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  void PaintNumbers();
  TProgramEditor* FEditor;
  int FLineCount = 1;
  QRgb FText = 0xFF666666;
  QRgb FBackground = 0xFF151515;
  bool FDragging = false;
  qreal FLastY = 0;
  qreal FDragRest = 0;
};

class TEditorPane : public QFrame {
  Q_OBJECT
public:
  explicit TEditorPane(QWidget* parent = nullptr);

  void SetErrorReporter(TErrorReporter report) { FReport = std::move(report); }
  void SetClosingQuery(std::function<bool()> closing) { FClosing = std::move(closing); }

  TProgramEditor* Editor() const { return FEditor; }
  TLineNumberGutter* Gutter() const { return FGutter; }
  QString Text() const { return FEditor->toPlainText(); }
  // Host-made text: does not count as a user change.
  void SetText(const QString& text);
  int LineCount() const { return FEditor->document()->blockCount(); }

  void ApplyTheme(const TThemeColors& theme);
  void ApplyTranslations();
  void UpdateLineNumbers();
  void DeferredUpdateLineNumbers();
  // Ctrl+Up / Ctrl+Down: scroll without moving the caret.
  void ScrollLines(int delta);

  // Search bar.
  void ShowSearchBar();
  void HideSearchBar();
  bool SearchBarVisible() const { return FSearchBarVisible; }
  void FindNext();
  void FindPrevious();
  void ReplaceCurrent();
  void ReplaceAll();
  void UpdateMatchInfo();
  int SearchLastPos() const { return FSearchLastPos; }
  QLineEdit* SearchEdit() const { return FedtSearch; }
  QLineEdit* ReplaceEdit() const { return FedtReplace; }
  QLabel* MatchLabel() const { return FlblMatchInfo; }

Q_SIGNALS:
  void UserChanged();
  void Replaced();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void EditorChange();
  void Find(bool forward);
  void SelectMatch(int pos, int length);
  void SetMatchLabel(const QString& text);
  void Guard(const std::function<void()>& f) { RunGuarded(FReport, f); }

  TProgramEditor* FEditor;
  TLineNumberGutter* FGutter;
  QFrame* FLayoutSearchBar;
  QLineEdit* FedtSearch;
  QLineEdit* FedtReplace;
  QToolButton* FbtnFindNext;
  QToolButton* FbtnFindPrev;
  QToolButton* FbtnReplace;
  QToolButton* FbtnReplaceAll;
  QToolButton* FbtnSearchClose;
  QLabel* FlblMatchInfo;
  TErrorReporter FReport;
  std::function<bool()> FClosing;
  bool FSilent = false;
  bool FSearchBarVisible = false;
  int FSearchLastPos = 0;
  int FLastEditorLineCount = 1;
};
