' Circles: what the creators give, colours, the circle's own check texts
' and strerror table, bounds in one change, event names kept as given
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION OnCircleResize(o#, w, h)
  PRINTLN "resize "; w; " x "; h
ENDFUNCTION
w# = form#("shapes", 300, 200)
nil# = pointer#(0)
c# = circle#(w#)
PRINTLN "size "; circle_width(c#); " x "; circle_height(c#); " at "; circle_x(c#); ","; circle_y(c#); " align "; circle_align(c#)
PRINTLN "fill "; circle_fill$(c#); " stroke "; circle_stroke$(c#); " thickness "; circle_strokethickness(c#); " hittest "; circle_hittest(c#)
d# = circle#(w#, 120, 40)
PRINTLN "nn "; circle_x(d#); ","; circle_y(d#); " "; circle_width(d#); " x "; circle_height(d#)
e# = circle#(w#, 10, 20, 80, 40)
PRINTLN "nnnn "; circle_x(e#); ","; circle_y(e#); " "; circle_width(e#); " x "; circle_height(e#); " error "; circle_error()
x# = circle_fillnone#(c#)
PRINTLN "fillnone "; circle_fill$(c#)
x# = circle_fill#(c#, "blue")
x# = circle_strokedash#(c#, 3.9)
PRINTLN "fill "; circle_fill$(c#); " dash "; circle_strokedash(c#)

' checks: nil, another shape, a freed circle; a passed check clears
r# = rectangle#(w#, 0, 0, 10, 10)
PRINTLN same(circle_x#(r#, 5), r#); " "; circle_error(); " "; circle_errormsg$(); " "; rectangle_x(r#)
PRINTLN circle_width(nil#); " "; circle_error(); " "; circle_errormsg$()
gone# = circle#(w#)
PRINTLN "free "; circle_free(gone#); " "; circle_error()
PRINTLN circle_free(gone#); " "; circle_errormsg$()
PRINTLN circle_fill$(gone#); "|"; circle_errormsg$()
PRINTLN circle_x(c#); " "; circle_error(); " ["; circle_errormsg$(); "]"
PRINTLN same(circle#(nil#), nil#); " "; circle_errormsg$()
t# = timer#()
PRINTLN same(circle#(t#, 5, 5), nil#); " "; circle_errormsg$()
PRINTLN same(circle_parent#(c#, t#), c#); " "; circle_errormsg$(); " "; same(circle_parent#(c#), w#)

' strerror: truncated codes, an unknown code without its number
FOR i = -1 TO 7
  PRINTLN i; " "; circle_strerror$(i)
NEXT i
PRINTLN circle_strerror$(4.9); " / "; circle_strerror$(99)

' events: names kept, bounds is one change (one resize)
x# = circle_onclick#(e#, "OnCircleClick")
x# = circle_onresize#(e#, "OnCircleResize")
x# = circle_onmousewheel#(e#, "Wheel")
PRINTLN circle_onclick$(e#); " "; circle_onresize$(e#); " "; circle_onmousewheel$(e#)
x# = circle_bounds#(e#, 1, 2, 30, 40)
x# = circle_size#(e#, 50, 60)
x# = circle_clearcallbacks#(e#)
x# = circle_width#(e#, 10)
PRINTLN "["; circle_onclick$(e#); circle_onresize$(e#); circle_onmousewheel$(e#); "]"
