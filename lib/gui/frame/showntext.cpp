/*
 * Finds how much of a text is drawn, stopping at the character or line limit, whichever comes
 * first.
 */
#include "lib/gui/frame/showntext.h"

#include <algorithm>

qsizetype ShownLength(QStringView text) {
  qsizetype n = std::min(text.size(), kMaxShownChars);
  qsizetype lines = 1;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (c != u'\n' && c != u'\r' && c != 0x2028 && c != 0x2029) continue;
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;  // CR LF ends one line
    if (++lines > kMaxShownLines) {
      n = c == u'\n' && i > 0 && text[i - 1] == u'\r' ? i - 1 : i;
      break;
    }
  }
  if (n > 0 && n < text.size() && text[n - 1].isHighSurrogate() && text[n].isLowSurrogate()) --n;
  return n;
}

QString ShownText(const QString& text) {
  const qsizetype n = ShownLength(text);
  return n == text.size() ? text : text.left(n);
}

QVariant TShownTextListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole) return QStringListModel::data(index, role);
  // Asks for the edit role, which holds the whole text, and shortens only the copy to be
  // displayed.
  return ShownText(QStringListModel::data(index, Qt::EditRole).toString());
}
