/*
 * Folds the case of names one UTF-16 unit at a time by adding or subtracting 32, so a result keeps
 * the length of its input.
 */
#include "core/names.h"

QString LowerName(QStringView name) {
  QString r = name.toString();
  QChar* d = r.data();
  for (qsizetype i = 0; i < r.size(); ++i) {
    const char16_t c = d[i].unicode();
    if (c >= u'A' && c <= u'Z') d[i] = QChar(char16_t(c + 32));
  }
  return r;
}

QString UpperName(QStringView name) {
  QString r = name.toString();
  QChar* d = r.data();
  for (qsizetype i = 0; i < r.size(); ++i) {
    const char16_t c = d[i].unicode();
    if (c >= u'a' && c <= u'z') d[i] = QChar(char16_t(c - 32));
  }
  return r;
}

bool SameNameIgnoringCase(QStringView a, QStringView b) {
  // Folding never changes a length, so unequal sizes settle it, and b[i] stays in range below.
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
    if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
    if (x != y) return false;
  }
  return true;
}

QString EventKey(QStringView functionName, QStringView argLetters) {
  // Only the name is folded; the letters are appended as passed.
  return LowerName(functionName) + QLatin1Char('@') + argLetters;
}
