' String building: lines built by concatenation, compared and measured.
n = 0
total = 0
FOR i = 1 TO 20000
  s$ = ""
  FOR j = 1 TO 20
    s$ = s$ + "ab"
  NEXT
  t$ = s$ + "x"
  IF t$ > s$ THEN n = n + 1
  total = total + LEN(t$)
NEXT
PRINTLN n; " "; total
