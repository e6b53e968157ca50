' Button events that a program causes itself: resize, with the names kept
' as given and called under the lowered key; an event raised inside an
' event function is dropped; a button freed by its own function
FUNCTION OnSize(b#)
  PRINTLN "resize "; button_text$(b#); " "; button_width(b#); " x "; button_height(b#)
ENDFUNCTION
FUNCTION Nested(b#)
  PRINTLN "outer "; button_text$(b#)
  ' b2 has a resize function too, but this event is dropped
  x# = button_width#(b2#, 77)
  PRINTLN "inner width "; button_width(b2#)
ENDFUNCTION
FUNCTION FreeMe(b#)
  PRINTLN "free "; button_free(b#); " "; button_error()
  PRINTLN "gone "; button_x(b#); " "; button_errormsg$()
ENDFUNCTION

w# = form#("buttons", 400, 300)
b1# = button#(w#, "one", 0, 0, 80, 22)
b2# = button#(w#, "two", 0, 30, 80, 22)
x# = button_onresize#(b1#, "ONSIZE")
x# = button_onresize#(b2#, "OnSize")
PRINTLN button_onresize$(b1#)
x# = button_width#(b1#, 100)
x# = button_width#(b1#, 100)
PRINTLN "(same width: no event)"
x# = button_bounds#(b1#, 5, 5, 60, 30)
x# = button_size#(b1#, 61, 31)
x# = button_move#(b1#, 9, 9)
PRINTLN "(a move is no resize)"
' aligned to the client area: the window's size reaches the button
x# = button_onresize#(b1#, "Nested")
x# = button_align#(b1#, 9)
PRINTLN "b1 "; button_x(b1#); ","; button_y(b1#); ","; button_width(b1#); ","; button_height(b1#)
x# = button_align#(b1#, 0)
' a button freed inside its own event function
x# = button_onresize#(b2#, "FreeMe")
x# = button_width#(b2#, 10)
PRINTLN "after "; button_width(b2#); " "; button_error(); " "; button_errormsg$()
