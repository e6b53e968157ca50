/*
 * Keeps INI files in memory and gives programs the cfg_ built-ins that read and change them
 * through a handle. Opening resolves a path, reads and parses the file into ordered sections, and
 * registers the object. Getters look only at that memory; setters and deleters change it and then
 * call Changed(), which marks the object modified and, with auto-save on, writes the whole file at
 * once. Otherwise the text reaches the disk at cfg_save or when the object is destroyed. The hash
 * indexes hold positions in the vectors, so code that removes an entry must also rebuild the
 * index.
 */
#include "lib/runtime/configlib.h"

#include <QDir>

#include "core/args.h"
#include "core/errors.h"
#include "core/exitwork.h"
#include "core/fileio.h"
#include "core/formatsettings.h"
#include "core/numtext.h"
#include "core/registry.h"
#include "core/textencoding.h"
#include "core/utils.h"

// The extern declaration in the header gives this const external linkage; without it the
// definition would be local to this file.
const THandleKind kConfigKind{"TBasConfig"};

namespace {

// Used by the built-ins that take no section, and in place of an empty section name.
const QString kGeneral = QStringLiteral("General");
const QString kConfigTag = QStringLiteral("BASIC_CONFIG");

// Index entries and look-ups must both go through this folding, or a name written in another case
// would not be found.
QString Folded(const QString& s) { return s.toCaseFolded(); }

}  // namespace

// ---- TIniFile ----

int TIniFile::TSection::Find(const QString& key) const { return index.value(Folded(key), -1); }

// Rebuilds the positions after lines were erased. The first line of a repeated key wins, as in
// Parse(): keys A, b, a give a -> 0 and b -> 1.
void TIniFile::TSection::Reindex() {
  index.clear();
  for (int i = 0; i < int(keys.size()); ++i) {
    const QString f = Folded(keys[std::size_t(i)].first);
    if (!index.contains(f)) index.insert(f, i);
  }
}

// Gives -1 when the section is missing; callers test for that before they index FSections.
int TIniFile::FindSection(const QString& name) const { return FIndex.value(Folded(name), -1); }

// The caller must have checked that the name is missing, since inserting would point the index
// away from an existing section. The returned reference holds only until FSections grows or
// shrinks again.
TIniFile::TSection& TIniFile::AddSection(const QString& name) {
  // Taken before the push, the size is the position the new section is about to get.
  FIndex.insert(Folded(name), int(FSections.size()));
  FSections.push_back(TSection{name, {}, {}});
  return FSections.back();
}

// Erasing a section moves the later ones down by one, so their stored positions are rebuilt. Plain
// insertion is enough because Parse() and WriteString() add a section only when its folded name is
// not there yet.
void TIniFile::ReindexSections() {
  FIndex.clear();
  for (int i = 0; i < int(FSections.size()); ++i)
    FIndex.insert(Folded(FSections[std::size_t(i)].name), i);
}

// Replaces the whole content. Keys count only under a section header that was accepted, so lines
// before the first header are dropped.
void TIniFile::Parse(QStringView text) {
  Clear();
  // Points into FSections, which may move when it grows; the pointer is replaced at each header,
  // so an old one is not used after a section was added.
  TSection* current = nullptr;
  for (const QString& raw : TUtils::SplitLines(text)) {
    const QStringView line = TUtils::TrimBlanks(raw);
    // Comments and blank lines are not stored, so a later save writes the file without them.
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      const QString name = TUtils::TrimBlanks(line.mid(1, line.size() - 2)).toString();
      // Only the first section of a name is kept. After a repeated header the pointer is null and
      // its keys are skipped: "[A] x=1 [a] y=2", one item per line, leaves only x.
      current = FindSection(name) >= 0 ? nullptr : &AddSection(name);
      continue;
    }
    if (!current) continue;
    // The first "=" splits the line, so "a = b = c" gives key "a" and value "b = c". A line with
    // no "=" becomes a key with an empty value and is saved as "key=".
    const qsizetype eq = line.indexOf(u'=');
    QStringView name = eq < 0 ? line : line.left(eq);
    QStringView value = eq < 0 ? QStringView() : line.mid(eq + 1);
    while (!name.isEmpty() && name.back().unicode() <= 32) name.chop(1);
    while (!value.isEmpty() && value.front().unicode() <= 32) value = value.mid(1);
    const QString key = name.toString();
    const QString f = Folded(key);
    // A repeated key stays in the list, and is written back, but the index keeps naming its first
    // line, which is the one that reads and writes use.
    if (!current->index.contains(f)) current->index.insert(f, int(current->keys.size()));
    current->keys.emplace_back(key, value.toString());
  }
}

