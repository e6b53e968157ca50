' A knowledge base made in the scratch folder: open, add a document, rebuild, query
kb# = rag#("kb")
PRINTLN rag_count(kb#); " "; rag_funccount(kb#)
nl$ = chr$(10)
fm$ = "---" + nl$ + "id: strings" + nl$ + "title: String Functions" + nl$ + "category: Library" + nl$
fm$ = fm$ + "tags: [strings, text]" + nl$ + "functions: [left$, mid$]" + nl$ + "---" + nl$
x$ = savetext$("kb/strings.md", "utf-8", fm$ + "Use left$ to cut text.")
PRINTLN rag_count(kb#)
kb# = rag_rebuild#(kb#)
PRINTLN rag_count(kb#); " "; rag_funccount(kb#)
PRINTLN rag_retrieve$(kb#, "how to use left$")
PRINTLN rag_retrieve_json$(kb#, "left$")
PRINTLN rag_tags$(kb#, "TEXT,,")
PRINTLN rag_functions$(kb#, "mid$, nothing")
PRINTLN rag_doc$(kb#, "STRINGS")
PRINTLN rag_doc$(kb#, "Nope")
PRINTLN rag_analyze$(kb#, "use left$ in a window")
PRINT rag_summary$(kb#)
PRINTLN "[" + rag_retrieve$(kb#, "zzz") + "]"
' a second engine reads the index the first one wrote
kb2# = rag#("kb" + chr$(92))
PRINTLN rag_count(kb2#)
PRINTLN rag_free(kb#); " "; rag_free(kb#); " "; rag_free(kb2#)
