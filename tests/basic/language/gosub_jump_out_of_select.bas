' A subroutine that jumps out of SELECT blocks drops only the selectors
' pushed since its GOSUB: its caller's blocks keep theirs, and every round
' leaves the auxiliary stack as it was (a leak or an extra drop would end
' the loops with an overflow or underflow).

' The subroutine stands in the caller's CASE arm and leaves by GOTO; the
' caller then tests its selector again.
k = 0
SELECT CASE 7
100 CASE 1
  PRINTLN "pass "; k + 1; ": one (wrong)"
CASE 7
  k = k + 1
  PRINTLN "pass "; k; ": seven"
  GOSUB check
  IF k < 2 THEN GOTO 100
  GOTO fin
check: IF k > 0 THEN GOTO leave
  RETURN
CASE ELSE
  PRINTLN "pass "; k + 1; ": else (wrong)"
END SELECT
fin: PRINTLN "done"

' The same with a text selector, many rounds.
hits = 0 : wrong = 0
FOR r = 1 TO 20000
  k = 0
  SELECT CASE "seven"
  200 CASE "one"
    wrong = wrong + 1
  CASE "seven"
    k = k + 1
    hits = hits + 1
    GOSUB check
    IF k < 2 THEN GOTO 200
  CASE ELSE
    wrong = wrong + 1
  END SELECT
NEXT
PRINTLN "text: "; hits; " right, "; wrong; " wrong"

' Two nested blocks: the subroutine leaves both; the outer block, tested
' again after the inner one ends, still holds its selector.
hits = 0 : wrong = 0
FOR r = 1 TO 20000
  k = 0
  SELECT CASE 2
  300 CASE 1
    wrong = wrong + 1
  CASE 2
    SELECT CASE "in"
    CASE "in"
      k = k + 1
      GOSUB both
    CASE ELSE
      wrong = wrong + 1
    END SELECT
    hits = hits + 1
    IF k < 2 THEN GOTO 300
  CASE ELSE
    wrong = wrong + 1
  END SELECT
NEXT
PRINTLN "nested: "; hits; " right, "; wrong; " wrong"

' A subroutine inside a CASE arm entered by GOSUB from outside any SELECT:
' its block pushed no selector, so its jump out drops none.
n = 0
FOR r = 1 TO 20000
  GOSUB inside
NEXT
PRINTLN "outside: "; n

' The same subroutine called from an arm of another SELECT, whose caller
' then tests its selector again.
hits = 0 : wrong = 0
FOR r = 1 TO 20000
  k = 0
  SELECT CASE 5
  400 CASE 4
    wrong = wrong + 1
  CASE 5
    k = k + 1
    hits = hits + 1
    GOSUB inside
    IF k < 2 THEN GOTO 400
  CASE ELSE
    wrong = wrong + 1
  END SELECT
NEXT
PRINTLN "another: "; hits; " right, "; wrong; " wrong, "; n

' A subroutine that enters a SELECT of its own and jumps out of it drops
' that selector, and the caller's stays.
hits = 0 : wrong = 0
FOR r = 1 TO 20000
  SELECT CASE r
  CASE r
    GOSUB own
    SELECT CASE r
    CASE r
      hits = hits + 1
    CASE ELSE
      wrong = wrong + 1
    END SELECT
  END SELECT
NEXT
PRINTLN "own: "; hits; " right, "; wrong; " wrong"
END

SELECT CASE 0
CASE 0
  SELECT CASE 0
  CASE 0
both: GOTO leave
  END SELECT
inside: n = n + 1
  GOTO leave
END SELECT

own:
SELECT CASE "own"
CASE "own"
  GOTO leave
END SELECT

leave: RETURN