// Writes sections and keys in stored order, with an empty line after each section. Section General
// holding x = 1 becomes "[General]", "x=1" and an empty line.
QByteArray TIniFile::Serialize() const {
  QString text;
  for (const TSection& s : FSections) {
    text += u'[' + s.name + QStringLiteral("]\r\n");
    for (const auto& [k, v] : s.keys) text += k + u'=' + v + QStringLiteral("\r\n");
    text += QStringLiteral("\r\n");
  }
  // The three bytes are the UTF-8 byte-order mark, added in front of the encoded text.
  return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
}

// On false, value is left untouched. The result tells a missing key from one stored with an empty
// value, which callers need in order to choose the default.
bool TIniFile::ReadString(const QString& section, const QString& key, QString& value) const {
  const int s = FindSection(section);
  if (s < 0) return false;
  const TSection& sec = FSections[std::size_t(s)];
  const int k = sec.Find(key);
  if (k < 0) return false;
  value = sec.keys[std::size_t(k)].second;
  return true;
}

// An existing key keeps its place and its spelling and only its value changes; a new key goes to
// the end of its section, and a new section to the end of the file.
void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  const int s = FindSection(section);
  TSection& sec = s >= 0 ? FSections[std::size_t(s)] : AddSection(section);
  const int k = sec.Find(key);
  if (k >= 0) {
    sec.keys[std::size_t(k)].second = value;
  } else {
    // The index entry comes first, while the size still equals the position the new line will
    // take.
    sec.index.insert(Folded(key), int(sec.keys.size()));
    sec.keys.emplace_back(key, value);
  }
}

bool TIniFile::KeyExists(const QString& section, const QString& key) const {
  const int s = FindSection(section);
  return s >= 0 && FSections[std::size_t(s)].Find(key) >= 0;
}

// Does nothing when the section or key is missing. A section whose last key goes stays in the file
// with no keys.
void TIniFile::DeleteKey(const QString& section, const QString& key) {
  const int s = FindSection(section);
  if (s < 0) return;
  TSection& sec = FSections[std::size_t(s)];
  // Every line the look-up takes for the key goes: a file may hold a key
  // more than once, and a later line would take the first one's place.
  const QString f = Folded(key);
  if (!sec.index.contains(f)) return;
  std::erase_if(sec.keys, [&](const auto& kv) { return Folded(kv.first) == f; });
  // Lines after an erased one have moved up, so the old positions no longer hold.
  sec.Reindex();
}

void TIniFile::EraseSection(const QString& section) {
  const int s = FindSection(section);
  if (s < 0) return;
  FSections.erase(FSections.begin() + s);
  ReindexSections();
}

void TIniFile::Clear() {
  FSections.clear();
  FIndex.clear();
}

QStringList TIniFile::Sections() const {
  QStringList r;
  for (const TSection& s : FSections) r.append(s.name);
  return r;
}

// Lists a repeated key once for each of its lines, and cfg_keycount counts them the same way.
QStringList TIniFile::Keys(const QString& section) const {
  QStringList r;
  const int s = FindSection(section);
  if (s >= 0)
    for (const auto& kv : FSections[std::size_t(s)].keys) r.append(kv.first);
  return r;
}

