' a text built by appending a built-in's result 100,000 times
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
n = 100000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN n = 100 * scale
t = now()
s$ = ""
FOR i = 1 TO n
  s$ = s$ + str$(i)
NEXT
PRINTLN len(s$)
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
