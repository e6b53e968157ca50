' A document too big for the budget is still taken when it scores 8 or more, and shortened
nl$ = chr$(10)
crlf$ = chr$(13) + chr$(10)
kb# = rag#("kb")
FOR i = 1 TO 40: a$ = a$ + "a": NEXT
b$ = replacestr$(a$, "a", "b")
x$ = savetext$("kb/guide.md", "utf-8", "---" + nl$ + "id: guide" + nl$ + "tags: [guide]" + nl$ + "---" + nl$ + "# Guide" + nl$ + a$ + nl$ + nl$ + b$ + nl$ + "| row |" + nl$ + b$)
kb# = rag_rebuild#(kb#)
PRINTLN "[" + replacestr$(rag_retrieve_budget$(kb#, "guide", 12), crlf$, "|") + "]"
PRINTLN "[" + replacestr$(rag_retrieve_budget$(kb#, "guide", 0.9), crlf$, "|") + "]"
PRINTLN "[" + replacestr$(rag_doc$(kb#, "guide"), crlf$, "|") + "]"
