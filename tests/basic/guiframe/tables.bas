' The GUI frame through its test families: checks, error rules, float
' geometry, align, children, events and the two console report forms
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION OnResize(o#, w, h)
  PRINTLN "resize "; w; " x "; h
ENDFUNCTION
FUNCTION OnDropped(o#, n, t$)
  PRINTLN "dropped "; n; " "; t$
  RETURN n * 2
ENDFUNCTION
FUNCTION Broken(o#, n, t$)
  x# = tstwin_padding#(pointer#(0), 1)
  ' an event raised inside an event function is dropped
  PRINTLN "inner "; tst_raise(o#, 1, "nested")
  RETURN 5
ENDFUNCTION
FUNCTION FreeMe(o#, n, t$)
  PRINTLN "freeing "; tst_free(o#); " "; tst_error()
  RETURN 7
ENDFUNCTION

w# = tstwin#(400, 300)
PRINTLN "window "; tstwin_clientwidth(w#); " "; tstwin_error()
nil# = pointer#(0)
' nil, another kind, a freed object: code 1 and three texts
PRINTLN tst_x(nil#); " "; tst_error(); " "; tst_errormsg$()
PRINTLN tst_x(w#); " "; tst_errormsg$()
c# = tst#(w#, 10, 20, 30, 40)
d# = tst#(c#)
PRINTLN "free "; tst_free(d#); " "; tst_error()
PRINTLN tst_width(d#); " "; tst_errormsg$()
' a passed check clears the error in the old style
PRINTLN tst_x(c#); " "; tst_error(); " ["; tst_errormsg$(); "]"
' setters return their handle, also on failure
PRINTLN same(tst_x#(nil#, 5), nil#); " "; same(tst_x#(c#, 0.1), c#); " "; tst_x(c#)
PRINTLN tst_strerror$(2.9); " / "; tst_strerror$(99); " / "; tst_strerror$(-0.5)
' parents
PRINTLN same(tst#(nil#), nil#); " "; tst_errormsg$()
PRINTLN 1 - same(tst#(w#), nil#); " "; tstwin_childcount(w#); " "; same(tstwin_child#(w#, 0), c#)
x# = tst_child#(c#, 0)
PRINTLN tst_error(); " "; tst_errormsg$()
' align: top then left then client inside padding
x# = tstwin_padding#(w#, 5)
t# = tst#(w#, 0, 0, 50, 30)
l# = tst#(w#, 0, 0, 60, 10)
x# = tst_align#(t#, 1)
x# = tst_align#(l#, 2)
x# = tst_align#(c#, 9)
PRINTLN tst_x(t#); ","; tst_y(t#); ","; tst_width(t#); ","; tst_height(t#)
PRINTLN tst_x(l#); ","; tst_y(l#); ","; tst_width(l#); ","; tst_height(l#)
PRINTLN tst_x(c#); ","; tst_y(c#); ","; tst_width(c#); ","; tst_height(c#); " align "; tst_align(c#)
x# = tst_align#(c#, 20)
PRINTLN tst_align(c#)
' events: the name is kept as given and called under the lowered key
x# = tst_onresize#(c#, "OnResize")
PRINTLN tst_onresize$(c#)
x# = tst_size#(c#, 70, 80)
x# = tst_bounds#(c#, 1, 2, 3, 4)
x# = tst_ondropped#(c#, "OnDropped")
PRINTLN "raised "; tst_raise(c#, 21, "text")
x# = tst_ondropped#(c#, "Broken")
PRINTLN "outer "; tst_raise(c#, 3, "outer")
x# = tst_ondropped#(c#, "FreeMe")
PRINTLN "self-freed "; tst_raise(c#, 3, "free"); " "; tst_x(c#); " "; tst_errormsg$()
c# = tst#(w#, 0, 0, 10, 10)
x# = tst_ondropped#(c#, "OnDropped")
x# = tst_onresize#(c#, "OnResize")
x# = tst_clearcallbacks#(c#)
PRINTLN "["; tst_onresize$(c#); "]"
x# = tst_size#(c#, 9, 9)
' a failing event function: three lines in the old style
x# = tstn#(w#)
PRINTLN "fail rule "; same(tst_fail#(c#), c#); " "; tst_error()
' new style: success clears, failed setters give nil, rounding half to even
PRINTLN same(tstn_x#(nil#, 1), nil#); " "; tstn_error(); " "; tstn_errormsg$()
PRINTLN same(tstn_tag#(x#, 2.5), x#); " "; tstn_tag(x#); " "; tstn_error()
PRINTLN same(tstn_fail#(x#), nil#); " "; tstn_error(); " "; tstn_errormsg$()
PRINTLN same(tstn_range#(x#, -1), nil#); " "; tstn_error(); " "; tstn_errormsg$()
PRINTLN same(tstn_visible#(x#, 0.5), x#); " "; tstn_visible(x#); " "; tstn_strerror$(2.5); " / "; tstn_strerror$(9)
x# = tstn_align#(x#, 5)
PRINTLN tstn_align(x#)
x# = tstn_align#(x#, 11)
PRINTLN tstn_align(x#)
' moving into a descendant is refused (swallowed in the old style); a move
' takes the subtree along
p# = tst#(w#, 0, 0, 100, 100)
q# = tst#(p#, 0, 0, 50, 50)
r# = tst#(q#)
x# = tst_parent#(p#, r#)
PRINTLN same(tst_parent#(p#), w#); " "; tst_error()
x# = tst_parent#(q#, c#)
PRINTLN same(tst_parent#(q#), c#); " "; tst_childcount(p#); " "; same(tst_parent#(r#), q#)
x# = tst_parent#(q#, nil#)
PRINTLN tst_error(); " "; tst_errormsg$()
