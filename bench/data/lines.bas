' every line of a text of 65536 lines by line$, then every word of a
' text of as many words by word$, in order
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
doublings = 16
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
FOR i = 0 TO n - 1
  k = k + len(line$(t$, i))
NEXT
m = 0
FOR i = 1 TO n
  m = m + len(word$(w$, i, " "))
NEXT
PRINTLN n; " "; k; " "; m
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