// ---- TBasConfig ----

QString GetConfigFolder() {
  const QString folder = TovikDocumentsFolder() + QStringLiteral("/Config");
  // mkpath also succeeds when the folder already exists, so the fallback is taken only when it
  // cannot be made.
  if (QDir().mkpath(folder)) return folder;
  return DocumentsFolder();
}

QString ResolveConfigPath(const QString& name) {
  if (PathHasNul(name)) throw EBasicError(QStringLiteral("Invalid characters in path"));
  QString path;
  if (name.contains(u'\\') || name.contains(u'/')) path = NativePath(name);
  else path = GetConfigFolder() + u'/' + name;
  const qsizetype slash = path.lastIndexOf(u'/');
  // A dot counts as an extension only after the last slash: "a.b/cfg" has its dot at 1 and its
  // slash at 3 and so gets ".ini", while "a/b.txt" keeps its name.
  if (path.lastIndexOf(u'.') <= slash) path += QStringLiteral(".ini");
  return path;
}

TBasConfig::TBasConfig(const QString& fileName, bool autoSave)
    : FFilePath(ResolveConfigPath(fileName)), FAutoSave(autoSave) {
  // If this raises, construction fails and the destructor does not run, so an unreadable file is
  // not overwritten by an empty configuration.
  Reload();
}

// Exceptions stop here because one leaving a destructor would end the program. A failed save at
// this point loses the changes without a message.
TBasConfig::~TBasConfig() {
  if (!FModified) return;
  try {
    Save();
  } catch (...) {
  }
}

// The flag is set before saving, so after a failed auto-save the change is still in memory, still
// marked, and tried again by the next save or the destructor.
void TBasConfig::Changed() {
  FModified = true;
  if (FAutoSave) Save();
}

void TBasConfig::Save() {
  if (const int err = SaveWholeFile(FFilePath, FIni.Serialize()))
    throw EBasicError(FileCreateErrorText(FFilePath, err));
  // Reached only when the write succeeded.
  FModified = false;
}

// Throws away unsaved changes. A missing file counts as an empty configuration, and since the flag
// is cleared, opening one and leaving it alone creates no file.
void TBasConfig::Reload() {
  // Written as UTF-8; a file another program saved as UTF-16 says so by its
  // byte-order mark, and takes fewer bytes for a text at the cap.
  constexpr qint64 cap = TUtils::MaxTextLength;
  QByteArray data;
  int err = ReadWholeFile(FFilePath, data, MostUtf8TextFileBytes());
  QString text = err ? QString() : DecodeTextByPreamble(data, TTextEncoding::Utf8);
  // The read is limited in bytes and the decoded text in characters; a text over the cap is
  // reported like a file that is too large.
  if (text.size() > cap) err = EFBIG;
  // Raised before Parse(), so a failed reload leaves the old content and the modified flag as they
  // were.
  if (err && err != ENOENT) throw EBasicError(FileOpenErrorText(FFilePath, err));
  FIni.Parse(text);
  FModified = false;
}

