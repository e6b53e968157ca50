' Enabled 0 reaches the four animations at the next start: a run in
' progress stops there first, with its stop events at the stop rectangle
' the start hands on, and then the new run begins
FUNCTION Done(a#)
  PRINTLN "finish at x "; rectangle_x(r#); " running "; rectani_running(a#)
ENDFUNCTION
FUNCTION Moved(a#)
  steps = steps + 1
ENDFUNCTION
steps = 0
w# = form#("disabled", 400, 300)
r# = rectangle#(w#, 0, 0, 20, 20)
a# = rectani#(r#)
x# = rectani_stopbounds#(a#, 200, 0, 20, 20)
x# = rectani_duration#(a#, 30)
x# = rectani_onfinish#(a#, "Done")
x# = rectani_onprocess#(a#, "Moved")
PRINTLN "start "; rectani_start(a#); " running "; rectani_running(a#); " steps "; steps
' the setter writes only the field: the run goes on
x# = rectani_enabled#(a#, 0)
PRINTLN "enabled "; rectani_enabled(a#); " running "; rectani_running(a#)
x# = rectani_stopbounds#(a#, 100, 0, 20, 20)
steps = 0
PRINTLN "restart "; rectani_start(a#); " running "; rectani_running(a#); " steps "; steps; " x "; rectangle_x(r#)
x = rectani_stop(a#)
' an animation that does not run is not stopped again
steps = 0
x# = rectani_stopbounds#(a#, 50, 0, 20, 20)
PRINTLN "again "; rectani_start(a#); " steps "; steps
x = rectani_stop(a#)
