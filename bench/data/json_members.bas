' an object of 10000 members built by name, written, parsed back,
' and every member read by name
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
n = 10000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN n = 10 * scale
t = now()
o# = json_object#()
FOR i = 1 TO n
  x# = json_setn#(o#, "k" + str$(i), i)
NEXT
p# = json_parse#(json_stringify$(o#))
s = 0
FOR i = 1 TO n
  k$ = "k" + str$(i)
  s = s + json_getn(p#, k$) + json_has(o#, k$)
NEXT
PRINTLN json_count(p#); " "; s
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
