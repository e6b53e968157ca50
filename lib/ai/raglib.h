#pragma once
// Retrieval built-ins: a BASIC program opens an engine on a knowledge-base
// folder and retrieves passages as text or JSON. Every failure raises and
// ends the run, except rag_free (0) and the lookup of rag_doc$ ("Error: "
// and the message as its result). No error state of its own.

#include <QString>

class TFunctionTable;

// Registry tag of every engine made by rag#.
inline const QString kRagTag = QStringLiteral("BASIC_RAG");

void RegisterRAGLib(TFunctionTable& table);
