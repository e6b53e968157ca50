' ON ... GOTO may not leave its function: the target is the main program's.
FUNCTION f(k)
  ON k GOTO outside
  RETURN 0
ENDFUNCTION
PRINTLN f(1)
outside:
PRINTLN "never"
