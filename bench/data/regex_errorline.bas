' A pattern that starts at lines, over one line of 3,000 characters of
' words with "disk error" in the middle, 10,000 times: its one start reads
' the whole line
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
calls = 10000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN calls = 10 * scale
w$ = left$(mulstring$("some words on a line ", 100), 1495)
a$ = w$ + "disk error" + w$
t = now()
r = 0
FOR i = 1 TO calls
  r = r + regex_match(".*error", a$)
NEXT
PRINTLN r
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
