' Ellipses: defaults, the ellipse check texts and strerror, resize with
' width and height, bounds field by field; a failure inside a built-in is
' not caught and ends the run
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION OnEllipseResize(o#, w, h)
  PRINTLN "resize "; w; " x "; h
ENDFUNCTION
w# = form#("shapes", 300, 200)
nil# = pointer#(0)
e# = ellipse#(w#)
PRINTLN "size "; ellipse_width(e#); " x "; ellipse_height(e#); " at "; ellipse_x(e#); ","; ellipse_y(e#); " align "; ellipse_align(e#)
PRINTLN "fill "; ellipse_fill$(e#); " stroke "; ellipse_stroke$(e#); " thickness "; ellipse_strokethickness(e#); " hittest "; ellipse_hittest(e#)
f# = ellipse#(w#, 200, 100)
PRINTLN "nn "; ellipse_x(f#); ","; ellipse_y(f#); " "; ellipse_width(f#); " x "; ellipse_height(f#)
g# = ellipse#(w#, 10, 20, 80, 40)
PRINTLN "nnnn "; ellipse_x(g#); ","; ellipse_y(g#); " "; ellipse_width(g#); " x "; ellipse_height(g#)

' checks; a passed check clears
PRINTLN same(ellipse_x#(nil#, 5), nil#); " "; ellipse_error(); " "; ellipse_errormsg$()
PRINTLN ellipse_x(e#); " "; ellipse_error(); " ["; ellipse_errormsg$(); "]"
c# = circle#(w#)
PRINTLN ellipse_fill$(c#); "|"; ellipse_errormsg$()
x = ellipse_free(f#)
PRINTLN ellipse_onclick$(f#); "|"; ellipse_errormsg$()
t# = timer#()
PRINTLN same(ellipse_parent#(e#, t#), e#); " "; ellipse_error(); " "; ellipse_errormsg$(); " "; same(ellipse_parent#(e#), w#)
FOR i = -1 TO 7
  PRINTLN i; " "; ellipse_strerror$(i)
NEXT i
PRINTLN ellipse_strerror$(6.9)

' events: a resize passes width and height; bounds are set field by field
x# = ellipse_onclick#(g#, "OnEllipseClick")
x# = ellipse_onresize#(g#, "OnEllipseResize")
PRINTLN ellipse_onclick$(g#); " "; ellipse_onresize$(g#)
x# = ellipse_bounds#(g#, 1, 2, 30, 50)
x# = ellipse_clearcallbacks#(g#)
PRINTLN "["; ellipse_onclick$(g#); ellipse_onresize$(g#); "]"
x# = ellipse_width#(g#, 10)

' an ellipse cannot go inside its own child: the run ends here
inner# = ellipse#(e#, 1, 1, 5, 5)
x# = ellipse_parent#(e#, inner#)
PRINTLN "not reached"
