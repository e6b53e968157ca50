// "index.json": writing and reading the index, and the JSON texts of the
// retrieval built-ins. Waits for the shared JSON document model.
#include "core/errors.h"
#include "lib/ai/ragengine.h"

#include <QFileInfo>

void TRAGEngine::SaveIndex() {}

void TRAGEngine::LoadIndex() {
  ClearIndex();
  if (!QFileInfo(FIndexPath).isFile()) {
    BuildIndex();
    return;
  }
  throw EBasicError(QStringLiteral("RAGEngine: Invalid index.json format"));
}

QString RagResultsJson(const std::vector<TRAGResult>&) {
  throw EBasicError(QStringLiteral("RAGEngine: JSON not available"));
}

QString RagAnalysisJson(const TRAGQueryAnalysis&) {
  throw EBasicError(QStringLiteral("RAGEngine: JSON not available"));
}
