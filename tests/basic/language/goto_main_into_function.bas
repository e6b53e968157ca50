' A jump in the main program to a label only a function has is refused,
' also as one target of several.
FUNCTION f(k)
  ON k GOTO inner
  RETURN 0
inner: RETURN 1
ENDFUNCTION
ON 2 GOTO outer, inner
outer:
PRINTLN "never"
