' WHILE, REPEAT, DO forms, FOR with steps, BREAK and CONTINUE
i = 0
WHILE i < 3
  i = i + 1
  IF i = 2 THEN CONTINUE
  PRINTLN "while "; i
WEND
REPEAT
  i = i - 1
  IF i = 1 THEN BREAK
UNTIL i < 0
PRINTLN "repeat left at "; i
DO
  i = i + 1
  IF i > 3 THEN BREAK
LOOP
PRINTLN "do left at "; i
DO WHILE i > 0
  i = i - 2
LOOP
PRINTLN "do while "; i
DO UNTIL i >= 2
  i = i + 1
LOOP
PRINTLN "do until "; i
DO
  i = i * 3
LOOP UNTIL i > 50
PRINTLN "loop until "; i
DO
  i = i - 10
LOOP WHILE i > 0
PRINTLN "loop while "; i
FOR k = 10 TO 1 STEP -3
  PRINT k; " "
NEXT
PRINTLN
FOR x = 0 TO 1 STEP .25
  IF x = .5 THEN CONTINUE
  PRINT x; ","
ENDFOR
PRINTLN
FOR a = 1 TO 3
  FOR b = 1 TO 3
    IF b > a THEN BREAK
    PRINT a * 10 + b; " "
  NEXT b
NEXT a
PRINTLN
' leaving a SELECT early drops its selector: 20000 rounds stay within the auxiliary stack
total = 0
FOR r = 1 TO 20000
  SELECT r MOD 2
  CASE 0
    CONTINUE
  CASE ELSE
    total = total + 1
  END SELECT
NEXT
PRINTLN "odd "; total
breaks = 0
FOR r = 1 TO 20000
  WHILE r > 0
    SELECT CASE r
    CASE ELSE
      breaks = breaks + 1
      BREAK
    END SELECT
  WEND
NEXT
PRINTLN "breaks "; breaks
n = 0
WHILE n < 20000
  n = n + 1
  SELECT CASE n
  CASE 1, 2
  CASE ELSE
    CONTINUE
  END SELECT
WEND
PRINTLN "rounds "; n
