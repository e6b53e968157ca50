// The retrieval engine's knowledge base as a user may hand it over: an
// "index.json", a Markdown document with front matter and an example
// program, then a query. The input's parts are separated by a line "=====".
// The index is loaded and queried; then the folder is scanned afresh, and
// the index that scan writes must read back to the same documents.
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "lib/ai/ragengine.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void Write(const QString& path, QByteArrayView bytes) {
  QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) __builtin_trap();
  f.write(bytes.data(), bytes.size());
}

void QueryAll(TRAGEngine& e, const QString& query) {
  const TRAGQueryAnalysis a = *e.Analyze(query);
  RagAnalysisJson(a);
  RagResultsJson(e.Retrieve(query, 0));
  RagResultsJson(e.Retrieve(query, 40));
  RagResultsJson(e.RetrieveByTags(a.Keywords));
  RagResultsJson(e.RetrieveByFunctions(a.FunctionNames + a.Keywords));
  e.ListTags();
  e.ListCategories();
  e.GetIndexSummary();
  const QStringList ids = e.ListDocumentIds();
  for (qsizetype i = 0; i < ids.size() && i < 8; ++i) e.GetDocument(ids[i]);
}

void Query(TRAGEngine& e, const QString& query) {
  try {
    QueryAll(e, query);
  } catch (const std::exception&) {
    // Reported to the program.
  }
}

// What the index keeps of each document.
QStringList Documents(const TRAGEngine& e) {
  QStringList out;
  for (const TRAGDocument& d : e.Documents())
    out << d.Id << d.Path << d.Title << d.Category << d.Tags.join(QLatin1Char('|'))
        << d.Functions.join(QLatin1Char('|')) << d.Depends.join(QLatin1Char('|'));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ResetFuzzSandbox();
  TFuzzReader in(data, size);
  const QByteArrayView index = in.Part("\n=====\n");
  const QByteArrayView doc = in.Part("\n=====\n");
  const QByteArrayView example = in.Part("\n=====\n");
  const QString query = QString::fromUtf8(in.Rest());
  Write(QStringLiteral("kb/index.json"), index);
  Write(QStringLiteral("kb/language/doc.md"), doc);
  Write(QStringLiteral("kb/examples/ex.bas"), example);

  TRAGEngine::ParseFrontMatter(QString::fromUtf8(doc), QStringLiteral("doc.md"));
  try {
    TRAGEngine given(QStringLiteral("kb"));
    given.LoadIndex();
    QueryAll(given, query);
  } catch (const std::exception&) {
    // A broken index is reported to the program.
  }

  QFile::remove(QStringLiteral("kb/index.json"));
  TRAGEngine scanned(QStringLiteral("kb"));
  scanned.LoadIndex();
  Query(scanned, query);
  TRAGEngine reread(QStringLiteral("kb"));
  reread.LoadIndex();
  if (Documents(reread) != Documents(scanned)) __builtin_trap();
  return 0;
}
