' Rectangles: handle and parent checks with the "rect" message names, the
' error state, strerror texts and what failed calls return
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
w# = tstwin#(300, 200)
nil# = pointer#(0)
r# = rectangle#(w#, 10, 10, 50, 50)
' nil, another kind of object, a freed rectangle
PRINTLN rectangle_x(nil#); " "; rectangle_error(); " "; rectangle_errormsg$()
PRINTLN same(rectangle_x#(nil#, 5), nil#); " "; rectangle_error(); " "; rectangle_errormsg$()
other# = tst#(w#)
PRINTLN same(rectangle_xradius#(other#, 3), other#); " "; rectangle_error(); " "; rectangle_errormsg$()
PRINTLN rectangle_fill$(w#); "|"; rectangle_errormsg$()
gone# = rectangle#(w#)
PRINTLN "free "; rectangle_free(gone#); " "; rectangle_error()
PRINTLN "free again "; rectangle_free(gone#); " "; rectangle_error(); " "; rectangle_errormsg$()
PRINTLN rectangle_width(gone#); " "; rectangle_errormsg$()
PRINTLN same(rectangle_parent#(gone#), nil#); " "; rectangle_errormsg$()
PRINTLN rectangle_onclick$(gone#); "|"; rectangle_errormsg$()
' a passed check clears the error; the error built-ins leave it alone
PRINTLN rectangle_x(r#); " "; rectangle_error(); " ["; rectangle_errormsg$(); "]"
x = rectangle_cornersflags(nil#)
PRINTLN rectangle_strerror$(rectangle_error()); " / "; rectangle_error(); " "; rectangle_errormsg$()
PRINTLN rectangle_clearerror(); " "; rectangle_error(); " ["; rectangle_errormsg$(); "]"
' parents: nil, not a GUI object, a freed window
PRINTLN same(rectangle#(nil#), nil#); " "; rectangle_error(); " "; rectangle_errormsg$()
t# = timer#()
PRINTLN same(rectangle#(t#, 1, 2), nil#); " "; rectangle_error(); " "; rectangle_errormsg$()
dead# = tstwin#(10, 10)
x = tstwin_free(dead#)
PRINTLN same(rectangle#(dead#, 1, 2, 3, 4), nil#); " "; rectangle_error(); " "; rectangle_errormsg$()
PRINTLN same(rectangle_parent#(r#, t#), r#); " "; rectangle_error(); " "; rectangle_errormsg$(); " "; same(rectangle_parent#(r#), w#)
' any GUI object is a parent: a rectangle inside a rectangle, moved back
inner# = rectangle#(r#, 5, 5, 10, 10)
PRINTLN same(rectangle_parent#(inner#), r#); " "; rectangle_error()
x# = rectangle_parent#(inner#, w#)
PRINTLN same(rectangle_parent#(inner#), w#); " "; tstwin_childcount(w#)
' a rectangle cannot go inside itself: refused without an error code
x# = rectangle_parent#(r#, r#)
y# = rectangle_parent#(inner#, inner#)
PRINTLN same(rectangle_parent#(r#), w#); " "; rectangle_error()
' z-order follows the parent's child list
x# = rectangle_bringtofront#(r#)
PRINTLN same(tstwin_child#(w#, tstwin_childcount(w#) - 1), r#)
x# = rectangle_sendtoback#(r#)
PRINTLN same(tstwin_child#(w#, 0), r#); " "; same(rectangle_invalidate#(r#), r#)
' strerror: codes truncated, unknown codes with the number
FOR c = -1 TO 7
  PRINTLN c; " "; rectangle_strerror$(c)
NEXT c
PRINTLN rectangle_strerror$(4.9); " / "; rectangle_strerror$(99); " / "; rectangle_strerror$(-0.5)
