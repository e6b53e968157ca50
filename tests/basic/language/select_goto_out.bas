' A GOTO or ON ... GOTO that leaves SELECT blocks drops their selectors,
' however often it runs; GOSUB keeps them and returns into its block.
FUNCTION f(k)
  SELECT CASE k
  CASE 1
    ON k GOTO out
  END SELECT
  RETURN -1
out: RETURN 1
ENDFUNCTION
t = 0
FOR r = 1 TO 200000 : t = t + f(1) : NEXT
PRINTLN t

' The same in the main program, with GOTO and ON ... GOTO.
t = 0
FOR r = 1 TO 200000
  SELECT CASE r MOD 2
  CASE 0
    GOTO even
  CASE 1
    ON 1 GOTO odd
  END SELECT
  PRINTLN "never"
even: t = t + 2
  GOTO again
odd: t = t - 1
again:
NEXT
PRINTLN t

' A GOTO out of two nested SELECTs and out of the FOR loop around them.
n = 0
again2:
n = n + 1
FOR i = 1 TO 10
  SELECT CASE i
  CASE 3
    SELECT CASE n MOD 2
    CASE 0
      GOTO next2
    CASE ELSE
      IF n < 100000 THEN GOTO again2
      GOTO done2
    END SELECT
  END SELECT
NEXT
next2:
IF n < 100000 THEN GOTO again2
done2:
PRINTLN n; " "; i

' ON ... GOTO whose targets lie at different depths: outside both SELECTs
' (two selectors dropped), in the outer one (one), in the inner one (none).
FUNCTION depth$(k) LOCAL s$
  s$ = ""
  SELECT CASE "outer"
  CASE "outer"
    SELECT CASE k
    CASE 1, 2, 3
      s$ = s$ + "a"
      ON k GOTO d0, d1, d2
      s$ = s$ + "?"
d2:   s$ = s$ + "x"
    END SELECT
d1: s$ = s$ + "b"
  END SELECT
  RETURN s$ + "c"
d0: RETURN s$ + "0"
ENDFUNCTION
FOR r = 1 TO 100000
  a$ = depth$(1) + depth$(2) + depth$(3) + depth$(4)
NEXT
PRINTLN a$

' A jump from SELECT blocks into a block beside them drops the selectors
' of the blocks left beyond the ones entered: their ends drop the rest.
t = 0
c = 0
FOR r = 1 TO 100000
  c = c + 1
  IF c = 3 THEN c = 0
  SELECT CASE c
  CASE 0
    GOTO side2
  CASE ELSE
    SELECT CASE 2
    CASE 2
      ON c GOTO side1, side2
    END SELECT
  END SELECT
  PRINTLN "never"
  SELECT CASE 3
  CASE 3
side1: t = t + 1
side2: t = t + 1
  END SELECT
NEXT
PRINTLN t

' A GOSUB from inside a SELECT comes back into it, its selector kept; the
' subroutine leaves a SELECT of its own by GOTO.
total = 0
c = 0
FOR r = 1 TO 100000
  c = c + 1
  IF c = 3 THEN c = 0
  SELECT CASE c
  CASE 0
    GOSUB sub
    total = total + 1
  CASE 1
    ON 1 GOSUB sub
    SELECT CASE 5
    CASE 5
      GOSUB sub
    END SELECT
  CASE ELSE
    total = total + 2
  END SELECT
NEXT
PRINTLN total
END
sub:
SELECT CASE total MOD 2
CASE 0
  GOTO subout
END SELECT
subout:
total = total + 1
RETURN
