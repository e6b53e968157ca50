' RETURN drops just the selectors pushed since its GOSUB, wherever the
' subroutine stands: every round must leave the auxiliary stack as it was.

' A subroutine inside the CASE arm that calls it.
t = 0 : u = 0
FOR r = 1 TO 200000
  SELECT CASE r
  CASE r
    GOSUB inner
    t = t + 1
    GOTO skip
inner: u = u + 1
    RETURN
skip: t = t + 0
  END SELECT
NEXT
PRINTLN t; " "; u

' A subroutine inside a CASE arm, called from outside any SELECT, directly
' and through ON ... GOSUB.
n = 0
FOR r = 1 TO 100000
  GOSUB inside
  ON r MOD 2 + 1 GOSUB inside, inside
NEXT
PRINTLN n
GOTO pastArm
SELECT CASE "never"
CASE "never"
inside: n = n + 1
  RETURN
END SELECT
pastArm:

' A subroutine that enters SELECTs of its own and returns from inside them,
' nested, called from a CASE arm and recursively from its own arms.
d = 0 : calls = 0 : c = 0
FOR r = 1 TO 30000
  c = c + 1
  IF c = 3 THEN c = 0
  SELECT CASE c
  CASE 0
    d = 3 : GOSUB deep
  CASE ELSE
    ON c GOSUB deep, deep
  END SELECT
NEXT
PRINTLN calls

' A subroutine that leaves its caller's SELECT by GOTO before it returns
' comes back into that SELECT all the same.
m = 0
FOR r = 1 TO 100000
  SELECT CASE r
  CASE r
    GOSUB leaves
    m = m + 1
    GOTO armEnd
leaves: GOTO outside
armEnd:
  END SELECT
NEXT
PRINTLN m
END

deep:
calls = calls + 1
SELECT CASE d
CASE 0
  RETURN
CASE ELSE
  SELECT CASE "inner"
  CASE "inner"
    d = d - 1
    GOSUB deep
    RETURN
  END SELECT
END SELECT

outside:
m = m + 1
RETURN
