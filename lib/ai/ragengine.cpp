// Knowledge base: the scan of the folder, front matter, the in-memory
// indexes, document texts, counts, listings and the summary.
#include "lib/ai/ragengine.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <climits>

#include "core/errors.h"
#include "core/fileio.h"
#include "core/interrupt.h"
#include "core/names.h"
#include "core/textencoding.h"
#include "core/utils.h"

// Indexes the Markdown and .bas files below one base folder and answers lookups and listings from
// memory. BuildIndex scans the folders, and each accepted file becomes a TRAGDocument in
// FDocuments. The id, tag, function and category indexes hold positions in that list, so documents
// may only be appended while the indexes are in use. Texts are not kept by the scan: GetDocument
// reads a file when it is first asked for and then keeps its text. Until an index is there,
// listings are empty and GetDocument raises.
const THandleKind kRagEngineKind{"rag engine"};

namespace {

const QString kFrontMatterFence = QStringLiteral("---");

QString Trimmed(QStringView s) { return TUtils::TrimBlanks(s).toString(); }

// "a" and "b" as one path, with one "/" between them.
QString JoinPath(const QString& folder, const QString& name) {
  if (folder.endsWith(QLatin1Char('/'))) return folder + name;
  return folder + QLatin1Char('/') + name;
}

// File name without folder and last extension, A-Z lowered.
QString IdFromFileName(const QString& fileName) {
  QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
  // Only the last extension goes: "language/My.Notes.md" gives "my.notes", and a file called just
  // ".md" gives an empty id.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  return LowerName(name);
}

bool HasExtension(const QString& name, QStringView ext) {
  return name.size() >= ext.size() && SameNameIgnoringCase(QStringView(name).right(ext.size()), ext);
}

// Regular files in `folder` whose names end in `ext` (A-Z folded), in name
// order; with `recurse`, a subfolder's files come where the subfolder
// stands in its parent's listing. Symbolic links are not followed. Ends
// early, the list unfinished, once `stop` says so.
void CollectFiles(const QString& folder, QStringView ext, bool recurse, QStringList& out,
                  TStopPoll& stop) {
  // Listed entry by entry, so that a stop is seen in a large folder, and
  // each name taken once for the sort.
  std::vector<std::pair<QString, QFileInfo>> entries;
  QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  while (it.hasNext()) {
    if (stop()) return;
    it.next();
    entries.emplace_back(it.fileName(), it.fileInfo());
  }
  // The file system promises no order. Sorting makes each scan number the documents alike, which
  // also settles which of two equal ids is found. Names compare by character code, so "B.md" comes
  // before "a.md".
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, e] : entries) {
    if (stop()) return;
    const QString path = JoinPath(folder, name);
    if (e.isDir()) {
      if (recurse) CollectFiles(path, ext, true, out, stop);
    } else if (e.isFile() && HasExtension(name, ext)) {
      out << path;
    }
  }
}

QString NotFoundText(const QString& fullPath) {
  return QStringLiteral("(Document content not found: ") + fullPath + QLatin1Char(')');
}

// The text after a front-matter block, trimmed; the text itself when it has
// none (or an unterminated one).
QString StripFrontMatter(QString text) {
  if (!text.startsWith(kFrontMatterFence)) return text;
  // Searching from 3 skips the opening fence. "---", a line "id: a", "---" and then "Body" leaves
  // "Body".
  const qsizetype end = text.indexOf(kFrontMatterFence, 3);
  return end < 0 ? text : Trimmed(QStringView(text).mid(end + 3));
}

}  // namespace

// FEntries keeps the keys in the order they first came, and FPos maps each key to its place there,
// so lookups are quick and listings keep a stable order.
void TRAGPostings::Add(const QString& key, int n) {
  auto it = FPos.constFind(key);
  if (it == FPos.constEnd()) {
    FPos.insert(key, qsizetype(FEntries.size()));
    FEntries.push_back({key, QList<int>{n}});
    return;
  }
  QList<int>& list = FEntries[std::size_t(*it)].second;
  // Comparing with the last number is enough because one document's keys are added in one go: tags
  // "a, A" of document 3 leave a single 3 under "a".
  if (list.isEmpty() || list.last() != n) list.append(n);
}

