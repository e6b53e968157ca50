' A runtime error ends the run with the machine's report; output before it stays.
FUNCTION half(x)
  RETURN x / 2
ENDFUNCTION
PRINTLN "before"; half(7)
d = 0
PRINTLN 10 / d
PRINTLN "not reached"
