' Paths: defaults, path text in and out, the drawing operations, transforms,
' bounds, wrap-mode rounding, rejected text and the handle checks
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION show(p#)
  PRINTLN "["; path_data$(p#); "] "; path_pointcount(p#); " last "; path_lastx(p#); ","; path_lasty(p#)
ENDFUNCTION
FUNCTION bounds(p#)
  PRINTLN "bounds "; path_boundsx(p#); " "; path_boundsy(p#); " "; path_boundswidth(p#); " "; path_boundsheight(p#)
ENDFUNCTION
FUNCTION OnResize(o#)
  PRINTLN "resize "; path_width(o#); " x "; path_height(o#)
ENDFUNCTION

w# = form#()
nil# = pointer#(0)
p# = path#(w#)
PRINTLN "size "; path_width(p#); " x "; path_height(p#); " at "; path_x(p#); ","; path_y(p#)
show(p#)
bounds(p#)
PRINTLN "wrap "; path_wrapmode(p#); " thickness "; path_strokethickness(p#); " hittest "; path_hittest(p#)
PRINTLN "fill "; path_fill$(p#); " stroke "; path_stroke$(p#); " error "; path_error()
q# = path#(w#, 30, 20)
r# = path#(w#, 10.5, 20, 0.1, 40)
PRINTLN "nn "; path_width(q#); " x "; path_height(q#); " nnnn "; path_x(r#); ","; path_y(r#); " "; path_width(r#); " x "; path_height(r#)

' path text: what is stored is written back, not what was given
FOR i = 1 TO 6
  READ t$
  x# = path_data#(p#, t$)
  PRINT t$; " -> "
  show(p#)
NEXT i
DATA "M 0 0 L 100 0 L 100 100 Z", "m 10 10 h 20 v 5", "M0 0 Q 3 3 6 0 T 12 0"
DATA "M.5.5-1-1e1", "no command here, 1 2 3", "M 0 0 A 10 10 0 0 1 20 0"

' rejected text: code 7, the handle back, the points before the fault kept
x# = path_data#(p#, "M 10 -")
PRINTLN same(x#, p#); " "; path_error(); " "; path_errormsg$(); " / "; path_pointcount(p#)
x# = path_data#(p#, "M 1 2 L 3")
PRINTLN path_error(); " "; path_errormsg$()
show(p#)
x# = path_data#(p#, "M 1e39 0")
PRINTLN path_error(); " "; path_errormsg$()
PRINTLN path_pointcount(p#); " "; path_error()

' drawing operations
x# = path_clear#(p#)
x# = path_hlineto#(p#, 5)
show(p#)
x# = path_moveto#(p#, 1, 2)
x# = path_smoothcurveto#(p#, 3, 4, 5, 6)
x# = path_vlineto#(p#, 10)
x# = path_smoothcurveto#(p#, 7, 8, 9, 10)
x# = path_closepath#(p#)
show(p#)
x# = path_clear#(p#)
x# = path_moveto#(p#, 0, 0)
x# = path_curveto#(p#, 0, 10, 10, 10, 10, 0)
x# = path_quadcurveto#(p#, 13, 3, 16, 0)
show(p#)
bounds(p#)
x# = path_clear#(p#)
x# = path_addrectangle#(p#, 1, 2, 10, 5, 0, 0)
x# = path_addrectangle#(p#, 0, 0, 10, 6, 2, 100)
PRINTLN path_pointcount(p#)
bounds(p#)
x# = path_clear#(p#)
x# = path_addellipse#(p#, 10, 20, 40, 20)
PRINTLN path_pointcount(p#); " "; path_boundsx(p#); " "; path_boundswidth(p#); " "; path_lastx(p#); ","; path_lasty(p#)
x# = path_clear#(p#)
x# = path_moveto#(p#, 0, 0)
x# = path_addarc#(p#, 0, 0, 10, 10, 0, 90)
x# = path_closepath#(p#)
show(p#)

' transforms move the points, about the path's own origin
x# = path_clear#(p#)
x# = path_moveto#(p#, 1, 2)
x# = path_scale#(p#, 3, 4)
PRINTLN "scaled "; path_lastx(p#); ","; path_lasty(p#)
x# = path_translate#(p#, -3, 2)
PRINTLN "moved "; path_lastx(p#); ","; path_lasty(p#)
x# = path_clear#(p#)
x# = path_moveto#(p#, 10, 0)
x# = path_rotate#(p#, 90)
PRINTLN "turned "; path_lastx(p#); ","; path_lasty(p#)
PRINTLN "shape "; path_x(p#); ","; path_y(p#); " "; path_width(p#); " x "; path_height(p#); " rotation "; path_rotation(p#)
x# = path_clear#(p#)
x# = path_moveto#(p#, 10, 20)
x# = path_lineto#(p#, 40, 60)
bounds(p#)
PRINTLN "last "; path_lastx(p#); ","; path_lasty(p#)
x# = path_clear#(p#)
show(p#)
bounds(p#)

' wrap modes: rounded half to even, unknown numbers stretch
FOR i = 1 TO 8
  READ v
  x# = path_wrapmode#(p#, v)
  PRINTLN "wrap "; v; " -> "; path_wrapmode(p#)
NEXT i
DATA 0.5, 1, 1.5, 2.5, 3, 3.5, -1, 0
x# = path_tag#(p#, 2.5)
x# = path_align#(q#, 9.5)
PRINTLN "tag "; path_tag(p#); " align "; path_align(q#)

' handle checks and error texts
PRINTLN same(path_moveto#(nil#, 1, 2), nil#); " "; path_error(); " "; path_errormsg$()
PRINTLN path_pointcount(nil#); " "; path_error(); " "; path_errormsg$()
PRINTLN path_data$(w#); "|"; path_errormsg$()
PRINTLN same(path#(nil#), nil#); " "; path_error(); " "; path_errormsg$()
PRINTLN path_lastx(p#); " "; path_error(); " ["; path_errormsg$(); "]"
PRINTLN path_strerror$(7); " / "; path_strerror$(6.5); " / "; path_strerror$(7.5); " / "; path_strerror$(-1); " / "; path_strerror$(0)

' the resize event passes the shape alone
x# = path_onresize#(q#, "OnResize")
x# = path_align#(q#, 0)
x# = path_width#(q#, 44)
x# = path_bounds#(q#, 1, 2, 3, 4)
PRINTLN path_onresize$(q#)
PRINTLN "free "; path_free(q#); " "; path_free(q#); " "; path_errormsg$()
