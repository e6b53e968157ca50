#pragma once
// What a control draws of a text. Qt lays out and measures the whole of a
// caption, an entry or a cell on every paint, where millions of characters
// or lines hold the desktop for seconds; so every control draws at most the
// beginning of a text, within these bounds, and keeps the whole text for
// the program.

#include <QString>
#include <QStringListModel>
#include <QStringView>

inline constexpr qsizetype kMaxShownChars = qsizetype(1) << 15;
inline constexpr qsizetype kMaxShownLines = 128;

// The length of the part of `text` a control draws: at most kMaxShownChars
// code units in at most kMaxShownLines lines (a line ends at CR LF, CR, LF,
// U+2028 or U+2029), never ending between the halves of a surrogate pair.
qsizetype ShownLength(QStringView text);
// That part of `text`; the text itself (shared, not copied) when it is
// drawn whole.
QString ShownText(const QString& text);

// A list of texts for item views and combo boxes: the display role gives
// each text's shown part, the edit role the whole text.
class TShownTextListModel : public QStringListModel {
public:
  using QStringListModel::QStringListModel;
  QVariant data(const QModelIndex& index, int role) const override;
};
