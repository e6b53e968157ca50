' Many short regular-expression searches: a match, a find and a replace
' in each of 100,000 short texts
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
n = 100000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN n = 100 * scale
t = now()
hits = 0
total = 0
box = 0
FOR i = 1 TO n
  box = box + 1
  IF box = 97 THEN box = 0
  s$ = "order " + str$(i) + " shipped to box " + str$(box)
  hits = hits + regex_match("box (\d+)$", s$)
  total = total + regex_findpos("7\d", s$)
  total = total + len(regex_replace$("(\w+) (\d+)", s$, "$2:$1"))
NEXT
PRINTLN hits; " "; total
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
