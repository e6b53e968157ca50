' Loops of searches with a quantified pattern over one text, as a program
' searches a document it holds: over 3,000 characters, 10,000 times a digit
' run that lies in the middle of the text, then 10,000 times the same
' search over the text without it; then the same over 10,000 characters
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
calls = 10000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN calls = 10 * scale
t = now()
r = 0
FOR n = 3000 TO 10000 STEP 7000
  a$ = string$(n, 97)
  t$ = left$(a$, n / 2) + "7" + left$(a$, n / 2 - 1)
  FOR i = 1 TO calls
    r = r + regex_match("[0-9]+", t$)
  NEXT
  FOR i = 1 TO calls
    r = r + regex_match("[0-9]+", a$)
  NEXT
NEXT
PRINTLN r
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
