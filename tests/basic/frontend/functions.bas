' Functions: parameters of the three kinds, LOCAL, recursion, defaults
FUNCTION fact(n)
  IF n <= 1 THEN RETURN 1
  RETURN n * fact(n - 1)
ENDFUNCTION
FUNCTION greet$(name$, times) LOCAL out$, i
  out$ = ""
  FOR i = 1 TO times
    out$ = out$ + "hi " + name$ + " "
  NEXT
  RETURN out$
ENDFUNCTION
FUNCTION same#(h#)
  RETURN h#
ENDFUNCTION
FUNCTION nothing#()
END FUNCTION
FUNCTION quiet$()
ENDFUNCTION
FUNCTION zero()
ENDFUNCTION
' RETURN from inside a SELECT drops the selector: many calls stay within the auxiliary stack
FUNCTION kind$(v)
  SELECT v MOD 3
  CASE 0
    RETURN "fizz"
  CASE ELSE
    RETURN "other"
  END SELECT
ENDFUNCTION
FUNCTION shadow(x) LOCAL g
  g = x + 100
  RETURN g
ENDFUNCTION
g = 5
PRINTLN fact(10)
PRINTLN greet$("Bo", 2); "|"
PRINTLN "["; quiet$(); "] "; zero()
x# = nothing#()
y# = same#(x#)
PRINTLN "handles ok"
c = 0
FOR i = 1 TO 30000
  IF kind$(i) = "fizz" THEN c = c + 1
NEXT
PRINTLN "fizz "; c
PRINTLN shadow(1); " "; g
PRINTLN &("fact@n", 5) + 1
PRINTLN &$("greet$@$n", "x", 1)
