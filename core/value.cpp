#include "core/value.h"

#include "core/errors.h"
#include "core/names.h"

void TFunctionTable::Add(const QString& key, const TLinkFunction& entry) {
  auto it = FItems.find(key);
  if (it != FItems.end()) throw EBasicError(QStringLiteral("Duplicates not allowed"));
  FItems.insert(key, entry);
  FOrder.append(key);
}

void RegisterBuiltins(TFunctionTable& table, std::span<const TBuiltin> builtins) {
  for (const TBuiltin& b : builtins) table.Add(QString::fromLatin1(b.key), b.fn);
}

QStringView KeyArgLettersView(QStringView key) {
  const qsizetype at = key.indexOf(QLatin1Char('@'));
  return at <= 0 ? QStringView() : key.mid(at + 1);
}

QString KeyArgLetters(const QString& key) { return LowerName(KeyArgLettersView(key)); }

QChar KeyResultChar(QStringView key) {
  const qsizetype at = key.indexOf(QLatin1Char('@'));
  if (at <= 0) return QChar();
  const QChar c = key.at(at - 1);
  if (c == QLatin1Char('#') || c == QLatin1Char('$')) return at == 1 ? QChar() : c;
  return QLatin1Char('n');
}

QString KeyResultLetter(const QString& key) {
  const QChar c = KeyResultChar(key);
  return c.isNull() ? QString() : QString(c);
}
