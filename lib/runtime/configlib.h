#pragma once
// Configuration files: INI files of sections and keys, held in memory by
// handle (tag "BASIC_CONFIG"), written back on request, after every change
// (auto-save) or when freed with unsaved changes. Our own reader and writer:
// UTF-8 with a byte-order mark, CR LF, sections and keys in their order.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <utility>
#include <vector>

#include "core/handles.h"
#include "core/value.h"

// The in-memory INI file. Section and key names compare without regard to
// case; sections and keys keep their order.
class TIniFile {
public:
  void Parse(QStringView text);
  QByteArray Serialize() const;  // byte-order mark, UTF-8, CR LF lines

  bool ReadString(const QString& section, const QString& key, QString& value) const;
  void WriteString(const QString& section, const QString& key, const QString& value);
  bool KeyExists(const QString& section, const QString& key) const;
  bool SectionExists(const QString& section) const { return FindSection(section) >= 0; }
  void DeleteKey(const QString& section, const QString& key);  // every line of the key
  void EraseSection(const QString& section);
  void Clear();
  QStringList Sections() const;
  QStringList Keys(const QString& section) const;  // empty for a missing section
  int SectionCount() const { return int(FSections.size()); }

private:
  struct TSection {
    QString name;
    std::vector<std::pair<QString, QString>> keys;
    QHash<QString, int> index;  // folded key -> first position
    int Find(const QString& key) const;
    void Reindex();
  };
  int FindSection(const QString& name) const;
  TSection& AddSection(const QString& name);
  void ReindexSections();
  std::vector<TSection> FSections;
  QHash<QString, int> FIndex;  // folded section name -> position
};

extern const THandleKind kConfigKind;

class TBasConfig : public THandleObject {
public:
  // Resolves the name, reads the file when it exists; raises when it cannot
  // be read or the name is not a valid path.
  TBasConfig(const QString& fileName, bool autoSave);
  ~TBasConfig() override;  // saves unsaved changes, silently
  QString ClassName() const override { return QStringLiteral("TBasConfig"); }

  const QString& FilePath() const { return FFilePath; }
  bool AutoSave() const { return FAutoSave; }
  void SetAutoSave(bool on) { FAutoSave = on; }
  bool Modified() const { return FModified; }
  TIniFile& Ini() { return FIni; }

  // Marks a change and saves when auto-save is on (raising on failure).
  void Changed();
  void Save();  // raises on failure, leaving Modified as it was
  void Reload();

private:
  TIniFile FIni;
  QString FFilePath;
  bool FAutoSave;
  bool FModified = false;
};

// The "Config" folder inside the TovikBasic folder, made when missing; the
// documents folder itself when it cannot be made.
QString GetConfigFolder();
// A bare name joined to the config folder, a name with "\" or "/" used as
// it is; ".ini" added when it has no extension.
QString ResolveConfigPath(const QString& name);

void RegisterConfigLib(TFunctionTable& table);