// The pointer leads into FEntries, so use it before the next Add or Clear.
const QList<int>* TRAGPostings::Find(const QString& key) const {
  auto it = FPos.constFind(key);
  return it == FPos.constEnd() ? nullptr : &FEntries[std::size_t(*it)].second;
}

void TRAGPostings::Clear() {
  FPos.clear();
  FEntries.clear();
}

TRAGEngine::TRAGEngine(const QString& basePath) {
  QString base = NativePath(basePath);
  if (base.isEmpty()) throw EBasicError(QStringLiteral("RAGEngine: Knowledge base path is empty"));
  if (PathHasNul(base)) throw EBasicError(QStringLiteral("RAGEngine: Invalid characters in path"));
  // The closing slash is relied on later, where paths are joined by plain appending and the base
  // is cut off as a prefix.
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  FBasePath = base;
  FIndexPath = base + QStringLiteral("index.json");
}

// Exchanges the whole index state at once, for clearing as well as for undoing a stopped build. A
// new index field has to be swapped here too, or it would get out of step with FDocuments.
void TRAGEngine::SwapIndex(TIndexState& other) {
  std::swap(FDocuments, other.Documents);
  std::swap(FDocById, other.DocById);
  std::swap(FTagIndex, other.TagIndex);
  std::swap(FFuncIndex, other.FuncIndex);
  std::swap(FCategoryIndex, other.CategoryIndex);
  std::swap(FIndexLoaded, other.Loaded);
}

void TRAGEngine::ClearIndex() {
  TIndexState none;
  SwapIndex(none);
}

void TRAGEngine::IndexDocument(int n) {
  const TRAGDocument& d = FDocuments[std::size_t(n)];
  // When two documents share an id, the lookup finds the later one, though both stay in FDocuments
  // and in the listings.
  FDocById.insert(LowerName(d.Id), n);
  for (const QString& tag : d.Tags) {
    const QString key = NormalizeTag(tag);
    if (!key.isEmpty()) FTagIndex.Add(key, n);
  }
  for (const QString& f : d.Functions)
    if (!f.isEmpty()) FFuncIndex.insert(LowerName(f), n);
  if (!d.Category.isEmpty()) FCategoryIndex.Add(LowerName(d.Category), n);
}

// Gives the key under which a tag is filed: "Strings,;" becomes "strings". A tag made only of
// separators becomes empty, and IndexDocument skips it.
QString TRAGEngine::NormalizeTag(QStringView tag) {
  QString t = LowerName(TUtils::TrimBlanks(tag));
  while (t.endsWith(QLatin1Char(',')) || t.endsWith(QLatin1Char(';'))) t.chop(1);
  return t;
}

// The brackets are optional and empty items are dropped: "[a, , b]" and "a, b" both give a and b.
QStringList TRAGEngine::ParseListValue(QStringView value) {
  if (value.startsWith(QLatin1Char('['))) value = value.mid(1);
  if (value.endsWith(QLatin1Char(']'))) value.chop(1);
  QStringList items;
  for (QStringView piece : value.split(QLatin1Char(','))) {
    QStringView t = TUtils::TrimBlanks(piece);
    if (!t.isEmpty()) items << t.toString();
  }
  return items;
}

TRAGDocument TRAGEngine::ParseFrontMatter(QStringView text, const QString& fileName) {
  TRAGDocument doc;
  // Without front matter the file name supplies id, title and the only tag, so the document can
  // still be found.
  if (!text.startsWith(kFrontMatterFence)) {
    doc.Id = IdFromFileName(fileName);
    doc.Title = doc.Id;
    doc.Category = QStringLiteral("library");
    doc.Tags << doc.Id;
    return doc;
  }
  const qsizetype end = text.indexOf(kFrontMatterFence, 3);
  // An unterminated block returns an empty id, which makes ScanMarkdown leave the file out.
  if (end < 0) return doc;
  for (QStringView raw : text.mid(3, end - 3).split(QLatin1Char('\n'))) {
    const QStringView line = TUtils::TrimBlanks(raw);
    // Only the first colon separates, so "title: Loops: basics" keeps "Loops: basics" as its
    // title.
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) continue;
    const QString key = LowerName(TUtils::TrimBlanks(line.left(colon)));
    const QStringView value = TUtils::TrimBlanks(line.mid(colon + 1));
    if (key == u"id") doc.Id = value.toString();
    else if (key == u"title") doc.Title = value.toString();
    else if (key == u"category") doc.Category = LowerName(value);
    else if (key == u"subcategory") doc.Subcategory = LowerName(value);
    else if (key == u"tags") doc.Tags = ParseListValue(value);
    else if (key == u"functions") doc.Functions = ParseListValue(value);
    else if (key == u"depends") doc.Depends = ParseListValue(value);
    else if (key == u"complexity") doc.Complexity = LowerName(value);
    else if (key == u"platform") doc.Platform = LowerName(value);
    else if (key == u"summary") doc.Summary = value.toString();
  }
  // Only the id has a fallback here; a title missing from the block stays empty.
  if (doc.Id.isEmpty()) doc.Id = IdFromFileName(fileName);
  return doc;
}

