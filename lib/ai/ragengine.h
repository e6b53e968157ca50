#pragma once
// The retrieval engine: a knowledge-base folder of Markdown documents and
// BASIC example programs, scanned into a document list with four lookup
// indexes and kept in "index.json" beside them; query analysis, scoring and
// retrieval of the best passages within a token budget.
//
// Case folding here is A-Z only (LowerName), in the indexes and in every
// comparison. Failures are EBasicError with the engine's messages.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/handles.h"

class TJsonValue;
class TStopPoll;

extern const THandleKind kRagEngineKind;

struct TRAGDocument {
  QString Id;
  QString Path;  // relative to the base folder
  QString Title;
  QString Category;     // lower case
  QString Subcategory;  // lower case
  QStringList Tags;       // as written
  QStringList Functions;  // as written
  QStringList Depends;    // ids
  QString Complexity;
  QString Platform;
  std::int32_t SizeBytes = 0;
  std::int32_t TokenEstimate = 0;  // SizeBytes div 4
  QString Summary;
  QString Content;  // cached text, front matter removed
  bool ContentLoaded = false;
};

struct TRAGQueryAnalysis {
  QString OriginalQuery;
  QStringList Keywords;       // lower case, each once
  QStringList FunctionNames;  // lower case, each once
  QString Intent;             // one of the intent names, or empty
  bool IsFollowUp = false;
  QStringList LibraryHints;  // document ids as written
};

struct TRAGResult {
  TRAGDocument Document;
  double Score = 0;
  bool Truncated = false;
  QString ContentForPrompt;
  std::int32_t TokensUsed = 0;
  QString MatchReasons;
};

// Keys in first-use order, each with the document numbers filed under it,
// each number once.
class TRAGPostings {
public:
  using TEntry = std::pair<QString, QList<int>>;
  // Files n under key; numbers arrive in ascending order, so n is already
  // held exactly when it is the last one.
  void Add(const QString& key, int n);
  const QList<int>* Find(const QString& key) const;
  qsizetype Count() const { return qsizetype(FEntries.size()); }
  const std::vector<TEntry>& Entries() const { return FEntries; }
  void Clear();

private:
  QHash<QString, qsizetype> FPos;
  std::vector<TEntry> FEntries;
};

// Items each taken once, in order of first appearance; the set beside the
// list answers "already taken" without searching it.
template <class T>
class TRAGOnceList {
public:
  TRAGOnceList() = default;
  explicit TRAGOnceList(const QList<T>& items) : FTaken(items.cbegin(), items.cend()), FItems(items) {}
  bool Add(const T& item) {
    if (FTaken.contains(item)) return false;
    FTaken.insert(item);
    FItems.append(item);
    return true;
  }
  // At the front, for dependencies that are loaded first.
  bool AddFirst(const T& item) {
    if (FTaken.contains(item)) return false;
    FTaken.insert(item);
    FItems.prepend(item);
    return true;
  }
  const QList<T>& Items() const { return FItems; }

private:
  QSet<T> FTaken;
  QList<T> FItems;
};

class TRAGEngine final : public THandleObject {
public:
  // The path may use "\" as separator; an empty path is refused, so an
  // engine never stands on the root folder by accident. Reads nothing.
  explicit TRAGEngine(const QString& basePath);
  QString ClassName() const override { return QStringLiteral("TRAGEngine"); }

  const QString& BasePath() const { return FBasePath; }  // ends in "/"
  const QString& IndexPath() const { return FIndexPath; }
  std::int32_t MaxTokens() const { return FMaxTokens; }
  void SetMaxTokens(std::int32_t v) { FMaxTokens = v; }
  bool IndexLoaded() const { return FIndexLoaded; }
  const std::vector<TRAGDocument>& Documents() const { return FDocuments; }

  // A run's stop ends these two quietly, keeping no part of what they read
  // and writing nothing.
  // Reads "index.json", or builds it when there is none; after a stop the
  // engine has no index.
  void LoadIndex();
  // Scans the folder, rebuilds every index and writes "index.json". Never
  // fails on the folder's content. After a stop the engine keeps the index
  // it had.
  void BuildIndex();
  // Writes "index.json"; failures are silent.
  void SaveIndex();

