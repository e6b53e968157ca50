' Ticks arrive while the program processes messages; the function stops its
' timer at the second tick and the waiting loop ends.
FUNCTION Beat(t#)
  beats = beats + 1
  PRINTLN "beat "; beats
  IF beats = 2 THEN t# = timer_stop#(t#)
ENDFUNCTION
beats = 0
t# = timer_start#(timer_ontimer#(timer_interval#(timer#(), 1), "Beat"))
WHILE timer_enabled(t#) = 1
  processmessages()
WEND
PRINTLN "beats "; beats
t# = timer_stop#(timer_restart#(t#))
PRINTLN "restarted and stopped "; timer_enabled(t#)
