#pragma once
// The host's user-visible texts, looked up by key in "Translations.ini"
// beside the executable (section "en"). A missing file, section or key
// shows the key itself.

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <memory>

// The name=value entries of one section of an INI file, in file order: names
// and values trimmed, one pair of quotes ("" or '') around a value removed,
// lines without "=" and ";" or "#" comment lines skipped, section names
// compared ignoring case.
// Empty for a missing file or section.
QList<QPair<QString, QString>> ReadIniSection(const QString& fileName, const QString& section);

class TTranslationManager {
public:
  explicit TTranslationManager(QString fileName);

  const QString& Language() const { return FLanguage; }
  void SetLanguage(const QString& value);
  // The text under key, or the key itself.
  QString GetText(const QString& key) const;
  bool HasText(const QString& key) const { return FTranslations.contains(key); }
  // Keys asked for that had no text (so tests can check the table is complete).
  const QSet<QString>& MissedKeys() const { return FMissed; }

private:
  QString FFileName;
  QHash<QString, QString> FTranslations;
  QString FLanguage;
  mutable QSet<QString> FMissed;
};

// The current manager (may be none); installing one frees the previous one.
TTranslationManager* TranslationManager();
void InstallTranslationManager(std::unique_ptr<TTranslationManager> manager);
void FreeTranslationManager();

// GetText of the current manager; the key itself when there is none.
QString TranslateText(const QString& key);
inline QString Tr(const char* key) { return TranslateText(QString::fromLatin1(key)); }
