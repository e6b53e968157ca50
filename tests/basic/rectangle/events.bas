' Rectangles: event names kept as given, resize events from setters (one
' for bounds, two for size), clearing the callbacks, a shape freed by its
' own resize function
FUNCTION OnBoxResize(o#, w, h)
  PRINTLN "resize "; w; " x "; h
ENDFUNCTION
FUNCTION FreeMe(o#, w, h)
  PRINTLN "freeing "; rectangle_free(o#); " "; rectangle_error()
ENDFUNCTION
w# = tstwin#(300, 200)
r# = rectangle#(w#, 0, 0, 20, 20)
x# = rectangle_onclick#(r#, "OnBoxClick")
x# = rectangle_ondblclick#(r#, "Dbl")
x# = rectangle_onmousedown#(r#, "Down")
x# = rectangle_onmouseup#(r#, "Up")
x# = rectangle_onmousemove#(r#, "Move")
x# = rectangle_onmouseenter#(r#, "Enter")
x# = rectangle_onmouseleave#(r#, "Leave")
x# = rectangle_onmousewheel#(r#, "Wheel")
x# = rectangle_onresize#(r#, "OnBoxResize")
PRINTLN rectangle_onclick$(r#); " "; rectangle_ondblclick$(r#); " "; rectangle_onmousedown$(r#); " "; rectangle_onmouseup$(r#); " "; rectangle_onmousemove$(r#)
PRINTLN rectangle_onmouseenter$(r#); " "; rectangle_onmouseleave$(r#); " "; rectangle_onmousewheel$(r#); " "; rectangle_onresize$(r#)
x# = rectangle_width#(r#, 30)
PRINTLN "bounds"
x# = rectangle_bounds#(r#, 1, 2, 40, 50)
PRINTLN "size"
x# = rectangle_size#(r#, 60, 70)
PRINTLN "same size"
x# = rectangle_size#(r#, 60, 70)
PRINTLN "move"
x# = rectangle_move#(r#, 5, 5)
PRINTLN "align client"
x# = rectangle_align#(r#, 9)
x# = rectangle_align#(r#, 0)
' an empty name unhooks one event; clearcallbacks empties them all
x# = rectangle_onclick#(r#, "")
PRINTLN "["; rectangle_onclick$(r#); "] "; rectangle_ondblclick$(r#)
x# = rectangle_clearcallbacks#(r#)
PRINTLN "["; rectangle_ondblclick$(r#); rectangle_onmousewheel$(r#); rectangle_onresize$(r#); "]"
x# = rectangle_height#(r#, 10)
PRINTLN "no resize function called"
' a function that does not exist: nothing happens
x# = rectangle_onresize#(r#, "NoSuchFunction")
x# = rectangle_height#(r#, 11)
' freed by its own resize function: the handle fails at once
x# = rectangle_onresize#(r#, "FreeMe")
x# = rectangle_height#(r#, 12)
PRINTLN rectangle_height(r#); " "; rectangle_errormsg$()
