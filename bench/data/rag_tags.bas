' rag_tags$ over 10,000 notes that all carry two tags, their texts already
' read: the second tag names the same notes and adds nothing
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
n = 10000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN n = 10 * scale
q$ = chr$(34)
kb$ = temppath$() + "/tovik-bench-rag-tags-" + str$(n)
x = dir_create(kb$)
x$ = savetext$(kb$ + "/note.md", "utf-8", "A note." + chr$(10))
l# = strings#()
FOR i = 0 TO n - 1
  e$ = "{" + q$ + "id" + q$ + ":" + q$ + "n" + str$(i) + q$ + "," + q$ + "path" + q$ + ":" + q$ + "note.md" + q$
  e$ = e$ + "," + q$ + "title" + q$ + ":" + q$ + "Note " + str$(i) + q$ + "," + q$ + "tags" + q$ + ":[" + q$ + "note" + q$ + "," + q$ + "memo" + q$ + "]}"
  IF i > 0 THEN e$ = "," + e$
  x = strings_add(l#, e$)
NEXT
x$ = savetext$(kb$ + "/index.json", "utf-8", "{" + q$ + "documents" + q$ + ":[" + strings_text$(l#) + "]}")
kb# = rag#(kb$)
FOR i = 0 TO n - 1
  d$ = rag_doc$(kb#, "n" + str$(i))
NEXT
t = now()
r$ = rag_tags$(kb#, "note,memo")
PRINTLN len(r$)
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
x = dir_delete(kb$, 1)
