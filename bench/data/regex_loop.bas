' A loop of short searches over one text of 10,000 characters, as a
' program searches a document it holds: 10,000 times a pattern whose match
' lies near the start, and 10,000 times a count of its matches, which
' reads the whole text
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
calls = 10000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN calls = 10 * scale
n = 10000
t$ = string$(10, 97) + "b" + string$(n - 11, 97)
t = now()
r = 0
FOR i = 1 TO calls
  r = r + regex_match("b", t$)
NEXT
FOR i = 1 TO calls
  r = r + regex_count("b", t$)
NEXT
PRINTLN r
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
