' Loops of searches over texts just past and well past the size a search
' may take in one blind call: 11,000 and 20,000 characters, 10,000 times a
' digit run in the middle of the text and 10,000 times the same search over
' the text without it
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
calls = 10000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN calls = 10 * scale
t = now()
r = 0
FOR n = 11000 TO 20000 STEP 9000
  a$ = string$(n, 97)
  t$ = left$(a$, n / 2) + "4711" + left$(a$, n / 2 - 4)
  FOR i = 1 TO calls
    r = r + regex_match("[0-9]+", t$)
  NEXT
  FOR i = 1 TO calls
    r = r + regex_match("[0-9]+", a$)
  NEXT
NEXT
PRINTLN r
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
