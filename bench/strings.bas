' String building: lines built by concatenation, compared and measured.
lines = 20000
IF environ$("BENCH_SMOKE") <> "" THEN lines = 20
n = 0
total = 0
FOR i = 1 TO lines
  s$ = ""
  FOR j = 1 TO 20
    s$ = s$ + "ab"
  NEXT
  t$ = s$ + "x"
  IF t$ > s$ THEN n = n + 1
  total = total + LEN(t$)
NEXT
PRINTLN n; " "; total
