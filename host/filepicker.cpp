/*
 * Shows a list of program files as buttons and reports the user's choice by signal. Populate
 * rebuilds the rows, a click selects one and enables Open, and Open emits the stored name. FRows
 * and FNames run in parallel and FSelected indexes both, with -1 for no selection, so the three
 * must change together. Showing the picker, and hiding it again after a choice or a cancel, is
 * left to the code that uses it.
 */
#include "host/filepicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "host/textformat.h"
#include "host/translations.h"

namespace {

// Ends with a semicolon so that PaintRow can append further declarations.
QString ColorSheet(QRgb color) {
  return QStringLiteral("color: %1; background: transparent; border: none; text-align: left;")
      .arg(CssColor(color));
}
}  // namespace

TFilePicker::TFilePicker(QWidget* parent) : QFrame(parent) {
  // ApplyTheme selects by this name and by those of the scroll area and the row host, so renaming
  // one loses its background.
  setObjectName(QStringLiteral("FilePicker"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(1, 1, 1, 1);
  outer->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(10, 0, 0, 0);
  const QFont font = MonospaceFont(QStringLiteral("Consolas"), 13);
  const QFont bold = MonospaceFont(QStringLiteral("Consolas"), 13, true);
  FlblCaption = new QLabel(this);
  FlblCaption->setObjectName(QStringLiteral("lblFilePickerCaption"));
  FlblCaption->setTextFormat(Qt::PlainText);
  FlblCaption->setFont(bold);
  FbtnOpen = new QPushButton(this);
  FbtnOpen->setObjectName(QStringLiteral("btnFilePickerOpen"));
  FbtnOpen->setFont(bold);
  FbtnOpen->setFixedSize(70, 36);
  FbtnOpen->setFlat(true);
  FbtnCancel = new QPushButton(this);
  FbtnCancel->setObjectName(QStringLiteral("btnFilePickerClose"));
  FbtnCancel->setFont(font);
  FbtnCancel->setFixedSize(70, 36);
  FbtnCancel->setFlat(true);
  header->addWidget(FlblCaption, 1);
  header->addWidget(FbtnOpen);
  header->addWidget(FbtnCancel);
  outer->addLayout(header);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("ScrollFilePicker"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FRowHost = new QWidget(scroll);
  FRowHost->setObjectName(QStringLiteral("FilePickerRows"));
  FRowLayout = new QVBoxLayout(FRowHost);
  FRowLayout->setContentsMargins(5, 3, 5, 5);
  FRowLayout->setSpacing(0);
  // The stretch stays behind the rows and pushes them to the top when they do not fill the height.
  FRowLayout->addStretch(1);
  scroll->setWidget(FRowHost);
  outer->addWidget(scroll, 1);

  connect(FbtnOpen, &QPushButton::clicked, this, [this] { Guard([this] { OpenSelected(); }); });
  connect(FbtnCancel, &QPushButton::clicked, this, [this] { Q_EMIT CancelRequested(); });
  FbtnOpen->setEnabled(false);
  ApplyTranslations();
  hide();
}

// Once rows exist, the caption holds the file count, so it is left alone until the next Populate.
void TFilePicker::ApplyTranslations() {
  if (FRows.isEmpty()) FlblCaption->setText(TranslateText(QStringLiteral("FilePickerTitle")));
  FbtnCancel->setText(PlainButtonText(TranslateText(QStringLiteral("FilePickerCancel"))));
  FbtnOpen->setText(PlainButtonText(TranslateText(QStringLiteral("FilePickerOpen"))));
}

void TFilePicker::ApplyTheme(TColorTheme theme) {
  // Must be stored before the rows are painted, because PaintRow reads its colours from FTheme.
  FTheme = theme;
  const TThemeColors& t = ThemeColors(theme);
  setStyleSheet(QStringLiteral("#FilePicker { background: %1; border: 1px solid %2; }"
                               "#FilePickerRows, #ScrollFilePicker { background: %1; }")
                    .arg(CssColor(t.Background), CssColor(t.Border)));
  FlblCaption->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(t.Foreground)));
  FbtnCancel->setStyleSheet(ColorSheet(t.ForegroundDim));
  FbtnOpen->setStyleSheet(ColorSheet(FbtnOpen->isEnabled() ? t.Foreground : t.ForegroundDim));
  for (int i = 0; i < FRows.size(); ++i) PaintRow(i, i == FSelected);
}

void TFilePicker::Populate(const QList<TProgramFileInfo>& files, TColorTheme theme) {
  // deleteLater keeps the old buttons alive until control returns to the event loop, so a rebuild
  // started from a row's own click does not destroy the button while it is still handling it.
  for (QPushButton* row : std::as_const(FRows)) row->deleteLater();
  FRows.clear();
  FNames.clear();
  FSelected = -1;
  FlblCaption->setText(
      FormatText(TranslateText(QStringLiteral("FilePickerSelectFile")), {int(files.size())}));
  FbtnOpen->setEnabled(false);
  const QFont font = MonospaceFont(QStringLiteral("Consolas"), 13);
  for (const TProgramFileInfo& f : files) {
    auto* row = new QPushButton(FRowHost);
    row->setFlat(true);
    row->setFixedHeight(30);
    row->setFont(font);
    row->setText(PlainButtonText(FormatText(QStringLiteral("  %-28s %6d bytes"), {f.Name, f.Size})));
    // Taken before the append, so it is the row's place in both lists. Inserting at that place
    // puts the new rows ahead of the stretch and of old buttons not yet deleted.
    const int index = int(FRows.size());
    connect(row, &QPushButton::clicked, this, [this, index] { Guard([&] { SelectRow(index); }); });
    FRowLayout->insertWidget(index, row);
    FRows.append(row);
    FNames.append(f.Name);
  }
  // Comes last because it colours the rows just made and dims the disabled Open button.
  ApplyTheme(theme);
}

void TFilePicker::PaintRow(int i, bool selected) {
  // value gives a null pointer for an index out of range, which the next line turns into a no-op.
  QPushButton* row = FRows.value(i);
  if (!row) return;
  QFont f = row->font();
  f.setBold(selected);
  row->setFont(f);
  row->setStyleSheet(
      ColorSheet(selected ? SelectedRowColor(FTheme) : ThemeColors(FTheme).Foreground) +
      QStringLiteral(" padding-left: 5px; padding-right: 5px; margin-top: 1px;"));
}

// An index out of range keeps the present selection. Otherwise just the old and the new row are
// repainted.
void TFilePicker::SelectRow(int i) {
  if (i < 0 || i >= FRows.size()) return;
  if (FSelected >= 0 && FSelected != i) PaintRow(FSelected, false);
  FSelected = i;
  PaintRow(i, true);
  FbtnOpen->setEnabled(true);
  FbtnOpen->setStyleSheet(ColorSheet(ThemeColors(FTheme).Foreground));
}

void TFilePicker::OpenSelected() {
  if (FSelected < 0) return;
  // The local copy stays valid even if a receiver of the signal calls Populate, which clears
  // FNames.
  const QString name = FNames.value(FSelected);
  Q_EMIT FileChosen(name);
}
