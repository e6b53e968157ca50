#include "core/value.h"

#include "core/errors.h"
#include "core/names.h"

void TFunctionTable::Add(const QString& key, const TLinkFunction& entry) {
  auto it = FItems.find(key);
  if (it != FItems.end()) throw EBasicError(QStringLiteral("Duplicates not allowed"));
  FItems.insert(key, entry);
}

void RegisterBuiltins(TFunctionTable& table, std::span<const TBuiltin> builtins) {
  for (const TBuiltin& b : builtins) table.Add(QString::fromLatin1(b.key), b.fn);
}

QString KeyArgLetters(const QString& key) {
  const qsizetype at = key.indexOf(QLatin1Char('@'));
  if (at <= 0) return QString();
  return LowerName(key.mid(at + 1));
}

QString KeyResultLetter(const QString& key) {
  const qsizetype at = key.indexOf(QLatin1Char('@'));
  if (at <= 0) return QString();
  const QChar c = key.at(at - 1);
  if (c == QLatin1Char('#') || c == QLatin1Char('$')) {
    if (at == 1) return QString();
    return QString(c);
  }
  return QStringLiteral("n");
}
