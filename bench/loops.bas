' Nested integer loops with arithmetic and conditions.
rows = 2000
cols = 1000
IF environ$("BENCH_SMOKE") <> "" THEN
  rows = 20
  cols = 10
ENDIF
s = 0
FOR i = 1 TO rows
  FOR j = 1 TO cols
    k = i * j + i - j
    IF k > 1000 AND k < 500000 THEN s = s + 1
    IF i = j THEN s = s + 2
  NEXT
NEXT
PRINTLN s