namespace {

// ---- value forms ----

QString NumberText(double v) { return FormatGeneral(v, 15, FormatSettings().DecimalSeparator, -5); }

// Reads with the current decimal separator, the one NumberText() writes with. Under a comma "1,5"
// becomes "1.5" for the parser, while a text that already holds a dot is refused.
bool ReadNumber(const QString& text, double& v) {
  const QChar sep = FormatSettings().DecimalSeparator;
  if (text.isEmpty()) return false;
  if (sep == u'.') return ParseDecimal(TUtils::TrimBlanks(text), v);
  if (text.contains(u'.')) return false;
  QString t = TUtils::TrimBlanks(text).toString();
  t.replace(sep, u'.');
  return ParseDecimal(t, v);
}

// An integer as the INI reader takes it: decimal, "$" or "0x" hexadecimal,
// within 32 bits.
bool ReadInteger(const QString& text, qint64& v) {
  // v is set only on success. "$FF" gives 15 * 16 + 15 = 255 and "-0x10" gives -16.
  QStringView t = TUtils::TrimBlanks(text);
  bool neg = false;
  if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
    neg = t.front() == u'-';
    t = t.mid(1);
  }
  int base = 10;
  if (t.startsWith(u'$')) {
    base = 16;
    t = t.mid(1);
  } else if (t.size() >= 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')) {
    base = 16;
    t = t.mid(2);
  }
  // Refuses a sign or a prefix with no digits after it, such as "-" or "0x".
  if (t.isEmpty()) return false;
  quint64 r = 0;
  for (QChar c : t) {
    // isDigit() also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the limit to codes below 128.
    const int d = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                  : base == 16 && c.toLower() >= u'a' && c.toLower() <= u'f'
                      ? c.toLower().unicode() - 'a' + 10
                      : -1;
    if (d < 0 || d >= base) return false;
    r = r * quint64(base) + quint64(d);
    // Checked after each digit, so r stays within 32 bits before the next multiplication and the
    // 64-bit value cannot overflow.
    if (r > 0xFFFFFFFFull) return false;
  }
  // Decimal text must fit a signed 32-bit integer, with one more allowed on the negative side.
  // Hexadecimal may use all 32 bits, so "$FFFFFFFF" gives 4294967295, not -1.
  if (base == 10 && r > (neg ? 2147483648ull : 2147483647ull)) return false;
  v = neg ? -qint64(r) : qint64(r);
  return true;
}

QString SectionOrGeneral(const QString& s) { return s.isEmpty() ? kGeneral : s; }

// Callers use the result at once without a null check, so a bad handle has to raise here.
TBasConfig* ValidateConfig(THandle h, const char* name) {
  return ResolveOrRaise<TBasConfig>(h, kConfigKind, name, "config");
}

TAsmData Open(TArgs a, bool autoSave, const char* name) {
  // Without this check an empty name would resolve to a file called ".ini" in the config folder.
  if (a[0].s.isEmpty()) throw NamedError(name, QStringLiteral("Filename cannot be empty"));
  // The constructor reads the file first; if it raises, no handle has been registered.
  auto* c = RegisterHandle(new TBasConfig(a[0].s, autoSave), kConfigKind);
  if (GarbageCollector) GarbageCollector->Add(c, kConfigTag);
  AddWorkAtFree(c);  // unsaved changes are written when it is freed
  return TAsmData::Handle(c->Handle());
}

TAsmData CfgOpen(TArgs a) {
  RequireArgs(a, 1, "cfg_open# requires filename");
  return Open(a, false, "cfg_open#");
}

TAsmData CfgOpenAuto(TArgs a) {
  RequireArgs(a, 1, "cfg_open_auto# requires filename");
  return Open(a, true, "cfg_open_auto#");
}

TAsmData CfgPath(TArgs) { return TAsmData::Text(GetConfigFolder()); }

TAsmData CfgFilename(TArgs a) {
  RequireArgs(a, 1, "cfg_filename$ requires config");
  return TAsmData::Text(ValidateConfig(a[0].p, "cfg_filename$")->FilePath());
}

// Memory changes before Changed() runs, so when auto-save raises the new value is still set.
// Returning the same handle lets calls be chained.
TAsmData SetString(TArgs a, const QString& section, const QString& key, const QString& value,
                   const char* name) {
  TBasConfig* c = ValidateConfig(a[0].p, name);
  c->Ini().WriteString(SectionOrGeneral(section), key, value);
  c->Changed();
  return TAsmData::Handle(a[0].p);
}

// The default stands in only for a missing key; a key stored with an empty value gives the empty
// text.
QString GetString(TArgs a, const QString& section, const QString& key, const QString& def,
                  const char* name) {
  QString v;
  return ValidateConfig(a[0].p, name)->Ini().ReadString(SectionOrGeneral(section), key, v) ? v
                                                                                            : def;
}

