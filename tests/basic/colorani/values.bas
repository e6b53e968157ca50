' Colour animations: start and stop values as unsigned colour numbers, the
' unit's own messages, and the colour properties of shapes, labels and
' windows written by runs that end at once
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION err$()
  RETURN str$(colorani_error()) + " [" + colorani_errormsg$() + "]"
ENDFUNCTION
FUNCTION Done(a#)
  PRINTLN "  finish "; colorani_name$(a#); " "; rectangle_fill$(r#)
ENDFUNCTION

nil# = pointer#(0)
w# = form#("colours", 300, 200)
r# = rectangle#(w#, 10, 10, 50, 50)
a# = colorani#(r#, "Fade")
PRINTLN "defaults "; colorani_startvalue(a#); " "; colorani_stopvalue(a#); " "; str$(colorani_duration(a#), 17); " ["; colorani_propertyname$(a#); "] "; err$()

' the low 32 bits of the truncated number, read back unsigned
x# = colorani_startvalue#(a#, -1)
PRINTLN same(x#, a#); " "; colorani_startvalue(a#); " "; err$()
x# = colorani_startvalue#(a#, 4294967296 + 5.9)
PRINT colorani_startvalue(a#);
x# = colorani_startvalue#(a#, 1E20)
PRINT " "; colorani_startvalue(a#);
x# = colorani_stopvalue#(a#, 2164195328.7)
PRINT " "; colorani_stopvalue(a#);
x# = colorani_stopvalue#(a#, -4278190080)
PRINTLN " "; colorani_stopvalue(a#)

' the unit's checks and texts
PRINTLN colorani_strerror$(2.9); " / "; colorani_strerror$(4); " / "; colorani_strerror$(5)
PRINTLN same(colorani_stopvalue#(nil#, 1), nil#); " "; err$()
PRINTLN colorani_stopvalue(nil#); " "; err$()
f# = floatani#(r#)
PRINTLN colorani_start(f#); " "; err$()
PRINTLN floatani_startvalue(a#); " "; floatani_error(); " "; floatani_errormsg$()

' a run at once (duration 0) writes the stop colour, inverse the start colour
x# = colorani_propertyname#(a#, "Fill.Color")
x# = colorani_startvalue#(a#, rgb(0, 0, 0))
x# = colorani_stopvalue#(a#, rgb(255, 128, 0))
x# = colorani_duration#(a#, 0)
x# = colorani_onfinish#(a#, "Done")
PRINTLN "start "; colorani_start(a#); " "; err$()
x# = colorani_inverse#(a#, 1)
PRINTLN "start "; colorani_start(a#)
x# = colorani_inverse#(a#, 0)
' from the current colour: the start value becomes the fill's
x# = rectangle_fill#(r#, "#80112233")
x# = colorani_startfromcurrent#(a#, 1)
x# = colorani_onfinish#(a#, "")
PRINTLN "from current "; colorani_start(a#); " "; alphacolortostring$(colorani_startvalue(a#)); " "; rectangle_fill$(r#)
' the colour changes whether or not the fill is drawn
x# = rectangle_fillnone#(r#)
x# = colorani_startfromcurrent#(a#, 0)
x# = colorani_stopvalue#(a#, colortoalphacolor("teal"))
PRINTLN "fill off "; colorani_start(a#); " "; rectangle_fill$(r#)

' the stroke, a label's font colour, the window's fill
b# = colorani#(r#)
x# = colorani_propertyname#(b#, "stroke.color")
x# = colorani_stopvalue#(b#, colortoalphacolor("navy"))
x# = colorani_duration#(b#, 0)
PRINTLN "stroke "; colorani_start(b#); " "; rectangle_stroke$(r#)
l# = label#(w#, "text")
c# = colorani#(l#)
x# = colorani_propertyname#(c#, "TextSettings.FontColor")
x# = colorani_stopvalue#(c#, rgba(1, 2, 3, 4))
x# = colorani_duration#(c#, 0)
PRINTLN "font "; colorani_start(c#); " "; label_fontcolor$(l#)
d# = colorani#(w#)
x# = colorani_propertyname#(d#, "Fill.Color")
x# = colorani_stopvalue#(d#, colortoalphacolor("#FF336699"))
x# = colorani_duration#(d#, 0)
PRINTLN "window "; colorani_start(d#); " "; form_fill$(w#)
' a property of another type, or none, is left alone
x# = colorani_propertyname#(b#, "Position.X")
PRINTLN "not a colour "; colorani_start(b#); " "; rectangle_x(r#); " "; err$()
x# = colorani_propertyname#(b#, "Colour")
PRINTLN "no such property "; colorani_start(b#); " "; colorani_running(b#); " "; err$()
