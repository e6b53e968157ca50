' rag_analyze$ of a query of 8,000 distinct words, each a keyword and a
' built-in name, kept once each in order of first appearance
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
n = 8000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN n = 8 * scale
kb$ = temppath$() + "/tovik-bench-rag-analyze-" + str$(n)
x = dir_create(kb$)
kb# = rag#(kb$)
l# = strings#()
FOR i = 1 TO n
  x = strings_add(l#, "w" + str$(i) + "$")
NEXT
q$ = replacestr$(strings_text$(l#), chr$(13) + chr$(10), " ")
q$ = left$(q$, len(q$) - 1)
t = now()
a$ = rag_analyze$(kb#, q$)
PRINTLN len(a$)
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
x = dir_delete(kb$, 1)