// The default is used both when the key is missing and when its text is not a number.
double GetNumber(TArgs a, const QString& section, const QString& key, double def,
                 const char* name) {
  QString text;
  double v = 0;
  if (!ValidateConfig(a[0].p, name)->Ini().ReadString(SectionOrGeneral(section), key, text))
    return def;
  return ReadNumber(text, v) ? v : def;
}

// The result is 0 or 1 whatever the default: a default of 5 comes back as 1. Stored text must be
// an integer, so "-1" reads as 1 but "true" falls back to the default.
double GetBool(TArgs a, const QString& section, const QString& key, double def,
               const char* name) {
  QString text;
  qint64 v = 0;
  const bool d = def != 0;
  if (!ValidateConfig(a[0].p, name)->Ini().ReadString(SectionOrGeneral(section), key, text))
    return d ? 1 : 0;
  if (!ReadInteger(text, v)) return d ? 1 : 0;
  return v != 0 ? 1 : 0;
}

QString BoolText(double v) { return v != 0 ? QStringLiteral("1") : QStringLiteral("0"); }

TAsmData CfgSet(TArgs a) {
  RequireArgs(a, 4, "cfg_set# requires config, section, key, and value");
  return SetString(a, a[1].s, a[2].s, a[3].s, "cfg_set#");
}
TAsmData CfgGet(TArgs a) {
  RequireArgs(a, 4, "cfg_get$ requires config, section, key, and default");
  return TAsmData::Text(GetString(a, a[1].s, a[2].s, a[3].s, "cfg_get$"));
}
// The forms without a section work on General, so their arguments sit one place lower: key in
// a[1], value or default in a[2].
TAsmData CfgSets(TArgs a) {
  RequireArgs(a, 3, "cfg_sets# requires config, key, and value");
  return SetString(a, kGeneral, a[1].s, a[2].s, "cfg_sets#");
}
TAsmData CfgGets(TArgs a) {
  RequireArgs(a, 3, "cfg_gets$ requires config, key, and default");
  return TAsmData::Text(GetString(a, kGeneral, a[1].s, a[2].s, "cfg_gets$"));
}
TAsmData CfgSetn(TArgs a) {
  RequireArgs(a, 4, "cfg_setn# requires config, section, key, and value");
  return SetString(a, a[1].s, a[2].s, NumberText(a[3].n), "cfg_setn#");
}
TAsmData CfgGetn(TArgs a) {
  RequireArgs(a, 4, "cfg_getn requires config, section, key, and default");
  return TAsmData::Number(GetNumber(a, a[1].s, a[2].s, a[3].n, "cfg_getn"));
}
TAsmData CfgSetns(TArgs a) {
  RequireArgs(a, 3, "cfg_setns# requires config, key, and value");
  return SetString(a, kGeneral, a[1].s, NumberText(a[2].n), "cfg_setns#");
}
TAsmData CfgGetns(TArgs a) {
  RequireArgs(a, 3, "cfg_getns requires config, key, and default");
  return TAsmData::Number(GetNumber(a, kGeneral, a[1].s, a[2].n, "cfg_getns"));
}
TAsmData CfgSetb(TArgs a) {
  RequireArgs(a, 4, "cfg_setb# requires config, section, key, and value");
  return SetString(a, a[1].s, a[2].s, BoolText(a[3].n), "cfg_setb#");
}
TAsmData CfgGetb(TArgs a) {
  RequireArgs(a, 4, "cfg_getb requires config, section, key, and default");
  return TAsmData::Number(GetBool(a, a[1].s, a[2].s, a[3].n, "cfg_getb"));
}
TAsmData CfgSetbs(TArgs a) {
  RequireArgs(a, 3, "cfg_setbs# requires config, key, and value");
  return SetString(a, kGeneral, a[1].s, BoolText(a[2].n), "cfg_setbs#");
}
TAsmData CfgGetbs(TArgs a) {
  RequireArgs(a, 3, "cfg_getbs requires config, key, and default");
  return TAsmData::Number(GetBool(a, kGeneral, a[1].s, a[2].n, "cfg_getbs"));
}

