' A pattern that starts at lines over one line of 27,000 characters of
' words with " disk error " near its start, 200 times; and over one of
' 150,000 with it near its end, 20 times
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
calls = 200 * scale
IF environ$("BENCH_SMOKE") <> "" THEN calls = 2 * scale
w$ = mulstring$("some words on a line ", 7200)
a$ = left$(w$, 300) + " disk error " + left$(w$, 26688)
b$ = left$(w$, 149000) + " disk error " + left$(w$, 988)
t = now()
r = 0
FOR i = 1 TO calls
  r = r + regex_match(".*error", a$)
NEXT
FOR i = 1 TO calls / 10
  r = r + regex_match(".*error", b$)
NEXT
PRINTLN r
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
