' A rectangle moves to its stop value on the animation clock; the finish
' function runs after the program, while the runner waits for the clock
FUNCTION Arrived(a#)
  PRINTLN "arrived x="; rectangle_x(r#); " y="; rectangle_y(r#); " running "; floatani_running(a#); " t "; floatani_normalizedtime(a#)
  IF moves > 1 THEN
    PRINTLN "moved in steps"
  ENDIF
ENDFUNCTION
FUNCTION Moving(a#)
  moves = moves + 1
ENDFUNCTION
moves = 0
w# = tstwin#(400, 200)
r# = rectangle#(w#, 10, 20, 40, 30)
a# = floatani#(r#, "SlideRight")
x# = floatani_propertyname#(a#, "Position.X")
x# = floatani_startfromcurrent#(a#, 1)
x# = floatani_stopvalue#(a#, 250.5)
x# = floatani_duration#(a#, 0.25)
x# = floatani_interpolation#(a#, "Quadratic")
x# = floatani_animationtype#(a#, "InOut")
x# = floatani_onprocess#(a#, "Moving")
x# = floatani_onfinish#(a#, "Arrived")
PRINTLN "start "; floatani_start(a#); " running "; floatani_running(a#); " from "; floatani_startvalue(a#)