TAsmData CfgExists(TArgs a) {
  RequireArgs(a, 3, "cfg_exists requires config, section, and key");
  TBasConfig* c = ValidateConfig(a[0].p, "cfg_exists");
  return TAsmData::Number(c->Ini().KeyExists(SectionOrGeneral(a[1].s), a[2].s) ? 1 : 0);
}
TAsmData CfgHasKey(TArgs a) {
  RequireArgs(a, 2, "cfg_haskey requires config and key");
  return TAsmData::Number(ValidateConfig(a[0].p, "cfg_haskey")->Ini().KeyExists(kGeneral, a[1].s));
}
TAsmData CfgSectionExists(TArgs a) {
  RequireArgs(a, 2, "cfg_section_exists requires config and section");
  TBasConfig* c = ValidateConfig(a[0].p, "cfg_section_exists");
  return TAsmData::Number(c->Ini().SectionExists(SectionOrGeneral(a[1].s)) ? 1 : 0);
}

// Changed() runs even when the key was not there, so the configuration is marked modified, or
// saved, all the same. Deleting a section works alike.
TAsmData DeleteKey(TArgs a, const QString& section, const QString& key, const char* name) {
  TBasConfig* c = ValidateConfig(a[0].p, name);
  c->Ini().DeleteKey(SectionOrGeneral(section), key);
  c->Changed();
  return TAsmData::Handle(a[0].p);
}
TAsmData CfgDelete(TArgs a) {
  RequireArgs(a, 3, "cfg_delete# requires config, section, and key");
  return DeleteKey(a, a[1].s, a[2].s, "cfg_delete#");
}
TAsmData CfgDeleteKey(TArgs a) {
  RequireArgs(a, 2, "cfg_deletekey# requires config and key");
  return DeleteKey(a, kGeneral, a[1].s, "cfg_deletekey#");
}
TAsmData CfgSectionDelete(TArgs a) {
  RequireArgs(a, 2, "cfg_section_delete# requires config and section");
  TBasConfig* c = ValidateConfig(a[0].p, "cfg_section_delete#");
  c->Ini().EraseSection(SectionOrGeneral(a[1].s));
  c->Changed();
  return TAsmData::Handle(a[0].p);
}
TAsmData CfgClear(TArgs a) {
  RequireArgs(a, 1, "cfg_clear# requires config");
  TBasConfig* c = ValidateConfig(a[0].p, "cfg_clear#");
  c->Ini().Clear();
  // With auto-save on, the file is at once rewritten with nothing but the byte-order mark.
  c->Changed();
  return TAsmData::Handle(a[0].p);
}

// Names each followed by CR LF, then trailing codes 0..32 removed.
QString LinesText(const QStringList& names) {
  QString r;
  for (const QString& n : names) r += n + QStringLiteral("\r\n");
  while (!r.isEmpty() && r.back().unicode() <= 32) r.chop(1);
  return r;
}

TAsmData CfgSections(TArgs a) {
  RequireArgs(a, 1, "cfg_sections$ requires config");
  return TAsmData::Text(LinesText(ValidateConfig(a[0].p, "cfg_sections$")->Ini().Sections()));
}
TAsmData CfgKeys(TArgs a) {
  RequireArgs(a, 2, "cfg_keys$ requires config and section");
  TBasConfig* c = ValidateConfig(a[0].p, "cfg_keys$");
  return TAsmData::Text(LinesText(c->Ini().Keys(SectionOrGeneral(a[1].s))));
}
TAsmData CfgKeyCount(TArgs a) {
  RequireArgs(a, 2, "cfg_keycount requires config and section");
  TBasConfig* c = ValidateConfig(a[0].p, "cfg_keycount");
  return TAsmData::Number(double(c->Ini().Keys(SectionOrGeneral(a[1].s)).size()));
}
TAsmData CfgSectionCount(TArgs a) {
  RequireArgs(a, 1, "cfg_sectioncount requires config");
  return TAsmData::Number(ValidateConfig(a[0].p, "cfg_sectioncount")->Ini().SectionCount());
}

