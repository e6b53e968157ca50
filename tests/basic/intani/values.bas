' Integer animations: start and stop values as signed 32-bit numbers taken
' from the low 32 bits of the truncated number, whole numbers written to a
' floating-point property, and the unit's own messages
FUNCTION err$()
  RETURN str$(intani_error()) + " [" + intani_errormsg$() + "]"
ENDFUNCTION
FUNCTION Stepped(a#)
  PRINTLN "  process "; rectangle_x(r#); " t "; intani_normalizedtime(a#)
ENDFUNCTION

w# = form#("counts", 300, 200)
r# = rectangle#(w#, 10, 10, 50, 50)
a# = intani#(r#)
PRINTLN "defaults "; intani_startvalue(a#); " "; intani_stopvalue(a#); " "; str$(intani_duration(a#), 17); " "; err$()
x# = intani_startvalue#(a#, 7.9)
PRINT intani_startvalue(a#)
x# = intani_startvalue#(a#, -7.9)
PRINT " "; intani_startvalue(a#)
x# = intani_stopvalue#(a#, 2147483648)
PRINT " "; intani_stopvalue(a#)
x# = intani_stopvalue#(a#, 4294967296)
PRINT " "; intani_stopvalue(a#)
x# = intani_stopvalue#(a#, -2147483649)
PRINT " "; intani_stopvalue(a#)
x# = intani_stopvalue#(a#, 1E19)
PRINTLN " "; intani_stopvalue(a#); " "; err$()

PRINTLN intani_strerror$(1); " / "; intani_strerror$(3.5); " / "; intani_strerror$(-1)
PRINTLN intani_startvalue(pointer#(0)); " "; err$()
c# = colorani#(r#)
PRINTLN intani_stop(c#); " "; err$()

' whole numbers reach a floating-point property: a run at once writes the stop value
x# = intani_propertyname#(a#, "Position.X")
x# = intani_startvalue#(a#, 3)
x# = intani_stopvalue#(a#, 120.99)
x# = intani_duration#(a#, 0)
x# = intani_onprocess#(a#, "Stepped")
PRINTLN "start "; intani_start(a#); " "; err$()
x# = intani_inverse#(a#, 1)
PRINTLN "start "; intani_start(a#)
x# = intani_inverse#(a#, 0)
' from the current value, rounded half to even: 40.5 gives 40
x# = rectangle_x#(r#, 40.5)
x# = intani_startfromcurrent#(a#, 1)
x# = intani_onprocess#(a#, "")
x = intani_start(a#)
PRINTLN "from current "; intani_startvalue(a#); " "; rectangle_x(r#)
x# = rectangle_x#(r#, 41.5)
x = intani_start(a#)
PRINTLN "from current "; intani_startvalue(a#)
' a property that is no number is left alone
x# = intani_propertyname#(a#, "Fill.Color")
x# = intani_startfromcurrent#(a#, 0)
PRINTLN "colour "; intani_start(a#); " "; rectangle_fill$(r#); " "; err$()
