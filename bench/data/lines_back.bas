' every line of a text of 16384 lines by line$, from the last to the
' first, then every word of a text of as many words by word$, likewise
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
doublings = 14
IF environ$("BENCH_SMOKE") <> "" THEN doublings = 8
IF scale = 4 THEN doublings = doublings + 2
t$ = "123456789" + chr$(10)
w$ = "12345678 "
FOR i = 1 TO doublings
  t$ = t$ + t$
  w$ = w$ + w$
NEXT
n = count(t$)
t = now()
k = 0
FOR i = n - 1 TO 0 STEP -1
  k = k + len(line$(t$, i))
NEXT
m = 0
FOR i = n TO 1 STEP -1
  m = m + len(word$(w$, i, " "))
NEXT
PRINTLN n; " "; k; " "; m
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
