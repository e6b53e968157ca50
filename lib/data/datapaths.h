#pragma once
// Paths as the data built-ins receive them from BASIC programs.

#include <QString>
#include <QStringView>

// "\" counts as a folder separator like "/".
inline QString DataPath(QStringView basicPath) {
  QString p = basicPath.toString();
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}
