' Modal windows: the program waits in form_showmodal while timers and the
' window's own events run; it returns the modal result, or 2 when the window
' is closed without one. Windows outlive the program and keep calling it.
FUNCTION Tick(t#)
  ' One tick for each time the window is shown: the order of the lines does
  ' not depend on how fast the machine is.
  x# = timer_stop#(t#)
  ticks = ticks + 1
  PRINTLN "tick "; ticks; " modal "; form_modalresult(w#)
  IF ticks = 1 THEN
    x# = form_modalresult#(w#, 42)
  ENDIF
  IF ticks = 2 THEN
    PRINTLN "closing "; form_close(w#)
  ENDIF
  IF ticks = 3 THEN
    PRINTLN "closing after the end "; form_close(w#)
  ENDIF
ENDFUNCTION
FUNCTION Shown(f#)
  PRINTLN "shown, modal result "; form_modalresult(f#)
  x# = timer_start#(t#)
ENDFUNCTION
FUNCTION Closing(f#, action)
  PRINTLN "close event, action "; action
  RETURN action
ENDFUNCTION

ticks = 0
w# = form#("Dialog", 200, 100)
x# = form_onshow#(w#, "Shown")
x# = form_onclose#(w#, "Closing")
x# = form_modalresult#(w#, 9)
t# = timer_ontimer#(timer_interval#(timer#(), 20), "Tick")
PRINTLN "result "; form_showmodal(w#); " visible "; form_visible(w#)
PRINTLN "result "; form_showmodal(w#); " visible "; form_visible(w#)
x = form_show(w#)
PRINTLN "program ends"
