' Rounded rectangles: defaults, the corner set, bounds field by field (a
' resize for each changed side), the roundrect check texts and strerror
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION OnRoundResize(o#, w, h)
  PRINTLN "resize "; w; " x "; h
ENDFUNCTION
w# = form#("shapes", 300, 200)
nil# = pointer#(0)
r# = roundrect#(w#)
PRINTLN "size "; roundrect_width(r#); " x "; roundrect_height(r#); " at "; roundrect_x(r#); ","; roundrect_y(r#); " align "; roundrect_align(r#)
PRINTLN "corners "; roundrect_corners(r#); " fill "; roundrect_fill$(r#); " stroke "; roundrect_stroke$(r#); " thickness "; roundrect_strokethickness(r#); " hittest "; roundrect_hittest(r#)
s# = roundrect#(w#, 120, 40)
PRINTLN "nn "; roundrect_x(s#); ","; roundrect_y(s#); " "; roundrect_width(s#); " x "; roundrect_height(s#)
t# = roundrect#(w#, 10, 20, 80, 40)
PRINTLN "nnnn "; roundrect_x(t#); ","; roundrect_y(t#); " "; roundrect_width(t#); " x "; roundrect_height(t#)

' corner sets: truncated, the four lowest bits in two's complement
FOR i = 1 TO 7
  READ v
  x# = roundrect_corners#(r#, v)
  PRINTLN v; " -> "; roundrect_corners(r#)
NEXT i
DATA 5, 0, 16, -1, 6.9, -0.5, 15
PRINTLN same(roundrect_corners#(nil#, 3), nil#); " "; roundrect_error(); " "; roundrect_errormsg$()
PRINTLN roundrect_corners(nil#); " "; roundrect_errormsg$()
x# = roundrect_strokedash#(r#, 2.9)
x# = roundrect_fillnone#(r#)
x# = roundrect_fill#(r#, "blue")
PRINTLN "dash "; roundrect_strokedash(r#); " fill "; roundrect_fill$(r#); " error "; roundrect_error()

' checks
c# = circle#(w#)
PRINTLN same(roundrect_x#(c#, 5), c#); " "; roundrect_error(); " "; roundrect_errormsg$(); " "; circle_x(c#)
x = roundrect_free(s#)
PRINTLN roundrect_width(s#); " "; roundrect_errormsg$()
PRINTLN same(roundrect#(c#), nil#); " "; roundrect_error(); " (a shape is a parent)"
FOR i = -1 TO 7
  PRINTLN i; " "; roundrect_strerror$(i)
NEXT i
PRINTLN roundrect_strerror$(4.9)

' bounds set x, y, width, then height: two resizes
x# = roundrect_onresize#(t#, "OnRoundResize")
PRINTLN "bounds"
x# = roundrect_bounds#(t#, 1, 2, 30, 50)
PRINTLN "bounds, same size"
x# = roundrect_bounds#(t#, 3, 4, 30, 50)
PRINTLN roundrect_x(t#); ","; roundrect_y(t#)
