/*
 * Gives BASIC programs access to the retrieval engine through a table of built-ins that exchange
 * handles, text and numbers. rag# makes an engine, loads its index and returns a handle; the other
 * built-ins take that handle as their first argument, resolve it again on each call and pass the
 * work to the engine. Results come back as headed passages or as JSON. No engine pointer is kept
 * here between calls, so a handle that has stopped resolving is noticed at the next use.
 */
#include "lib/ai/raglib.h"

#include <memory>

#include "core/args.h"
#include "core/errors.h"
#include "core/formatsettings.h"
#include "core/numtext.h"
#include "core/registry.h"
#include "core/utils.h"
#include "core/value.h"
#include "lib/ai/ragengine.h"

namespace {

const QString kCrlf = QStringLiteral("\r\n");

// Null stands for an empty argument list or a handle that does not resolve to an engine. RagFree
// answers it with 0, CheckRAGEngine with an error.
TRAGEngine* LiveEngine(TArgs args) {
  return args.empty() ? nullptr : ResolveHandle<TRAGEngine>(args[0].p, kRagEngineKind);
}

// The name puts the called built-in into the error. The reference is meant for the current call
// and must not be stored, as rag_free can end the engine.
TRAGEngine& CheckRAGEngine(TArgs args, const char* name) {
  TRAGEngine* e = LiveEngine(args);
  if (!e) throw NamedError(name, QStringLiteral("invalid RAG engine handle"));
  return *e;
}

// "### title", a line break and the text per result, two line breaks
// between results.
QString PassageText(const std::vector<TRAGResult>& results, bool markTruncated) {
  QString out;
  for (const TRAGResult& r : results) {
    // Each passage begins with "### ", so an empty text here means the first result.
    if (!out.isEmpty()) out += kCrlf + kCrlf;
    out += QStringLiteral("### ") + r.Document.Title + kCrlf + r.ContentForPrompt;
    if (markTruncated && r.Truncated) out += kCrlf + QStringLiteral("(truncated)");
  }
  return out;
}

// With atBlanksToo, "a$ b#, c" gives "a$", "b#" and "c". Without it, "file io,json" gives "file
// io" and "json", so a tag may contain blanks.
QStringList SplitDropEmpty(QString text, bool atBlanksToo) {
  if (atBlanksToo) text.replace(QLatin1Char(' '), QLatin1Char(','));
  return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

TAsmData RagNew(TArgs args) {
  RequireArgs(args, 1, "rag# requires knowledge base path");
  auto engine = std::make_unique<TRAGEngine>(TUtils::ResolveDataPath(args[0].s));
  // Loading comes before the handle is made: if it throws, the unique_ptr destroys the engine and
  // no handle has been given out.
  engine->LoadIndex();
  const THandle h = THandleTable::Add(engine.get(), kRagEngineKind);
  TRAGEngine* e = engine.release();
  if (GarbageCollector) GarbageCollector->Add(e, kRagTag);
  return TAsmData::Handle(h);
}

TAsmData RagFree(TArgs args) {
  TRAGEngine* e = LiveEngine(args);
  if (!e) return TAsmData::Number(0);
  FreeRegisteredObject(e);
  return TAsmData::Number(1);
}

// Returns the handle it was given, so the program goes on with the same engine.
TAsmData RagRebuild(TArgs args) {
  CheckRAGEngine(args, "rag_rebuild#").BuildIndex();
  return TAsmData::Handle(args[0].p);
}

TAsmData RagRetrieve(TArgs args) {
  RequireArgs(args, 2, "rag_retrieve$ requires RAG engine and query");
  return TAsmData::Text(PassageText(CheckRAGEngine(args, "rag_retrieve$").Retrieve(args[1].s, 0), true));
}

TAsmData RagRetrieveJson(TArgs args) {
  RequireArgs(args, 2, "rag_retrieve_json$ requires RAG engine and query");
  return TAsmData::Text(RagResultsJson(CheckRAGEngine(args, "rag_retrieve_json$").Retrieve(args[1].s, 0)));
}

// The budget loses its fraction: 1500.9 becomes 1500, while 0.5 becomes 0 and so selects the
// engine's MaxTokens.
TAsmData RagRetrieveBudget(TArgs args) {
  RequireArgs(args, 3, "rag_retrieve_budget$ requires RAG engine, query, and token budget");
  TRAGEngine& e = CheckRAGEngine(args, "rag_retrieve_budget$");
  return TAsmData::Text(PassageText(e.Retrieve(args[1].s, TruncToInt32(args[2].n)), false));
}

TAsmData RagDoc(TArgs args) {
  RequireArgs(args, 2, "rag_doc$ requires RAG engine and document ID");
  // Stands outside the try block, so a bad handle still raises while a failed lookup becomes the
  // result text.
  TRAGEngine& e = CheckRAGEngine(args, "rag_doc$");
  try {
    return TAsmData::Text(e.GetDocument(args[1].s).Content);
  } catch (const std::exception& ex) {
    return TAsmData::Text(QStringLiteral("Error: ") + ExceptionMessage(ex));
  }
}

TAsmData RagFunctions(TArgs args) {
  RequireArgs(args, 2, "rag_functions$ requires RAG engine and function names");
  TRAGEngine& e = CheckRAGEngine(args, "rag_functions$");
  return TAsmData::Text(PassageText(e.RetrieveByFunctions(SplitDropEmpty(args[1].s, true)), false));
}

TAsmData RagTags(TArgs args) {
  RequireArgs(args, 2, "rag_tags$ requires RAG engine and tags");
  TRAGEngine& e = CheckRAGEngine(args, "rag_tags$");
  const QChar sep = FormatSettings().DecimalSeparator;
  QString out;
  for (const TRAGResult& r : e.RetrieveByTags(SplitDropEmpty(args[1].s, false))) {
    if (!out.isEmpty()) out += kCrlf + kCrlf;
    // QString::number writes a point whatever the locale, so the separator is put in afterwards: 3
    // appears as "3.0" or "3,0".
    const QString score = QString::number(r.Score, 'f', 1).replace(QLatin1Char('.'), sep);
    out += QStringLiteral("### ") + r.Document.Title + QStringLiteral(" (score: ") + score +
           QLatin1Char(')') + kCrlf + r.ContentForPrompt;
  }
  return TAsmData::Text(out);
}

TAsmData RagAnalyze(TArgs args) {
  RequireArgs(args, 2, "rag_analyze$ requires RAG engine and query");
  // A stop gives the empty text, not an error: the run is ending.
  const auto a = CheckRAGEngine(args, "rag_analyze$").Analyze(args[1].s);
  return TAsmData::Text(a ? RagAnalysisJson(*a) : QString());
}

// Needs no RequireArgs, since CheckRAGEngine already refuses an empty argument list.
TAsmData RagCount(TArgs args) {
  return TAsmData::Number(CheckRAGEngine(args, "rag_count").DocumentCount());
}

TAsmData RagFuncCount(TArgs args) {
  return TAsmData::Number(CheckRAGEngine(args, "rag_funccount").FunctionCount());
}

TAsmData RagSummary(TArgs args) {
  return TAsmData::Text(CheckRAGEngine(args, "rag_summary$").GetIndexSummary());
}

// After "@" stands one character per argument: "#" a handle, "$" a text, "n" a number. They have
// to agree with the args fields (p, s, n) that the function reads.
constexpr TBuiltin kRagBuiltins[] = {
    {"rag#@$", RagNew},
    {"rag_free@#", RagFree},
    {"rag_rebuild#@#", RagRebuild},
    {"rag_retrieve$@#$", RagRetrieve},
    {"rag_retrieve_json$@#$", RagRetrieveJson},
    {"rag_retrieve_budget$@#$n", RagRetrieveBudget},
    {"rag_doc$@#$", RagDoc},
    {"rag_functions$@#$", RagFunctions},
    {"rag_tags$@#$", RagTags},
    {"rag_analyze$@#$", RagAnalyze},
    {"rag_count@#", RagCount},
    {"rag_funccount@#", RagFuncCount},
    {"rag_summary$@#", RagSummary},
};

}  // namespace

void RegisterRAGLib(TFunctionTable& table) { RegisterBuiltins(table, kRagBuiltins); }
