' Arcs: defaults (no fill drawn, end angle -90), angles stored as given,
' changes of 0.0001 or less ignored, the arc check texts and strerror
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION OnArcResize(o#, w, h)
  PRINTLN "resize "; w; " x "; h
ENDFUNCTION
w# = form#("shapes", 300, 200)
nil# = pointer#(0)
a# = arc#(w#)
PRINTLN "size "; arc_width(a#); " x "; arc_height(a#); " at "; arc_x(a#); ","; arc_y(a#); " align "; arc_align(a#)
PRINTLN "angles "; arc_startangle(a#); " "; arc_endangle(a#); " fill "; arc_fill$(a#); " stroke "; arc_stroke$(a#); " thickness "; arc_strokethickness(a#); " hittest "; arc_hittest(a#)
b# = arc#(w#, 200, 100)
PRINTLN "nn "; arc_x(b#); ","; arc_y(b#); " "; arc_width(b#); " x "; arc_height(b#); " "; arc_startangle(b#); " "; arc_endangle(b#)
c# = arc#(w#, 10, 20, 80, 40)
PRINTLN "nnnn "; arc_x(c#); ","; arc_y(c#); " "; arc_width(c#); " x "; arc_height(c#)

' angles
x# = arc_angles#(a#, 30, 120)
PRINTLN arc_startangle(a#); " "; arc_endangle(a#)
x# = arc_angles#(a#, -45, 400)
PRINTLN arc_startangle(a#); " "; arc_endangle(a#)
x# = arc_startangle#(a#, 0.1)
x# = arc_endangle#(a#, -720)
PRINTLN arc_startangle(a#); " "; arc_endangle(a#)
x# = arc_startangle#(b#, 0.00005)
PRINTLN "0.00005 -> "; arc_startangle(b#)
x# = arc_startangle#(b#, 0.001)
PRINTLN "0.001 -> "; arc_startangle(b#)
x# = arc_endangle#(b#, -90.0001)
PRINTLN "-90.0001 -> "; arc_endangle(b#)
x# = arc_fill#(b#, "red")
PRINTLN "fill "; arc_fill$(b#)

' checks; a passed check clears
PRINTLN same(arc_startangle#(nil#, 5), nil#); " "; arc_error(); " "; arc_errormsg$()
PRINTLN arc_startangle(a#); " "; arc_error(); " ["; arc_errormsg$(); "]"
ci# = circle#(w#)
PRINTLN arc_endangle(ci#); " "; arc_errormsg$()
x = arc_free(c#)
PRINTLN arc_endangle(c#); " "; arc_errormsg$()
PRINTLN same(arc_angles#(c#, 1, 2), c#); " "; arc_errormsg$()
FOR i = -1 TO 7
  PRINTLN i; " "; arc_strerror$(i)
NEXT i

' events: a resize passes width and height; bounds are set field by field
x# = arc_onresize#(b#, "OnArcResize")
x# = arc_onmousewheel#(b#, "OnArcWheel")
PRINTLN arc_onresize$(b#); " "; arc_onmousewheel$(b#)
x# = arc_bounds#(b#, 1, 2, 30, 50)
x# = arc_clearcallbacks#(b#)
x# = arc_width#(b#, 10)
PRINTLN "["; arc_onresize$(b#); arc_onmousewheel$(b#); "]"
