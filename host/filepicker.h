#pragma once
// The file picker of the LOAD button: an overlay over the whole window that
// lists the program files, one row each; Open hands the selected name on.

#include <QFrame>
#include <QList>

#include "host/dialogs.h"
#include "host/programfiles.h"
#include "host/themes.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

class TFilePicker : public QFrame {
  Q_OBJECT
public:
  explicit TFilePicker(QWidget* parent);
  void SetErrorReporter(TErrorReporter report) { FReport = std::move(report); }

  // Rebuilds the rows for files (in the order given) under theme.
  void Populate(const QList<TProgramFileInfo>& files, TColorTheme theme);
  void ApplyTheme(TColorTheme theme);
  void ApplyTranslations();

  int RowCount() const { return int(FRows.size()); }
  QPushButton* Row(int i) const { return FRows.value(i); }
  int SelectedRow() const { return FSelected; }
  void SelectRow(int i);
  void OpenSelected();
  QPushButton* OpenButton() const { return FbtnOpen; }
  QPushButton* CancelButton() const { return FbtnCancel; }
  QLabel* Caption() const { return FlblCaption; }

Q_SIGNALS:
  void FileChosen(const QString& name);
  void CancelRequested();

private:
  void PaintRow(int i, bool selected);
  void Guard(const std::function<void()>& f) { RunGuarded(FReport, f); }

  QLabel* FlblCaption;
  QPushButton* FbtnCancel;
  QPushButton* FbtnOpen;
  QWidget* FRowHost;
  QVBoxLayout* FRowLayout;
  QList<QPushButton*> FRows;
  QStringList FNames;
  int FSelected = -1;
  TColorTheme FTheme = ctGreen;
  TErrorReporter FReport;
};
