' Labels, line numbers, GOTO, GOSUB, ON ... GOTO/GOSUB/CALL and IF forms
10 n = 0
20 GOSUB show
   n = n + 1 : IF n < 3 THEN 20
   GOTO skip
   PRINTLN "never"
skip: PRINTLN "after skip"
FOR k = 1 TO 4
  ON k GOTO one, two, 400
  PRINTLN "none for "; k
  GOTO nextk
one: PRINTLN "one" : GOTO nextk
two: PRINTLN "two" : GOTO nextk
400 PRINTLN "four hundred"
nextk: NEXT k
' sub1 leaves 2 in the scratch cell of ON ... GOTO: sub2 must not run after it
FOR k = 1 TO 3
  ON k GOSUB sub1, sub2
NEXT
FOR k = 0 TO 3
  ON k CALL twice, thrice
NEXT
PRINTLN "calls done"
FOR v = -1 TO 3
  IF v < 0 THEN
    PRINTLN v; " negative"
  ELSE IF v = 0 THEN
    PRINTLN v; " zero"
  ELSE IF v = 1 THEN
    PRINTLN v; " one"
  ELSE
    PRINTLN v; " many"
  END IF
NEXT
IF n > 100 THEN PRINTLN "no" : PRINTLN "colon ends the one-line IF"
IF n = 3 THEN IF v > 3 THEN PRINTLN "nested one-line"
IF n = 3 THEN GOTO done
PRINTLN "not reached"
done: END
PRINTLN "not reached either"
show: PRINTLN "show "; n
RETURN
sub1: ON 2 GOTO x1, x2
x1: PRINTLN "wrong"
x2: PRINTLN "sub1" : RETURN
sub2: PRINTLN "sub2" : RETURN
FUNCTION twice(x)
  PRINTLN "twice "; x
  RETURN x * 2
ENDFUNCTION
FUNCTION thrice(x)
  PRINTLN "thrice "; x
  RETURN x * 3
ENDFUNCTION
