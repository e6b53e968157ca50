' two texts of 8192 lines each read line by line in turns by line$, then
' one text of as many fields read by word$ with two separators in turns
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
doublings = 13
IF environ$("BENCH_SMOKE") <> "" THEN doublings = 7
IF scale = 4 THEN doublings = doublings + 2
s$ = "123456789" + chr$(10)
t$ = "abcdefgh" + chr$(10)
w$ = "1234;678 "
FOR i = 1 TO doublings
  s$ = s$ + s$
  t$ = t$ + t$
  w$ = w$ + w$
NEXT
n = count(s$)
t = now()
k = 0
FOR i = 0 TO n - 1
  k = k + len(line$(s$, i)) + len(line$(t$, i))
NEXT
m = 0
FOR i = 1 TO n
  m = m + len(word$(w$, i, " ")) + len(word$(w$, i, ";"))
NEXT
PRINTLN n; " "; k; " "; m
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
