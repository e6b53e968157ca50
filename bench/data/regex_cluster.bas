' A pattern with \X (one character as the user sees it) over 8,192
' characters that it matches at their start, 10,000 times
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
calls = 10000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN calls = 10 * scale
t$ = "ab1" + string$(8189, 99)
t = now()
r = 0
FOR i = 1 TO calls
  r = r + regex_match("a\\X\\d", t$)
NEXT
PRINTLN r
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
