' A float animation moves a progress bar's and a track bar's value by the
' property name "Value"; the track bar raises its change event on the way
FUNCTION Done(a#)
  PRINTLN "bar "; progressbar_value(p#); " track "; trackbar_value(t#); " changes seen "; sgn(changes)
ENDFUNCTION
FUNCTION Moved(t#)
  changes = changes + 1
ENDFUNCTION
changes = 0
w# = form#("bars", 300, 200)
p# = progressbar#(w#)
t# = trackbar#(w#, 0, 40, 100, 20)
x# = trackbar_onchange#(t#, "Moved")
a# = floatani#(p#, "Fill")
x# = floatani_propertyname#(a#, "Value")
x# = floatani_stopvalue#(a#, 80)
x# = floatani_duration#(a#, 0.2)
b# = floatani#(t#, "Slide")
x# = floatani_propertyname#(b#, "Value")
x# = floatani_stopvalue#(b#, 150)
x# = floatani_duration#(b#, 0.1)
x# = floatani_onfinish#(a#, "Done")
PRINTLN "start "; floatani_start(a#); floatani_start(b#)
