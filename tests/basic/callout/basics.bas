' Callout rectangles: defaults, the pointer and radius settings read back as
' stored, position numbers rounded half to even, the handle and parent
' checks, error texts, the resize event and free
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION OnResize(o#)
  PRINTLN "resize "; callout_width(o#); " x "; callout_height(o#)
ENDFUNCTION

w# = form#()
nil# = pointer#(0)
c# = callout#(w#)
PRINTLN "size "; callout_width(c#); " x "; callout_height(c#); " at "; callout_x(c#); ","; callout_y(c#)
PRINTLN "pointer "; callout_calloutwidth(c#); " "; callout_calloutlength(c#); " "; callout_calloutposition(c#); " "; callout_calloutoffset(c#)
PRINTLN "radii "; callout_xradius(c#); ","; callout_yradius(c#); " thickness "; callout_strokethickness(c#); " hittest "; callout_hittest(c#)
PRINTLN "fill "; callout_fill$(c#); " stroke "; callout_stroke$(c#); " align "; callout_align(c#); " error "; callout_error()
d# = callout#(w#, 120, 80)
e# = callout#(w#, 10.5, 20, 0.1, 40)
PRINTLN "nn "; callout_width(d#); " x "; callout_height(d#); " nnnn "; callout_x(e#); ","; callout_y(e#); " "; callout_width(e#); " x "; callout_height(e#)

' the pointer: numbers as stored, nothing clamped
x# = callout_calloutwidth#(c#, 30.25)
PRINTLN "width "; callout_calloutwidth(c#)
x# = callout_calloutwidth#(c#, 0.1)
PRINTLN "width "; callout_calloutwidth(c#)
x# = callout_calloutlength#(c#, 500)
x# = callout_calloutoffset#(c#, -12.5)
PRINTLN "length "; callout_calloutlength(c#); " offset "; callout_calloutoffset(c#)
FOR i = 1 TO 9
  READ v
  x# = callout_calloutposition#(c#, v)
  PRINTLN "position "; v; " -> "; callout_calloutposition(c#)
NEXT i
DATA 3, 2, 7, 0.5, 1.5, 2.5, 3.5, -1, 1
x# = callout_corners#(c#, 8, 4)
PRINTLN "corners "; callout_xradius(c#); ","; callout_yradius(c#)
x# = callout_xradius#(c#, -3)
x# = callout_yradius#(c#, 0.5)
PRINTLN "radii "; callout_xradius(c#); ","; callout_yradius(c#)

' fill and stroke
x# = callout_fill#(c#, "gold")
x# = callout_fillnone#(c#)
PRINTLN "after fillnone "; callout_fill$(c#)
x# = callout_stroke#(c#, "#80112233")
x# = callout_strokenone#(c#)
PRINTLN "after strokenone "; callout_stroke$(c#); " "; callout_strokethickness(c#)
x# = callout_strokedash#(c#, 2.5)
x# = callout_strokejoin#(c#, 1.5)
PRINTLN "dash "; callout_strokedash(c#); " join "; callout_strokejoin(c#)
x# = callout_tag#(c#, 2.5)
x# = callout_align#(d#, 9.5)
PRINTLN "tag "; callout_tag(c#); " align "; callout_align(d#)
x# = callout_align#(d#, 0)

' checks and error texts
PRINTLN same(callout_calloutlength#(nil#, 3), nil#); " "; callout_error(); " "; callout_errormsg$()
PRINTLN callout_calloutlength(nil#); " "; callout_error(); " "; callout_errormsg$()
p# = path#(w#)
PRINTLN same(callout_corners#(p#, 1, 2), p#); " "; callout_errormsg$()
PRINTLN same(callout#(nil#, 1, 2), nil#); " "; callout_error(); " "; callout_errormsg$()
t# = timer#()
PRINTLN same(callout_parent#(c#, t#), c#); " "; callout_error(); " "; callout_errormsg$(); " "; same(callout_parent#(c#), w#)
PRINTLN callout_x(c#); " "; callout_error(); " ["; callout_errormsg$(); "]"
PRINTLN callout_strerror$(4); " / "; callout_strerror$(6.5); " / "; callout_strerror$(7); " / "; callout_strerror$(0.5); " / "; callout_strerror$(1.5)

' the resize event passes the shape alone; free twice
x# = callout_onresize#(d#, "OnResize")
x# = callout_size#(d#, 60, 70)
x# = callout_bounds#(d#, 1, 2, 3, 80)
PRINTLN callout_onresize$(d#)
PRINTLN "free "; callout_free(d#); " "; callout_free(d#); " "; callout_error(); " "; callout_errormsg$()
