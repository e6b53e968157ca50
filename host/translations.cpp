/*
 * Loads the texts of one language from an INI section into a hash and answers lookups from it. The
 * file is read again at each SetLanguage, not at each lookup. One manager at a time is shared
 * through a file-level pointer, which TranslateText consults and which may be null.
 */
#include "host/translations.h"

#include <QFile>

#include "core/names.h"

namespace {
std::unique_ptr<TTranslationManager> current;

// Only a matching pair goes: "abc' keeps both of its marks, and a lone quote is too short to be a
// pair.
QString StripQuotes(const QString& v) {
  if (v.size() >= 2) {
    const QChar q = v.front();
    if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q)
      return v.mid(1, v.size() - 2);
  }
  return v;
}
}  // namespace

QList<QPair<QString, QString>> ReadIniSection(const QString& fileName, const QString& section) {
  QList<QPair<QString, QString>> entries;
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return entries;
  QByteArray bytes = f.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  const QString text = QString::fromUtf8(bytes);
  bool inSection = false;
  for (QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
    const QStringView line = raw.trimmed();
    if (line.isEmpty() || line.front() == QLatin1Char(';') || line.front() == QLatin1Char('#'))
      continue;
    if (line.front() == QLatin1Char('[')) {
      const qsizetype close = line.indexOf(QLatin1Char(']'));
      // Any line starting with "[" ends the section before it, even one without "]", which matches
      // no name. Blanks inside the brackets do not count, so "[ EN ]" opens "en".
      inSection = close > 0 && SameNameIgnoringCase(line.mid(1, close - 1).trimmed(), section);
      continue;
    }
    if (!inSection) continue;
    // The first "=" splits the line, so a value may hold more of them: "a=b=c" gives the name a
    // and the value b=c.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    entries.append({line.left(eq).trimmed().toString(),
                    StripQuotes(line.mid(eq + 1).trimmed().toString())});
  }
  return entries;
}

TTranslationManager::TTranslationManager(QString fileName) : FFileName(std::move(fileName)) {
  SetLanguage(QStringLiteral("en"));
}

void TTranslationManager::SetLanguage(const QString& value) {
  FLanguage = value;
  FTranslations.clear();
  for (const auto& [name, rawValue] : ReadIniSection(FFileName, value)) {
    // A line starting with "=" names nothing.
    if (name.isEmpty()) continue;
    const QString& key = name;
    QString text = rawValue;
    // ReadIniSection has already removed one pair, so this takes off a second: ""Hi"" ends as Hi.
    // A single quote mark left alone becomes an empty text.
    if (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
      text = text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
    // The file holds one entry per line, so a line break inside a text is spelled as the four
    // characters \r\n and becomes a real one here.
    text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
    text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    FTranslations.insert(key, text);  // a repeated key keeps its last text
  }
}

QString TTranslationManager::GetText(const QString& key) const {
  auto it = FTranslations.constFind(key);
  if (it != FTranslations.constEnd()) return it.value();
  FMissed.insert(key);
  return key;
}

TTranslationManager* TranslationManager() { return current.get(); }

void InstallTranslationManager(std::unique_ptr<TTranslationManager> manager) {
  FreeTranslationManager();
  current = std::move(manager);
}

void FreeTranslationManager() {
  // A lookup made while the old manager is being destroyed thus finds no manager and returns the
  // key.
  auto old = std::move(current);  // the shared variable is cleared first
  old.reset();
}

QString TranslateText(const QString& key) {
  return current ? current->GetText(key) : key;
}