void TRAGEngine::AppendDocument(TRAGDocument doc, const QString& filePath, qint64 size) {
  // Stored relative to the base folder: with base "/kb/", "/kb/language/if.md" becomes
  // "language/if.md". LoadDocumentContent puts the base back in front.
  doc.Path = filePath.startsWith(FBasePath) ? filePath.mid(FBasePath.size()) : filePath;
  // Clamped before narrowing, so a size beyond the 32-bit range stays at the maximum instead of
  // turning negative.
  doc.SizeBytes = std::int32_t(std::clamp<qint64>(size, 0, INT32_MAX));
  // Counts four bytes as one token, rounded down: 4100 bytes give 1025.
  doc.TokenEstimate = doc.SizeBytes / 4;
  FDocuments.push_back(std::move(doc));
  // IndexDocument reads the document back by its position, so it must be in FDocuments first.
  IndexDocument(int(FDocuments.size()) - 1);
}

void TRAGEngine::ScanMarkdown(const QString& folder, bool recurse, TStopPoll& stop) {
  QStringList files;
  CollectFiles(folder, u".md", recurse, files, stop);
  for (const QString& path : files) {
    if (stop()) return;
    QByteArray data;
    // A file that cannot be read is passed over, and the scan goes on with the next one.
    if (ReadWholeFile(path, data, MostUtf8TextFileBytes()) != 0) continue;
    TRAGDocument doc = ParseFrontMatter(DecodeTextSkippingPreamble(data, TTextEncoding::Utf8), path);
    if (!doc.Id.isEmpty()) AppendDocument(std::move(doc), path, data.size());
  }
}

void TRAGEngine::ScanExamples(const QString& folder, TStopPoll& stop) {
  QStringList files;
  CollectFiles(folder, u".bas", true, files, stop);
  for (const QString& path : files) {
    if (stop()) return;
    const QFileInfo info(path);
    // The file may have gone since the folder was listed. Example files are not opened here; the
    // name and the size supply all the fields.
    if (!info.isFile()) continue;
    TRAGDocument doc;
    doc.Id = IdFromFileName(path);
    doc.Title = doc.Id + QStringLiteral(" (example)");
    doc.Category = QStringLiteral("example");
    doc.Complexity = QStringLiteral("beginner");
    doc.Platform = QStringLiteral("all");
    doc.Tags << doc.Id << QStringLiteral("example") << QStringLiteral("sample");
    AppendDocument(std::move(doc), path, info.size());
  }
}

void TRAGEngine::BuildIndex() {
  TIndexState before;
  // Sets the old index aside and leaves empty lists for the scan to fill.
  SwapIndex(before);
  TStopPoll stop(16);
  // The base folder is scanned without its subfolders, because the four known ones follow on their
  // own; files in other subfolders are not indexed.
  if (QFileInfo(FBasePath).isDir()) ScanMarkdown(FBasePath, false, stop);
  for (const char* sub : {"libraries", "language", "patterns", "examples"}) {
    const QString folder = FBasePath + QLatin1String(sub);
    if (stop.Stopped() || !QFileInfo(folder).isDir()) continue;
    ScanMarkdown(folder, true, stop);
    // The examples folder is gone through twice, for Markdown and then for .bas files.
    if (qstrcmp(sub, "examples") == 0) ScanExamples(folder, stop);
  }
  if (stop.Stopped()) {
    // A stopped scan is incomplete, so the earlier index comes back, its loaded flag included, and
    // the partial one is dropped on return.
    SwapIndex(before);
    return;
  }
  FIndexLoaded = true;
  SaveIndex();
}

