' a text built by appending a built-in's result 100,000 times
n = 100000
IF environ$("BENCH_SMOKE") <> "" THEN n = 100
t = now()
s$ = ""
FOR i = 1 TO n
  s$ = s$ + str$(i)
NEXT
PRINTLN len(s$)
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
