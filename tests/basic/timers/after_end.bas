' A timer calls its function three times after the program has ended; the
' third call frees the timer, so nothing is left to run.
FUNCTION OnTick(t#) LOCAL gone#
  ticks = ticks + 1
  PRINTLN "tick "; ticks; " tag "; timer_tag(t#)
  IF ticks = 3 THEN
    gone# = timer_free#(t#)
    PRINTLN "freed "; timer_error(); " "; timer_enabled(t#); " "; timer_error$()
  ENDIF
ENDFUNCTION
ticks = 0
t# = timer#()
t# = timer_tag#(timer_interval#(t#, 5), 42)
t# = timer_ontimer#(t#, "OnTick")
' Nothing prints after the start, so no tick can arrive during the run.
PRINTLN "starting "; timer_enabled(t#); " "; timer_interval(t#); " "; timer_ontimer$(t#)
t# = timer_start#(t#)
