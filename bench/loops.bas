' Nested integer loops with arithmetic and conditions.
s = 0
FOR i = 1 TO 2000
  FOR j = 1 TO 1000
    k = i * j + i - j
    IF k > 1000 AND k < 500000 THEN s = s + 1
    IF i = j THEN s = s + 2
  NEXT
NEXT
PRINTLN s