QString TRAGEngine::LoadDocumentContent(TRAGDocument& doc) const {
  if (doc.ContentLoaded && !doc.Content.isEmpty()) return doc.Content;
  const QString full = FBasePath + NativePath(doc.Path);
  // Only files inside the base folder, after ".." and symbolic links are
  // resolved: an index naming anything else cannot make us read it.
  QString base = QFileInfo(FBasePath).canonicalFilePath();
  const QString real = QFileInfo(full).canonicalFilePath();
  // The slash makes the prefix test stop at a folder boundary; without it "/kb2/a.md" would count
  // as lying inside "/kb".
  if (!base.isEmpty() && !base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  QByteArray data;
  if (base.isEmpty() || real.isEmpty() || !real.startsWith(base) || !QFileInfo(real).isFile() ||
      ReadWholeFile(real, data, MostUtf8TextFileBytes()) != 0)
    return NotFoundText(full);
  // The text and its flag are set only after a successful read; the failure path above returns a
  // message and leaves `doc` unchanged.
  doc.Content = StripFrontMatter(DecodeTextSkippingPreamble(data, TTextEncoding::Utf8));
  doc.ContentLoaded = true;
  return doc.Content;
}

// Ids are matched without regard to A-Z case. The caller gets a copy, so changing it does not
// touch the index.
TRAGDocument TRAGEngine::GetDocument(const QString& id) {
  auto it = FDocById.constFind(LowerName(id));
  if (it == FDocById.constEnd())
    throw EBasicError(QStringLiteral("RAGEngine: Document not found: ") + id);
  TRAGDocument& stored = FDocuments[std::size_t(*it)];
  TRAGDocument copy = stored;
  if (!copy.ContentLoaded) {
    copy.Content = LoadDocumentContent(copy);
    copy.ContentLoaded = true;
    // Stores whatever text came back, the not-found message included, so later calls do not go to
    // the disk again.
    stored = copy;
  }
  return copy;
}

QStringList TRAGEngine::ListDocumentIds() const {
  QStringList ids;
  ids.reserve(qsizetype(FDocuments.size()));
  for (const TRAGDocument& d : FDocuments) ids << d.Id;
  return ids;
}

QStringList TRAGEngine::ListTags() const {
  QStringList tags;
  for (const auto& [key, docs] : FTagIndex.Entries())
    tags << key + QStringLiteral(" (") + QString::number(docs.size()) + QLatin1Char(')');
  // Sorts the finished texts such as "strings (3)", where the number is that of the documents
  // carrying the tag.
  std::sort(tags.begin(), tags.end());
  return tags;
}

// Categories come in the order the scan first met them, not sorted, each with its number of
// documents.
QStringList TRAGEngine::ListCategories() const {
  QStringList cats;
  for (const auto& [key, docs] : FCategoryIndex.Entries())
    cats << key + QStringLiteral(": ") + QString::number(docs.size()) + QStringLiteral(" documents");
  return cats;
}

// Also works without an index, showing zero counts and no categories. Each line ends in CRLF, the
// last one too.
QString TRAGEngine::GetIndexSummary() const {
  const QString crlf = QStringLiteral("\r\n");
  QString s = QStringLiteral("=== RAG Engine Index Summary ===") + crlf;
  s += QStringLiteral("Base path: ") + FBasePath + crlf;
  s += QStringLiteral("Documents: ") + QString::number(DocumentCount()) + crlf;
  s += QStringLiteral("Functions indexed: ") + QString::number(FunctionCount()) + crlf;
  s += QStringLiteral("Tags indexed: ") + QString::number(FTagIndex.Count()) + crlf;
  s += QStringLiteral("Categories:") + crlf;
  for (const QString& c : ListCategories()) s += QStringLiteral("  ") + c + crlf;
  s += QStringLiteral("Max tokens: ") + QString::number(FMaxTokens) + crlf;
  s += QStringLiteral("Index loaded: ") + TUtils::BToStr(FIndexLoaded) + crlf;
  return s;
}
