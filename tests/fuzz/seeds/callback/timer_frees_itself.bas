' A tick frees its own timer and makes another that calls the same function.
FUNCTION Tick(t#) LOCAL n#
  ticks = ticks + 1
  PRINTLN "tick "; ticks
  n# = timer_free#(t#)
  IF ticks < 3 THEN n# = timer_start#(timer_ontimer#(timer#(), "Tick"))
ENDFUNCTION
ticks = 0
t# = timer_start#(timer_ontimer#(timer_interval#(timer#(), 1), "Tick"))
PRINTLN "during"
processmessages()
PRINTLN timer_enabled(t#); " "; timer_error$()
