' a memo given 10 MB of text at once (131,072 lines of 80 characters),
' then freed with its window
doublings = 17
IF environ$("BENCH_SMOKE") <> "" THEN doublings = 7
w# = form#("bench", 400, 300)
t = now()
m# = memo#(w#, 0, 0, 400, 300)
s$ = "The quick brown fox jumps over the lazy dog; pack my box with six dozen big jug" + chr$(10)
FOR i = 1 TO doublings
  s$ = s$ + s$
NEXT
s$ = left$(s$, len(s$) - 1)
x# = memo_text#(m#, s$)
PRINTLN memo_linecount(m#)
x = form_free(w#)
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