// Turns a failed save into 0 where the setters would raise; the changes stay marked as unsaved.
TAsmData CfgSave(TArgs a) {
  RequireArgs(a, 1, "cfg_save requires config");
  TBasConfig* c = ValidateConfig(a[0].p, "cfg_save");
  try {
    c->Save();
  } catch (const EBasicError&) {
    return TAsmData::Number(0);
  }
  return TAsmData::Number(1);
}
TAsmData CfgReload(TArgs a) {
  RequireArgs(a, 1, "cfg_reload# requires config");
  ValidateConfig(a[0].p, "cfg_reload#")->Reload();
  return TAsmData::Handle(a[0].p);
}
TAsmData CfgModified(TArgs a) {
  RequireArgs(a, 1, "cfg_modified requires config");
  return TAsmData::Number(ValidateConfig(a[0].p, "cfg_modified")->Modified() ? 1 : 0);
}
TAsmData CfgAutoSave(TArgs a) {
  RequireArgs(a, 2, "cfg_autosave# requires config and enabled flag");
  // Only sets the flag: changes made earlier are not written until the next change or save.
  ValidateConfig(a[0].p, "cfg_autosave#")->SetAutoSave(a[1].n != 0);  // NaN counts as on
  return TAsmData::Handle(a[0].p);
}

// The text after "@" has one sign per argument: "$" text, "#" handle, "n" number. It must agree
// with the a[i].s, .p or .n that the function reads, and with its RequireArgs count.
constexpr TBuiltin kBuiltins[] = {
    {"cfg_open#@$", CfgOpen},
    {"cfg_open_auto#@$", CfgOpenAuto},
    {"cfg_path$@", CfgPath},
    {"cfg_filename$@#", CfgFilename},
    {"cfg_set#@#$$$", CfgSet},
    {"cfg_get$@#$$$", CfgGet},
    {"cfg_sets#@#$$", CfgSets},
    {"cfg_gets$@#$$", CfgGets},
    {"cfg_setn#@#$$n", CfgSetn},
    {"cfg_getn@#$$n", CfgGetn},
    {"cfg_setns#@#$n", CfgSetns},
    {"cfg_getns@#$n", CfgGetns},
    {"cfg_setb#@#$$n", CfgSetb},
    {"cfg_getb@#$$n", CfgGetb},
    {"cfg_setbs#@#$n", CfgSetbs},
    {"cfg_getbs@#$n", CfgGetbs},
    {"cfg_exists@#$$", CfgExists},
    {"cfg_haskey@#$", CfgHasKey},
    {"cfg_section_exists@#$", CfgSectionExists},
    {"cfg_delete#@#$$", CfgDelete},
    {"cfg_deletekey#@#$", CfgDeleteKey},
    {"cfg_section_delete#@#$", CfgSectionDelete},
    {"cfg_clear#@#", CfgClear},
    {"cfg_sections$@#", CfgSections},
    {"cfg_keys$@#$", CfgKeys},
    {"cfg_keycount@#$", CfgKeyCount},
    {"cfg_sectioncount@#", CfgSectionCount},
    {"cfg_save@#", CfgSave},
    {"cfg_reload#@#", CfgReload},
    {"cfg_modified@#", CfgModified},
    {"cfg_autosave#@#n", CfgAutoSave},
};

}  // namespace

void RegisterConfigLib(TFunctionTable& table) { RegisterBuiltins(table, kBuiltins); }