  // The document with this id (the later one of equal ids), its text loaded
  // and cached.
  TRAGDocument GetDocument(const QString& id);
  int DocumentCount() const { return int(FDocuments.size()); }
  int FunctionCount() const { return int(FFuncIndex.size()); }
  QStringList ListDocumentIds() const;
  QStringList ListTags() const;        // "tag (n)", ordinal order
  QStringList ListCategories() const;  // "category: n documents", first-use order
  QString GetIndexSummary() const;

  // The document's text, front matter removed, cached in `doc`; a file that
  // is missing, unreadable or outside the base folder gives the not-found
  // text and leaves `doc` alone.
  QString LoadDocumentContent(TRAGDocument& doc) const;

  // Nothing when a stop cut the analysis short: a part of it would mislead.
  std::optional<TRAGQueryAnalysis> Analyze(const QString& query) const;
  // Gives up (returning 0) once `stop` says so.
  double ScoreDocument(int n, const TRAGQueryAnalysis& a, TStopPoll& stop) const;
  QString BuildMatchReasons(int n, const TRAGQueryAnalysis& a) const;

  // The best documents for the query with their dependencies within the
  // budget (0 or less: MaxTokens), "language" documents first; none when a
  // stop cut the analysis or the scoring short.
  std::vector<TRAGResult> Retrieve(const QString& query, std::int32_t maxTokens);
  std::vector<TRAGResult> RetrieveByFunctions(const QStringList& names) const;
  std::vector<TRAGResult> RetrieveByTags(const QStringList& tags) const;

  // Front matter of a Markdown text; `fileName` gives the id when the front
  // matter names none. Unterminated front matter gives an empty document.
  static TRAGDocument ParseFrontMatter(QStringView text, const QString& fileName);
  static QStringList ParseListValue(QStringView value);
  static QString NormalizeTag(QStringView tag);
  // 0 for "", else length div 4, at least 1.
  static std::int32_t EstimateTokens(QStringView text);
  static QString TruncateToBudget(QStringView text, std::int32_t budget);

private:
  // Everything a scan or a read fills, taken out whole so that a stopped
  // build can put the index before it back.
  struct TIndexState {
    std::vector<TRAGDocument> Documents;
    QHash<QString, int> DocById;
    TRAGPostings TagIndex;
    QHash<QString, int> FuncIndex;
    TRAGPostings CategoryIndex;
    bool Loaded = false;
  };
  void SwapIndex(TIndexState& other);
  void ClearIndex();
  void IndexDocument(int n);
  void AppendDocument(TRAGDocument doc, const QString& filePath, qint64 size);
  void ScanMarkdown(const QString& folder, bool recurse, TStopPoll& stop);
  void ScanExamples(const QString& folder, TStopPoll& stop);
  QStringList ExtractFunctionNames(const QString& lowerQuery) const;
  QStringList DetectLibraryHints(const QString& lowerQuery, TStopPoll& stop) const;
  void AddDependencies(QList<int>& selection) const;
  std::vector<TRAGResult> LookupResults(const QList<int>& numbers, double score,
                                        const QString& reason) const;
  static std::unique_ptr<TJsonValue> DocumentToJson(const TRAGDocument& doc);
  static TRAGDocument DocumentFromJson(const TJsonValue& obj);

  QString FBasePath;
  QString FIndexPath;
  std::vector<TRAGDocument> FDocuments;
  QHash<QString, int> FDocById;   // lower-cased id
  TRAGPostings FTagIndex;         // normalized tag
  QHash<QString, int> FFuncIndex;  // lower-cased function name
  TRAGPostings FCategoryIndex;    // lower-cased category
  std::int32_t FMaxTokens = 6000;
  bool FIndexLoaded = false;
};

// Compact JSON of retrieval results and of a query analysis, as the
// retrieval built-ins return them.
QString RagResultsJson(const std::vector<TRAGResult>& results);
QString RagAnalysisJson(const TRAGQueryAnalysis& a);

// Query analysis helpers, also used by the scoring.
QStringList RagExtractKeywords(const QString& query);
// Gives up (returning the empty text) once `stop` says so.
QString RagDetectIntent(const QStringList& keywords, TStopPoll& stop);
// The keywords of one of the nine intents; empty for any other name.
const QStringList& RagIntentKeywords(const QString& intent);
bool RagIsStopWord(const QString& word);
// `needle` is a non-empty substring of `hay`: the empty text occurs nowhere.
inline bool RagOccurs(const QString& needle, const QString& hay) {
  return !needle.isEmpty() && hay.contains(needle);
}
