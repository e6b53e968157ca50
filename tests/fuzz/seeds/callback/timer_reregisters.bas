' Ticks change their timer's function, free the other timer and restart.
FUNCTION First(t#) LOCAL x#
  PRINTLN "first"
  t# = timer_ontimer#(t#, "Second")
  x# = timer_free#(b#)
ENDFUNCTION
FUNCTION Second(t#)
  PRINTLN "second"
  t# = timer_restart#(timer_ontimer#(t#, "First"))
  handlemessage()
ENDFUNCTION
a# = timer_start#(timer_ontimer#(timer#(), "First"))
b# = timer_start#(timer_ontimer#(timer#(), "Second"))
PRINTLN "go"
processmessages()
