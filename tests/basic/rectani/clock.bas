' A rectangle animation on the clock: the control moves and grows from the
' start rectangle to the stop rectangle; a duration set during the run
' waits for the next start; the finish function sees all four at their end
FUNCTION Arrived(a#)
  PRINTLN "arrived "; rectangle_x(r#); ","; rectangle_y(r#); " "; rectangle_width(r#); "x"; rectangle_height(r#); " running "; rectani_running(a#); " t "; rectani_normalizedtime(a#)
  IF steps > 2 THEN
    PRINTLN "moved in steps"
  ENDIF
ENDFUNCTION
FUNCTION Moving(a#)
  steps = steps + 1
ENDFUNCTION
steps = 0
w# = form#("moving", 400, 300)
r# = rectangle#(w#, 5, 5, 20, 20)
a# = rectani#(r#)
x# = rectani_stopbounds#(a#, 200, 50, 120, 80)
x# = rectani_duration#(a#, 0.3)
x# = rectani_interpolation#(a#, "Quadratic")
x# = rectani_onprocess#(a#, "Moving")
x# = rectani_onfinish#(a#, "Arrived")
PRINTLN "start "; rectani_start(a#); " running "; rectani_running(a#); " at "; rectangle_x(r#); ","; rectangle_y(r#); " "; rectangle_width(r#); "x"; rectangle_height(r#)
x# = rectani_duration#(a#, 30)
